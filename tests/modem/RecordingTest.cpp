// Recordings of every form a station keeps, known by their content; the
// streaming demodulator; a recording read where a log is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "ModemTestSupport.h"
#include "telemetry/Telemetry.h"
#include "support/TestSupport.h"
#include "modem/Demodulator.h"
#include "modem/Recording.h"

namespace orbilog::modem::testing {
namespace {

using orbilog::testing::TempLog;

struct Form {
    const char* Name;
    sim::FileForm File;
    int Rate;
    int Channels = 1;
};

class RecordingFormTest : public ::testing::TestWithParam<Form> {};

// Every form gives the log that was sent, through the library and through
// orbilog-demod alike.
TEST_P(RecordingFormTest, GivesTheLogSent) {
    const Form& form = GetParam();
    const std::string sent = PassLog(2, 5);
    sim::BeaconOptions beacon;
    beacon.SampleRate = form.Rate;
    std::vector<float> audio = sim::ModulateBeacon(sent, beacon);
    sim::ChannelOptions channel;
    channel.EbN0Db = 20;
    sim::PassChannel(audio, beacon.SampleRate, channel);
    if (form.Channels == 2) {
        // The signal on the right only; the left carries noise alone, louder.
        std::vector<float> noise = audio;
        sim::ChannelOptions loud;
        loud.EbN0Db = -3;
        loud.Seed = 9;
        sim::PassChannel(noise, beacon.SampleRate, loud);
        std::vector<float> two(audio.size() * 2);
        for (std::size_t i = 0; i < audio.size(); ++i) {
            two[2 * i] = noise[i] - audio[i];
            two[2 * i + 1] = audio[i];
        }
        audio.swap(two);
    }
    TempLog folder("");
    const std::string path = folder.folder() + "/pass.recording";  // the name tells nothing
    std::string reason;
    ASSERT_TRUE(sim::WriteRecording(path, audio, form.Rate, form.File, reason, form.Channels)) << reason;

    std::string text;
    const DemodOutcome outcome = DemodulateRecording(path, [&](std::string_view line) { text.append(line); });
    ASSERT_TRUE(outcome.Ok) << outcome.Reason;
    EXPECT_EQ(text, sent);

    const Outcome run = RunDemod({path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, sent);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordingFormTest,
                         ::testing::Values(Form{"Wav16At48k", sim::FileForm::Wav16, 48000},
                                           Form{"Wav8At11025", sim::FileForm::Wav8, 11025},
                                           Form{"WavFloatAt44100", sim::FileForm::WavFloat, 44100},
                                           Form{"FlacAt48k", sim::FileForm::Flac, 48000},
                                           Form{"OggVorbisAt44100", sim::FileForm::Ogg, 44100},
                                           Form{"Mp3WithXingTag", sim::FileForm::Mp3, 48000},
                                           Form{"Mp3WithoutXingTag", sim::FileForm::Mp3NoXing, 44100},
                                           Form{"Mp3AfterId3Tag", sim::FileForm::Mp3Id3, 48000},
                                           Form{"StereoSignalOnOneSide", sim::FileForm::Wav16, 48000, 2}),
                         [](const ::testing::TestParamInfo<Form>& param) { return std::string(param.param.Name); });

TEST(RecordingTest, KnownByTheirFirstBytes) {
    const std::string mpegFrame = std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0') + "\xFF\xFB\x90\x64";
    const struct {
        std::string Bytes;
        bool Recording;
    } cases[] = {
        {std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), true},
        {std::string("RF64\xFF\xFF\xFF\xFFWAVEds64", 16), true},
        {"fLaC\x00\x00\x00\x22", true},
        {"OggS\x00\x02", true},
        {std::string("FORM\x00\x00\x10\x00" "AIFFCOMM", 16), true},
        {std::string("ID3\x04\x00\x00\x00\x00\x01\x00", 10), true},
        {mpegFrame, true},
        {"RIFF\x24\x00\x00\x00" "AVI LIST", false},  // RIFF, but no sound
        {"UOSAT-2           880715 093012\r\n", false},
        {std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0') + "text", false},  // one frame header by chance
        // An encoder's header in the first frame says MP3, whatever damage follows.
        {std::string("\xFF\xFB\x90\x64", 4) + std::string(32, '\0') + "Info" + std::string(377, '\x01') + "text", true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LooksLikeRecording(c.Bytes), c.Recording) << c.Bytes.substr(0, 8);
}

// Pushed in blocks of any size, the audio gives the same lines, and each
// line comes out once it is complete, not at the end.
TEST(RecordingTest, StreamsLinesAsTheyComplete) {
    const std::string sent = PassLog(2, 8);
    sim::BeaconOptions beacon;
    beacon.SampleRate = 24000;
    std::vector<float> audio = sim::ModulateBeacon(sent, beacon);
    sim::ChannelOptions channel;
    channel.EbN0Db = 14;
    sim::PassChannel(audio, beacon.SampleRate, channel);

    for (const std::size_t block : {std::size_t{1}, std::size_t{37}, std::size_t{4096}, audio.size()}) {
        SCOPED_TRACE(block);
        Demodulator demod(beacon.SampleRate);
        std::string text;
        std::size_t linesBeforeEnd = 0;
        demod.OnLine([&](std::string_view line) {
            text.append(line);
            EXPECT_TRUE(line.ends_with("\r\n")) << line;
        });
        for (std::size_t at = 0; at < audio.size(); at += block) {
            demod.Push(std::span<const float>(audio).subspan(at, std::min(block, audio.size() - at)));
            linesBeforeEnd = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        }
        demod.Finish();
        EXPECT_EQ(text, sent);
        // All but the last few lines were out before the end of the audio.
        EXPECT_GE(linesBeforeEnd + 3, static_cast<std::size_t>(std::count(sent.begin(), sent.end(), '\n')));
        EXPECT_EQ(demod.Statistics().Headers, 2u);
        EXPECT_EQ(demod.Statistics().PassingFields, 140u);
    }
}

// The same sound gives the same log whichever way it comes: a stereo
// recording (the signal on one side, louder noise on the other), and its
// samples as a live source gives them, in pieces that cut frames in two,
// after a capture's second and a half of digital silence.
TEST(RecordingTest, OneRoadForEveryInput) {
    const std::string sent = PassLog(1, 6);
    sim::BeaconOptions beacon;
    std::vector<float> audio = sim::ModulateBeacon(sent, beacon);
    std::vector<float> noise(audio.size(), 0.0f);
    sim::ChannelOptions loud;
    loud.EbN0Db = -3;
    sim::PassChannel(noise, beacon.SampleRate, loud);
    std::vector<float> two(audio.size() * 2);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        two[2 * i] = noise[i];
        two[2 * i + 1] = audio[i];
    }
    TempLog folder("");
    const std::string path = folder.folder() + "/pass.wav";
    std::string reason;
    ASSERT_TRUE(sim::WriteRecording(path, two, 48000, sim::FileForm::Wav16, reason, 2)) << reason;
    std::string fromFile;
    ASSERT_TRUE(DemodulateRecording(path, [&](std::string_view line) { fromFile.append(line); }).Ok);
    EXPECT_EQ(fromFile, sent);

    const std::string wav = orbilog::testing::ReadBytes(path);
    const std::string live = std::string(48000 * 3 / 2 * 4, '\0') + wav.substr(wav.find("data") + 8);
    class Pieces final : public ByteSource {
    public:
        explicit Pieces(const std::string& bytes) : bytes_(bytes) {}
        std::int64_t Read(char* buffer, std::size_t count, std::string&) override {
            const std::size_t n = std::min({count, std::size_t{1001}, bytes_.size() - at_});
            std::copy_n(bytes_.data() + at_, n, buffer);
            at_ += n;
            return static_cast<std::int64_t>(n);
        }

    private:
        const std::string& bytes_;
        std::size_t at_ = 0;
    } source(live);
    std::string fromStream;
    const DemodOutcome streamed = DemodulateStream(source, 48000, SampleEncoding::S16, 2,
                                                   [&](std::string_view line) { fromStream.append(line); });
    ASSERT_TRUE(streamed.Ok) << streamed.Reason;
    EXPECT_EQ(fromStream, fromFile);
}

TEST(RecordingTest, RatesBelow8kHzOrNotNumbersAreRefused) {
    for (const double rate : {7999.0, 0.0, -48000.0, std::nan(""), 1e9})
        EXPECT_THROW(Demodulator{rate}, std::invalid_argument) << rate;
    EXPECT_NO_THROW(Demodulator{8000});
}

// A recording read where a log is read gives the store and status fields
// the demodulated text gives.
TEST(RecordingTest, ReadAsALogThroughItsSource) {
    const std::string sent = SampleLog();
    sim::BeaconOptions beacon;
    beacon.SampleRate = 22050;
    const std::vector<float> audio = sim::ModulateBeacon(sent, beacon);
    TempLog folder("");
    std::string reason;
    ASSERT_TRUE(sim::WriteRecording(folder.folder() + "/capture.flac", audio, 22050, sim::FileForm::Flac, reason));
    TempLog log(sent);

    const auto load = [](ByteSource& source) {
        auto store = std::make_unique<TelemetryStore>();
        StartNewLog(*store, "x");
        orbilog::testing::RecordedFields fields;
        const LoadOutcome outcome = LoadFromSource(*store, fields, source, LargestReadBlock);
        EXPECT_EQ(outcome.Result, LoadOutcome::Kind::Complete);
        return std::pair(std::move(store), fields.last);
    };
    RecordingSource recording(folder.folder() + "/capture.flac");
    const auto [fromRecording, recordingFields] = load(recording);
    std::unique_ptr<LogFile> file = OpenLogFile(log.path(), reason);
    ASSERT_TRUE(file) << reason;
    const auto [fromLog, logFields] = load(*file);
    EXPECT_EQ(recordingFields, logFields);
    EXPECT_EQ(fromRecording->CurrentFrame, 3);
    EXPECT_EQ(fromRecording->GoodValueCount, fromLog->GoodValueCount);
    EXPECT_EQ(fromRecording->BadValueCount, fromLog->BadValueCount);
    EXPECT_EQ(recording.Statistics().Headers, 4u);

    RecordingSource missing(folder.folder() + "/none.wav");
    char buffer[16];
    EXPECT_EQ(missing.Read(buffer, sizeof buffer, reason), -1);
    EXPECT_EQ(reason, "No such file or directory");
}

// A recording is taken wherever a log is: orbilog-decode decodes it as the
// log it carries, and the archive keeps it under the recording's path with
// the log's text; a log read as text beside it is the same log.
TEST(RecordingTest, TakenWhereverALogIs) {
    const std::string sent = SampleLog();
    sim::BeaconOptions beacon;
    std::vector<float> audio = sim::ModulateBeacon(sent, beacon);
    TempLog log(sent, "pass.raw");
    const std::string recording = log.folder() + "/pass.take";  // the name tells nothing
    std::string reason;
    ASSERT_TRUE(sim::WriteRecording(recording, audio, static_cast<int>(beacon.SampleRate), sim::FileForm::Flac, reason))
        << reason;

    const Outcome fromLog = orbilog::testing::Decode({"--csv", log.path()});
    const Outcome fromRecording = orbilog::testing::Decode({"--csv", recording});
    EXPECT_EQ(fromRecording.status, 0) << fromRecording.err;
    EXPECT_EQ(fromRecording.out, fromLog.out);

    const std::string db = log.folder() + "/archive.db";
    const Outcome archived = orbilog::testing::Decode({"--sqlite", db, recording, log.path()});
    EXPECT_EQ(archived.status, 0);
    EXPECT_EQ(archived.err, "orbilog-decode: " + log.path() + ": already in the archive, skipped\n"
                            "orbilog-decode: " + db + ": 1 added, 1 already there, 0 could not be read\n");
    const Outcome kept = orbilog::testing::RunProgram("sqlite3", {db, "SELECT path, log_text = CAST(readfile('" + log.path() +
                                                                         "') AS TEXT) FROM logs"});
    EXPECT_EQ(kept.out, recording + "|1\n") << kept.err;

    // Following takes logs, not recordings: it says what to do instead.
    const Outcome follow = orbilog::testing::Decode({"--follow", recording});
    EXPECT_EQ(follow.status, 1);
    EXPECT_NE(follow.err.find("orbilog-demod RECORDING | orbilog-decode --follow -"), std::string::npos) << follow.err;
}

}  // namespace
}  // namespace orbilog::modem::testing
