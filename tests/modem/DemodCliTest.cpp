// orbilog-demod as a program: its usage, raw samples from a pipe, and every
// bad input refused with one line and nothing written.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModemTestSupport.h"
#include "support/TestSupport.h"

namespace orbilog::modem::testing {
namespace {

using orbilog::testing::TempLog;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<float> Audio(const std::string& log, double rate) {
    sim::BeaconOptions beacon;
    beacon.SampleRate = rate;
    std::vector<float> audio = sim::ModulateBeacon(log, beacon);
    sim::ChannelOptions channel;
    channel.EbN0Db = 18;
    sim::PassChannel(audio, rate, channel);
    return audio;
}

TEST(DemodCliTest, UsageErrorsGiveStatus2AndTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a.wav", "b.wav"},
        {"-"},                                   // raw samples need a rate
        {"--rate", "48000", "a.wav"},            // a rate is for raw samples only
        {"--format", "u8", "a.wav"},
        {"--rate", "fast", "-"},
        {"--rate", "48000", "--format", "s24", "-"},
        {"--rate", "48000", "--rate", "8000", "-"},
        {"-o"},
        {"--frobnicate", "a.wav"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome run = RunDemod(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("orbilog-demod: ")) << run.err;
        EXPECT_NE(run.err.find("\nUsage: orbilog-demod"), std::string::npos) << run.err;
    }
}

TEST(DemodCliTest, HelpAndVersion) {
    const Outcome help = RunDemod({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: orbilog-demod")) << help.out;
    const Outcome version = RunDemod({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("orbilog-demod ") + ORBILOG_PROJECT_VERSION + "\n");
}

// Raw samples on standard input, in each form, give the log sent, and the
// -o file holds it when asked for.
TEST(DemodCliTest, RawSamplesFromAPipe) {
    const std::string sent = PassLog(1, 3);
    TempLog folder("");
    const struct {
        const char* Format;
        sim::FileForm Form;
        int Rate;
    } cases[] = {{"s16", sim::FileForm::RawS16, 48000}, {"u8", sim::FileForm::RawU8, 11025},
                 {"f32", sim::FileForm::RawF32, 24000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        const std::string path = folder.folder() + "/samples." + c.Format;
        std::string reason;
        ASSERT_TRUE(sim::WriteRecording(path, Audio(sent, c.Rate), c.Rate, c.Form, reason)) << reason;
        const std::vector<std::string> args = {"--rate", std::to_string(c.Rate), "--format", c.Format, "-"};
        const Outcome run = RunDemod(args, path);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, sent);
        std::vector<std::string> toFile = args;
        toFile.insert(toFile.begin(), {"-o", "pass.raw"});
        const Outcome written = RunDemod(toFile, path, folder.folder());
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.out, "");
        EXPECT_EQ(orbilog::testing::ReadBytes(folder.folder() + "/pass.raw"), sent);
    }
}

// Each bad input: status 1, one line naming it and the reason, nothing on
// standard output, and no -o file left behind.
TEST(DemodCliTest, BadInputsWriteNothing) {
    TempLog folder("");
    const std::string dir = folder.folder();
    const std::string sent = PassLog(1, 4);
    std::string reason;
    ASSERT_TRUE(sim::WriteRecording(dir + "/good.wav", Audio(sent, 48000), 48000, sim::FileForm::Wav16, reason));
    const std::string good = orbilog::testing::ReadBytes(dir + "/good.wav");

    WriteBytes(dir + "/empty.wav", "");
    WriteBytes(dir + "/notes.wav", "UOSAT-2           880715 093012\r\n");
    WriteBytes(dir + "/cut.wav", good.substr(0, good.size() / 2));
    {
        // A chunk before the samples that claims a gigabyte.
        std::string huge = good.substr(0, 12) + "LIST" + std::string("\x00\x00\x00\x40", 4) + good.substr(12);
        WriteBytes(dir + "/huge.wav", huge);
    }
    {
        // From a file, a bad sample anywhere spoils it all; from a pipe, the
        // lines before it are out already, so the pipe's comes first.
        std::vector<float> audio = Audio(sent, 48000);
        audio[audio.size() / 2] = std::nanf("");
        ASSERT_TRUE(sim::WriteRecording(dir + "/nan.wav", audio, 48000, sim::FileForm::WavFloat, reason));
        audio[1000] = std::nanf("");
        ASSERT_TRUE(sim::WriteRecording(dir + "/nan.f32", audio, 48000, sim::FileForm::RawF32, reason));
    }
    ASSERT_TRUE(sim::WriteRecording(dir + "/slow.wav", std::vector<float>(4000, 0.1f), 4000, sim::FileForm::Wav16, reason));
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/folder.wav"));

    const struct {
        std::vector<std::string> Args;
        std::string Input;  // standard input
        std::string Error;
    } cases[] = {
        {{"empty.wav"}, "/dev/null", "empty.wav: the file is empty"},
        {{"notes.wav"}, "/dev/null", "notes.wav: not a recording (WAV, FLAC, Ogg, AIFF or MP3)"},
        {{"cut.wav"}, "/dev/null", "cut.wav: the recording is cut short: its header promises more samples than the file holds"},
        {{"huge.wav"}, "/dev/null", "huge.wav: the recording's header is larger than the file"},
        {{"nan.wav"}, "/dev/null", "nan.wav: the recording holds samples that are not numbers"},
        {{"slow.wav"}, "/dev/null", "slow.wav: the sample rate of 4000 Hz is below 8000 Hz"},
        {{"missing.wav"}, "/dev/null", "missing.wav: No such file or directory"},
        {{"folder.wav"}, "/dev/null", "folder.wav: Is a directory"},
        {{"--rate", "48000", "--format", "f32", "-"}, dir + "/nan.f32", "-: the samples hold values that are not numbers"},
        {{"--rate", "4000", "-"}, dir + "/nan.f32", "-: the sample rate of 4000 Hz is below 8000 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        std::vector<std::string> args = c.Args;
        args.insert(args.begin(), {"-o", "demodulated.log"});
        const Outcome run = RunDemod(args, c.Input, dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "orbilog-demod: " + c.Error + "\n");
        EXPECT_EQ(run.out, "");
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find("demodulated.log"), std::string::npos) << entry.path();
        // To standard output, nothing either.
        const Outcome plain = RunDemod(c.Args, c.Input, dir);
        EXPECT_EQ(plain.status, 1);
        EXPECT_EQ(plain.out, "");
    }
}

// Audio with no beacon in it, noise alone or noise and a loud carrier: the
// log as received, status 3 and one line that says so, from a file and
// from a pipe; with -o the log stays.
TEST(DemodCliTest, NoBeaconSaysSoWithStatus3) {
    TempLog folder("");
    const std::string dir = folder.folder();
    // The idle tone's power sets the noise's and the carrier's level; the
    // tone itself is taken out again.
    sim::BeaconOptions beacon;
    beacon.LeadSeconds = 3;
    const std::vector<float> tone = sim::ModulateBeacon("", beacon);
    std::vector<float> noise = tone;
    sim::ChannelOptions channel;
    channel.EbN0Db = 6;
    channel.CarrierHz = 1500;
    channel.CarrierDb = 10;
    sim::PassChannel(noise, 48000, channel);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] -= tone[i];
    std::string reason;
    ASSERT_TRUE(sim::WriteRecording(dir + "/noise.wav", noise, 48000, sim::FileForm::Wav16, reason)) << reason;
    ASSERT_TRUE(sim::WriteRecording(dir + "/noise.s16", noise, 48000, sim::FileForm::RawS16, reason)) << reason;
    const struct {
        std::vector<std::string> Args;
        std::string Input;
        std::string Named;
    } cases[] = {{{"noise.wav"}, "/dev/null", "noise.wav"},
                 {{"--rate", "48000", "-"}, dir + "/noise.s16", "-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Named);
        const Outcome run = RunDemod(c.Args, c.Input, dir);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "orbilog-demod: " + c.Named + ": no beacon could be decoded in the audio\n");
        EXPECT_EQ(run.out.find("UOSAT-2"), std::string::npos);
        std::vector<std::string> toFile = c.Args;
        toFile.insert(toFile.begin(), {"-o", "noise.log"});
        const Outcome written = RunDemod(toFile, c.Input, dir);
        EXPECT_EQ(written.status, 3);
        EXPECT_EQ(orbilog::testing::ReadBytes(dir + "/noise.log"), run.out);
    }
}

}  // namespace
}  // namespace orbilog::modem::testing
