/*
 * Maps status fields to slot numbers and text keys: value boxes fill slots 0 to AnalogChannels-1
 * under keys "Text1(i)", and the other fields follow in the order of OtherFields.
 */
#include "telemetry/StatusFields.h"

#include <array>

#include "telemetry/TelemetryStore.h"

namespace orbilog {
namespace {

// The fields after the value boxes, in slot order, with their keys.
struct OtherField {
    FieldKind Kind;
    const char* Key;
};
// Entry order is slot order: FrameCount takes slot AnalogChannels, LogPath the last.
constexpr std::array<OtherField, FieldSlots - AnalogChannels> OtherFields{{
    {FieldKind::FrameCount, "Text2"},
    {FieldKind::Date, "Text3(0)"},
    {FieldKind::FirstTime, "Text3(1)"},
    {FieldKind::LastTime, "Text3(2)"},
    {FieldKind::RowCounts, "Text3(3)"},
    {FieldKind::ValueCounts, "Text3(4)"},
    {FieldKind::LogPath, "Text4"},
}};

}  // namespace

// Gives -1 for a box index outside the analog channels or a kind not listed.
int SlotOf(FieldId field) {
    if (field.Kind == FieldKind::ValueBox)
        return field.Index >= 0 && field.Index < AnalogChannels ? field.Index : -1;
    for (std::size_t i = 0; i < OtherFields.size(); ++i)
        if (OtherFields[i].Kind == field.Kind) return AnalogChannels + static_cast<int>(i);
    return -1;
}

FieldId FieldAtSlot(int slot) {
    if (slot < AnalogChannels) return field::ValueBox(slot);
    return {OtherFields[static_cast<std::size_t>(slot - AnalogChannels)].Kind};
}

// Box 12 gives "Text1(12)", built from the index alone; an unlisted kind gives an empty key.
std::string FieldKey(FieldId field) {
    if (field.Kind == FieldKind::ValueBox) return "Text1(" + std::to_string(field.Index) + ")";
    const int slot = SlotOf(field);
    return slot < 0 ? std::string() : OtherFields[static_cast<std::size_t>(slot - AnalogChannels)].Key;
}

}  // namespace orbilog
