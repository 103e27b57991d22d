/*
 * Builds modem test inputs and runs them: the repository's sample log, synthetic pass logs whose
 * 70 channel readings drift under a seeded generator, so the same frames and seed always give the
 * same text, an in-process path from log through beacon modulation and the simulated channel to a
 * Demodulator, and a run of the orbilog-demod program through the shared runner.
 */
#include "ModemTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"
#include "modem/Demodulator.h"

namespace orbilog::modem::testing {

std::string SampleLog() { return orbilog::testing::ReadBytes(ORBILOG_SAMPLES_DIR "/uo11-sample.raw"); }

std::string PassLog(int frames, unsigned seed) {
    // A seed of 0 still gives state 1 through the +1; the shift-and-xor steps below would keep a
    // zero state at zero forever.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    const auto next = [&state](int below) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<int>(state % static_cast<std::uint64_t>(below));
    };
    int readings[70];
    for (int& r : readings) r = next(1000);
    std::string log = "; station log\r\n";
    for (int frame = 0; frame < frames; ++frame) {
        // Frames are 12 s apart from 09:30:00: frame 2 is 34224 s, printed as 093024.
        const int seconds = 9 * 3600 + 30 * 60 + frame * 12;
        char header[64];
        std::snprintf(header, sizeof header, "UOSAT-2           880715 %02d%02d%02d\r\n\r\n", seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
        log += header;
        for (int row = 0; row < 7; ++row) {
            std::vector<int> values;
            for (int ch = row * 10; ch < row * 10 + 10; ++ch) {
                // Each step moves a reading by next(7) - 3, that is -3..+3, clamped to 0..999 so
                // it keeps three digits: 998 stepped by +3 stays 999.
                readings[ch] = std::max(0, std::min(999, readings[ch] + next(7) - 3));
                values.push_back(readings[ch]);
            }
            log += orbilog::testing::Row(row * 10, values) + "\r\n";
        }
    }
    return log;
}

std::string Demodulate(const std::string& log, const sim::BeaconOptions& beacon, const sim::ChannelOptions& channel) {
    std::vector<float> audio = sim::ModulateBeacon(log, beacon);
    sim::PassChannel(audio, beacon.SampleRate, channel);
    Demodulator demod(beacon.SampleRate);
    demod.Push(audio);
    demod.Finish();
    return demod.TakeText();
}

Outcome RunDemod(const std::vector<std::string>& args, const std::string& input, const std::string& folder) {
    return orbilog::testing::RunProgram(ORBILOG_DEMOD_PATH, args, input, folder);
}

}  // namespace orbilog::modem::testing
