#include "FieldScore.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FieldCheck.h"
#include "Module1.h"

namespace orbilog::modem::sim {
namespace {

struct Frame {
    std::string Stamp;  // date and time texts as the decoder writes them
    std::vector<std::string> Rows;
};

class Collector : public RawLogObserver {
public:
    void FrameHeader(int, std::string_view date, std::string_view time) override {
        frames.push_back({std::string(date) + " " + std::string(time), {}});
    }
    void RowDecoded(int, std::string_view row) override {
        if (!frames.empty()) frames.back().Rows.emplace_back(row);
    }
    std::vector<Frame> frames;
};

class NoFields : public StatusFields {
public:
    void Write(FieldId, std::string_view) override {}
    void SetBusy(bool) override {}
    bool WantsEveryWrite() const override { return false; }
};

std::vector<Frame> Parse(std::string_view log) {
    auto store = std::make_unique<TelemetryStore>();
    NoFields fields;
    Collector collector;
    RawLogParser parser(*store, fields);
    parser.SetObserver(&collector);
    parser.Feed(log);
    parser.Finish();
    return collector.frames;
}

// Stamps as the decoder writes them, "DD.MM.YYYY HH:MM:SS"; the century is
// not compared, as the decoder guesses it from the year's digits, and a '?'
// there makes it guess otherwise.
bool StampMatches(const std::string& sent, const std::string& received) {
    if (sent.size() != received.size()) return false;
    for (std::size_t i = 0; i < sent.size(); ++i)
        if ((i != 6 && i != 7) && received[i] != sent[i] && received[i] != '?') return false;
    return true;
}

struct SentField {
    std::string Text;
    bool Passed;
};

// The channel's first digit of a row: the digit most of its fields begin with.
int RowDigit(const std::string& row) {
    std::array<int, 10> votes{};
    for (std::size_t k = 0; k < 10; ++k) {
        const unsigned d = static_cast<unsigned char>(row[6 * k]) - unsigned{'0'};
        if (d <= 9) ++votes[d];
    }
    const auto best = std::max_element(votes.begin(), votes.end());
    return *best > 0 ? static_cast<int>(best - votes.begin()) : -1;
}

// The fields of a row, each with whether it passes on its own and what the
// decoder makes of the row as a whole (a field that is not decimal fails the
// rest of the row).
std::vector<std::pair<int, std::string>> PassingFields(const std::string& row) {
    std::vector<std::pair<int, std::string>> passing;
    const std::array<RowField, 10> described = DescribeRow(row);
    for (std::size_t k = 0; k < 10; ++k)
        if (described[k].Good) passing.emplace_back(described[k].Channel, row.substr(6 * k, 6));
    return passing;
}

}  // namespace

FieldScore ScoreFields(std::string_view sentLog, std::string_view receivedLog,
                       const std::function<void(const std::string&, const std::string&)>& wrong) {
    const std::vector<Frame> sent = Parse(sentLog);
    const std::vector<Frame> received = Parse(receivedLog);
    FieldScore score;
    score.Headers = static_cast<long>(sent.size());
    // Every field of every row of the sent log, by frame and channel, with
    // whether it passed there.
    std::vector<std::map<int, SentField>> truth(sent.size());
    for (std::size_t k = 0; k < sent.size(); ++k)
        for (const std::string& row : sent[k].Rows) {
            const int digit = RowDigit(row);
            if (digit < 0) continue;
            const std::array<RowField, 10> described = DescribeRow(row);
            for (std::size_t f = 0; f < 10; ++f) {
                truth[k][digit * 10 + static_cast<int>(f)] = {row.substr(6 * f, 6), described[f].Good};
                score.Fields += described[f].Good;
            }
        }

    // Each received row is matched to a sent frame: of the frame of the row
    // before and the next ten, the one whose fields agree best with it, the
    // nearest on a tie; a row whose channels come before or with the last
    // row's, or the first row after a header, goes to a later frame. So a lost
    // header is not taken for wrong fields, and a field counts wrong only where
    // the frame its row agrees with has another text.
    std::set<std::pair<std::size_t, int>> counted;
    std::set<std::size_t> found;
    long frame = -1;
    int lastRow = 99;
    for (const Frame& r : received) {
        // A header starts a frame: its first row goes to a later frame than
        // the rows before it, and the header is found when its stamp matches
        // the frame that row was matched to.
        lastRow = 99;
        bool first = true;
        for (const std::string& row : r.Rows) {
            const std::vector<std::pair<int, std::string>> fields = PassingFields(row);
            if (fields.empty()) continue;
            const int rowIndex = fields.front().first / 10;
            long match = -1, bestSame = -1;
            for (long k = std::max(rowIndex > lastRow ? frame : frame + 1, 0L);
                 k < static_cast<long>(sent.size()) && k <= frame + 10; ++k) {
                long same = 0;
                for (const auto& [channel, text] : fields) {
                    const auto it = truth[static_cast<std::size_t>(k)].find(channel);
                    same += it != truth[static_cast<std::size_t>(k)].end() && it->second.Text == text;
                }
                if (same > bestSame) {
                    bestSame = same;
                    match = k;
                }
            }
            if (match >= 0) {
                frame = match;
                lastRow = rowIndex;
                if (first && StampMatches(sent[static_cast<std::size_t>(match)].Stamp, r.Stamp))
                    found.insert(static_cast<std::size_t>(match));
            }
            first = false;
            const auto k = static_cast<std::size_t>(match);
            for (const auto& [channel, text] : fields) {
                if (match >= 0) {
                    const auto it = truth[k].find(channel);
                    if (it != truth[k].end() && it->second.Text == text) {
                        // The sent text; a field that failed there only
                        // because a field before it in its row was not
                        // decimal is not counted either way.
                        if (it->second.Passed && counted.insert({k, channel}).second) ++score.Right;
                        continue;
                    }
                }
                ++score.WrongPassing;
                if (wrong) {
                    const auto it = match >= 0 ? truth[k].find(channel) : truth[0].end();
                    wrong(text, match >= 0 && it != truth[k].end() ? it->second.Text : std::string());
                }
            }
        }
    }
    score.HeadersFound = static_cast<long>(found.size());
    return score;
}

}  // namespace orbilog::modem::sim
