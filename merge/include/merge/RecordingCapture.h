#pragma once

// Recordings as captures for the merge: demodulated, and each row of the
// log tied to the characters it was received as, with their soft decisions.

#include <span>
#include <string>
#include <vector>

#include "merge/Capture.h"
#include "modem/Demodulator.h"

namespace orbilog::merge {

struct RecordingCapture {
    bool Ok = false;
    std::string Reason;  // why the recording cannot be read or decoded
    Capture Result;
};

// Demodulates each recording (several at once, one thread each) into its
// capture; names are what the captures are called.
std::vector<RecordingCapture> ReadRecordingCaptures(const std::vector<std::string>& paths,
                                                    const std::vector<std::string>& names);

// Gives each row of capture the soft decisions of the 60 characters it was
// received as, found in order among characters; a row not found among them
// (nothing near enough) keeps none.
void AttachSoftDecisions(Capture& capture, std::span<const modem::DemodCharacter> characters);

}  // namespace orbilog::merge
