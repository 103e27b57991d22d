#include "FieldScore.h"

#include <algorithm>
#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "telemetry/FieldCheck.h"
#include "telemetry/Telemetry.h"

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
                       const std::function<void(const std::string&, const std::string&)>& wrong,
                       std::set<std::pair<std::size_t, int>>* right) {
    const std::vector<Frame> sent = Parse(sentLog);
    const std::vector<Frame> received = Parse(receivedLog);
    FieldScore score;
    score.Headers = static_cast<long>(sent.size());

    // Every row of the sent log: its frame and every field's text by
    // channel, with whether it passed there. A line the decoder refused for
    // its length (a character too many or too few) is kept too, its fields
    // failing: a demodulator that lost or gained a character there may pass
    // the fields before the damage, which were sent as they are.
    struct SentRow {
        std::size_t Frame;
        std::map<int, SentField> Fields;
    };
    std::vector<SentRow> sentRows;
    std::size_t frame = 0, decoded = 0;
    bool inFrames = false;
    for (std::size_t start = 0; start < sentLog.size();) {
        std::size_t end = sentLog.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = sentLog.size();
        const std::string line(sentLog.substr(start, end - start));
        start = end + 1;
        if (line.find(FrameHeaderMarker) != std::string::npos) {
            if (inFrames) ++frame;
            inFrames = true;
            decoded = 0;
            continue;
        }
        if (!inFrames || frame >= sent.size() || line.size() < 55 || line.size() > 65) continue;
        const int digit = RowDigit(line.substr(0, std::min<std::size_t>(line.size(), 60)));
        if (digit < 0) continue;
        SentRow entry{frame, {}};
        // The rows the decoder took, in order, are those of the parse.
        const bool taken = decoded < sent[frame].Rows.size() && sent[frame].Rows[decoded] == line;
        if (taken) ++decoded;
        const std::array<RowField, 10> described = DescribeRow(taken ? line : std::string(60, ' '));
        for (std::size_t f = 0; f < 10 && 6 * f + 6 <= line.size(); ++f) {
            const bool passed = taken && described[f].Good;
            entry.Fields[digit * 10 + static_cast<int>(f)] = {line.substr(6 * f, 6), passed};
            score.Fields += passed;
        }
        sentRows.push_back(std::move(entry));
    }
    // Every received row with a field that passes, and the header before it.
    struct ReceivedRow {
        std::size_t Header;  // index into received
        bool FirstOfHeader;
        std::vector<std::pair<int, std::string>> Fields;
    };
    std::vector<ReceivedRow> receivedRows;
    for (std::size_t h = 0; h < received.size(); ++h) {
        bool first = true;
        for (const std::string& row : received[h].Rows) {
            std::vector<std::pair<int, std::string>> fields = PassingFields(row);
            if (fields.empty()) continue;
            receivedRows.push_back({h, first, std::move(fields)});
            first = false;
        }
    }

    // The received rows aligned with the sent rows in order, as a diff
    // aligns lines: the alignment whose matched rows share the most field
    // texts. So lost rows and headers, on either side, cost no field.
    const auto agreement = [&](std::size_t i, std::size_t m) {
        int same = 0;
        for (const auto& [channel, text] : receivedRows[i].Fields) {
            const auto it = sentRows[m].Fields.find(channel);
            same += it != sentRows[m].Fields.end() && it->second.Text == text;
        }
        return same;
    };
    const std::size_t n = receivedRows.size(), m = sentRows.size();
    std::vector<int> best((n + 1) * (m + 1), 0);
    std::vector<std::uint8_t> step((n + 1) * (m + 1), 0);  // 1 skip a received row, 2 skip a sent row, 3 match
    const auto cell = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            int value = best[cell(i - 1, j)];
            std::uint8_t how = 1;
            if (best[cell(i, j - 1)] > value) {
                value = best[cell(i, j - 1)];
                how = 2;
            }
            const int same = agreement(i - 1, j - 1);
            if (same > 0 && best[cell(i - 1, j - 1)] + same > value) {
                value = best[cell(i - 1, j - 1)] + same;
                how = 3;
            }
            best[cell(i, j)] = value;
            step[cell(i, j)] = how;
        }
    std::vector<long> match(n, -1);
    for (std::size_t i = n, j = m; i > 0 && j > 0;) {
        const std::uint8_t how = step[cell(i, j)];
        if (how == 3) {
            match[i - 1] = static_cast<long>(j - 1);
            --i;
            --j;
        } else if (how == 2) {
            --j;
        } else {
            --i;
        }
    }

    std::set<std::pair<std::size_t, int>> counted;
    std::set<std::size_t> found;
    for (std::size_t i = 0; i < n; ++i) {
        const ReceivedRow& row = receivedRows[i];
        const SentRow* partner = match[i] >= 0 ? &sentRows[static_cast<std::size_t>(match[i])] : nullptr;
        // A header is found when its stamp matches the frame of its first row.
        if (partner && row.FirstOfHeader && StampMatches(sent[partner->Frame].Stamp, received[row.Header].Stamp))
            found.insert(partner->Frame);
        for (const auto& [channel, text] : row.Fields) {
            if (partner) {
                const auto it = partner->Fields.find(channel);
                if (it != partner->Fields.end() && it->second.Text == text) {
                    // The sent text; a field that failed there only because a
                    // field before it in its row was not decimal is not
                    // counted either way.
                    if (it->second.Passed && counted.insert({partner->Frame, channel}).second) ++score.Right;
                    continue;
                }
            }
            ++score.WrongPassing;
            if (wrong) {
                std::string sentText;
                if (partner) {
                    const auto it = partner->Fields.find(channel);
                    if (it != partner->Fields.end()) sentText = it->second.Text;
                }
                wrong(text, sentText);
            }
        }
    }
    score.HeadersFound = static_cast<long>(found.size());
    if (right) *right = std::move(counted);
    return score;
}

}  // namespace orbilog::modem::sim
