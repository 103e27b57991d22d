#pragma once

#include <string>

#include "archive/Import.h"

namespace orbilog::archive {

// How many of the logs given went in, were there before, or failed: what
// both orbilog-decode --sqlite and the window say at the end of a run.
struct ImportCounts {
    int Added = 0;         // a grown log that replaced its shorter self among them
    int AlreadyThere = 0;
    int Failed = 0;

    void Count(LogResult::Kind result);
    // "N added, M already there, K could not be read"
    std::string Text() const;
};

}  // namespace orbilog::archive
