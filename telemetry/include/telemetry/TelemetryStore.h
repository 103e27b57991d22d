#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orbilog {

inline constexpr int FrameCapacity = 501;      // frames 0 to 500
inline constexpr int SlotsPerFrame = 70;       // channels 00 to 69
inline constexpr int AnalogChannels = 60;      // channels 00 to 59
inline constexpr int DigitalWordCount = 10;    // channels 60 to 69

// Marks a channel without a valid value in a frame. Exactly representable,
// and no calibrated value can equal it (they lie in -4514.4 .. 4995).
inline constexpr float NoValue = -3333.0f;

// Name and unit of a channel, as UTF-8 text.
struct ChannelInfo {
    std::string Name;
    std::string Unit;
};

// The values of one frame, indexed by channel number.
using FrameRecord = std::array<float, SlotsPerFrame>;

// The readings 0..999 of one frame's analog channels, indexed by channel.
using ReadingRecord = std::array<std::int16_t, AnalogChannels>;

// The decoding state. All texts are UTF-8; texts taken from a log (frame
// labels, digital words) hold its bytes read as ISO 8859-1 characters.
// Fixed size: nothing in it grows while a log is read.
struct TelemetryStore {
    std::string LogPath;
    std::array<FrameRecord, FrameCapacity> FrameRecords;
    // The reading each analog value of FrameRecords was calibrated from; it
    // means nothing where the value is NoValue.
    std::array<ReadingRecord, FrameCapacity> FrameReadings{};
    std::array<std::string, DigitalWordCount> DigitalWords;
    std::array<std::string, FrameCapacity> FrameLabels;
    std::array<ChannelInfo, SlotsPerFrame> ChannelTable;
    std::int16_t CurrentFrame = 0;
    std::uint64_t GoodValueCount = 0;
    std::uint64_t BadValueCount = 0;

    TelemetryStore();
};

// Fills the channel table, clears both counters, every frame label and every
// slot of every frame. Leaves CurrentFrame, DigitalWords and LogPath alone.
void ResetTelemetry(TelemetryStore& store);

// Starts the store afresh for the log at path: ResetTelemetry, CurrentFrame
// back to 0 and DigitalWords empty, so nothing of an earlier log stays, and
// LogPath set to path.
void StartNewLog(TelemetryStore& store, const std::string& path);

}  // namespace orbilog
