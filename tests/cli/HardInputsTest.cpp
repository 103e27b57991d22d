// Inputs that a receiver may leave behind, through orbilog-decode: each is
// refused cleanly or read without a crash, a hang or a value out of bounds.
// (A missing path, a folder, a FIFO, /dev/zero, line ends and 502 headers
// are covered by the reader's and the decoder's own tests.)

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "support/DecoderRun.h"
#include "telemetry/Telemetry.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;
using Json = nlohmann::json;

// At most 501 frames, and every value null or within the calibrations' range.
void ExpectWithinBounds(const Json& doc) {
    ASSERT_LE(doc["frames"].get<int>(), FrameCapacity);
    ASSERT_EQ(doc["values"].size(), doc["frames"].get<std::size_t>());
    for (const Json& frame : doc["values"]) {
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(AnalogChannels));
        for (const Json& value : frame) {
            if (value.is_null()) continue;
            EXPECT_GE(value.get<double>(), -4514.4);
            EXPECT_LE(value.get<double>(), 4995.0);
        }
    }
}

TEST(HardInputs, AnEmptyFileHoldsNoFrameHeader) {
    TempLog log("");
    const Outcome run = Decode({log.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "orbilog-decode: " + log.path() + ": no frame header\n");
}

TEST(HardInputs, RandomBinaryWithNulBytes) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    auto noise = [&](std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(i % 7 == 0 ? 0 : byte(random));
        return bytes;
    };

    TempLog noiseOnly(noise(1 << 20));
    const Outcome none = Decode({noiseOnly.path()});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "orbilog-decode: " + noiseOnly.path() + ": no frame header\n");

    // The same noise around a header and rows, one of them with a NUL in its
    // field 3: that field and the six behind it are bad.
    std::string withNul = Row(0, kReadings);
    withNul[20] = '\0';
    const std::string log = noise(1 << 19) + "\n" + Header("880715 093012") + "\n" + noise(1 << 16) + "\n" +
                            Row(0, kReadings) + "\n" + noise(1 << 16) + "\n" + withNul + "\n" + noise(1 << 19);
    TempLog mixed(log);
    const Outcome run = Decode({mixed.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["frames"], 1);
    EXPECT_EQ(doc["good_values"], 13);
    EXPECT_EQ(doc["bad_values"], 7);
    EXPECT_EQ(doc["fields"]["Text1(2)"], "0");
    EXPECT_EQ(doc["fields"]["Text1(3)"], ".");
    ExpectWithinBounds(doc);
}

TEST(HardInputs, AFileOfFrameHeadersOnly) {
    TempLog log(Header("880715 093012") + "\r\n" + Header("880715 093112") + "\r\n" + Header("880715 093212"));
    const Outcome run = Decode({log.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["frames"], 3);
    EXPECT_EQ(doc["frame_labels"], Json::array({"09:30:12", "09:31:12", "09:32:12"}));
    EXPECT_EQ(doc["fields"]["Text3(3)"], "0 good / 0 bad raws");
    EXPECT_FALSE(doc["fields"].contains("Text3(4)"));
    EXPECT_FALSE(doc["fields"].contains("Text1(0)"));
    for (const Json& frame : doc["values"])
        for (const Json& value : frame) EXPECT_TRUE(value.is_null());
}

TEST(HardInputs, TenThousandFrameHeadersAreCutAt501) {
    TempLog file(NumberedFrames(10000, "\r\n"));
    const Outcome run = Decode({file.path()});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "orbilog-decode: " + file.path() + ": warning: only the first 501 frames were read\n");
    const Json doc = Json::parse(run.out);
    EXPECT_EQ(doc["truncated"], true);
    EXPECT_EQ(doc["frames"], 501);
    EXPECT_EQ(doc["current_frame"], 500);
    EXPECT_EQ(doc["frame_labels"].size(), 501u);
    EXPECT_EQ(doc["frame_labels"][500], "00:08:20");
    EXPECT_EQ(doc["good_values"], 5010);
    EXPECT_EQ(doc["fields"]["Text2"], "501 records");
    EXPECT_EQ(doc["fields"]["Text1(0)"], PlainDecimalText(Calibrate(0, 500), "."));
    ExpectWithinBounds(doc);
}

}  // namespace
}  // namespace orbilog
