#pragma once

#include <string>
#include <vector>

#include "BeaconSim.h"
#include "FieldScore.h"
#include "support/DecoderRun.h"

namespace orbilog::modem::testing {

// The sample log of the repository: four frames with damaged rows and lines,
// and status words in hexadecimal.
std::string SampleLog();

// A log of the given frames shaped like a real pass: a header, an empty
// line and seven rows of channels 00..69 per frame, readings drifting.
std::string PassLog(int frames, unsigned seed);

// The log's audio through the channel, demodulated in process; the text.
std::string Demodulate(const std::string& log, const sim::BeaconOptions& beacon, const sim::ChannelOptions& channel);

// Runs orbilog-demod with the arguments, standard input from the file input,
// in folder (when given); stopped after two minutes.
using orbilog::testing::Outcome;
Outcome RunDemod(const std::vector<std::string>& args, const std::string& input = "/dev/null",
                 const std::string& folder = "");

}  // namespace orbilog::modem::testing
