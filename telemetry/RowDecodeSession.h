#pragma once

// The row decoder's working parts, shared by DecodeRow and the log reader.
// Not part of the library's interface.

#include <array>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Calibrate.h"
#include "StatusFields.h"
#include "TelemetryStore.h"

namespace orbilog::detail {

// The calibrated value of every (channel, reading) pair, and its plain
// decimal text with one decimal separator, each taken the first time this
// thread asks for it. The values copy CalibratedValue's so that the row loop
// reads them inline: calling across to it costs a fifth of the decode time on
// a large log. Both tables start as untouched zero pages.
class ValueCache {
public:
    // The instance of the calling thread, set to the given separator.
    static ValueCache& ForThisThread(std::string_view separator);

    float Value(int channel, int reading) {
        const auto at = static_cast<std::size_t>(channel * 1000 + reading);
        std::uint32_t bits = values_.get()[at];
        if (bits == 0) [[unlikely]] bits = Fill(at);
        return std::bit_cast<float>(~bits);  // held inverted: 0 marks a pair not taken yet
    }

    std::string_view Text(int channel, int reading);

private:
    ValueCache();
    std::uint32_t Fill(std::size_t at);

    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };

    struct Entry {
        std::uint8_t Size;  // 0: not built yet
        char Text[15];
    };
    std::unique_ptr<std::uint32_t, FreeDeleter> values_;
    std::unique_ptr<Entry, FreeDeleter> texts_;
    bool anyText_ = false;  // some text has been built
    std::string separator_;
    std::string overflow_;  // a text too long for an entry (a long separator)
};

// Decodes the rows of one load. The decimal separator is asked for once.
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
    ValueCache& values_;
    bool everyWrite_;
    bool countsHeld_ = false;
    std::array<std::int16_t, AnalogChannels> boxes_;  // the reading whose text a box ends with
};

}  // namespace orbilog::detail
