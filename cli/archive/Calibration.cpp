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
            insert.Bind(1, 64 * reading + channel).Bind(2, channel).Bind(3, reading).BindReal(4, value).Run();
        }
    }
}

ReadingOfValue::ReadingOfValue() {
    for (int channel = 0; channel < AnalogChannels; ++channel)
        for (int reading = 999; reading >= 0; --reading)
            readings_[static_cast<std::size_t>(channel)][std::bit_cast<std::uint32_t>(
                CalibratedValue(channel, reading))] = static_cast<std::int16_t>(reading);
}

int ReadingOfValue::Reading(int channel, float value) const {
    const auto& map = readings_[static_cast<std::size_t>(channel)];
    const auto found = map.find(std::bit_cast<std::uint32_t>(value));
    return found == map.end() ? -1 : found->second;
}

}  // namespace orbilog::cli::archive
