/*
 * Builds the calibration rows and a reverse lookup from a calibrated float back to the reading
 * that gives it. FillCalibration stores every reading of every channel, and ReadingOfValue hashes
 * the bit patterns of the same CalibratedValue results into one open-addressed table per channel,
 * where Reading finds a value by its exact bits.
 */
#include "Calibration.h"

#include <bit>

#include "Calibrate.h"
#include "NumberText.h"
#include "OutputWriter.h"

namespace orbilog::cli::archive {

void FillCalibration(sqlite3* db) {
    Statement insert(db, "INSERT INTO calibration (code, channel, reading, value) VALUES (?1, ?2, ?3, ?4)");
    char text[MaxValueText];
    for (int channel = 0; channel < AnalogChannels; ++channel) {
        for (int reading = 0; reading < 1000; ++reading) {
            const char* end = ValueText(CalibratedValue(channel, reading), text);
            double value = 0;
            if (!ReadDecimal(std::string_view(text, static_cast<std::size_t>(end - text)), value))
                throw ArchiveError("a value text that is no number");
            // The code packs both numbers: channel 3, reading 10 gives 64 * 10 + 3 = 643, unique
            // while channels stay below 64.
            insert.Bind(1, 64 * reading + channel).Bind(2, channel).Bind(3, reading).BindReal(4, value).Run();
        }
    }
}

ReadingOfValue::ReadingOfValue() : slots_(Slots * AnalogChannels) {
    for (int channel = 0; channel < AnalogChannels; ++channel) {
        Slot* table = &slots_[Slots * static_cast<std::size_t>(channel)];
        for (int reading = 0; reading < 1000; ++reading) {
            const auto bits = std::bit_cast<std::uint32_t>(CalibratedValue(channel, reading));
            std::size_t at = Home(bits);
            while (table[at].Reading >= 0 && table[at].Bits != bits) at = (at + 1) % Slots;
            if (table[at].Reading < 0) table[at] = {bits, static_cast<std::int16_t>(reading)};  // the smallest stays
        }
    }
}

int ReadingOfValue::Reading(int channel, float value) const {
    const Slot* table = &slots_[Slots * static_cast<std::size_t>(channel)];
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (std::size_t at = Home(bits);; at = (at + 1) % Slots) {
        // Nothing is ever removed, so an empty slot ends the chain: these bits were never
        // inserted.
        if (table[at].Reading < 0) return -1;
        if (table[at].Bits == bits) return table[at].Reading;
    }
}

}  // namespace orbilog::cli::archive
