#pragma once

#include <cstdint>
#include <vector>

namespace orbilog::archive {

// 1 March 1984, 00:00 UTC: the satellite was launched on that day, so no
// frame of it can be older.
inline constexpr std::int64_t LaunchStamp = 446947200;

// A pass lasts minutes: a stamp more than this far from the middle of its
// pass came from a damaged header (a wrong year or month), not from the sky.
inline constexpr std::int64_t MostFromPassMiddle = 86400;

// Which stamps of one pass, in frame order, are flagged: before the launch,
// or out of order with the rest of the pass (further than a day from its
// median stamp). A flagged stamp is kept off the trend and out of the pass's
// first and last frame times; the frame itself stays in the archive.
std::vector<bool> FlagStamps(const std::vector<std::int64_t>& stamps);

}  // namespace orbilog::archive
