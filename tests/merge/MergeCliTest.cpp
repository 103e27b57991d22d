// orbilog-merge as a program: its usage, the merged log and its sources
// written beside it, a recording taken where a log is, and every bad input
// named on a line of its own with nothing written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BeaconSim.h"
#include "support/DecoderRun.h"
#include "support/TestSupport.h"

namespace orbilog::merge {
namespace {

using orbilog::testing::Outcome;
using orbilog::testing::ReadBytes;
using orbilog::testing::WriteBytes;

Outcome Merge(const std::vector<std::string>& args, const std::string& folder = "") {
    return orbilog::testing::RunProgram(ORBILOG_MERGE_PATH, args, "/dev/null", folder);
}

class MergeCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("orbilog-merge-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

const std::string kSample = ReadBytes(std::string(ORBILOG_SAMPLES_DIR) + "/uo11-sample.raw");

TEST_F(MergeCliTest, UsageErrorsGiveStatus2AndTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--sources", "a.raw"},  // the table goes beside a log named by -o
        {"-o"},
        {"-o", "m.raw", "-o", "n.raw", "a.raw"},
        {"-", "-"},
        {"--frobnicate", "a.raw"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome run = Merge(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("orbilog-merge: ")) << run.err;
        EXPECT_NE(run.err.find("\nUsage: orbilog-merge"), std::string::npos) << run.err;
    }
    const Outcome help = Merge({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: orbilog-merge")) << help.out;
}

// Every input that cannot be merged gets its own line; none is written.
TEST_F(MergeCliTest, EachBadInputNamedAndNothingWritten) {
    WriteBytes(Path("good.raw"), kSample);
    WriteBytes(Path("empty.raw"), "");
    WriteBytes(Path("notes.txt"), "; no frames here\r\n");
    WriteBytes(Path("cut.wav"), std::string("RIFF\x24\x10\x00\x00WAVEfmt ", 16));
    std::filesystem::create_directories(Path("folder"));
    const Outcome run = Merge({"-o", Path("merged.raw"), "--sources", Path("good.raw"), Path("missing.raw"),
                               Path("empty.raw"), Path("notes.txt"), Path("folder"), Path("cut.wav")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"missing.raw", "No such file or directory"}, {"folder", "Is a directory"},
        {"empty.raw", "no frame header"}, {"notes.txt", "no frame header"}, {"cut.wav", ""}};
    for (const auto& [name, reason] : expected)
        EXPECT_NE(run.err.find("orbilog-merge: " + Path(name) + ": " + reason), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 5) << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("merged.raw")));
    EXPECT_FALSE(std::filesystem::exists(Path("merged.raw.sources")));
    EXPECT_EQ(ReadBytes(Path("good.raw")), kSample);
}

// A log and a recording of it: the merged log and its table of sources, and
// orbilog-decode reads the merged log as any other.
TEST_F(MergeCliTest, ALogAndARecordingMergedWithTheirSources) {
    const std::string row = "00481D01489402475403474404121605087A06043107307308598C09021A";
    const std::string damaged = "00481D01489402475403474404121605087A06043107307308598C09021B";
    const std::string header = "UOSAT-2           050314 183512\r\n";
    WriteBytes(Path("station.raw"), header + damaged + "\r\n");
    modem::sim::BeaconOptions beacon;
    beacon.SampleRate = 16000;
    std::string reason;
    ASSERT_TRUE(modem::sim::WriteRecording(Path("pass.wav"), modem::sim::ModulateBeacon(header + row + "\r\n", beacon),
                                           16000, modem::sim::FileForm::Wav16, reason))
        << reason;
    const Outcome run = Merge({"-o", "merged.raw", "--sources", "station.raw", "pass.wav"}, folder_.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(Path("merged.raw")), header + row + "\r\n");
    const std::string sources = ReadBytes(Path("merged.raw.sources"));
    EXPECT_TRUE(sources.starts_with("frame,stamp,channel,source,check\n0,050314 183512,0,station.raw,passes\n"))
        << sources;
    EXPECT_NE(sources.find("\n0,050314 183512,9,pass.wav,passes\n"), std::string::npos) << sources;

    // The station's log alone has one bad value; the merged log, read by
    // orbilog-decode, none.
    const Outcome decoded = orbilog::testing::Decode({Path("merged.raw")});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_NE(decoded.out.find("\"good_values\": 10,\n  \"bad_values\": 0,"), std::string::npos) << decoded.out;
}

}  // namespace
}  // namespace orbilog::merge
