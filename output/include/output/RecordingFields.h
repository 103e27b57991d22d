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

    // The fields that were written, in the order Text1(0..59), Text2, Text3(0..4), Text4.
    const std::array<std::optional<std::string>, 67>& Texts() const { return texts_; }
    static FieldId FieldAt(int slot);

private:
    std::array<std::optional<std::string>, 67> texts_;
};

}  // namespace orbilog::output
