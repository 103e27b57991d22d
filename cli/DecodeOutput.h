#pragma once

#include <array>
#include <optional>
#include <string>

#include "Module1.h"
#include "OutputWriter.h"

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

enum class JsonLayout {
    Indented,  // two blanks per level, as a single log is printed
    OneLine,   // compact, one object per line for several logs
};

// The decoder's JSON document for a finished load, followed by a line end.
void WriteJson(OutputWriter& out, const std::string& path, const TelemetryStore& store, const RecordingFields& fields,
               const LoadOutcome& outcome, JsonLayout layout);
std::string DecodeJson(const std::string& path, const TelemetryStore& store, const RecordingFields& fields,
                       const LoadOutcome& outcome);

// The frames as CSV (RFC 4180, CRLF line ends): the header row, then a row
// per frame: frame, time, one column per analog channel. With a log column,
// each row starts with the log's path.
void WriteCsvHeader(OutputWriter& out, const TelemetryStore& store, bool logColumn);
void WriteCsvFrames(OutputWriter& out, const TelemetryStore& store, const LoadOutcome& outcome,
                    const std::string* logPath);
std::string DecodeCsv(const TelemetryStore& store, const LoadOutcome& outcome);

}  // namespace orbilog::cli
