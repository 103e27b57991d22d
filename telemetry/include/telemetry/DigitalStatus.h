#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "telemetry/TelemetryStore.h"

namespace orbilog {

inline constexpr int StatusPointCount = 96;  // 8 words of 12 bits

// Reads a hexadecimal text: a leading "0X" or "&H" (either case) is skipped,
// then hexadecimal digits are read as after "&H". Never fails: no digits give 0.
std::int32_t ParseHex(std::string_view text);

// One on/off point of the digital status words.
struct StatusPoint {
    int Point;                 // 0..95
    int Word;                  // point / 12: channel 60 + Word
    int Bit;                   // 11 - point % 12
    std::string_view TextSet;
    std::string_view TextClear;
};

// The fixed table of the 96 points, in point order.
const std::array<StatusPoint, StatusPointCount>& StatusPoints();

// The line of one point, computed from the store's DigitalWords at the call:
// "Ch  #7 : OBC Error Count 0", "Ch #23 : 2401 MHz PSK NRZIC".
std::string StatusPointText(const TelemetryStore& store, int point);

// Whether the word of a point has arrived: an empty word, of a channel not
// yet decoded, leaves each of its points unknown rather than off.
bool StatusPointKnown(const TelemetryStore& store, int point);

// The line the digital status window shows: StatusPointText for a point whose
// word has arrived, else the point's name with "no data" in place of the
// state: "Ch #23 : 2401 MHz PSK no data".
std::string StatusPointShownText(const TelemetryStore& store, int point);

}  // namespace orbilog
