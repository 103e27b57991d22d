#pragma once

#include <cstdint>

namespace orbilog {

// Engineering value of raw reading x (a whole number 0..999) of analog channel
// 0..59: the channel's formula in double precision, written as a decimal of 15
// significant digits, brought to two decimals with a half going away from
// zero, then the nearest single. Zero is always +0.
float Calibrate(std::int16_t channel, double x);

// The same result, always computed by way of the 15-digit decimal text
// (Calibrate takes a shorter road where it gives the same value).
float CalibrateByDecimalText(std::int16_t channel, double x);

}  // namespace orbilog
