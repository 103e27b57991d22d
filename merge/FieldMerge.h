#pragma once

// The rule that picks one field of the merged log from its copies.

#include <span>
#include <string>
#include <string_view>

#include "merge/MergeLog.h"

namespace orbilog::merge {

struct FieldCopy {
    std::size_t Capture = 0;
    std::string_view Text;                // six characters
    bool Passes = false;                  // as the decoder reads its row
    const CharacterLlr* Soft = nullptr;   // six characters' reliabilities, when a recording's
};

struct FieldChoice {
    std::string Text;
    int Source = 0;
    MergedCheck Check = MergedCheck::Passes;
};

// copies: at least one, in capture order.
FieldChoice ChooseField(std::span<const FieldCopy> copies, int channel, double posterior);

// Makes a field that passes its check fail it, with a check character that
// is still a hexadecimal digit.
void SpoilCheck(std::string& field);

}  // namespace orbilog::merge
