// orbilog-decode with several logs, standard input, and its streamed output.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "output/DecodeCsv.h"
#include "output/DecodeJson.h"
#include "output/RecordingFields.h"
#include "support/DecoderRun.h"
#include "output/OutputWriter.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;
using Json = nlohmann::ordered_json;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Good and failing logs mixed: a frame label with a quote, a backslash, a
// control character and a Latin-1 byte; status rows; a log cut after 501
// frames; a missing file; a log without a header.
struct MixedLogs {
    MixedLogs() {
        std::string cut;
        for (int frame = 0; frame < 502; ++frame) cut += Header("880715 000000") + "\n";
        truncated = std::make_unique<TempLog>(cut, "cut.raw");
    }
    TempLog odd{Header("880715 09\"\\\x01\xE9" "2") + "\r\n" + Row(0, {516, 90, 455, 304, 1, 2, 3, 4, 5, 6}) + "\r\n" +
                    Header("880715 093112") + "\r\n" + Row(50, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\r\n" +
                    Row(60, {800, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + "\r\n",
                "odd, \"name\".raw"};
    TempLog noHeader{"just noise\n", "noise.raw"};
    std::unique_ptr<TempLog> truncated;
    std::vector<std::string> Paths() const {
        return {odd.path(), noHeader.folder() + "/missing.raw", ORBILOG_SAMPLES_DIR "/uo11-sample.raw",
                noHeader.path(), truncated->path()};
    }
};

// What a single log prints, as it stands among several: JSON on one line
// (after a check that the single document is what the tree serializer
// writes); CSV rows behind a log cell, the header once with a log column.
std::string AsAmongSeveral(bool csv, const std::string& path, const std::string& single, bool first) {
    if (!csv) {
        const Json doc = Json::parse(single);
        EXPECT_EQ(doc.dump(2) + "\n", single) << path;
        return doc.dump() + "\n";
    }
    const std::size_t headerEnd = single.find("\r\n") + 2;
    std::string text = first ? "log," + single.substr(0, headerEnd) : std::string();
    std::string cell = path;
    if (path.find_first_of(",\"") != std::string::npos) {
        cell = "\"";
        for (char c : path) cell += c == '"' ? std::string("\"\"") : std::string(1, c);
        cell += "\"";
    }
    std::stringstream rows(single.substr(headerEnd));
    for (std::string row; std::getline(rows, row);) text += cell + "," + row + "\n";
    return text;
}

TEST(ManyLogs, OneCallPrintsWhatOneCallPerLogPrints) {
    const MixedLogs logs;
    for (const bool csv : {false, true}) {
        std::vector<std::string> args = logs.Paths();
        if (csv) args.insert(args.begin(), "--csv");
        const Outcome all = Decode(args);
        EXPECT_EQ(all.status, 1);

        std::string expectedOut;
        std::string expectedErr;
        for (const std::string& path : logs.Paths()) {
            const Outcome one = Decode(csv ? std::vector<std::string>{"--csv", path} : std::vector<std::string>{path});
            expectedErr += one.err;
            if (one.status != 0) {
                EXPECT_EQ(one.out, "") << path;
                continue;
            }
            expectedOut += AsAmongSeveral(csv, path, one.out, expectedOut.empty());
        }
        EXPECT_EQ(all.out, expectedOut) << (csv ? "CSV" : "JSON");
        EXPECT_EQ(all.err, expectedErr) << (csv ? "CSV" : "JSON");
        if (csv)
            EXPECT_NE(all.out.find("\"" + logs.odd.folder() + "/odd, \"\"name\"\".raw\",1,09:31:12,"),
                      std::string::npos);
        else
            EXPECT_EQ(Lines(all.out).size(), 3u);
    }
}

TEST(ManyLogs, StandardInputAndEndOfOptions) {
    const TempLog log(Header("880715 093012") + "\n" + Row(0, {516, 90, 455, 304, 1, 2, 3, 4, 5, 6}) + "\n");
    const Outcome file = Decode({log.path()});
    const Outcome piped = Decode({"-"}, log.path());
    ASSERT_EQ(piped.status, 0) << piped.err;
    Json expected = Json::parse(file.out);
    expected["path"] = "-";
    EXPECT_EQ(piped.out, expected.dump(2) + "\n");

    // Standard input among files, and an option's name read as a log after --.
    const Outcome mixed = Decode({"--csv", log.path(), "-", "--", "--csv"}, log.path());
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.err, "orbilog-decode: --csv: No such file or directory\n");
    const std::vector<std::string> lines = Lines(mixed.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].starts_with(log.path() + ",0,09:30:12,0,-54.64,")) << lines[1];
    EXPECT_EQ(lines[2], "-" + lines[1].substr(log.path().size()));
}

TEST(ManyLogs, ValueTextsMatchThePlainDecimalTextOfEveryCalibration) {
    // Every value of every channel through one writer, which copies table
    // texts whole and moves on by their length.
    std::vector<std::pair<int, float>> values;
    for (int ch = 0; ch < AnalogChannels; ++ch)
        for (int x = 0; x < 1000; ++x) values.emplace_back(ch, CalibratedValue(ch, x));
    // Values no reading of the channel gives take the long road.
    for (const float value : {1.0f / 3.0f, 12345.67f, -0.001f, 1e-7f, -3.4e38f, 4995.0f, -4514.4f})
        values.emplace_back(0, value);
    std::string written;
    std::string expected;
    {
        output::OutputWriter out(written);
        for (const auto& [channel, value] : values) {
            out.PutValue(channel, value);
            out.Put(' ');
            expected += PlainDecimalText(value, ".") + " ";
        }
    }
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t at = 0; at < written.size(); at += 4096)
        ASSERT_EQ(written.substr(at, 4096), expected.substr(at, 4096)) << "from byte " << at;
}

}  // namespace
}  // namespace orbilog
