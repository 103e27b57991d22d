/*
 * Collects bytes in a 64 KiB buffer and hands them on when it is full, on Flush, and on
 * destruction. They go to whichever of the string, the sink or the FILE the constructor was given,
 * checked in that order. After the first failure failed_ stays set, the error text is kept, and
 * every later drain discards its bytes. Integers go through std::to_chars, and channel values
 * through the value table or PlainDecimalText.
 */
#include "output/OutputWriter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "telemetry/PlainDecimal.h"
#include "telemetry/ValueTable.h"

namespace orbilog::output {

OutputWriter::OutputWriter(std::FILE* file) : file_(file), buffer_(new char[Capacity]) {}

OutputWriter::OutputWriter(std::string& text) : text_(&text), buffer_(new char[Capacity]) {}

OutputWriter::OutputWriter(ByteSink& sink) : sink_(&sink), buffer_(new char[Capacity]) {}

OutputWriter::~OutputWriter() { Drain(); }

void OutputWriter::Drain() {
    if (used_ == 0) return;
    const std::size_t count = used_;
    // used_ is reset before the failure check, so the buffer is emptied even when its bytes are
    // dropped.
    used_ = 0;
    if (failed_) return;
    if (text_) {
        text_->append(buffer_.get(), count);
        return;
    }
    if (sink_) {
        failed_ = !sink_->Write(std::string_view(buffer_.get(), count), error_);
        return;
    }
    // Clearing errno keeps a stale error from being reported. "short write" covers an fwrite that
    // falls short without setting errno.
    errno = 0;
    if (std::fwrite(buffer_.get(), 1, count, file_) != count) {
        failed_ = true;
        error_ = errno != 0 ? std::strerror(errno) : "short write";
    }
}

// Drains only when the buffer is full, so text longer than the buffer is split over several
// drains.
void OutputWriter::Put(std::string_view text) {
    while (!text.empty()) {
        if (used_ == Capacity) Drain();
        const std::size_t count = std::min(text.size(), Capacity - used_);
        std::memcpy(buffer_.get() + used_, text.data(), count);
        used_ += count;
        text.remove_prefix(count);
    }
}

void OutputWriter::PutInteger(std::int64_t value) {
    // 24 bytes hold any int64, the longest being the 20 characters of its minimum.
    char text[24];
    Put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void OutputWriter::PutValue(int channel, float value) {
    // A negative reading means the value is not in the table, so its decimal text is built
    // instead.
    const int reading = ReadingOf(channel, value);
    if (reading < 0) {
        Put(PlainDecimalText(value, "."));
        return;
    }
    // A table text has MaxCalibratedText bytes behind its start, blanks past
    // its end: they are copied whole, and the end moved by the text's length.
    const std::string_view text = CalibratedText(channel, reading);
    // Room is made for the whole MaxCalibratedText copy, not just the text's length.
    if (Capacity - used_ < MaxCalibratedText) Drain();
    std::memcpy(buffer_.get() + used_, text.data(), MaxCalibratedText);
    used_ += text.size();
}

bool OutputWriter::Flush() {
    Drain();
    // Only a file has anything further to flush; for a string or sink this reports the failed_
    // state alone.
    if (file_ && !failed_) {
        errno = 0;
        if (std::fflush(file_) != 0 || std::ferror(file_)) {
            failed_ = true;
            error_ = errno != 0 ? std::strerror(errno) : "write failed";
        }
    }
    return !failed_;
}

}  // namespace orbilog::output
