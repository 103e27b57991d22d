#include "RowDecoder.h"

#include <cmath>
#include <string>

#include "Calibrate.h"
#include "Latin1.h"
#include "LeadingNumber.h"
#include "PlainDecimal.h"

namespace orbilog {
namespace {

constexpr int FieldsPerRow = 10;
constexpr int FieldLength = 6;

int DigitValue(char c) { return (c >= '0' && c <= '9') ? c - '0' : -1; }

int CheckValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void DecodeRow(TelemetryStore& store, StatusFields& fields, std::string_view row) {
    FrameRecord& frame = store.FrameRecords[static_cast<std::size_t>(store.CurrentFrame)];
    const std::string separator = fields.DecimalSeparator();
    bool rowError = false;  // once set, this field and every later one of the row is bad

    for (int k = 0; k < FieldsPerRow; ++k) {
        const std::string_view field = row.substr(static_cast<std::size_t>(k * FieldLength), FieldLength);

        int digits[5];
        for (int i = 0; i < 5; ++i) {
            digits[i] = DigitValue(field[static_cast<std::size_t>(i)]);
            if (digits[i] < 0) rowError = true;
        }
        const int check = CheckValue(field[5]);
        if (check < 0) rowError = true;

        const bool good =
            !rowError && (digits[0] ^ digits[1] ^ digits[2] ^ digits[3] ^ digits[4] ^ check) == 0;

        int ch;
        if (good) {
            ++store.GoodValueCount;
            ch = digits[0] * 10 + digits[1];
            const int x = digits[2] * 100 + digits[3] * 10 + digits[4];
            if (ch < AnalogChannels) {
                const float value = CalibratedValue(ch, x);
                frame[static_cast<std::size_t>(ch)] = value;
                fields.Write(Text1(ch), PlainDecimalText(value, separator));
            } else if (ch < SlotsPerFrame) {
                frame[static_cast<std::size_t>(ch)] = NoValue;
            }
            // A good field of channel 70 to 99 has no place in the store: it
            // is counted as good and changes nothing else.
        } else {
            // The channel a bad field names, read leniently and rounded half to even.
            ch = static_cast<int>(std::nearbyint(LeadingNumber(field.substr(0, 2))));
            if (ch >= 0 && ch < AnalogChannels) {
                ++store.BadValueCount;
                frame[static_cast<std::size_t>(ch)] = NoValue;
                fields.Write(Text1(ch), ".");
            }
        }

        if (ch >= AnalogChannels && ch < SlotsPerFrame)
            store.DigitalWords[static_cast<std::size_t>(ch - AnalogChannels)] = Latin1ToUtf8(field.substr(2, 3));
    }

    std::string counts = PlainIntegerText(static_cast<std::int64_t>(store.GoodValueCount));
    counts += " good / ";
    counts += PlainIntegerText(static_cast<std::int64_t>(store.BadValueCount));
    counts += " bad values";
    fields.Write(Text3(4), counts);
}

}  // namespace orbilog
