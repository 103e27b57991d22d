#pragma once

// The row decoder's working parts, shared by DecodeRow and the log reader.
// Not part of the library's interface.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "telemetry/FieldCheck.h"
#include "telemetry/LeadingNumber.h"
#include "telemetry/LogLayout.h"
#include "telemetry/StatusFields.h"
#include "telemetry/TelemetryStore.h"
#include "telemetry/ValueTable.h"

namespace orbilog::detail {

using orbilog::FieldLength;
using orbilog::FieldsPerRow;

// How one six-character field of a row reads.
struct FieldReading {
    bool Good;
    int Channel;  // a good field: 0..99; a bad one: its first two characters read leniently, -9..99
    int Reading;  // a good field: 0..999
};

// Checks the field at field. rowError is the row's error mark, clear at the
// start of a row: a character outside its allowed set sets it, and once set
// this field and every later one of the row is bad.
inline FieldReading ReadField(const unsigned char* field, bool& rowError) {
    const unsigned d0 = field[0] - unsigned{'0'};
    const unsigned d1 = field[1] - unsigned{'0'};
    const unsigned d2 = field[2] - unsigned{'0'};
    const unsigned d3 = field[3] - unsigned{'0'};
    const unsigned d4 = field[4] - unsigned{'0'};
    const unsigned check = CheckValues[field[5]];
    if (d0 > 9 || d1 > 9 || d2 > 9 || d3 > 9 || d4 > 9 || check == NotACheckCharacter) rowError = true;
    if (!rowError && (d0 ^ d1 ^ d2 ^ d3 ^ d4 ^ check) == 0)
        return {true, static_cast<int>(d0 * 10 + d1), static_cast<int>(d2 * 100 + d3 * 10 + d4)};
    // The channel a bad field names, rounded half to even; two digits read as themselves.
    const int channel =
        d0 <= 9 && d1 <= 9
            ? static_cast<int>(d0 * 10 + d1)
            : static_cast<int>(std::nearbyint(LeadingNumber(std::string_view(reinterpret_cast<const char*>(field), 2))));
    return {false, channel, 0};
}

// The three reading characters of a digital field, as received (UTF-8).
void KeepDigitalWord(std::string& word, const char* reading);

// Decodes the rows of one load. Values are written with ".".
// When the sink does not want every write, the value boxes and the value
// counts are held back and written once each, with their last text, by Flush.
class RowDecodeSession {
public:
    explicit RowDecodeSession(StatusFields& fields);

    void Decode(TelemetryStore& store, std::string_view row);

    // Writes what was held back.
    void Flush(const TelemetryStore& store);

private:
    static constexpr std::int16_t NoBox = -1;     // nothing held for the box
    static constexpr std::int16_t DotBox = 1000;  // "." held for the box

    StatusFields& fields_;
    bool everyWrite_;
    bool countsHeld_ = false;
    std::array<std::int16_t, AnalogChannels> boxes_;  // the reading whose text a box ends with
};

}  // namespace orbilog::detail
