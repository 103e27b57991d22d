#pragma once

// Scores a demodulated log against the log that was sent, field by field,
// as Orbilog's decoder reads both: a field is right when it passes its check
// and its text equals the sent field's, which passed too; wrong yet passing
// when it passes its check and differs. The received rows are aligned with
// the sent rows in order, as a diff aligns lines, so that the rows matched
// share the most field texts: a lost header or row is not taken for wrong
// fields. A header is found when its stamp matches the frame of its first
// row (a '?' matches any digit).

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace orbilog::modem::sim {

struct FieldScore {
    long Fields = 0;        // fields of the sent log that pass their check
    long Right = 0;
    long WrongPassing = 0;
    long Headers = 0;       // frame headers of the sent log
    long HeadersFound = 0;  // of them, found with a matching stamp
};

// wrong, when given, hears of each field counted wrong yet passing: the
// field received and the sent field of that frame and channel (empty when
// there is none).
// right, when given, receives each field counted right: its frame in the sent
// log (from 0) and its channel.
FieldScore ScoreFields(std::string_view sent, std::string_view received,
                       const std::function<void(const std::string& got, const std::string& sent)>& wrong = {},
                       std::set<std::pair<std::size_t, int>>* right = nullptr);

}  // namespace orbilog::modem::sim
