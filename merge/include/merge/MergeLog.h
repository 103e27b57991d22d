#pragma once

// Several captures of one pass merged field by field into one raw log.
//
//   std::vector<orbilog::merge::Capture> captures = {ReadCapture("a.raw", a), ReadCapture("b.raw", b)};
//   const orbilog::merge::MergedLog merged = orbilog::merge::MergeCaptures(captures);
//   write(merged.Text);  // a raw log like any other
//
// For each frame and channel the merged field is the copy that passes its
// check. Where no copy passes, or passing copies disagree, the field is
// written so that it fails, unless the summed soft decisions of two or more
// recordings settle it. Nothing is invented: every passing field is one that
// a capture received, or the sure decision on the captures' combined bits.

#include <string>
#include <vector>

#include "merge/Capture.h"

namespace orbilog::merge {

enum class MergedCheck {
    Passes,    // a copy passed, and every passing copy agreed (or the combined bits settled it)
    Fails,     // no copy passed
    Disagree,  // passing copies disagreed: written so that it fails
};

inline constexpr int Combined = -1;  // a field decided on the copies' combined bits

// Where one field of the merged log came from.
struct FieldSource {
    std::size_t Frame = 0;  // the frame of the merged log, from 0
    std::string Stamp;      // its header's stamp
    int Channel = 0;        // 0..99
    int Source = 0;         // the capture whose copy was written, or Combined
    MergedCheck Check = MergedCheck::Passes;
};

struct MergedLog {
    std::string Text;  // the raw log, CR LF line ends
    std::size_t Frames = 0;
    std::vector<FieldSource> Sources;  // in the order of the log
};

// posterior: how sure a decision on combined bits must be to be written as passing.
MergedLog MergeCaptures(const std::vector<Capture>& captures, double posterior = 0.99);

}  // namespace orbilog::merge
