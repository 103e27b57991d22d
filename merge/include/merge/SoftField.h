#pragma once

// The field decision on the summed soft decisions of several copies of one
// field: the digits and check character that pass, chosen as a whole.

#include <array>
#include <span>
#include <string>

#include "merge/Capture.h"

namespace orbilog::merge {

// Adds the reliabilities of copy to sum, bit by bit.
void AddCharacterLlrs(std::span<CharacterLlr, FieldLength> sum, std::span<const CharacterLlr, FieldLength> copy);

// The field of channel `channel` (0..99) that passes its check and is most
// likely given llr, the reliabilities of its six characters, when its share
// of the likelihood of every passing field of any channel, and of the
// characters as received failing their check, is at least `posterior`;
// empty otherwise, so that an unsure field is never written as if it were
// sure.
std::string DecideField(std::span<const CharacterLlr, FieldLength> llr, int channel, double posterior = 0.99);

}  // namespace orbilog::merge
