#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace orbilog::output {

// Where an OutputWriter may hand its bytes instead of a file: Write takes
// them all, or says why not.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(std::string_view bytes, std::string& reason) = 0;
};

// Buffered output to a file, a sink or into a string. Every write to the file is
// checked; the first failure is kept, later output is dropped, and Flush
// reports it. Numbers are written with std::to_chars: no locale takes part.
class OutputWriter {
public:
    explicit OutputWriter(std::FILE* file);
    explicit OutputWriter(std::string& text);
    explicit OutputWriter(ByteSink& sink);
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    void Put(char c) {
        if (used_ == Capacity) Drain();
        buffer_[used_++] = c;
    }
    void Put(std::string_view text);
    void PutInteger(std::int64_t value);
    // A value held for analog channel 0..59 as its plain decimal text
    // ("-54.64", "12", "0"), from the value table.
    void PutValue(int channel, float value);

    // Hands everything buffered on and flushes the file. False once any
    // write has failed.
    bool Flush();
    bool Failed() const { return failed_; }
    // The system's reason for the first failure.
    const std::string& Error() const { return error_; }

private:
    static constexpr std::size_t Capacity = 1 << 16;
    void Drain();

    std::FILE* file_ = nullptr;
    std::string* text_ = nullptr;
    ByteSink* sink_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    std::string error_;
};

}  // namespace orbilog::output
