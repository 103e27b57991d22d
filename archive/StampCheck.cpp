/*
 * Flags a pass's stamps that cannot be right: any stamp before LaunchStamp, or one further than
 * MostFromPassMiddle from the median of the stamps at or after LaunchStamp. With an even count the
 * upper of the two middle stamps is used. When no stamp reaches LaunchStamp, every stamp is
 * flagged.
 */
#include "archive/StampCheck.h"

#include <algorithm>

namespace orbilog::archive {

std::vector<bool> FlagStamps(const std::vector<std::int64_t>& stamps) {
    std::vector<bool> flagged(stamps.size(), false);
    std::vector<std::int64_t> sky;
    for (const std::int64_t stamp : stamps)
        if (stamp >= LaunchStamp) sky.push_back(stamp);
    // The median stands inside the pass whatever a minority of damaged
    // headers says.
    std::int64_t middle = 0;
    if (!sky.empty()) {
        const auto half = sky.begin() + static_cast<std::ptrdiff_t>(sky.size() / 2);
        std::nth_element(sky.begin(), half, sky.end());
        middle = *half;
    }
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        const std::int64_t stamp = stamps[i];
        const std::int64_t apart = stamp > middle ? stamp - middle : middle - stamp;
        flagged[i] = stamp < LaunchStamp || apart > MostFromPassMiddle;
    }
    return flagged;
}

}  // namespace orbilog::archive
