#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "telemetry/TelemetryStore.h"
#include "telemetry/ValueTable.h"

namespace orbilog::output {

// CSV text as spreadsheets read it (RFC 4180): cells split by commas, lines
// ended by CR LF, numbers with "." as decimal separator.
//
// Writes rows cell by cell into a sink that takes Put(char) and
// Put(std::string_view): a string (StringSink) or the decoder's output.
template <typename Sink>
class CsvWriter {
public:
    explicit CsvWriter(Sink& out) : out_(out) {}

    // A text cell: as it is, or in double quotes, with inner quotes doubled,
    // when it holds a comma, a quote or a line end.
    void Text(std::string_view text) {
        NextCell();
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
            out_.Put(text);
            return;
        }
        out_.Put('"');
        for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
            out_.Put(text.substr(0, quote + 1));
            out_.Put('"');
        }
        out_.Put(text);
        out_.Put('"');
    }

    void Integer(std::int64_t value) {
        NextCell();
        char text[24];
        out_.Put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
    }

    // A number in its shortest form that reads back as the same double.
    void Real(double value) {
        NextCell();
        char text[32];
        out_.Put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
    }

    // A value of analog channel 0..59 as its plain decimal text; an empty
    // cell for NoValue.
    void Value(int channel, float value) {
        NextCell();
        if (value != NoValue) out_.Put(ValueText(channel, value, spare_));
    }

    void EndRow() {
        out_.Put(std::string_view("\r\n"));
        first_ = true;
    }

private:
    void NextCell() {
        if (!first_) out_.Put(',');
        first_ = false;
    }

    Sink& out_;
    bool first_ = true;
    std::string spare_;
};

// A sink that appends to a string.
struct StringSink {
    std::string& Text;
    void Put(char c) { Text += c; }
    void Put(std::string_view text) { Text += text; }
};

// The title of an analog channel's column: its number, its name and, when it
// has a unit, the unit in square brackets ("0 Solar Array -Y current [mA]",
// "4 Sun Sensor 1"). Not yet quoted.
std::string ChannelColumnTitle(int channel, const ChannelInfo& info);

// One analog channel over frames first to last: the header "frame", "time"
// and the channel's title, then one line per frame with its number, its time
// and its value, the value cell empty where the frame has none.
std::string ChannelCsv(const TelemetryStore& store, int channel, int first, int last);

}  // namespace orbilog::output
