#pragma once

// The calibrated value of every reading of every analog channel, and its
// plain decimal text, worked out once when the library is built: looking one
// up costs a load, and a page of the table is touched only when used.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "telemetry/TelemetryStore.h"

namespace orbilog {
namespace detail {

inline constexpr int ReadingsPerChannel = 1000;
inline constexpr int CalibratedPairs = AnalogChannels * ReadingsPerChannel;
// A text slot: its length, then the text padded with blanks.
inline constexpr std::size_t ValueSlotSize = 8;

extern const std::uint32_t CalibratedBits[CalibratedPairs];
extern const char ValueTextSlots[CalibratedPairs * ValueSlotSize + 1];
// Per channel, readings per unit of value between the first and last
// reading's values: 999 / (value(999) - value(0)).
extern const float ReadingScales[AnalogChannels];

}  // namespace detail

// The longest text in the table.
inline constexpr std::size_t MaxCalibratedText = detail::ValueSlotSize - 1;

// Calibrate(channel, reading) for analog channel 0..59 and reading 0..999.
inline float CalibratedValue(int channel, int reading) {
    return std::bit_cast<float>(detail::CalibratedBits[channel * detail::ReadingsPerChannel + reading]);
}

// PlainDecimalText(CalibratedValue(channel, reading), "."): "-54.64", "12", "0".
inline std::string_view CalibratedText(int channel, int reading) {
    const char* slot = detail::ValueTextSlots + static_cast<std::size_t>(channel * detail::ReadingsPerChannel + reading) *
                                                    detail::ValueSlotSize;
    return std::string_view(slot + 1, static_cast<std::size_t>(slot[0]));
}

// The reading 0..999 of analog channel 0..59 whose calibrated value equals
// value (one of them when several do), or -1 when none does.
inline int ReadingOf(int channel, float value) {
    if (channel < 0 || channel >= AnalogChannels) return -1;
    constexpr int Last = detail::ReadingsPerChannel - 1;
    // Each channel's formula is a straight line, so its values run one way
    // with the reading: guess the reading from the ends, then step to it.
    const float first = CalibratedValue(channel, 0);
    const float last = CalibratedValue(channel, Last);
    const bool rising = last > first;
    const float low = rising ? first : last;
    const float high = rising ? last : first;
    if (!(value >= low && value <= high)) return -1;  // NaN too

    // value lies between first and last: the guess is 0..Last, rounded.
    int reading = static_cast<int>((value - first) * detail::ReadingScales[channel] + 0.5f);
    if (reading < 0) reading = 0;
    if (reading > Last) reading = Last;
    // The guess is nearly always the reading itself.
    if (CalibratedValue(channel, reading) == value) return reading;
    // Beyond: the reading's value lies past the one sought, going up the readings.
    const auto below = [&](int r) { return rising ? CalibratedValue(channel, r) < value : CalibratedValue(channel, r) > value; };
    const auto beyond = [&](int r) { return rising ? CalibratedValue(channel, r) > value : CalibratedValue(channel, r) < value; };
    while (reading < Last && below(reading)) ++reading;
    while (reading > 0 && beyond(reading)) --reading;
    return CalibratedValue(channel, reading) == value ? reading : -1;
}

// The plain decimal text, with ".", of a value held for analog channel 0..59:
// the table's text when a reading gives the value, else
// PlainDecimalText(value, "."), kept in spare.
std::string_view ValueText(int channel, float value, std::string& spare);

// The same text appended to text.
void AppendValueText(std::string& text, int channel, float value);

}  // namespace orbilog
