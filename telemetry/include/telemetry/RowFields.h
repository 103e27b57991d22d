#pragma once

#include <array>
#include <string>
#include <string_view>

#include "telemetry/TelemetryStore.h"

namespace orbilog {

// What one field of a row gives, judged by the same check as DecodeRow.
struct RowField {
    int Channel = 0;        // a good field: 0..99; a bad one: the channel its first two characters name, -9..99
    bool Good = false;      // the field passed its check
    float Value = NoValue;  // channels 0..59: the calibrated value of a good field, else NoValue
    std::string Word;       // channels 60..69: the three reading characters as received (UTF-8), good or bad
};

// The ten fields of a 60-character row, in row order. Changes nothing.
std::array<RowField, 10> DescribeRow(std::string_view row);

}  // namespace orbilog
