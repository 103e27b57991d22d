/*
 * Runs orbilog-decode as a whole process through Decode, with its arguments, standard input,
 * standard output and working folder, and checks its exit status and both output streams. Some
 * tests instead fill a TelemetryStore and call DecodeJson and DecodeCsv directly. Together they
 * pin the JSON fields, CSV layout, byte and name handling, usage errors, write failures, locale
 * independence, the 501-frame cap and the sample log's reference output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <clocale>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "output/DecodeCsv.h"
#include "output/DecodeJson.h"
#include "output/RecordingFields.h"
#include "support/DecoderRun.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;
using Json = nlohmann::json;

TEST(Decoder, PrintsTheWorkedRoadAsJson) {
    // The rows end in CRLF, so a carriage return must not end up in a field or a label.
    TempLog log(Header("880715 093012") + "\r\n" + Row(0, kReadings) + "\r\n");
    const Outcome run = Decode({log.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["path"], log.path());
    EXPECT_EQ(doc["frames"], 1);
    EXPECT_EQ(doc["current_frame"], 0);
    EXPECT_EQ(doc["truncated"], false);
    EXPECT_EQ(doc["good_values"], 10);
    EXPECT_EQ(doc["bad_values"], 0);
    EXPECT_EQ(doc["fields"]["Text3(0)"], "15.07.1988");
    EXPECT_EQ(doc["fields"]["Text3(1)"], "09:30:12");
    EXPECT_EQ(doc["fields"]["Text3(2)"], "09:30:12");
    EXPECT_EQ(doc["fields"]["Text2"], "1 records");
    EXPECT_EQ(doc["fields"]["Text3(3)"], "1 good / 0 bad raws");
    EXPECT_EQ(doc["fields"]["Text3(4)"], "10 good / 0 bad values");
    EXPECT_EQ(doc["fields"]["Text1(1)"], "-54.64");
    // With only ten readings, channel 10 has no value: its slot in values is null and it has no
    // Text1 field.
    EXPECT_FALSE(doc["fields"].contains("Text1(10)"));
    EXPECT_FALSE(doc["fields"].contains("Text4"));
    EXPECT_EQ(doc["frame_labels"], Json::array({"09:30:12"}));
    ASSERT_EQ(doc["values"].size(), 1u);
    ASSERT_EQ(doc["values"][0].size(), 60u);
    EXPECT_EQ(doc["values"][0][1], -54.64);
    EXPECT_EQ(doc["values"][0][2], 0);
    EXPECT_TRUE(doc["values"][0][10].is_null());
    EXPECT_EQ(doc["digital_words"].size(), 10u);
    // No status word arrived: every point is unknown.
    ASSERT_EQ(doc["status_points"].size(), 96u);
    for (const Json& point : doc["status_points"]) EXPECT_TRUE(point.is_null());
    // Numbers are written exactly as the value boxes show them.
    EXPECT_NE(run.out.find("-54.64,"), std::string::npos);
    EXPECT_NE(run.out.find("\n      0,"), std::string::npos);
}

TEST(Decoder, EveryCalibratedValueIsWrittenAsItsPlainText) {
    auto store = std::make_unique<TelemetryStore>();
    ResetTelemetry(*store);
    output::RecordingFields fields;
    LoadOutcome outcome;
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        // Every channel's calibration is tried at raw readings across 0..999, each checked through
        // a full DecodeJson call.
        for (int x = 0; x < 1000; ++x) {
            const float value = CalibratedValue(ch, x);
            store->FrameRecords[0][static_cast<std::size_t>(ch)] = value;
            const Json doc = Json::parse(output::DecodeJson("p", *store, fields, outcome));
            // Json's dump of the number must be exactly the plain decimal text, with "." as
            // separator.
            ASSERT_EQ(doc["values"][0][ch].dump(), PlainDecimalText(value, ".")) << ch << " " << x;
            // x covers 0..21 one by one, then jumps by 38: at 21 it becomes 58, and the loop's ++
            // makes 59, then 97, 135, and so on.
            if (x > 20) x += 37;  // a sample of each channel is enough for the JSON path
        }
    }
}

TEST(Decoder, StatusRowsGiveTheStatusLines) {
    // Channel 60 carries status word 800 and the row for 61 is cut short. The status points must
    // come from the status word alone.
    TempLog log(Header("880715 093012") + "\n" + Field(60, 800) + Row(61, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}).substr(0, 54) +
                "\n");
    const Outcome run = Decode({log.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["digital_words"][0], "800");
    EXPECT_EQ(doc["status_points"][0], "Ch  #0 : 145 MHz Power ON");
    EXPECT_EQ(doc["status_points"][23], "Ch #23 : 2401 MHz PSK NRZIC");
}

TEST(Decoder, LogBytesReachJsonAndCsvAsLatin1Characters) {
    // The header's time text holds a double quote and the byte 0xE9, and the file name holds 0xE9
    // as well.
    TempLog log(Header("880715 09\"0\xE9" "12") + "\n" + Row(0, kReadings) + "\n", "caf\xE9.raw");
    const Outcome json = Decode({log.path()});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json doc = Json::parse(json.out);
    // The label takes the first six time characters in pairs: "09", "\"0" and "\xE9" "1". The byte
    // 0xE9 becomes the UTF-8 character é.
    EXPECT_EQ(doc["frame_labels"][0], "09:\"0:\xC3\xA9" "1");
    // A path byte that is not UTF-8 is written as the text \xE9, unlike log bytes, which are read
    // as Latin-1.
    EXPECT_EQ(doc["path"], log.folder() + "/caf\\xE9.raw");

    const Outcome csv = Decode({"--csv", log.path()});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // In CSV, the quote inside the time is doubled within a quoted cell, and channels without
    // readings are empty cells.
    EXPECT_NE(csv.out.find("\r\n0,\"09:\"\"0:\xC3\xA9" "1\",0,-54.64,0,-23.19,0.01,0.02,0.03,0.04,0.05,0.06,,"),
              std::string::npos)
        << csv.out;
}

// The UTF-8 name "é.raw" and the ISO 8859-1 name of the same letter are two
// files, and stay two names in JSON and in CSV.
TEST(Decoder, NamesThatAreNotUtf8StayDistinct) {
    const std::string content = Header("880715 093012") + "\n" + Row(0, kReadings) + "\n";
    TempLog utf8(content, "\xC3\xA9.raw");
    TempLog latin1(content, "\xE9.raw");
    const std::string utf8Text = utf8.folder() + "/\xC3\xA9.raw";
    const std::string latin1Text = latin1.folder() + "/\\xE9.raw";

    const Outcome json = Decode({utf8.path(), latin1.path()});
    ASSERT_EQ(json.status, 0) << json.err;
    std::stringstream lines(json.out);
    std::vector<std::string> paths;
    // One JSON document per log, one per line.
    for (std::string line; std::getline(lines, line);) paths.push_back(Json::parse(line)["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{utf8Text, latin1Text}));
    // In the raw JSON text the backslash of \xE9 is itself escaped, so it appears as \\xE9.
    EXPECT_NE(json.out.find("\"" + latin1.folder() + "/\\\\xE9.raw\""), std::string::npos) << json.out;

    const Outcome csv = Decode({"--csv", utf8.path(), latin1.path()});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find("\r\n" + utf8Text + ",0,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\r\n" + latin1Text + ",0,"), std::string::npos) << csv.out;
}

// Two modes, or one option twice, are a usage error; none of them is carried
// out (no archive appears, nothing is printed).
TEST(Decoder, ConflictingOptionsAreUsageErrors) {
    TempLog log(Header("880715 093012") + "\n" + Row(0, kReadings) + "\n");
    const std::string a = log.folder() + "/a.db";
    const std::string b = log.folder() + "/b.db";
    const std::vector<std::vector<std::string>> table = {
        {"--sqlite", a, "--csv", log.path()},
        {"--csv", "--sqlite", a, log.path()},
        {"--sqlite", a, "--follow", log.path()},
        {"--follow", "--csv", log.path()},
        {"--csv", "--follow", log.path()},
        {"--sqlite", a, "--sqlite", b, log.path()},
        {"--csv", "--csv", log.path()},
        {"--follow", "--follow", log.path()},
        {"--csv", log.path(), "--sqlite", a},
    };
    for (const auto& args : table) {
        std::string command;
        for (const std::string& arg : args) command += " " + arg;
        const Outcome run = Decode(args);
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_EQ(run.out, "") << command;
        // The message names the offending option first, and it is followed by the usage text.
        EXPECT_EQ(run.err.rfind("orbilog-decode: --", 0), 0u) << command << "\n" << run.err;
        EXPECT_NE(run.err.find("Usage: orbilog-decode"), std::string::npos) << command;
        // The check runs before any mode starts, so neither database file is ever created.
        EXPECT_FALSE(std::filesystem::exists(a) || std::filesystem::exists(b)) << command;
    }
}

TEST(Decoder, CsvHasAHeaderRowAndOneRowPerFrame) {
    TempLog log(Header("880715 093012") + "\n" + Row(0, kReadings) + "\n" + Header("880715 093112") + "\n");
    const Outcome run = Decode({"--csv", log.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::stringstream text(run.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // A header row, frame 0, and frame 1, which has a header but no rows.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("frame,time,0 Solar Array -Y current [mA],1 Nav Mag X axis [\xC2\xB5T],"))
        << lines[0];
    EXPECT_NE(lines[0].find(",4 Sun Sensor 1,"), std::string::npos);
    EXPECT_TRUE(lines[0].ends_with(",59 CCD Camera Temp [\xC2\xB0" "C]\r"));
    // Frame 1 has a time but no readings, so its 60 channel cells are all empty.
    EXPECT_EQ(lines[2], "1,09:31:12" + std::string(60, ',') + "\r");
}

TEST(Decoder, ExitStatusesAndMessages) {
    TempLog noHeader("just noise\n");
    const std::string missing = noHeader.folder() + "/missing.raw";

    const Outcome none = Decode({noHeader.path()});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "orbilog-decode: " + noHeader.path() + ": no frame header\n");

    const Outcome gone = Decode({missing});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.out, "");
    EXPECT_EQ(gone.err, "orbilog-decode: " + missing + ": No such file or directory\n");

    // A device is refused before it is read; /dev/zero would otherwise never end.
    const Outcome device = Decode({"/dev/zero"});
    EXPECT_EQ(device.status, 1);
    EXPECT_EQ(device.err, "orbilog-decode: /dev/zero: Not a regular file\n");

    // No arguments, an unknown option, --csv with no log, and --sqlite with no database name are
    // all usage errors with exit status 2.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--bogus", noHeader.path()}, {"--csv"}, {noHeader.path(), "--sqlite"}}) {
        const Outcome usage = Decode(args);
        EXPECT_EQ(usage.status, 2);
        EXPECT_EQ(usage.out, "");
        EXPECT_NE(usage.err.find("Usage: orbilog-decode"), std::string::npos);
    }
    const Outcome help = Decode({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: orbilog-decode"), std::string::npos);
}

TEST(Decoder, PrintsItsVersion) {
    const Outcome version = Decode({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "orbilog-decode " ORBILOG_PROJECT_VERSION "\n");
    EXPECT_NE(Decode({"--help"}).out.find("orbilog-decode " ORBILOG_PROJECT_VERSION "\n"), std::string::npos);
}

// A full disk: small outputs fail at the final flush, a large one already
// while it is written. Every form reports it with exit 1 and the reason.
TEST(Decoder, AFailedWriteIsReportedWithItsReason) {
    std::string longLog;
    // Two hundred frames make an output large enough to fail while it is written, not only at the
    // final flush.
    for (int frame = 0; frame < 200; ++frame) longLog += Header("880715 000000") + "\n" + Row(0, kReadings) + "\n";
    TempLog large(longLog);
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    for (const auto& args : std::vector<std::vector<std::string>>{{sample},
                                                                  {"--csv", sample},
                                                                  {large.path()},
                                                                  {"--csv", large.path()},
                                                                  {sample, large.path()},
                                                                  {"--help"},
                                                                  {"--version"}}) {
        // Standard output is /dev/full, so every write fails with ENOSPC, including the text of
        // --help and --version.
        const Outcome run = Decode(args, "/dev/null", "/dev/full");
        EXPECT_EQ(run.status, 1) << args.back();
        EXPECT_EQ(run.err, "orbilog-decode: write error: No space left on device\n") << args.back();
    }
}

// The desktop program runs under the user's locale; the JSON and CSV writers
// must not depend on it.
TEST(Decoder, JsonAndCsvAreTheSameUnderEveryLocale) {
    TempLog log(Header("880715 093012") + "\n" + Row(0, kReadings) + "\n" + Row(50, kReadings) + "\n");
    auto store = std::make_unique<TelemetryStore>();
    ResetTelemetry(*store);
    output::RecordingFields fields;
    const LoadOutcome outcome = LoadRawLog(*store, fields, log.path());
    const std::string json = output::DecodeJson("p", *store, fields, outcome);
    const std::string csv = output::DecodeCsv(*store, outcome);
    ASSERT_NE(json.find("-54.64"), std::string::npos);
    // de_DE uses a comma as its decimal separator, so a writer that formats by the locale would
    // print -54,64.
    for (const char* locale : {"de_DE.UTF-8", "ps_AF.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale)) GTEST_SKIP() << locale << " is not installed (scripts/test.sh generates it)";
        EXPECT_EQ(output::DecodeJson("p", *store, fields, outcome), json) << locale;
        EXPECT_EQ(output::DecodeCsv(*store, outcome), csv) << locale;
        // Restored each time, so the next locale and later tests start from "C".
        std::setlocale(LC_ALL, "C");
    }
}

TEST(Decoder, WarnsWhenTheLogIsCutAfter501Frames) {
    std::string log;
    // 502 headers, one more than the cap, so exactly one frame is dropped and the warning is
    // given.
    for (int frame = 0; frame < 502; ++frame) log += Header("880715 000000") + "\n";
    TempLog file(log);
    const Outcome run = Decode({file.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "orbilog-decode: " + file.path() + ": warning: only the first 501 frames were read\n");
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["truncated"], true);
    EXPECT_EQ(doc["frames"], 501);
    EXPECT_EQ(doc["frame_labels"].size(), 501u);
}

// The sample log's whole output, byte for byte, against the reference kept
// beside it, whose values were checked by hand against the channels'
// formulas (frame 0: channel 0 reads 481, 980.4 - 1.9 * 481 = 66.5; channel
// 11 reads 251, 95.6522 - 0.289855 * 251 = 22.898595, so 22.9). A wrong
// factor, rounding or layout in any channel shows here. It runs on a copy.
TEST(Decoder, TheSampleLogGivesItsReferenceOutput) {
    // The copy is decoded by its bare name from its own folder, so the path written in the output
    // matches the reference byte for byte.
    const TempLog copy(ReadBytes(ORBILOG_SAMPLES_DIR "/uo11-sample.raw"), "uo11-sample.raw");
    const Outcome run = Decode({"uo11-sample.raw"}, "/dev/null", "", copy.folder());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string reference = ReadBytes(ORBILOG_SAMPLES_DIR "/uo11-sample.json");
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(run.out, reference);
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["values"][0][0], 66.5);
    EXPECT_EQ(doc["values"][0][11], 22.9);
}

}  // namespace
}  // namespace orbilog
