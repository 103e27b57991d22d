#include "output/RecordingFields.h"

namespace orbilog::output {
namespace {

constexpr int Text1Slots = 60;

int SlotOf(FieldId field) {
    switch (field.Kind) {
        case FieldKind::Text1: return field.Index;
        case FieldKind::Text2: return Text1Slots;
        case FieldKind::Text3: return Text1Slots + 1 + field.Index;
        case FieldKind::Text4: return Text1Slots + 6;
    }
    return -1;
}

}  // namespace

FieldId RecordingFields::FieldAt(int slot) {
    if (slot < Text1Slots) return Text1(slot);
    if (slot == Text1Slots) return Text2();
    if (slot <= Text1Slots + 5) return Text3(slot - Text1Slots - 1);
    return Text4();
}

void RecordingFields::Write(FieldId field, std::string_view text) {
    const int slot = SlotOf(field);
    if (slot >= 0 && slot < static_cast<int>(texts_.size())) texts_[static_cast<std::size_t>(slot)] = std::string(text);
}

}  // namespace orbilog::output
