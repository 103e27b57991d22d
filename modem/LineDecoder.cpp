#include "LineDecoder.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "telemetry/FieldCheck.h"
#include "telemetry/LogLayout.h"
#include "CharacterFrame.h"
#include "SoftMath.h"

namespace orbilog::modem::detail {
namespace {

constexpr std::string_view Marker = FrameHeaderMarker;  // the header's known characters
constexpr auto Fields = static_cast<std::size_t>(FieldsPerRow);
constexpr auto Width = static_cast<std::size_t>(FieldLength);
constexpr std::size_t CheckAt = Width - 1;
constexpr unsigned char CR = '\r', LF = '\n';
constexpr std::size_t LineEndLength = 2;  // CR LF
// A character of the marker counts at most this much against the header, so
// that one character received wholly wrong does not lose the frame.
constexpr double MarkerFloor = -6;
constexpr double LineEndPrior = 0.9;  // of CR LF right after 60 characters of a row
// A character this sure of its value is written as it came, even in a field
// that is repaired or made to fail.
constexpr double SureCharacter = 0.9;
// A line with neither a line end nor a header waits no longer than this
// many characters for a header that may begin in it.
constexpr std::size_t LongestWait = 400;
// A row's channels share their first digit only when the row makes it this sure.
constexpr double RowChannelPosterior = 0.999;

// Makes a field that passes its check fail it, with a check character that is
// still a hexadecimal digit, so that the fields after it are read as usual.
void SpoilCheck(char* field) {
    const unsigned value = CheckValues[static_cast<unsigned char>(field[CheckAt])];
    field[CheckAt] = "0123456789ABCDEF"[(value ^ 1u) & 15u];
}

// Spoils every field that would pass in each 60-character item of text as
// the decoder splits it (CR, LF and comma end an item).
void SpoilItems(std::string& text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != ',') continue;
        if (i - start == RowLength) {
            for (std::size_t k = 0; k < Fields; ++k) {
                char* field = &text[start + Width * k];
                if (FieldPasses(std::string_view(field, Width))) SpoilCheck(field);
            }
        }
        start = i + 1;
    }
}

}  // namespace

LineDecoder::LineDecoder(const LineOptions& options) : options_(options) {}

void LineDecoder::Add(const SoftCharacter& c) {
    Received r;
    r.Soft = c;
    const std::array<float, 128> scores = CharacterScores(c.Llr.data() + FirstDataBit);
    const auto total = static_cast<float>(LogSumExp(scores.data(), scores.size()));
    for (std::size_t v = 0; v < 128; ++v) r.Logs[v] = scores[v] - total;
    r.Hard = c.Value;
    ++counts_.Characters;
    if (FrameHolds(c.Llr)) ++counts_.GoodCharacters;
    pending_.push_back(r);
    Process(false);
}

void LineDecoder::Finish() { Process(true); }

double LineDecoder::HeaderScore(std::size_t at) const {
    double score = 0;
    for (std::size_t j = 0; j < Marker.size(); ++j)
        score += std::max<double>(pending_[at + j].Logs[static_cast<unsigned char>(Marker[j])], MarkerFloor);
    return score;
}

bool LineDecoder::LineEndAt(std::size_t at) const {
    const CharacterLogs& logs = pending_[at].Logs;
    return std::exp(logs[CR]) + std::exp(logs[LF]) >= 0.5;
}

// The probability that the characters at at and at + 1 are first and
// second, when that pair has the given prior and every other pair an equal share of the rest.
double LineDecoder::PairProbability(std::size_t at, unsigned char first, unsigned char second, double prior) const {
    const double q = std::exp(static_cast<double>(pending_[at].Logs[first]) + pending_[at + 1].Logs[second]);
    const double otherPairs = 128.0 * 128.0 - 1;
    return prior * q / (prior * q + (1 - prior) * (1 - q) / otherPairs);
}

void LineDecoder::Consume(std::size_t count) {
    count = std::min(count, pending_.size());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
}

void LineDecoder::WriteAsReceived(std::size_t count) {
    std::string line;
    for (std::size_t i = 0; i < count && i < pending_.size(); ++i) line += static_cast<char>(pending_[i].Hard);
    SpoilItems(line);
    text_ += line;
    Consume(count);
}

void LineDecoder::WriteHeader() {
    std::string line(Marker);
    for (std::size_t p = 0; p < HeaderLength - Marker.size(); ++p) {
        const std::size_t at = Marker.size() + p;
        if (p == StampBlankAt) {
            line += ' ';
            continue;
        }
        if (at >= pending_.size()) break;
        const CharacterLogs& logs = pending_[at].Logs;
        int best = 0;
        double total = 0;
        for (int d = 0; d <= 9; ++d) {
            total += std::exp(static_cast<double>(logs[static_cast<std::size_t>('0' + d)]));
            if (logs[static_cast<std::size_t>('0' + d)] > logs[static_cast<std::size_t>('0' + best)]) best = d;
        }
        const double sure = std::exp(static_cast<double>(logs[static_cast<std::size_t>('0' + best)])) / total;
        line += sure >= options_.StampPosterior ? static_cast<char>('0' + best) : '?';
    }
    line += "\r\n";
    text_ += line;
    ++counts_.Headers;
    Consume(HeaderLength);
    rowIndex_ = 0;
    cleanStart_ = pending_.size() >= LineEndLength && PairProbability(0, CR, LF, LineEndPrior) >= 0.5;
    if (cleanStart_) Consume(LineEndLength);
}

void LineDecoder::WriteRow() {
    // The channels' first digit, from the first character of all ten fields,
    // with the row after the header's count as a prior.
    int channel0 = -1;
    if (options_.RowStructure) {
        std::array<double, 10> logs{};
        for (int j = 0; j <= 9; ++j) {
            double prior = rowIndex_ >= 0 && rowIndex_ <= 9 ? (j == rowIndex_ ? 0.5 : 0.5 / 9) : 0.1;
            logs[static_cast<std::size_t>(j)] = std::log(prior);
            for (std::size_t k = 0; k < Fields; ++k)
                logs[static_cast<std::size_t>(j)] += pending_[Width * k].Logs[static_cast<std::size_t>('0' + j)];
        }
        const double top = *std::max_element(logs.begin(), logs.end());
        double total = 0;
        for (double l : logs) total += std::exp(l - top);
        for (int j = 0; j <= 9; ++j)
            if (logs[static_cast<std::size_t>(j)] == top && 1 / total >= RowChannelPosterior) channel0 = j;
    }
    std::string row(RowLength, ' ');
    for (std::size_t k = 0; k < Fields; ++k) {
        std::array<const CharacterLogs*, Width> chars;
        for (std::size_t c = 0; c < Width; ++c) chars[c] = &pending_[Width * k + c].Logs;
        FieldPrior prior;
        prior.Channel0 = channel0;
        prior.Channel1 = options_.RowStructure ? static_cast<int>(k) : -1;
        prior.OtherWeight = options_.OtherWeight;
        prior.Corruption = options_.Corruption;
        const FieldChoice choice = ChooseField(chars, prior);
        char* field = &row[Width * k];
        if (choice.Posterior >= options_.FieldPosterior) {
            std::copy(choice.Best.begin(), choice.Best.end(), field);
        } else {
            // Not sure enough: what came, where it came sure, else the best
            // guess, made to fail its check.
            for (std::size_t c = 0; c < Width; ++c) {
                const Received& r = pending_[Width * k + c];
                field[c] = std::exp(r.Logs[r.Hard]) >= SureCharacter ? static_cast<char>(r.Hard) : choice.Best[c];
            }
            if (FieldPasses(std::string_view(field, Width))) SpoilCheck(field);
        }
        if (FieldPasses(std::string_view(field, Width))) ++counts_.PassingFields;
    }
    counts_.Fields += Fields;
    ++counts_.Rows;
    text_ += row;
    text_ += "\r\n";
    Consume(RowLength + LineEndLength);
    if (rowIndex_ >= 0) ++rowIndex_;
    cleanStart_ = true;
}

void LineDecoder::Process(bool final) {
    const double headerLimit = -options_.HeaderLimit;
    while (!pending_.empty()) {
        const std::size_t n = pending_.size();
        if (n < Marker.size() && !final) return;
        if (n >= Marker.size() && HeaderScore(0) >= headerLimit) {
            if (n < HeaderLength + LineEndLength && !final) return;
            WriteHeader();
            continue;
        }
        if (cleanStart_) {
            if (n < RowLength + LineEndLength && !final) return;
            if (n >= RowLength + LineEndLength && PairProbability(RowLength, CR, LF, LineEndPrior) >= 0.9) {
                bool inside = false;
                for (std::size_t i = 0; i < RowLength && !inside; ++i) inside = LineEndAt(i);
                if (!inside) {
                    WriteRow();
                    continue;
                }
            }
        }
        // A line as it came, to its end or to where a header begins.
        std::size_t end = n;
        bool header = false, lineEnd = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && i + Marker.size() > n && !final) {
                // A header could begin here; wait for it, unless the line runs on too long.
                if (n < LongestWait) return;
                end = i;
                break;
            }
            if (i > 0 && i + Marker.size() <= n && HeaderScore(i) >= headerLimit) {
                end = i;
                header = true;
                break;
            }
            if (LineEndAt(i)) {
                end = i;
                lineEnd = true;
                break;
            }
        }
        WriteAsReceived(end);
        cleanStart_ = false;
        if (header) {
            text_ += "\r\n";
        } else if (lineEnd) {
            if (pending_.size() >= LineEndLength && pending_[0].Hard == CR && std::exp(pending_[1].Logs[LF]) >= 0.5) {
                cleanStart_ = PairProbability(0, CR, LF, 0.5) >= 0.9;
                text_ += "\r\n";
                Consume(LineEndLength);
            } else {
                text_ += static_cast<char>(pending_[0].Hard);
                Consume(1);
            }
        } else if (final && pending_.empty()) {
            return;
        }
    }
}

}  // namespace orbilog::modem::detail
