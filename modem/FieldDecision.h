#pragma once

// A field of a row decided as a whole: of all fields that pass their check
// (FieldCheck.h), the most likely given the six characters' likelihoods, and
// how sure that choice is.

#include <array>
#include <string>

namespace orbilog::modem::detail {

// Log-probabilities of the 128 values of a character (they sum to 1).
using CharacterLogs = std::array<float, 128>;

struct FieldChoice {
    std::array<char, 6> Best{};  // the most likely field that passes its check
    // The probability that it was sent: among every field the characters
    // could be, those that pass (one as likely as another a priori) and,
    // with a small weight, any six characters at all; and that none of its
    // characters was sent as another.
    double Posterior = 0;
};

struct FieldPrior {
    int Channel0 = -1;  // the channel's first digit when the row tells it, else -1
    int Channel1 = -1;  // its second digit when known, else -1
    double OtherWeight = 1e-3;  // the prior weight of six characters that need not pass
    double Corruption = 1e-3;   // the chance that a character was sent as another than its field called for
};

FieldChoice ChooseField(const std::array<const CharacterLogs*, 6>& characters, const FieldPrior& prior);

}  // namespace orbilog::modem::detail
