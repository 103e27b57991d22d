#pragma once

// Which capture gave each field of a merged log, as CSV for a spreadsheet or
// a script: one line per field, in the order of the log.
//
//   frame,stamp,channel,source,check
//   0,050314 183512,0,north.wav,passes
//   0,050314 183512,1,combined,passes
//
// frame counts from 0 as the decoder does; source is the capture as the user
// named it, or "combined" for a field decided on the recordings' summed bits;
// check is "passes", "fails" (no copy passed) or "disagree" (passing copies
// disagreed: written so that it fails).

#include <string>
#include <vector>

#include "merge/MergeLog.h"

namespace orbilog::merge {

std::string SourcesCsv(const MergedLog& merged, const std::vector<std::string>& names);

}  // namespace orbilog::merge
