#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "Module1.h"
#include "Sqlite.h"

namespace orbilog::cli::archive {

// Fills the calibration table: the value of every analog channel and
// reading, as orbilog-decode writes it, stored as the double of that text.
void FillCalibration(sqlite3* db);

// The reading that stands for a value of a channel: the smallest that gives it.
class ReadingOfValue {
public:
    ReadingOfValue();
    // -1 when no reading of the channel gives the value.
    int Reading(int channel, float value) const;

private:
    std::array<std::unordered_map<std::uint32_t, std::int16_t>, AnalogChannels> readings_;
};

}  // namespace orbilog::cli::archive
