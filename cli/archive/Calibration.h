#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
    // Per channel an open-addressed table of 2048 slots: a value's bits, and its reading.
    static constexpr std::size_t Slots = 2048;
    struct Slot {
        std::uint32_t Bits = 0;
        std::int16_t Reading = -1;
    };
    static std::size_t Home(std::uint32_t bits) { return (bits * 2654435761u) >> 21; }
    std::vector<Slot> slots_;
};

}  // namespace orbilog::cli::archive
