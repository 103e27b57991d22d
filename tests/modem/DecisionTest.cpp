// Fields decided as a whole, and lines written only as far as they are
// sure: the demodulator's decisions on characters whose bits' reliabilities
// are set by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telemetry/FieldCheck.h"
#include "FieldDecision.h"
#include "LineDecoder.h"
#include "SoftMath.h"

namespace orbilog::modem::detail {
namespace {

// A character received with every bit this sure (log-likelihood ratio).
SoftCharacter Sure(char c, float strength = 12) {
    SoftCharacter soft;
    const unsigned v = static_cast<unsigned char>(c) & 0x7Fu;
    soft.Llr[0] = -strength;
    for (int b = 0; b < 7; ++b) soft.Llr[static_cast<std::size_t>(b + 1)] = ((v >> b) & 1u) ? strength : -strength;
    soft.Llr[8] = ParityOf(v) ? strength : -strength;
    soft.Llr[9] = soft.Llr[10] = strength;
    soft.Value = MostLikelyValue(soft.Llr.data() + 1);
    return soft;
}

// Sent as c, received with the bits where c and looks differ barely leaning
// towards looks: a character the noise made doubtful.
SoftCharacter Doubtful(char c, char looks, float lean = 0.5f) {
    SoftCharacter soft = Sure(c);
    const SoftCharacter other = Sure(looks);
    for (std::size_t b = 1; b <= 8; ++b)
        if ((soft.Llr[b] > 0) != (other.Llr[b] > 0)) soft.Llr[b] = other.Llr[b] > 0 ? lean : -lean;
    soft.Value = MostLikelyValue(soft.Llr.data() + 1);
    return soft;
}

CharacterLogs Logs(const SoftCharacter& c) {
    const std::array<float, 128> scores = CharacterScores(c.Llr.data() + 1);
    const auto total = static_cast<float>(LogSumExp(scores.data(), scores.size()));
    CharacterLogs logs;
    for (std::size_t v = 0; v < 128; ++v) logs[v] = scores[v] - total;
    return logs;
}

struct FieldCase {
    const char* Name;
    std::vector<SoftCharacter> Received;
    bool Decided;
    const char* Best;  // the field chosen when decided
};

FieldChoice Choose(const std::vector<SoftCharacter>& received, int channel0, int channel1) {
    std::vector<CharacterLogs> logs;
    for (const SoftCharacter& c : received) logs.push_back(Logs(c));
    std::array<const CharacterLogs*, 6> characters;
    for (std::size_t i = 0; i < 6; ++i) characters[i] = &logs[i];
    FieldPrior prior;
    prior.Channel0 = channel0;
    prior.Channel1 = channel1;
    return ChooseField(characters, prior);
}

TEST(FieldDecisionTest, DecidesOnlyFieldsItIsSureOf) {
    // "450910": channel 45, reading 091, check 4^5^0^9^1 = 0x9... computed below.
    const std::string field = "45091" + std::string(1, CheckCharacter(4, 5, 0, 9, 1));
    const auto sent = [&] {
        std::vector<SoftCharacter> r;
        for (char c : field) r.push_back(Sure(c));
        return r;
    };
    std::vector<FieldCase> cases;
    cases.push_back({"clean", sent(), true, field.c_str()});
    {
        auto r = sent();
        r[3] = Doubtful('9', '8');  // one doubtful digit: the check tells which
        cases.push_back({"one doubtful digit repaired", r, true, field.c_str()});
    }
    {
        auto r = sent();
        r[3] = Doubtful('9', '8');
        r[5] = Doubtful(field[5], 'F');  // and its check doubtful too: two fields as likely
        cases.push_back({"doubtful digit and check", r, false, ""});
    }
    {
        auto r = sent();
        r[2] = Sure(' ');  // a blank received for sure: sent so, not to be made a digit
        cases.push_back({"sure blank", r, false, ""});
    }
    {
        auto r = sent();
        r[4] = Sure('A');  // a status word's hexadecimal reading
        cases.push_back({"sure hexadecimal reading", r, false, ""});
    }
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const FieldChoice choice = Choose(c.Received, 4, 5);
        EXPECT_TRUE(FieldPasses(std::string_view(choice.Best.data(), 6)));
        EXPECT_EQ(choice.Posterior >= 0.99, c.Decided) << choice.Posterior;
        if (c.Decided) {
            EXPECT_EQ(std::string(choice.Best.data(), 6), c.Best);
        }
    }
}

// Feeds text through a line decoder as characters, each sure unless a
// position says otherwise; returns what it wrote.
std::string Decode(const std::string& text, const std::vector<std::pair<std::size_t, SoftCharacter>>& changed = {}) {
    LineDecoder lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        SoftCharacter c = Sure(text[i]);
        for (const auto& [at, soft] : changed)
            if (at == i) c = soft;
        lines.Add(c);
    }
    lines.Finish();
    return lines.Text();
}

std::string Row(int first) {
    std::string row;
    for (int ch = first; ch < first + 10; ++ch) {
        const int reading = 100 + 7 * ch;
        row += static_cast<char>('0' + ch / 10);
        row += static_cast<char>('0' + ch % 10);
        row += std::to_string(reading);
        row += CheckCharacter(ch / 10, ch % 10, reading / 100, reading / 10 % 10, reading % 10);
    }
    return row;
}

const std::string Header = "UOSAT-2           880715 093012\r\n";

TEST(LineDecoderTest, RepairsAFieldOnlyInARowWhoseLineEndsAreInPlace) {
    const std::string row = Row(20);
    const std::size_t at = Header.size() + 9;  // field 1's reading, last digit
    const char sent = row[9];
    const char looks = sent == '9' ? '8' : static_cast<char>(sent + 1);

    // Header, row, line ends all in place: the doubtful digit is repaired.
    const std::string framed = Header + row + "\r\n";
    EXPECT_EQ(Decode(framed, {{at, Doubtful(sent, looks)}}), framed);

    // The same row glued to the header (its line end lost): written as
    // received, and its field fails.
    const std::string glued = "UOSAT-2           880715 093012" + row + "\r\n";
    const std::string out = Decode(glued, {{at - 2, Doubtful(sent, looks)}});
    EXPECT_EQ(out.find(row), std::string::npos) << out;
}

TEST(LineDecoderTest, WritesWhatCameWhereNothingIsDoubtful) {
    // A status word in hexadecimal, a row one character short, a noise
    // line, an empty line: as sent, byte for byte.
    std::string status = Row(60);
    status.replace(2, 3, "A41");
    std::string shortRow = Row(30);
    shortRow.erase(17, 1);
    const std::string log = "; capture\r\n\r\n" + Header + "\r\n" + Row(0) + "\r\n" + shortRow + "\r\nQRM QRM\r\n" +
                            status + "\r\n" + Header + Row(10) + "\r\n";
    EXPECT_EQ(Decode(log), log);
}

TEST(LineDecoderTest, HeaderFoundThoughACharacterIsWrongAndDoubtfulStampDigitsAreMarked) {
    const std::string log = Header + Row(0) + "\r\n";
    // 'O' received for sure as 'Q'; the stamp's last digit doubtful.
    const std::string out = Decode(log, {{1, Sure('Q')}, {Header.size() - 3, Doubtful('2', '3', 0.1f)}});
    EXPECT_EQ(out, "UOSAT-2           880715 09301?\r\n" + Row(0) + "\r\n");
}

TEST(LineDecoderTest, ARowThatWouldPassOutsideAFrameIsMadeToFail) {
    // Sixty characters of fields between a line that did not end and one
    // that did: its line start is not in place, so no field of it passes.
    const std::string log = "noise without an end" + std::string("\x01", 1) + "\r" + "x\n" + Row(40) + "\r\n";
    const std::string out = Decode(log);
    const std::size_t at = out.find('\n') + 1;
    for (std::size_t k = 0; k < 10; ++k) EXPECT_FALSE(FieldPasses(std::string_view(out).substr(at + 6 * k, 6)));
}

}  // namespace
}  // namespace orbilog::modem::detail
