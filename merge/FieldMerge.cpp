// One field from its copies. A passing copy is taken only when no other
// passing copy says otherwise: two captures that both pass and differ mean
// one of them is wrong yet passing, and a merge must not choose by luck.

#include "FieldMerge.h"

#include <algorithm>
#include <array>
#include <vector>

#include "merge/SoftField.h"
#include "telemetry/FieldCheck.h"

namespace orbilog::merge {

void SpoilCheck(std::string& field) {
    const unsigned value = CheckValues[static_cast<unsigned char>(field[5])];
    field[5] = "0123456789ABCDEF"[(value ^ 1u) & 15u];
}

FieldChoice ChooseField(std::span<const FieldCopy> copies, int channel, double posterior) {
    const FieldCopy* passing = nullptr;
    bool disagree = false;
    for (const FieldCopy& copy : copies) {
        if (!copy.Passes) continue;
        if (!passing) passing = &copy;
        else if (copy.Text != passing->Text) disagree = true;
    }
    if (passing && !disagree) return {std::string(passing->Text), static_cast<int>(passing->Capture), MergedCheck::Passes};

    // Two or more recordings: their bits summed may settle what none could
    // alone; where passing copies disagree, only in favour of one of them.
    std::array<CharacterLlr, FieldLength> sum{};
    int soft = 0;
    for (const FieldCopy& copy : copies)
        if (copy.Soft) {
            AddCharacterLlrs(sum, std::span<const CharacterLlr, FieldLength>(copy.Soft, FieldLength));
            ++soft;
        }
    if (soft >= 2) {
        const std::string decided = DecideField(sum, channel, posterior);
        const bool received = std::any_of(copies.begin(), copies.end(), [&](const FieldCopy& copy) {
            return copy.Passes && copy.Text == decided;
        });
        if (!decided.empty() && (!passing || received)) return {decided, Combined, MergedCheck::Passes};
    }

    if (passing) {
        FieldChoice choice{std::string(passing->Text), static_cast<int>(passing->Capture), MergedCheck::Disagree};
        SpoilCheck(choice.Text);
        return choice;
    }
    // None passes: the text most copies hold (a digital word, say), the first on a tie.
    const FieldCopy* most = &copies.front();
    long mostCount = 0;
    for (const FieldCopy& copy : copies) {
        const long count = std::count_if(copies.begin(), copies.end(),
                                         [&](const FieldCopy& other) { return other.Text == copy.Text; });
        if (count > mostCount) {
            most = &copy;
            mostCount = count;
        }
    }
    return {std::string(most->Text), static_cast<int>(most->Capture), MergedCheck::Fails};
}

}  // namespace orbilog::merge
