#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "telemetry/StatusFields.h"

namespace orbilog::output {

// Keeps the last text written into each status field, and whether it was written.
class RecordingFields : public StatusFields {
public:
    void Write(FieldId field, std::string_view text) override;
    void SetBusy(bool) override {}
    bool WantsEveryWrite() const override { return false; }  // only the last texts are printed

    // The fields that were written, by slot (SlotOf, FieldAtSlot).
    const std::array<std::optional<std::string>, FieldSlots>& Texts() const { return texts_; }

private:
    std::array<std::optional<std::string>, FieldSlots> texts_;
};

}  // namespace orbilog::output
