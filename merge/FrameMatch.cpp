// Frames matched as a diff matches lines: in order, each capture against the
// frames of the captures before it, scoring pairs by their stamps and by the
// passing fields they share. Order is what places a frame whose stamp is
// damaged between its neighbours.

#include "FrameMatch.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "telemetry/FieldCheck.h"

namespace orbilog::merge {
namespace {

constexpr std::size_t StampLength = 13;
constexpr std::size_t NotRead = 6;  // the stamp's seventh character, between date and time

struct Profile {
    std::string Stamp = std::string(StampLength, '?');  // digits as received, '?' where none
    // The passing fields, by channel digit and place; empty where none passes.
    std::array<std::array<std::string, FieldsPerRow>, RowKeys> Fields;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The stamp digits most copies agree on, and their first passing fields.
Profile ProfileOf(const std::vector<Capture>& captures, const std::vector<FrameCopy>& copies) {
    Profile profile;
    for (std::size_t i = 0; i < StampLength; ++i) {
        std::array<int, 10> votes{};
        for (const FrameCopy& copy : copies) {
            const std::string& stamp = captures[copy.Capture].Frames[copy.Frame].Stamp;
            if (i < stamp.size() && IsDigit(stamp[i])) ++votes[static_cast<std::size_t>(stamp[i] - '0')];
        }
        const auto most = std::max_element(votes.begin(), votes.end());
        if (*most > 0) profile.Stamp[i] = static_cast<char>('0' + (most - votes.begin()));
    }
    for (const FrameCopy& copy : copies)
        for (const CaptureRow& row : captures[copy.Capture].Frames[copy.Frame].Rows) {
            if (row.Key < 0) continue;
            for (std::size_t k = 0; k < static_cast<std::size_t>(FieldsPerRow); ++k) {
                std::string& field = profile.Fields[static_cast<std::size_t>(row.Key)][k];
                const std::string_view text = std::string_view(row.Text).substr(k * FieldLength, FieldLength);
                if (field.empty() && FieldPasses(text)) field = text;
            }
        }
    return profile;
}

// How well two frames match, or nothing when they cannot be one frame.
// Stamps that differ in a digit are one frame only when their fields show it:
// neighbouring frames' stamps differ in one or two digits, but their readings
// seldom all agree.
std::optional<long> MatchScore(const Profile& a, const Profile& b) {
    long agree = 0, disagree = 0, same = 0, differ = 0;
    for (std::size_t i = 0; i < StampLength; ++i) {
        if (i == NotRead || !IsDigit(a.Stamp[i]) || !IsDigit(b.Stamp[i])) continue;
        if (a.Stamp[i] == b.Stamp[i]) ++agree;
        else ++disagree;
    }
    for (std::size_t key = 0; key < static_cast<std::size_t>(RowKeys); ++key)
        for (std::size_t k = 0; k < static_cast<std::size_t>(FieldsPerRow); ++k) {
            const std::string& x = a.Fields[key][k];
            const std::string& y = b.Fields[key][k];
            if (x.empty() || y.empty()) continue;
            if (x == y) ++same;
            else ++differ;
        }
    bool one;
    if (agree + disagree == 0) one = same >= 3 && differ * 10 <= same;  // a stamp lost: the fields alone
    else if (disagree == 0) one = agree >= 4 || (same >= 10 && differ * 10 <= same);
    // Stamp digits received wrong: the fields decide, and order keeps a frame
    // from taking a neighbour's place, whose fields often read the same.
    else one = differ == 0 && (same >= 20 || (disagree <= 3 && same >= 5));
    if (!one) return std::nullopt;
    return 10 * agree + same - 3 * differ + 1000;
}

// Whether frame a of the pass came before frame b by their stamps; false when
// either stamp is not whole.
bool Before(const Profile& a, const Profile& b) {
    for (std::size_t i = 0; i < StampLength; ++i)
        if (i != NotRead && (!IsDigit(a.Stamp[i]) || !IsDigit(b.Stamp[i]))) return false;
    std::string x = a.Stamp, y = b.Stamp;
    x[NotRead] = y[NotRead] = ' ';
    return x < y;
}

}  // namespace

std::vector<std::vector<FrameCopy>> MatchFrames(const std::vector<Capture>& captures) {
    std::vector<std::vector<FrameCopy>> pass;
    std::vector<Profile> profiles;
    for (std::size_t c = 0; c < captures.size(); ++c) {
        const std::vector<CaptureFrame>& frames = captures[c].Frames;
        std::vector<Profile> own;
        for (std::size_t f = 0; f < frames.size(); ++f) own.push_back(ProfileOf(captures, {{c, f}}));

        // The best order-keeping matching of the pass so far against this capture.
        const std::size_t n = pass.size(), m = frames.size();
        std::vector<long> best((n + 1) * (m + 1), 0);
        std::vector<std::optional<long>> pair(n * m);
        const auto at = [&](std::size_t i, std::size_t j) -> long& { return best[i * (m + 1) + j]; };
        for (std::size_t i = 1; i <= n; ++i)
            for (std::size_t j = 1; j <= m; ++j) {
                pair[(i - 1) * m + (j - 1)] = MatchScore(profiles[i - 1], own[j - 1]);
                long value = std::max(at(i - 1, j), at(i, j - 1));
                if (const auto& s = pair[(i - 1) * m + (j - 1)]) value = std::max(value, at(i - 1, j - 1) + *s);
                at(i, j) = value;
            }
        std::vector<std::pair<std::size_t, std::size_t>> matched;  // (pass frame, capture frame), from the end
        for (std::size_t i = n, j = m; i > 0 && j > 0;) {
            const auto& s = pair[(i - 1) * m + (j - 1)];
            if (s && at(i, j) == at(i - 1, j - 1) + *s) {
                matched.emplace_back(i - 1, j - 1);
                --i;
                --j;
            } else if (at(i, j) == at(i - 1, j)) {
                --i;
            } else {
                --j;
            }
        }
        std::reverse(matched.begin(), matched.end());

        // The pass again, with this capture's frames added in their places:
        // between two matches, the frames of both sides in stamp order.
        std::vector<std::vector<FrameCopy>> next;
        std::size_t i = 0, j = 0;
        const auto flush = [&](std::size_t untilPass, std::size_t untilOwn) {
            while (i < untilPass || j < untilOwn) {
                const bool takeOwn = i >= untilPass || (j < untilOwn && Before(own[j], profiles[i]));
                if (takeOwn) next.push_back({{c, j++}});
                else next.push_back(std::move(pass[i++]));
            }
        };
        for (const auto& [pi, fj] : matched) {
            flush(pi, fj);
            next.push_back(std::move(pass[i++]));
            next.back().push_back({c, j++});
        }
        flush(n, m);
        pass = std::move(next);
        profiles.clear();
        for (const auto& copies : pass) profiles.push_back(ProfileOf(captures, copies));
    }
    return pass;
}

}  // namespace orbilog::merge
