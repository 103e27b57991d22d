#pragma once

#include <string>

namespace orbilog::archive {

// A channel's readings of a log as the archive keeps them: two bytes per
// frame, the UTF-8 form of code point 128 + reading, so that SQL reads one
// back with unicode(substr(readings, 2 * frame + 1, 2)) - 128.
inline constexpr int MissingReading = 2047 - 128;  // a frame without a value: no calibration row

// The readings of a log of frames frames, every one missing.
inline std::string MissingReadings(int frames) {
    std::string readings(2 * static_cast<std::size_t>(frames), '\xBF');
    for (std::size_t at = 0; at < readings.size(); at += 2) readings[at] = '\xDF';
    return readings;
}

// Puts reading (0..999, or MissingReading) in as frame's.
inline void PutReading(std::string& readings, std::size_t frame, int reading) {
    const int code = 128 + reading;
    readings[2 * frame] = static_cast<char>(0xC0 | (code >> 6));
    readings[2 * frame + 1] = static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace orbilog::archive
