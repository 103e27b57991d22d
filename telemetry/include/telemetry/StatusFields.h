#pragma once

#include <string>
#include <string_view>

namespace orbilog {

// The texts a load reports, by what they show. The main window shows each in
// a box of its own; orbilog-decode writes them under their keys (FieldKey).
enum class FieldKind {
    ValueBox,     // the newest value of analog channel 0..59 (Index)
    FrameCount,   // "501 records"
    Date,         // the date of the last frame header
    FirstTime,    // the time of the first frame
    LastTime,     // the time of the last frame
    RowCounts,    // "3501 good / 29 bad raws"
    ValueCounts,  // "34730 good / 246 bad values"
    LogPath,      // the path of the log
};

struct FieldId {
    FieldKind Kind;
    int Index = 0;  // the channel of a value box; 0 for every other field

    friend bool operator==(const FieldId&, const FieldId&) = default;
};

namespace field {
constexpr FieldId ValueBox(int channel) { return {FieldKind::ValueBox, channel}; }
inline constexpr FieldId FrameCount{FieldKind::FrameCount};
inline constexpr FieldId Date{FieldKind::Date};
inline constexpr FieldId FirstTime{FieldKind::FirstTime};
inline constexpr FieldId LastTime{FieldKind::LastTime};
inline constexpr FieldId RowCounts{FieldKind::RowCounts};
inline constexpr FieldId ValueCounts{FieldKind::ValueCounts};
inline constexpr FieldId LogPath{FieldKind::LogPath};
}  // namespace field

// Every field in the order of its key: the 60 value boxes, then the others.
inline constexpr int FieldSlots = 67;
int SlotOf(FieldId field);   // 0..66; -1 for a value box outside 0..59
FieldId FieldAtSlot(int slot);

// The key a field goes by in orbilog-decode's JSON and in stored outputs and
// scripts that read it: "Text1(7)", "Text2", "Text3(4)", "Text4".
std::string FieldKey(FieldId field);

// Where the decoding reports. Each write replaces the field's whole text
// (UTF-8); values are written with "." as decimal separator, and a window
// that shows another puts it in where it shows them. Busy and idle bracket a
// load.
class StatusFields {
public:
    virtual ~StatusFields() = default;
    virtual void Write(FieldId field, std::string_view text) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Whether every write must reach the sink as it happens. A sink that keeps
    // only the last text of each field and shows nothing while a load runs may
    // answer false: a load then writes each value box and the value counts
    // once, with the text they would have ended with, before the row counts.
    virtual bool WantsEveryWrite() const { return true; }
};

}  // namespace orbilog
