#include "RowDecoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "Calibrate.h"
#include "Latin1.h"
#include "LeadingNumber.h"
#include "PlainDecimal.h"
#include "RowDecodeSession.h"

namespace orbilog {
namespace detail {
namespace {

constexpr int FieldsPerRow = 10;
constexpr int FieldLength = 6;
constexpr unsigned char NotAllowed = 0xFF;

// The value of a check character, "0".."9", "A".."F" or "a".."f"; NotAllowed for any other.
constexpr std::array<unsigned char, 256> CheckValues = [] {
    std::array<unsigned char, 256> values{};
    for (auto& value : values) value = NotAllowed;
    for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'a' + 10);
    return values;
}();

// The three reading characters of a digital field, as received.
void KeepDigitalWord(std::string& word, const char* reading) {
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (ascii(reading[0]) && ascii(reading[1]) && ascii(reading[2])) {
        word.assign(reading, 3);
    } else {
        word.clear();
        AppendLatin1AsUtf8(word, std::string_view(reading, 3));
    }
}

// "<good> good / <bad> bad values".
std::string_view ValueCountsText(const TelemetryStore& store, char (&buffer)[64]) {
    char* p = std::to_chars(buffer, buffer + 24, store.GoodValueCount).ptr;
    std::memcpy(p, " good / ", 8);
    p = std::to_chars(p + 8, p + 32, store.BadValueCount).ptr;
    std::memcpy(p, " bad values", 11);
    return std::string_view(buffer, static_cast<std::size_t>(p + 11 - buffer));
}

}  // namespace

ValueCache::ValueCache()
    : values_(std::make_unique<float[]>(AnalogChannels * 1000)), texts_(std::make_unique<Entry[]>(AnalogChannels * 1000)) {
    for (int ch = 0; ch < AnalogChannels; ++ch)
        for (int x = 0; x < 1000; ++x) values_[static_cast<std::size_t>(ch * 1000 + x)] = CalibratedValue(ch, x);
}

ValueCache& ValueCache::ForThisThread(std::string_view separator) {
    thread_local ValueCache cache;
    if (separator != cache.separator_) {
        cache.separator_ = separator;
        for (int i = 0; i < AnalogChannels * 1000; ++i) cache.texts_[static_cast<std::size_t>(i)].Size = 0;
    }
    return cache;
}

std::string_view ValueCache::Text(int channel, int reading) {
    Entry& entry = texts_[static_cast<std::size_t>(channel * 1000 + reading)];
    if (entry.Size == 0) {
        std::string text = PlainDecimalText(Value(channel, reading), separator_);
        if (text.size() > sizeof entry.Text) {
            overflow_ = std::move(text);
            return overflow_;
        }
        std::memcpy(entry.Text, text.data(), text.size());
        entry.Size = static_cast<std::uint8_t>(text.size());
    }
    return std::string_view(entry.Text, entry.Size);
}

RowDecodeSession::RowDecodeSession(StatusFields& fields)
    : fields_(fields),
      values_(ValueCache::ForThisThread(fields.DecimalSeparator())),
      everyWrite_(fields.WantsEveryWrite()) {
    boxes_.fill(NoBox);
}

void RowDecodeSession::Decode(TelemetryStore& store, std::string_view row) {
    FrameRecord& frame = store.FrameRecords[static_cast<std::size_t>(store.CurrentFrame)];
    const auto* field = reinterpret_cast<const unsigned char*>(row.data());
    bool rowError = false;  // once set, this field and every later one of the row is bad
    std::uint64_t good = 0;
    std::uint64_t bad = 0;

    for (int k = 0; k < FieldsPerRow; ++k, field += FieldLength) {
        const unsigned d0 = field[0] - unsigned{'0'};
        const unsigned d1 = field[1] - unsigned{'0'};
        const unsigned d2 = field[2] - unsigned{'0'};
        const unsigned d3 = field[3] - unsigned{'0'};
        const unsigned d4 = field[4] - unsigned{'0'};
        const unsigned check = CheckValues[field[5]];
        if (d0 > 9 || d1 > 9 || d2 > 9 || d3 > 9 || d4 > 9 || check == NotAllowed) rowError = true;

        int ch;
        if (!rowError && (d0 ^ d1 ^ d2 ^ d3 ^ d4 ^ check) == 0) {
            ++good;
            ch = static_cast<int>(d0 * 10 + d1);
            const int x = static_cast<int>(d2 * 100 + d3 * 10 + d4);
            if (ch < AnalogChannels) {
                frame[static_cast<std::size_t>(ch)] = values_.Value(ch, x);
                if (everyWrite_) fields_.Write(Text1(ch), values_.Text(ch, x));
                else boxes_[static_cast<std::size_t>(ch)] = static_cast<std::int16_t>(x);
            } else if (ch < SlotsPerFrame) {
                frame[static_cast<std::size_t>(ch)] = NoValue;
            }
            // A good field of channel 70 to 99 has no place in the store: it
            // is counted as good and changes nothing else.
        } else {
            // The channel a bad field names, read leniently and rounded half
            // to even; two digits read as themselves.
            ch = d0 <= 9 && d1 <= 9
                     ? static_cast<int>(d0 * 10 + d1)
                     : static_cast<int>(std::nearbyint(
                           LeadingNumber(std::string_view(reinterpret_cast<const char*>(field), 2))));
            if (ch >= 0 && ch < AnalogChannels) {
                ++bad;
                frame[static_cast<std::size_t>(ch)] = NoValue;
                if (everyWrite_) fields_.Write(Text1(ch), ".");
                else boxes_[static_cast<std::size_t>(ch)] = DotBox;
            }
        }

        if (ch >= AnalogChannels && ch < SlotsPerFrame)
            KeepDigitalWord(store.DigitalWords[static_cast<std::size_t>(ch - AnalogChannels)],
                            reinterpret_cast<const char*>(field) + 2);
    }

    store.GoodValueCount += good;
    store.BadValueCount += bad;
    if (everyWrite_) {
        char buffer[64];
        fields_.Write(Text3(4), ValueCountsText(store, buffer));
    } else {
        countsHeld_ = true;
    }
}

void RowDecodeSession::Flush(const TelemetryStore& store) {
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        const std::int16_t box = boxes_[static_cast<std::size_t>(ch)];
        if (box == NoBox) continue;
        fields_.Write(Text1(ch), box == DotBox ? std::string_view(".") : values_.Text(ch, box));
        boxes_[static_cast<std::size_t>(ch)] = NoBox;
    }
    if (countsHeld_) {
        char buffer[64];
        fields_.Write(Text3(4), ValueCountsText(store, buffer));
        countsHeld_ = false;
    }
}

}  // namespace detail

bool DecodeRow(TelemetryStore& store, StatusFields& fields, std::string_view row) {
    if (row.size() != static_cast<std::size_t>(detail::FieldsPerRow * detail::FieldLength) || store.CurrentFrame < 0 ||
        store.CurrentFrame >= FrameCapacity)
        return false;
    detail::RowDecodeSession session(fields);
    session.Decode(store, row);
    session.Flush(store);
    return true;
}

}  // namespace orbilog
