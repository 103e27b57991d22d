#pragma once

// Recordings read as mono samples: WAV, FLAC, Ogg and AIFF with libsndfile,
// MP3 with libmpg123, each known by its first bytes, never by its name; and
// raw samples at a given rate from a stream; all of them made mono by
// MonoMix.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "modem/MonoMix.h"
#include "modem/Sniff.h"

namespace orbilog::modem::detail {

// Bytes that can be read at any offset: a file or a block of memory.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    virtual std::uint64_t Size() const = 0;
    // Up to count bytes from offset: how many were read (0 at the end), or
    // -1 with reason set.
    virtual std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::string& reason) = 0;
};

// A regular file; null with reason set when it cannot be opened or is no
// regular file.
std::unique_ptr<ByteInput> OpenFileInput(const std::string& path, std::string& reason);
// Bytes in memory, which must outlive the input.
std::unique_ptr<ByteInput> MemoryInput(std::string_view bytes);


// Mono samples from a recording or a stream, in blocks.
class AudioReader {
public:
    virtual ~AudioReader() = default;
    double Rate() const { return rate_; }
    // Up to count samples: how many were read (0 at the end), or -1 with
    // reason set. A sample that is not a finite number is an error.
    virtual std::int64_t Read(float* samples, std::size_t count, std::string& reason) = 0;
    // How much of the recording was read, 0 to 1, or -1 when not known.
    virtual double Progress() const { return -1; }
    // Why the recording ends before its header says it does ("the recording
    // is cut short: ..."), or empty when it is whole. What it holds is read
    // all the same, as a log cut short is decoded as far as it goes.
    const std::string& CutShort() const { return cut_; }
    void MarkCutShort(std::string why) { cut_ = std::move(why); }

protected:
    double rate_ = 0;

private:
    std::string cut_;
};

// A recording of any kind SniffRecording knows; null with reason set when it
// is empty, is no recording, is a WAV cut short, has a header larger than
// itself, or cannot be decoded. An Ogg or MP3 cut short is read as far as it
// goes, marked CutShort.
std::unique_ptr<AudioReader> OpenRecording(std::unique_ptr<ByteInput> input, std::string& reason);

// Raw interleaved samples from a stream of bytes read by read (as
// ByteSource::Read: count read, 0 at the end, -1 with reason): a pipe, a
// sound server, datagrams.
std::unique_ptr<AudioReader> OpenRawSamples(
    std::function<std::int64_t(char* buffer, std::size_t count, std::string& reason)> read, double rate,
    SampleEncoding encoding, int channels = 1);

}  // namespace orbilog::modem::detail
