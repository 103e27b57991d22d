#pragma once

// How a station lays out the lines of a raw log: frame headers of the
// marker and a date/time stamp, and rows of ten fields of six characters.
// The log reader parses by it and the demodulator writes by it.

#include <cstddef>
#include <string_view>

namespace orbilog {

// The frame header marker: "UOSAT-2" and eleven blanks.
inline constexpr std::string_view FrameHeaderMarker = "UOSAT-2           ";
// The stamp after the marker, YYMMDD HHMMSS: the blank at StampBlankAt.
inline constexpr std::size_t StampLength = 13;
inline constexpr std::size_t StampBlankAt = 6;
inline constexpr std::size_t HeaderLength = FrameHeaderMarker.size() + StampLength;

inline constexpr int FieldsPerRow = 10;
inline constexpr int FieldLength = 6;  // five digits and the check character
inline constexpr std::size_t RowLength = FieldsPerRow * FieldLength;

}  // namespace orbilog
