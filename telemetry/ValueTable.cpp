/*
 * Gives a channel value's text: CalibratedText for the reading ReadingOf finds, else the plain
 * decimal with "." as the point.
 */
#include "telemetry/ValueTable.h"

#include "telemetry/PlainDecimal.h"

namespace orbilog {

std::string_view ValueText(int channel, float value, std::string& spare) {
    const int reading = ReadingOf(channel, value);
    if (reading >= 0) return CalibratedText(channel, reading);
    // The returned view points into spare, so it is valid only while spare is unchanged.
    spare = PlainDecimalText(value, ".");
    return spare;
}

void AppendValueText(std::string& text, int channel, float value) {
    const int reading = ReadingOf(channel, value);
    if (reading >= 0) text += CalibratedText(channel, reading);
    else text += PlainDecimalText(value, ".");
}

}  // namespace orbilog
