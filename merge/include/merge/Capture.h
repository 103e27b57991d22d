#pragma once

// One station's capture of a pass, as the merge sees it: the frames of its
// raw log, each with its stamp and its rows keyed by their channel digit, and
// for a recording, how sure the demodulator was of each bit of each row.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orbilog::merge {

inline constexpr std::size_t RowLength = 60;
inline constexpr std::size_t FieldLength = 6;
inline constexpr int FieldsPerRow = 10;
inline constexpr int RowKeys = 10;  // channel digits 0..9

// Log-likelihood ratios of 1 against 0 of a received character's bits: the
// seven data bits (least significant first), then the parity bit.
using CharacterLlr = std::array<float, 8>;

struct CaptureRow {
    int Key = -1;       // the channel digit (tens) the row's fields share
    std::string Text;   // its 60 characters as received
    // Which fields pass their check as the decoder reads the row: a
    // character outside a field's digits fails every field after it.
    std::array<bool, FieldsPerRow> Passes{};
    // One entry for each of the 60 characters when the capture is a
    // recording whose characters were found; empty otherwise.
    std::vector<CharacterLlr> Soft;
};

struct CaptureFrame {
    bool HasHeader = false;  // false: rows that followed a frame's last row with no header between
    std::string Stamp;       // the characters after the header's marker, up to 13
    std::vector<CaptureRow> Rows;  // in the order received, keys rising
};

struct Capture {
    std::string Name;  // as the user named it
    std::vector<CaptureFrame> Frames;
};

// Reads the frames of a raw log as Orbilog's reader splits it into items:
// a 60-character item that passes the layout test is a row, an item holding
// the frame header marker opens a frame, anything before the first header and
// every other item is left out. A row whose channel digit does not rise
// opens a frame of its own: its header was lost.
Capture ReadCapture(std::string name, std::string_view log);

// The channel digit most of the row's ten fields start with, when at least
// half of them do; -1 otherwise.
int RowKey(std::string_view row);

}  // namespace orbilog::merge
