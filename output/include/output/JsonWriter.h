#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "output/OutputWriter.h"

namespace orbilog::output {

// Writes one JSON value piece by piece, in the layout of a serializer that
// indents by the given number of blanks (0: compact, on one line). Strings
// must be UTF-8; quotes, backslashes and control characters are escaped.
class JsonWriter {
public:
    JsonWriter(OutputWriter& out, int indent) : out_(out), indent_(indent) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key);

    void String(std::string_view text);
    void Integer(std::int64_t value);
    void Bool(bool value);
    void Null();
    // A value held for analog channel 0..59, or null for NoValue.
    void Value(int channel, float value);
    // An array of the values held for analog channels 0..count-1.
    void Values(const float* values, int count);

private:
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();
    void Quoted(std::string_view text);

    OutputWriter& out_;
    int indent_;
    std::vector<bool> empty_;  // per open container: nothing in it yet
    bool afterKey_ = false;
};

}  // namespace orbilog::output
