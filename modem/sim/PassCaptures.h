#pragma once

// Independent captures of one pass: the same beacon audio as several
// stations hear it, each with its own noise, slow fades, clicks, start and
// end, and its own dropouts. For the merge's tests and benchmark.

#include <cstdint>
#include <limits>
#include <vector>

namespace orbilog::modem::sim {

struct CaptureOptions {
    double EbN0Db = std::numeric_limits<double>::infinity();  // white noise, against the faded signal's mean
    double StartSeconds = 0;                                 // the capture begins this far into the pass
    double EndSeconds = std::numeric_limits<double>::infinity();  // and ends here
    double FadeDb = 0;            // slow fades take the signal down by up to this much
    double FadePeriodSeconds = 6;
    double ClicksPerSecond = 0;   // FM clicks: short spikes at random times
    double DropoutSeconds = 0;    // the signal lost for this long,
    double DropoutEverySeconds = 0;  // once in this many seconds,
    double DropoutOffsetSeconds = 0; // the first this far into the pass; the noise goes on
    std::uint64_t Seed = 1;       // of this capture's noise, fades and clicks
};

// One station's capture of the pass whose clean audio, at sampleRate, is
// pass. The noise power follows the faded signal's mean power as the
// white-noise channel's follows the signal's, so that Eb/N0 means the same.
std::vector<float> CapturePass(const std::vector<float>& pass, double sampleRate, const CaptureOptions& options);

}  // namespace orbilog::modem::sim
