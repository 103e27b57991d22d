/*
 * Decodes rows of ten six-character fields into the current frame of a TelemetryStore. Each field
 * is checked with ReadField: good analog readings are calibrated into FrameRecords, bad analog
 * ones are marked with NoValue and ".", and digital channels keep their reading characters in
 * DigitalWords. Status writes go out at once when the fields want every write; otherwise they wait
 * for Flush.
 */
#include "telemetry/RowDecoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "telemetry/Latin1.h"
#include "telemetry/LeadingNumber.h"
#include "RowDecodeSession.h"

namespace orbilog {
namespace detail {
namespace {

// "<good> good / <bad> bad values".
std::string_view ValueCountsText(const TelemetryStore& store, char (&buffer)[64]) {
    // No terminating zero is written; the returned view points into buffer and is valid only while
    // buffer lives.
    char* p = std::to_chars(buffer, buffer + 24, store.GoodValueCount).ptr;
    std::memcpy(p, " good / ", 8);
    p = std::to_chars(p + 8, p + 32, store.BadValueCount).ptr;
    std::memcpy(p, " bad values", 11);
    return std::string_view(buffer, static_cast<std::size_t>(p + 11 - buffer));
}

}  // namespace

void KeepDigitalWord(std::string& word, const char* reading) {
    // Three ASCII characters are copied as they stand; any byte of 0x80 or above sends all three
    // through AppendLatin1AsUtf8 instead.
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (ascii(reading[0]) && ascii(reading[1]) && ascii(reading[2])) {
        word.assign(reading, 3);
    } else {
        word.clear();
        AppendLatin1AsUtf8(word, std::string_view(reading, 3));
    }
}

// WantsEveryWrite is asked once, so a session keeps one write mode; boxes start as NoBox, so Flush
// writes only boxes a row touched.
RowDecodeSession::RowDecodeSession(StatusFields& fields)
    : fields_(fields),
      everyWrite_(fields.WantsEveryWrite()) {
    boxes_.fill(NoBox);
}

void RowDecodeSession::Decode(TelemetryStore& store, std::string_view row) {
    // Decode trusts CurrentFrame to index the store's frames and row to hold FieldsPerRow full
    // fields; DecodeRow checks both first.
    FrameRecord& frame = store.FrameRecords[static_cast<std::size_t>(store.CurrentFrame)];
    ReadingRecord& readings = store.FrameReadings[static_cast<std::size_t>(store.CurrentFrame)];
    const auto* field = reinterpret_cast<const unsigned char*>(row.data());
    bool rowError = false;  // once set, this field and every later one of the row is bad
    std::uint64_t good = 0;
    std::uint64_t bad = 0;

    for (int k = 0; k < FieldsPerRow; ++k, field += FieldLength) {
        const FieldReading read = ReadField(field, rowError);
        const int ch = read.Channel;
        if (read.Good) {
            ++good;
            if (ch < AnalogChannels) {
                frame[static_cast<std::size_t>(ch)] = CalibratedValue(ch, read.Reading);
                readings[static_cast<std::size_t>(ch)] = static_cast<std::int16_t>(read.Reading);
                if (everyWrite_) fields_.Write(field::ValueBox(ch), CalibratedText(ch, read.Reading));
                else boxes_[static_cast<std::size_t>(ch)] = static_cast<std::int16_t>(read.Reading);
            } else if (ch < SlotsPerFrame) {
                frame[static_cast<std::size_t>(ch)] = NoValue;
            }
            // A good field of channel 70 to 99 has no place in the store: it
            // is counted as good and changes nothing else.
        } else if (ch >= 0 && ch < AnalogChannels) {
            ++bad;
            frame[static_cast<std::size_t>(ch)] = NoValue;
            if (everyWrite_) fields_.Write(field::ValueBox(ch), ".");
            else boxes_[static_cast<std::size_t>(ch)] = DotBox;
        }

        // Runs for good and bad fields alike, so a digital word takes the characters of the last
        // field naming that channel, checked or not.
        if (ch >= AnalogChannels && ch < SlotsPerFrame)
            KeepDigitalWord(store.DigitalWords[static_cast<std::size_t>(ch - AnalogChannels)],
                            reinterpret_cast<const char*>(field) + 2);
    }

    store.GoodValueCount += good;
    store.BadValueCount += bad;
    if (everyWrite_) {
        char buffer[64];
        fields_.Write(field::ValueCounts, ValueCountsText(store, buffer));
    } else {
        countsHeld_ = true;
    }
}

void RowDecodeSession::Flush(const TelemetryStore& store) {
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        const std::int16_t box = boxes_[static_cast<std::size_t>(ch)];
        if (box == NoBox) continue;
        // DotBox is 1000, outside the 0..999 range of a good reading, so it cannot pass for one;
        // resetting to NoBox makes a second Flush write nothing.
        fields_.Write(field::ValueBox(ch), box == DotBox ? std::string_view(".") : CalibratedText(ch, box));
        boxes_[static_cast<std::size_t>(ch)] = NoBox;
    }
    if (countsHeld_) {
        char buffer[64];
        fields_.Write(field::ValueCounts, ValueCountsText(store, buffer));
        countsHeld_ = false;
    }
}

}  // namespace detail

bool DecodeRow(TelemetryStore& store, StatusFields& fields, std::string_view row) {
    if (row.size() != static_cast<std::size_t>(detail::FieldsPerRow * detail::FieldLength) || store.CurrentFrame < 0 ||
        store.CurrentFrame >= FrameCapacity)
        return false;
    // A fresh session, flushed at once, so nothing held back outlives this row.
    detail::RowDecodeSession session(fields);
    session.Decode(store, row);
    session.Flush(store);
    return true;
}

}  // namespace orbilog
