#include "FieldScore.h"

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

bool StampMatches(const std::string& sent, const std::string& received) {
    if (sent.size() != received.size()) return false;
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (received[i] != sent[i] && received[i] != '?') return false;
    return true;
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
    std::vector<std::map<int, std::string>> truth(sent.size());
    for (std::size_t k = 0; k < sent.size(); ++k)
        for (const std::string& row : sent[k].Rows)
            for (auto& [channel, text] : PassingFields(row)) {
                truth[k][channel] = text;
                ++score.Fields;
            }

    // Received frames split where a row's channels repeat: a header went
    // missing there, and the rows after it belong to the next frame.
    struct Piece {
        const Frame* Header;  // null for the rows after a missing header
        std::vector<std::pair<int, std::string>> Fields;
    };
    std::vector<Piece> pieces;
    for (const Frame& r : received) {
        pieces.push_back({&r, {}});
        std::set<int> seen;
        for (const std::string& row : r.Rows)
            for (auto& field : PassingFields(row)) {
                if (seen.count(field.first)) {
                    pieces.push_back({nullptr, {}});
                    seen.clear();
                }
                seen.insert(field.first);
                pieces.back().Fields.push_back(field);
            }
    }
    const auto agreement = [&](std::size_t k, const Piece& piece) {
        long same = 0;
        for (const auto& [channel, text] : piece.Fields) {
            const auto it = truth[k].find(channel);
            same += it != truth[k].end() && it->second == text;
        }
        return same;
    };

    std::set<std::pair<std::size_t, int>> counted;
    std::set<std::size_t> found;
    long frame = -1;
    for (const Piece& piece : pieces) {
        // The sent frame of a header: of those after the last one whose stamp
        // matches, the one whose fields agree best with the rows (stamps with
        // a '?' may match several); the frame after the last when none does.
        long match = -1, bestSame = -1;
        if (piece.Header) {
            for (auto k = static_cast<std::size_t>(frame + 1); k < sent.size() && k < static_cast<std::size_t>(frame + 60); ++k) {
                if (!StampMatches(sent[k].Stamp, piece.Header->Stamp)) continue;
                const long same = agreement(k, piece);
                if (same > bestSame) {
                    bestSame = same;
                    match = static_cast<long>(k);
                }
            }
        }
        if (match >= 0) found.insert(static_cast<std::size_t>(match));
        frame = match >= 0 ? match : frame + 1;
        const auto k = static_cast<std::size_t>(frame);
        for (const auto& [channel, text] : piece.Fields) {
            if (k < sent.size()) {
                const auto it = truth[k].find(channel);
                if (it != truth[k].end() && it->second == text) {
                    if (counted.insert({k, channel}).second) ++score.Right;
                    continue;
                }
            }
            ++score.WrongPassing;
            if (wrong) {
                const auto it = k < sent.size() ? truth[k].find(channel) : truth[0].end();
                wrong(text, k < sent.size() && it != truth[k].end() ? it->second : std::string());
            }
        }
    }
    score.HeadersFound = static_cast<long>(found.size());
    return score;
}

}  // namespace orbilog::modem::sim
