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
        {"--udp"},
        {"--udp", "70000"},
        {"--udp", "7355", "--pulse"},
        {"--pulse", "monitor", "a.wav"},        // a live source takes no recording
        {"--udp", "7355", "--rate", "48000"},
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

// "-" is standard input wherever it stands, after "--" too, and "--" may
// end the line, as orbilog-decode takes them.
TEST(DemodCliTest, StandardInputAroundTheEndOfOptions) {
    const std::string sent = PassLog(1, 3);
    TempLog folder("");
    const std::string path = folder.folder() + "/samples.s16";
    std::string reason;
    ASSERT_TRUE(sim::WriteRecording(path, Audio(sent, 48000), 48000, sim::FileForm::RawS16, reason)) << reason;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--rate", "48000", "-", "--"}, {"--rate", "48000", "--", "-"}}) {
        SCOPED_TRACE(args[2] + " " + args[3]);
        const Outcome run = RunDemod(args, path);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, sent);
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
    {
        ASSERT_TRUE(sim::WriteRecording(dir + "/whole.ogg", Audio(PassLog(3, 4), 48000), 48000, sim::FileForm::Ogg, reason))
            << reason;
        // Damage in the Vorbis setup header (libsndfile lost the Vorbis
        // library's setup on such a file; under the sanitizers, a leak fails).
        std::string whole = orbilog::testing::ReadBytes(dir + "/whole.ogg");
        for (std::size_t at = whole.find("\x05vorbis") + 20, end = at + 40; at < end; ++at) whole[at] = static_cast<char>(whole[at] ^ 0x5A);
        WriteBytes(dir + "/damaged.ogg", whole);
        std::filesystem::remove(dir + "/whole.ogg");
        // A header that claims 4 GHz.
        std::string fast = good;
        const std::size_t rate = fast.find("fmt ") + 12;
        fast.replace(rate, 4, std::string("\x00\x28\x6B\xEE", 4));
        WriteBytes(dir + "/fast.wav", fast);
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
        {{"damaged.ogg"}, "/dev/null", "damaged.ogg: cannot be decoded: a page missing among the Vorbis headers"},
        {{"fast.wav"}, "/dev/null", "fast.wav: the sample rate of 4000000000 Hz is above 768000 Hz"},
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

// An Ogg or MP3 cut where a copy or a download stopped (its last page not
// marked as the end; fewer bytes than its encoder header promises) is
// demodulated as far as it goes, and said to be cut after the log, as a log
// cut short is: a beginning of the whole recording's log, status 0.
TEST(DemodCliTest, ACutOggOrMp3IsDemodulatedAsFarAsItGoes) {
    TempLog folder("");
    const std::string dir = folder.folder();
    const std::string sent = PassLog(3, 4);
    const struct {
        const char* Name;
        sim::FileForm Form;
        const char* Warning;
    } cases[] = {
        {"cut.ogg", sim::FileForm::Ogg, "the recording is cut short: its last page is not marked as the end"},
        {"cut.mp3", sim::FileForm::Mp3, "the recording is cut short: its header promises more frames than the file holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string reason;
        const std::string whole = dir + "/whole-" + c.Name;
        ASSERT_TRUE(sim::WriteRecording(whole, Audio(sent, 48000), 48000, c.Form, reason)) << reason;
        const std::string bytes = orbilog::testing::ReadBytes(whole);
        WriteBytes(dir + "/" + c.Name, bytes.substr(0, bytes.size() / 2));

        const Outcome full = RunDemod({"whole-" + std::string(c.Name)}, "/dev/null", dir);
        ASSERT_EQ(full.status, 0) << full.err;
        const Outcome cut = RunDemod({c.Name}, "/dev/null", dir);
        EXPECT_EQ(cut.status, 0);
        EXPECT_EQ(cut.err, "orbilog-demod: " + std::string(c.Name) + ": warning: " + c.Warning + "\n");
        // About half of the lines, each as the whole recording gave it.
        ASSERT_GT(cut.out.size(), full.out.size() / 4);
        ASSERT_LT(cut.out.size(), full.out.size());
        const std::size_t lastLine = cut.out.rfind("\r\n", cut.out.size() - 3);
        ASSERT_NE(lastLine, std::string::npos);
        EXPECT_EQ(full.out.substr(0, lastLine), cut.out.substr(0, lastLine));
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
