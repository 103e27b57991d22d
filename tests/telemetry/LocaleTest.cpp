// The library must give the same results whatever locale the program runs
// under: the desktop program takes the user's locale at start. These tests
// switch the C locale to one whose decimal separator is a comma (de_DE) and to
// one whose decimal separator is two bytes long (ps_AF), and compare with C.

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "telemetry/Telemetry.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;

class UnderLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << GetParam() << " is not installed (scripts/test.sh generates it)";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // Runs f under the C locale, then returns to the locale under test.
    template <class F>
    auto InC(F f) {
        std::setlocale(LC_ALL, "C");
        auto result = f();
        std::setlocale(LC_ALL, GetParam());
        return result;
    }
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_P(UnderLocale, EveryCalibrationAsUnderC) {
    const auto all = [] {
        std::vector<float> values;
        for (int ch = 0; ch < AnalogChannels; ++ch)
            for (int x = 0; x < 1000; ++x) {
                values.push_back(Calibrate(static_cast<std::int16_t>(ch), x));
                values.push_back(CalibrateByDecimalText(static_cast<std::int16_t>(ch), x));
            }
        return values;
    };
    const std::vector<float> inC = InC(all);
    const std::vector<float> here = all();
    ASSERT_EQ(here.size(), inC.size());
    int differing[2] = {0, 0};  // Calibrate, CalibrateByDecimalText
    for (std::size_t i = 0; i < here.size(); ++i) differing[i % 2] += SameBits(here[i], inC[i]) ? 0 : 1;
    EXPECT_EQ(differing[0], 0);
    EXPECT_EQ(differing[1], 0);
    // Seen wrong under ps_AF: -6.
    EXPECT_EQ(CalibrateByDecimalText(1, 10), -66.52f);
}

TEST_P(UnderLocale, NumbersReadAndWrittenAsUnderC) {
    const std::vector<std::string> texts = {".6", ".5", "-3.5e1", "2 E - 1", "1,5", "12.75", "&H1F", "5."};
    for (const std::string& text : texts)
        EXPECT_EQ(LeadingNumber(text), InC([&] { return LeadingNumber(text); })) << text;

    for (const float value : {35.3f, -54.64f, 0.01f, 1234.5f, -4514.4f, 12.0f, 0.0052f})
        for (const char* separator : {".", ","})
            EXPECT_EQ(PlainDecimalText(value, separator), InC([&] { return PlainDecimalText(value, separator); }))
                << value;
}

struct Loaded {
    std::map<std::string, std::string> texts;
    std::vector<FrameRecord> frames;
    std::array<std::string, 10> words;
    std::vector<std::string> points;
};

Loaded Load(const std::string& path) {
    auto store = std::make_unique<TelemetryStore>();
    ResetTelemetry(*store);
    RecordedFields fields;
    LoadRawLog(*store, fields, path);
    Loaded loaded{fields.last, {}, {}, {}};
    for (int frame = 0; frame <= store->CurrentFrame; ++frame)
        loaded.frames.push_back(store->FrameRecords[static_cast<std::size_t>(frame)]);
    for (std::size_t i = 0; i < loaded.words.size(); ++i) loaded.words[i] = store->DigitalWords[i];
    for (int point = 0; point < StatusPointCount; ++point) loaded.points.push_back(StatusPointText(*store, point));
    return loaded;
}

void ExpectSameLoad(const Loaded& here, const Loaded& inC) {
    EXPECT_EQ(here.texts, inC.texts);
    ASSERT_EQ(here.frames.size(), inC.frames.size());
    for (std::size_t frame = 0; frame < here.frames.size(); ++frame)
        for (std::size_t slot = 0; slot < here.frames[frame].size(); ++slot)
            EXPECT_TRUE(SameBits(here.frames[frame][slot], inC.frames[frame][slot])) << frame << " " << slot;
    EXPECT_EQ(here.words, inC.words);
    EXPECT_EQ(here.points, inC.points);
}

TEST_P(UnderLocale, LoadGivesTheSameFieldsValuesAndWords) {
    // Channel 0 good, then a damaged field ".65000": its channel reads as
    // 0.6, which rounds to channel 1, so channel 0 keeps its value.
    const std::string damaged = Field(0, 304) + ".65000" + Row(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}).substr(0, 48);
    const TempLog log(Header("880715 093012") + "\r\n" + Row(0, {304, 10, 90, 500, 1, 2, 3, 4, 5, 6}) + "\r\n" +
                      Row(60, {410, 380, 600, 915, 500, 20, 0, 801, 0, 0}) + "\r\n" + damaged + "\r\n");
    const Loaded here = Load(log.path());
    ExpectSameLoad(here, InC([&] { return Load(log.path()); }));
    EXPECT_EQ(here.texts.at("Text1(0)"), "402.8");
    EXPECT_EQ(here.texts.at("Text1(1)"), ".");
    EXPECT_EQ(here.frames[0][0], 402.8f);

    const std::string sample = std::string(ORBILOG_SAMPLES_DIR) + "/uo11-sample.raw";
    ExpectSameLoad(Load(sample), InC([&] { return Load(sample); }));
}

INSTANTIATE_TEST_SUITE_P(Locales, UnderLocale, ::testing::Values("de_DE.UTF-8", "ps_AF.UTF-8"),
                         [](const auto& test) { return std::string(test.param).substr(0, 5); });

}  // namespace
}  // namespace orbilog
