/*
 * Writes JSON piece by piece into an OutputWriter. It keeps one flag per open container saying
 * whether that container is still empty, which decides whether a comma is due before the next
 * value. A key sets afterKey_ so that the value after it follows on the same line with no comma.
 * With indent 0 no line ends or blanks are written. Begin and End calls must pair up, and each Key
 * must be followed by exactly one value.
 */
#include "output/JsonWriter.h"

#include <algorithm>

#include "telemetry/TelemetryStore.h"

namespace orbilog::output {

void JsonWriter::NewLine() {
    if (indent_ == 0) return;
    static constexpr std::string_view Blanks = "                                ";
    out_.Put('\n');
    // The indentation is depth times indent, written in chunks no longer than Blanks. For example,
    // indent 2 at depth 3 gives 6 blanks.
    for (std::size_t left = empty_.size() * static_cast<std::size_t>(indent_); left > 0;) {
        const std::size_t count = std::min(left, Blanks.size());
        out_.Put(Blanks.substr(0, count));
        left -= count;
    }
}

// A value after a key stays on the key's line, and a top-level value has nothing before it. Every
// other value gets a comma unless it is the first in its container, then a line end at the current
// depth.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (empty_.empty()) return;
    if (!empty_.back()) out_.Put(',');
    empty_.back() = false;
    NewLine();
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    out_.Put(bracket);
    empty_.push_back(true);
}

// An empty container closes right after its opener, as "{}" or "[]". Otherwise the flag is popped
// before NewLine, so the closing bracket sits at the parent's depth.
void JsonWriter::Close(char bracket) {
    const bool wasEmpty = empty_.back();
    empty_.pop_back();
    if (!wasEmpty) NewLine();
    out_.Put(bracket);
}

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    Quoted(key);
    out_.Put(':');
    // The blank after the colon is written only in the indented layout.
    if (indent_ != 0) out_.Put(' ');
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    Quoted(text);
}

void JsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    out_.PutInteger(value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_.Put(value ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::Null() {
    BeforeValue();
    out_.Put(std::string_view("null"));
}

void JsonWriter::Value(int channel, float value) {
    BeforeValue();
    if (value == NoValue) out_.Put(std::string_view("null"));
    else out_.PutValue(channel, value);
}

void JsonWriter::Values(const float* values, int count) {
    BeginArray();
    if (indent_ != 0) {
        for (int ch = 0; ch < count; ++ch) Value(ch, values[ch]);
    } else {
        // On one line nothing stands between the values but commas.
        for (int ch = 0; ch < count; ++ch) {
            if (ch != 0) out_.Put(',');
            if (values[ch] == NoValue) out_.Put(std::string_view("null"));
            else out_.PutValue(ch, values[ch]);
        }
        // Keeps the container's flag as Value would have left it, since this loop bypasses
        // BeforeValue.
        if (count != 0) empty_.back() = false;
    }
    EndArray();
}

void JsonWriter::Quoted(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out_.Put('"');
    std::size_t plain = 0;  // start of the run not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.Put(text.substr(plain, i - plain));
        plain = i + 1;
        out_.Put('\\');
        switch (c) {
            case '"': out_.Put('"'); break;
            case '\\': out_.Put('\\'); break;
            case '\b': out_.Put('b'); break;
            case '\f': out_.Put('f'); break;
            case '\n': out_.Put('n'); break;
            case '\r': out_.Put('r'); break;
            case '\t': out_.Put('t'); break;
            default:
                out_.Put(std::string_view("u00"));
                out_.Put(Hex[c >> 4]);
                out_.Put(Hex[c & 15]);
        }
    }
    // The tail after the last escaped byte, or the whole text if none was escaped.
    out_.Put(text.substr(plain));
    out_.Put('"');
}

}  // namespace orbilog::output
