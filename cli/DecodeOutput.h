#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Module1.h"

namespace orbilog::cli {

// Keeps the last text written into each status field, and whether it was written.
class RecordingFields : public StatusFields {
public:
    void Write(FieldId field, std::string_view text) override;
    void SetBusy(bool) override {}
    std::string DecimalSeparator() const override { return "."; }
    bool WantsEveryWrite() const override { return false; }  // only the last texts are printed

    // The fields that were written, in the order Text1(0..59), Text2, Text3(0..4), Text4.
    const std::array<std::optional<std::string>, 67>& Texts() const { return texts_; }
    static FieldId FieldAt(int slot);

private:
    std::array<std::optional<std::string>, 67> texts_;
};

// The decoder's JSON document for a finished load.
std::string DecodeJson(const std::string& path, const TelemetryStore& store, const RecordingFields& fields,
                       const LoadOutcome& outcome);

// The frames as CSV (RFC 4180, CRLF line ends): frame, time, then one column per analog channel.
std::string DecodeCsv(const TelemetryStore& store, const LoadOutcome& outcome);

// A value as a JSON number whose text is exactly its plain decimal text; null for NoValue.
nlohmann::ordered_json ValueJson(float value);

// A path as UTF-8: kept when it is valid UTF-8, else read as ISO 8859-1.
std::string PathAsUtf8(const std::string& path);

}  // namespace orbilog::cli
