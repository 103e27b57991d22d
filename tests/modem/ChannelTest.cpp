// The demodulator through the simulated beacon and channel: fields right
// and fields wrong yet passing their check, condition by condition.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ModemTestSupport.h"
#include "modem/Demodulator.h"

namespace orbilog::modem::testing {
namespace {

struct Condition {
    const char* Name;
    double Rate;
    double EbN0Db;  // infinity: no noise
    double TiltDb = 0;
    double ClockPercent = 0;
    bool Swap = false;
    bool Continuous = true;
    double Dc = 0;
    double Clip = 0;
    double FmCnDb = std::numeric_limits<double>::quiet_NaN();
    double RightAtLeast = 1.0;  // share of the sent log's passing fields
    bool AllHeaders = true;
    double Clicks = 0;       // a second, at 10 times the signal's peak
    double CarrierHz = 0;    // a steady carrier
    double CarrierDb = 0;    // above the signal
    // A pass rising out of noise over RampSeconds after QuietSeconds of noise
    // alone, and falling back likewise: every frame that lies wholly above
    // 8 dB Eb/N0 is found.
    double QuietSeconds = 0;
    double RampSeconds = 0;
};

constexpr double Clean = std::numeric_limits<double>::infinity();

class ChannelTest : public ::testing::TestWithParam<Condition> {};

// Five frames of a real-shaped pass: 350 fields, 22 s of audio.
TEST_P(ChannelTest, FieldsRightAndNoneWrongYetPassing) {
    const Condition& c = GetParam();
    const std::string sent = PassLog(5, 11);
    sim::BeaconOptions beacon;
    beacon.SampleRate = c.Rate;
    beacon.TiltDb = c.TiltDb;
    beacon.ClockError = c.ClockPercent / 100;
    beacon.SwapTones = c.Swap;
    beacon.PhaseContinuous = c.Continuous;
    sim::ChannelOptions channel;
    channel.EbN0Db = c.EbN0Db;
    channel.DcOffset = c.Dc;
    channel.ClipDrive = c.Clip;
    channel.FmCnDb = c.FmCnDb;
    channel.ClicksPerSecond = c.Clicks;
    channel.CarrierHz = c.CarrierHz;
    channel.CarrierDb = c.CarrierDb;
    channel.QuietSeconds = c.QuietSeconds;
    channel.RampSeconds = c.RampSeconds;
    const sim::FieldScore score = sim::ScoreFields(sent, Demodulate(sent, beacon, channel));
    ASSERT_EQ(score.Fields, 350);
    EXPECT_GE(static_cast<double>(score.Right), c.RightAtLeast * static_cast<double>(score.Fields));
    EXPECT_EQ(score.WrongPassing, 0);
    if (c.AllHeaders) {
        EXPECT_EQ(score.HeadersFound, score.Headers);
    }
    if (c.RampSeconds > 0) {
        const int above = sim::FramesAbove(sent, beacon, channel, sim::ModulateBeacon(sent, beacon).size(), 8);
        EXPECT_GE(above, 3);
        EXPECT_GE(score.HeadersFound, above);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ChannelTest,
    ::testing::Values(Condition{"Clean48k", 48000, Clean}, Condition{"Clean11025", 11025, Clean},
                      Condition{"Clean8k", 8000, Clean}, Condition{"TonesSwapped", 48000, Clean, 0, 0, true},
                      Condition{"DcOffset", 48000, Clean, 0, 0, false, true, 0.3},
                      Condition{"Clipped", 44100, Clean, 0, 0, false, true, 0, 4},
                      Condition{"Noise9dB", 48000, 9, 0, 0, false, true, 0, 0, NAN, 0.99},
                      Condition{"Noise12dBClockFast", 48000, 12, 0, 2, false, true, 0, 0, NAN, 0.99},
                      Condition{"Noise12dBClockSlow", 48000, 12, 0, -2, false, true, 0, 0, NAN, 0.99},
                      Condition{"Noise12dBMarkWeaker", 48000, 12, -6, 0, false, true, 0, 0, NAN, 0.99},
                      Condition{"Noise12dBMarkStronger", 48000, 12, 6, 0, false, true, 0, 0, NAN, 0.99},
                      Condition{"Noise12dBPhaseJumps", 48000, 12, 0, 0, false, false, 0, 0, NAN, 0.99},
                      Condition{"FmLink12dB", 32000, Clean, 0, 0, false, true, 0, 0, 12, 0.99},
                      Condition{.Name = "Clicks", .Rate = 48000, .EbN0Db = Clean, .RightAtLeast = 0.93, .AllHeaders = false,
                                .Clicks = 10},
                      Condition{.Name = "CarrierNextToMark", .Rate = 48000, .EbN0Db = Clean, .CarrierHz = 2450, .CarrierDb = 10},
                      Condition{.Name = "CarrierBetweenTones", .Rate = 22050, .EbN0Db = Clean, .CarrierHz = 1800, .CarrierDb = 10},
                      Condition{.Name = "CarrierInNoise10dB", .Rate = 48000, .EbN0Db = 10, .RightAtLeast = 0.99, .CarrierHz = 1000,
                                .CarrierDb = 10},
                      Condition{.Name = "Rate8kNoise10dB", .Rate = 8000, .EbN0Db = 10, .RightAtLeast = 0.99},
                      Condition{.Name = "RisingPass", .Rate = 16000, .EbN0Db = 14, .RightAtLeast = 0.5, .AllHeaders = false,
                                .QuietSeconds = 10, .RampSeconds = 4},
                      // Near the threshold.
                      Condition{.Name = "Noise6_5dB", .Rate = 48000, .EbN0Db = 6.5, .RightAtLeast = 0.9, .AllHeaders = false},
                      // Deep in the noise most fields are lost; none may be made up.
                      Condition{"Noise6dB", 48000, 6, 0, 0, false, true, 0, 0, NAN, 0.5, false},
                      Condition{"Noise4dB", 48000, 4, 0, 0, false, true, 0, 0, NAN, 0, false}),
    [](const ::testing::TestParamInfo<Condition>& param) { return std::string(param.param.Name); });

// A log as stations have it, damaged fields, broken lines, status words in
// hexadecimal and all, comes out as it went in, byte for byte.
TEST(ChannelTest, SampleLogComesOutAsSent) {
    const std::string sent = SampleLog();
    EXPECT_EQ(Demodulate(sent, {}, {}), sent);
}

struct Silence {
    const char* Name;
    double Before;  // seconds of digital silence in front of the beacon's lead idle
    double After;   // and after its tail
    double Rate = 48000;
};

class SilenceTest : public ::testing::TestWithParam<Silence> {};

// A sound card hands over silence before the beacon comes and after it has
// gone: the log is the same as from the beacon's audio alone, not a
// character more or less. (The filters ring where a tone starts or stops;
// nothing of that may become a character.) Five seconds in front: the
// tones' levels are learnt only when the audio before them is gone.
TEST_P(SilenceTest, LogAsFromTheBeaconAlone) {
    const Silence& c = GetParam();
    const std::string sent = SampleLog();
    sim::BeaconOptions beacon;
    beacon.SampleRate = c.Rate;
    const std::vector<float> pass = sim::ModulateBeacon(sent, beacon);
    std::vector<float> audio(static_cast<std::size_t>(c.Before * c.Rate), 0.0f);
    audio.insert(audio.end(), pass.begin(), pass.end());
    audio.resize(audio.size() + static_cast<std::size_t>(c.After * c.Rate), 0.0f);
    Demodulator demod(c.Rate);
    demod.Push(audio);
    demod.Finish();
    EXPECT_EQ(demod.TakeText(), sent);
}

INSTANTIATE_TEST_SUITE_P(Silences, SilenceTest,
                         ::testing::Values(Silence{"Before", 1, 0}, Silence{"After", 0, 1}, Silence{"Both", 0.3, 0.3},
                                           Silence{"LongBefore", 5, 2}, Silence{"Both11025", 1, 1, 11025}),
                         [](const ::testing::TestParamInfo<Silence>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace orbilog::modem::testing
