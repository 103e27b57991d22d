#include "ValueTable.h"

#include "PlainDecimal.h"

namespace orbilog {

int ReadingOf(int channel, float value) {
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

std::string_view ValueText(int channel, float value, std::string& spare) {
    const int reading = ReadingOf(channel, value);
    if (reading >= 0) return CalibratedText(channel, reading);
    spare = PlainDecimalText(value, ".");
    return spare;
}

void AppendValueText(std::string& text, int channel, float value) {
    const int reading = ReadingOf(channel, value);
    if (reading >= 0) text += CalibratedText(channel, reading);
    else text += PlainDecimalText(value, ".");
}

}  // namespace orbilog
