#pragma once

#include <string>
#include <string_view>

namespace orbilog {

// The main window's text fields into which the decoding writes.
enum class FieldKind {
    Text1,  // value box of analog channel 0..59
    Text2,  // frame count
    Text3,  // 0 date, 1 first frame time, 2 last frame time, 3 row counts, 4 value counts
    Text4,  // log path
};

struct FieldId {
    FieldKind Kind;
    int Index = 0;  // 0 for Text2 and Text4

    friend bool operator==(const FieldId&, const FieldId&) = default;
};

inline FieldId Text1(int channel) { return {FieldKind::Text1, channel}; }
inline FieldId Text2() { return {FieldKind::Text2, 0}; }
inline FieldId Text3(int index) { return {FieldKind::Text3, index}; }
inline FieldId Text4() { return {FieldKind::Text4, 0}; }

// "Text1(7)", "Text2", "Text3(4)", "Text4".
std::string FieldName(FieldId field);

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
