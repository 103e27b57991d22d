// DecodeRow on an arbitrary 60-byte row, checked against a plain reading of
// the field rules: the same slots, counts, digital words and writes, in the
// same order. Byte 61, when present, chooses the frame.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "telemetry/LogLayout.h"

using namespace orbilog;
using namespace orbilog::fuzz;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Lower case is folded to upper first, so 'b' and 'B' both give 11; any other character gives -1.
int HexValue(char c) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each byte, read as a Latin-1 code point, into UTF-8: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9
// (0x80 | 0x29).
std::string Latin1(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The field rules read plainly, with the calibration that goes by way of the
// decimal text and the value texts built afresh.
void ReferenceDecode(TelemetryStore& store, CheckingFields& fields, std::string_view row) {
    // The reference writes into the frame at CurrentFrame, where DecodeRow's results are compared.
    FrameRecord& frame = store.FrameRecords[static_cast<std::size_t>(store.CurrentFrame)];
    // Declared outside the loop and never cleared, so after one field with a non-digit or a
    // non-hex check, every later field of the row counts as bad.
    bool rowError = false;
    // A field is five decimal digits and a hex check digit, good when the digits XORed equal the
    // check: "123451" gives 1^2^3^4^5 = 1 against check 1, so slot 12, reading 345.
    for (std::size_t k = 0; k < 10; ++k) {
        const std::string_view field = row.substr(6 * k, 6);
        int check = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            if (!IsDigit(field[i])) rowError = true;
            else check ^= field[i] - '0';
        }
        const int checkValue = HexValue(field[5]);
        if (checkValue < 0) rowError = true;
        int ch;
        if (!rowError && (check ^ checkValue) == 0) {
            ++store.GoodValueCount;
            ch = (field[0] - '0') * 10 + (field[1] - '0');
            const int x = (field[2] - '0') * 100 + (field[3] - '0') * 10 + (field[4] - '0');
            // Analog slots take a calibrated value, the raw reading and a value-box write; digital
            // slots are marked NoValue in the frame; slots past SlotsPerFrame change nothing
            // there.
            if (ch < AnalogChannels) {
                const float value = CalibrateByDecimalText(static_cast<std::int16_t>(ch), x);
                frame[static_cast<std::size_t>(ch)] = value;
                store.FrameReadings[static_cast<std::size_t>(store.CurrentFrame)][static_cast<std::size_t>(ch)] =
                    static_cast<std::int16_t>(x);
                fields.Write(field::ValueBox(ch), PlainDecimalText(value, "."));
            } else if (ch < SlotsPerFrame) {
                frame[static_cast<std::size_t>(ch)] = NoValue;
            }
        } else {
            // A bad field still names a slot when its first two bytes give a number, rounded to
            // the nearest integer; only analog slots then count as bad.
            ch = static_cast<int>(std::nearbyint(LeadingNumber(field.substr(0, 2))));
            if (ch >= 0 && ch < AnalogChannels) {
                ++store.BadValueCount;
                frame[static_cast<std::size_t>(ch)] = NoValue;
                fields.Write(field::ValueBox(ch), ".");
            }
        }
        // Digital slots take bytes 3 to 5 as their word whether the field was good or bad.
        if (ch >= AnalogChannels && ch < SlotsPerFrame)
            store.DigitalWords[static_cast<std::size_t>(ch - AnalogChannels)] = Latin1(field.substr(2, 3));
    }
    fields.Write(field::ValueCounts, std::to_string(store.GoodValueCount) + " good / " + std::to_string(store.BadValueCount) +
                               " bad values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < RowLength) return -1;  // not a row: kept out of the corpus
    const std::string_view row(reinterpret_cast<const char*>(data), RowLength);
    static const auto decoded = std::make_unique<TelemetryStore>();
    static const auto expected = std::make_unique<TelemetryStore>();
    for (TelemetryStore* store : {decoded.get(), expected.get()}) {
        ResetTelemetry(*store);
        store->DigitalWords = {};
        // A byte b after the row chooses frame 2b modulo FrameCapacity; without it, frame 0.
        store->CurrentFrame = static_cast<std::int16_t>(size > RowLength ? data[RowLength] * 2 % FrameCapacity : 0);
        // Starting both counts above zero means a decoder that restarted the counts would disagree
        // with the reference.
        store->GoodValueCount = 5;
        store->BadValueCount = 3;
    }
    CheckingFields decodedFields(*decoded, true);
    CheckingFields expectedFields(*expected, true);

    FUZZ_CHECK(DecodeRow(*decoded, decodedFields, row));  // a 60-byte row and a frame in range
    ReferenceDecode(*expected, expectedFields, row);

    // Ten fields, each adding at most one to one count, so the sum grows by at most 10.
    FUZZ_CHECK(decoded->GoodValueCount + decoded->BadValueCount <= 5 + 3 + 10);
    FUZZ_CHECK(decoded->GoodValueCount == expected->GoodValueCount);
    FUZZ_CHECK(decoded->BadValueCount == expected->BadValueCount);
    FUZZ_CHECK(decoded->DigitalWords == expected->DigitalWords);
    // The writes are compared as sequences, so their order must match too.
    FUZZ_CHECK(decodedFields.writes == expectedFields.writes);
    // Compared byte for byte, so values and NoValue marks must match bit for bit.
    FUZZ_CHECK(std::memcmp(decoded->FrameRecords.data(), expected->FrameRecords.data(),
                           sizeof expected->FrameRecords) == 0);
    // Where a value was decoded, so was the reading it came from.
    const std::size_t frame = static_cast<std::size_t>(decoded->CurrentFrame);
    // NoValue slots are skipped, since no reading comes with them.
    for (std::size_t ch = 0; ch < AnalogChannels; ++ch)
        if (decoded->FrameRecords[frame][ch] != NoValue)
            FUZZ_CHECK(decoded->FrameReadings[frame][ch] == expected->FrameReadings[frame][ch]);
    CheckStore(*decoded);
    return 0;
}
