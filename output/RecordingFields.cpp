/*
 * Keeps a copy of the latest text written to each field that has a slot; others are ignored.
 */
#include "output/RecordingFields.h"

namespace orbilog::output {

void RecordingFields::Write(FieldId field, std::string_view text) {
    const int slot = SlotOf(field);
    if (slot >= 0) texts_[static_cast<std::size_t>(slot)] = std::string(text);
}

}  // namespace orbilog::output
