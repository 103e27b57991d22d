#pragma once

// Which frames of several captures are one frame of the pass.

#include <vector>

#include "merge/Capture.h"

namespace orbilog::merge {

struct FrameCopy {
    std::size_t Capture = 0;
    std::size_t Frame = 0;
};

// The frames of the pass in order, each the copies of it the captures hold
// (at most one from each). Frames are matched by their stamps; a stamp with
// characters lost, or none at all, is matched by the order of the frames and
// the fields it shares with its copies.
std::vector<std::vector<FrameCopy>> MatchFrames(const std::vector<Capture>& captures);

}  // namespace orbilog::merge
