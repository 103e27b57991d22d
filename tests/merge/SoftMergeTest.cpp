// Diversity combining: the soft decisions of several copies of a field,
// summed, settle what no copy settles alone; and recordings of one pass,
// each short of the mark, merged past it.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "ModemTestSupport.h"
#include "PassCaptures.h"
#include "merge/MergeLog.h"
#include "merge/RecordingCapture.h"
#include "merge/SoftField.h"
#include "telemetry/FieldCheck.h"

namespace orbilog::merge {
namespace {

// A copy of field whose bits are all this sure, but for the listed
// characters, whose given bit is a toss-up.
std::array<CharacterLlr, FieldLength> Copy(const std::string& field, float sure,
                                           const std::vector<std::pair<std::size_t, std::size_t>>& unsure) {
    std::array<CharacterLlr, FieldLength> llr{};
    for (std::size_t i = 0; i < FieldLength; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        for (std::size_t bit = 0; bit < 7; ++bit) llr[i][bit] = ((c >> bit) & 1u) ? sure : -sure;
        llr[i][7] = (std::popcount(static_cast<unsigned>(c)) & 1) ? sure : -sure;
    }
    for (const auto& [character, bit] : unsure) llr[character][bit] = 0;
    return llr;
}

TEST(SoftFieldTest, SummedCopiesSettleWhatNeitherCopySettles) {
    const std::string sent = std::string("03452") + CheckCharacter(0, 3, 4, 5, 2);
    // Each copy cannot tell one digit from its neighbour (4 or 5; 5 or 4),
    // nor the check character that would go with either.
    const auto a = Copy(sent, 4, {{2, 0}, {2, 7}, {5, 0}, {5, 7}});
    const auto b = Copy(sent, 4, {{3, 0}, {3, 7}, {5, 0}, {5, 7}});
    EXPECT_EQ(DecideField(a, 3), "");
    EXPECT_EQ(DecideField(b, 3), "");
    std::array<CharacterLlr, FieldLength> sum{};
    AddCharacterLlrs(sum, a);
    AddCharacterLlrs(sum, b);
    EXPECT_EQ(DecideField(sum, 3), sent);
    EXPECT_EQ(DecideField(sum, 4), "") << "a field is never moved to another channel";
}

// A log holds some fields damaged before they were sent: received surely as
// sent, such a field must stay failing, not become the passing field nearest it.
TEST(SoftFieldTest, AFieldSentFailingIsNotMadeToPass) {
    std::array<CharacterLlr, FieldLength> sum{};
    AddCharacterLlrs(sum, Copy("256D15", 4, {}));
    AddCharacterLlrs(sum, Copy("256D15", 4, {}));
    EXPECT_EQ(DecideField(sum, 25), "");
}

// Two stations' recordings of a short pass, each with its own noise, clicks
// and fades, neither reaching 99 % of the fields right: merged, at least
// 99.5 %, and none wrong yet passing.
TEST(SoftMergeTest, TwoRecordingsUnderTheLineMergedPastTheTarget) {
    // Without the blank line after each header: the demodulator loses the
    // row after one in every capture alike, which no merge can bring back.
    std::string log = modem::testing::PassLog(5, 3);
    for (std::size_t at; (at = log.find("\r\n\r\n")) != std::string::npos;) log.erase(at, 2);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orbilog-soft-merge-test";
    std::filesystem::create_directories(folder);
    modem::sim::BeaconOptions beacon;
    beacon.SampleRate = 16000;
    const std::vector<float> pass = modem::sim::ModulateBeacon(log, beacon);
    std::vector<std::string> paths;
    for (std::uint64_t seed : {11u, 12u}) {
        modem::sim::CaptureOptions capture;
        capture.EbN0Db = 6;
        capture.FadeDb = 1;
        capture.ClicksPerSecond = 0.2;
        capture.Seed = seed;
        paths.push_back((folder / ("station" + std::to_string(seed) + ".wav")).string());
        std::string reason;
        ASSERT_TRUE(modem::sim::WriteRecording(paths.back(), modem::sim::CapturePass(pass, beacon.SampleRate, capture),
                                               16000, modem::sim::FileForm::Wav16, reason))
            << reason;
    }
    std::vector<RecordingCapture> recordings = ReadRecordingCaptures(paths, paths);
    std::vector<Capture> captures;
    for (RecordingCapture& recording : recordings) {
        ASSERT_TRUE(recording.Ok) << recording.Reason;
        captures.push_back(recording.Result);
    }
    std::filesystem::remove_all(folder);

    const auto share = [](const modem::sim::FieldScore& s) { return static_cast<double>(s.Right) / static_cast<double>(s.Fields); };
    std::string each;
    for (const Capture& capture : captures) {
        // A capture alone: the log the demodulator wrote, through the same merge.
        const modem::sim::FieldScore alone = modem::sim::ScoreFields(log, MergeCaptures({capture}).Text);
        EXPECT_LT(share(alone), 0.99);
        each += std::to_string(alone.Right) + " ";
    }
    const MergedLog merged = MergeCaptures(captures);
    const modem::sim::FieldScore score = modem::sim::ScoreFields(log, merged.Text);
    EXPECT_GE(share(score), 0.995) << score.Right << " of " << score.Fields << " right; alone " << each;
    EXPECT_EQ(score.WrongPassing, 0);
    EXPECT_EQ(score.HeadersFound, score.Headers);
}

}  // namespace
}  // namespace orbilog::merge
