/*
 * Tallies per-log import results into three counters and writes them out as one summary line.
 */
#include "archive/ImportCounts.h"

namespace orbilog::archive {

void ImportCounts::Count(LogResult::Kind result) {
    switch (result) {
        case LogResult::Kind::Added:
        // Replaced counts as added, and Failed shows as "could not be read": "2 added, 1 already
        // there, 0 could not be read".
        case LogResult::Kind::Replaced: ++Added; break;
        case LogResult::Kind::AlreadyThere: ++AlreadyThere; break;
        case LogResult::Kind::Failed: ++Failed; break;
    }
}

std::string ImportCounts::Text() const {
    return std::to_string(Added) + " added, " + std::to_string(AlreadyThere) + " already there, " +
           std::to_string(Failed) + " could not be read";
}

}  // namespace orbilog::archive
