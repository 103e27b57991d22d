/*
 * Opens recordings and raw sample streams as AudioReaders that yield float samples in blocks.
 * Bytes come through a ByteInput, either an open file or a view of memory. OpenRecording sniffs
 * the first bytes, checks a RIFF WAVE's chunks or an MP3's ID3 tag size, and then hands the input
 * to a libmpg123 or libsndfile reader. Both readers decode block by block into a shared queue
 * through a ChannelChoice built from the channel count and rate, and QueuedReader::Read serves
 * samples from that queue. Raw streams are converted straight from their bytes.
 */
#include "AudioInput.h"
#include "modem/ChannelChoice.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orbilog::modem::detail {
namespace {

// A recording whose samples begin further in than this is refused: no
// recorder writes that much before its samples, and a header that claims it
// is broken or crafted.
constexpr std::uint64_t LargestHeader = std::uint64_t{16} << 20;
// Assembles four bytes as a little-endian unsigned integer whatever the host's byte order: bytes
// 01 02 03 04 give 0x04030201.
std::uint32_t Little32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Owns the FILE and closes it when destroyed; at_ is where the stream stands after the last read,
// so that reads following one another skip the fseek.
class FileInput final : public ByteInput {
public:
    FileInput(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
    ~FileInput() override { std::fclose(file_); }
    std::uint64_t Size() const override { return size_; }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::string& reason) override {
        // An offset at or past the size reports the end without touching the file.
        if (offset >= size_) return 0;
        if (offset != at_ && std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
            reason = std::strerror(errno);
            return -1;
        }
        const std::size_t got = std::fread(buffer, 1, count, file_);
        // A short read with no stream error is the end of the file, and the smaller count is
        // returned.
        if (got < count && std::ferror(file_)) {
            reason = std::strerror(errno);
            return -1;
        }
        at_ = offset + got;
        return static_cast<std::int64_t>(got);
    }

private:
    std::FILE* file_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
};

// Reads from a view of bytes it does not own; a read is clamped to what remains, so with 10 bytes,
// offset 8 and count 5 it copies 2. It cannot fail, so reason is never set.
class Memory final : public ByteInput {
public:
    explicit Memory(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::string&) override {
        if (offset >= bytes_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(count, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_.data() + offset, n);
        return static_cast<std::int64_t>(n);
    }

private:
    std::string_view bytes_;
};

// An MPEG audio frame header at p (four bytes): its length in bytes, or 0
// when the bytes are no valid header.


// Mono samples handed out from a queue that a decoder fills block by block.
class QueuedReader : public AudioReader {
public:
    // Calls Decode until the queue holds count unread samples or the decoder has ended, so fewer
    // than count come back only at the end. A sample that is not finite fails the whole call, and
    // taken_ is not advanced.
    std::int64_t Read(float* samples, std::size_t count, std::string& reason) override {
        while (queue_.size() - taken_ < count && !ended_) {
            if (!Decode(reason)) return -1;
        }
        const std::size_t n = std::min(count, queue_.size() - taken_);
        for (std::size_t i = 0; i < n; ++i) {
            const float x = queue_[taken_ + i];
            if (!std::isfinite(x)) {
                reason = "the recording holds samples that are not numbers";
                return -1;
            }
            samples[i] = x;
        }
        taken_ += n;
        // Once every queued sample is taken, the queue is emptied and taken_ reset; otherwise the
        // unread tail stays and the next block is appended after it.
        if (taken_ == queue_.size()) {
            queue_.clear();
            taken_ = 0;
        }
        return static_cast<std::int64_t>(n);
    }

protected:
    // Appends the next block to queue_ (through channels_), or sets ended_;
    // false with reason set on an error.
    virtual bool Decode(std::string& reason) = 0;

    // Decoded samples; taken_ is the index of the first one not yet handed out.
    std::vector<float> queue_;
    std::size_t taken_ = 0;
    bool ended_ = false;
    std::unique_ptr<ChannelChoice> channels_;
};

// libsndfile over a ByteInput.
class SndfileReader final : public QueuedReader {
public:
    // libsndfile reads through the virtual I/O callbacks set in Open, with this reader as their
    // user data, and at_ is the position those callbacks keep. Open must succeed before Read is
    // called.
    explicit SndfileReader(std::unique_ptr<ByteInput> input) : input_(std::move(input)) {}
    ~SndfileReader() override {
        if (file_) sf_close(file_);
    }

    bool Open(std::string& reason) {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* self) { return static_cast<sf_count_t>(static_cast<SndfileReader*>(self)->input_->Size()); };
        io.seek = [](sf_count_t offset, int whence, void* self) {
            auto* r = static_cast<SndfileReader*>(self);
            const auto size = static_cast<sf_count_t>(r->input_->Size());
            // The target follows whence and is clamped to 0..size, so a seek past the end lands at
            // the end.
            sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? r->at_ + offset : size + offset;
            r->at_ = std::clamp<sf_count_t>(to, 0, size);
            return r->at_;
        };
        io.read = [](void* buffer, sf_count_t count, void* self) {
            auto* r = static_cast<SndfileReader*>(self);
            std::string why;
            const std::int64_t got =
                r->input_->ReadAt(static_cast<std::uint64_t>(r->at_), buffer, static_cast<std::size_t>(count), why);
            // A read error is kept in ioError_ and reported to libsndfile as 0 bytes; Open and
            // Decode look at ioError_ first, so the real cause is the reason given.
            if (got < 0) {
                r->ioError_ = why;
                return sf_count_t{0};
            }
            r->at_ += got;
            return static_cast<sf_count_t>(got);
        };
        // Nothing is ever written: the file is opened only for reading.
        io.write = [](const void*, sf_count_t, void*) { return sf_count_t{0}; };
        io.tell = [](void* self) { return static_cast<SndfileReader*>(self)->at_; };
        // The callbacks are kept in io_, which lives as long as the reader, and that member's
        // address is what sf_open_virtual receives.
        io_ = io;
        SF_INFO info{};
        file_ = sf_open_virtual(&io_, SFM_READ, &info, this);
        if (!file_) {
            reason = ioError_.empty() ? std::string("cannot be decoded: ") + sf_strerror(nullptr) : ioError_;
            return false;
        }
        if (info.channels < 1 || info.samplerate <= 0) {
            reason = "cannot be decoded: no channels or no sample rate";
            return false;
        }
        rate_ = info.samplerate;
        channelCount_ = info.channels;
        frames_ = info.frames;
        // Created only once the channel count and rate are known, since every Decode hands its
        // frames to it.
        channels_ = std::make_unique<ChannelChoice>(info.channels, rate_);
        // Integer samples come as -1..1; float samples as they are.
        sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        return true;
    }

    double Progress() const override {
        // Frames read over the frames the header promises, capped at 1; for example, 2048 of 8192
        // frames gives 0.25. It is -1 when no count is known.
        return frames_ > 0 ? std::min(1.0, static_cast<double>(read_) / static_cast<double>(frames_)) : -1;
    }

private:
    bool Decode(std::string& reason) override {
        constexpr sf_count_t Block = 4096;
        // A block is 4096 interleaved frames, so a stereo file needs 8192 floats.
        block_.resize(static_cast<std::size_t>(Block * channelCount_));
        const sf_count_t got = sf_readf_float(file_, block_.data(), Block);
        if (!ioError_.empty()) {
            reason = ioError_;
            return false;
        }
        if (got < 0 || sf_error(file_) != SF_ERR_NO_ERROR) {
            reason = std::string("cannot be decoded: ") + sf_strerror(file_);
            return false;
        }
        read_ += got;
        const bool end = got == 0;
        // Zero frames is the end, and ChannelChoice is told so through its last argument.
        channels_->Take(block_.data(), static_cast<std::size_t>(got), queue_, end);
        if (end) {
            ended_ = true;
            // When the header gave a real frame count (not SF_COUNT_MAX) and fewer frames arrived,
            // the read fails as cut short, with ended_ already set.
            if (frames_ > 0 && frames_ != SF_COUNT_MAX && read_ < frames_) {
                reason = "the recording is cut short";
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<ByteInput> input_;
    SF_VIRTUAL_IO io_{};
    SNDFILE* file_ = nullptr;
    sf_count_t at_ = 0;
    std::string ioError_;
    int channelCount_ = 1;
    sf_count_t frames_ = 0, read_ = 0;
    std::vector<float> block_;
};

// libmpg123, fed the bytes of a ByteInput.
class Mp3Reader final : public QueuedReader {
public:
    // Uses libmpg123's feed mode: fed_ is the offset of the next byte of input to hand to the
    // decoder.
    explicit Mp3Reader(std::unique_ptr<ByteInput> input) : input_(std::move(input)) {}
    ~Mp3Reader() override {
        if (handle_) mpg123_delete(handle_);
    }

    bool Open(std::string& reason) {
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (!handle_) {
            reason = std::string("cannot be decoded: ") + mpg123_plain_strerror(error);
            return false;
        }
        // Output is forced to floating point; Decode refuses any other encoding.
        mpg123_param(handle_, MPG123_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
        if (mpg123_open_feed(handle_) != MPG123_OK) {
            reason = std::string("cannot be decoded: ") + mpg123_strerror(handle_);
            return false;
        }
        // Decodes until the first frame tells the rate and the channels.
        while (rate_ <= 0 && !ended_)
            if (!Decode(reason)) return false;
        if (rate_ <= 0) {
            reason = "cannot be decoded: no MPEG audio frame";
            return false;
        }
        return true;
    }

    double Progress() const override {
        // Measures the input bytes fed so far against the file size, not the samples decoded.
        return input_->Size() > 0 ? static_cast<double>(fed_) / static_cast<double>(input_->Size()) : -1;
    }

private:
    bool Decode(std::string& reason) override {
        std::array<unsigned char, 16384> out;
        std::size_t done = 0;
        const int result = mpg123_read(handle_, out.data(), out.size(), &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            if (encoding != MPG123_ENC_FLOAT_32 && encoding != MPG123_ENC_FLOAT_64) {
                reason = "cannot be decoded: no floating-point output";
                return false;
            }
            // The first format sets the rate and channels; a later format change must match them,
            // since every queued sample shares one rate.
            if (rate_ > 0 && (rate != static_cast<long>(rate_) || channels != channelCount_)) {
                reason = "cannot be decoded: its sample rate or channels change midway";
                return false;
            }
            rate_ = static_cast<double>(rate);
            channelCount_ = channels;
            doubles_ = encoding == MPG123_ENC_FLOAT_64;
            channels_ = std::make_unique<ChannelChoice>(channels, rate_);
        } else if (result == MPG123_NEED_MORE) {
            std::array<unsigned char, 16384> in;
            const std::int64_t got = input_->ReadAt(fed_, in.data(), in.size(), reason);
            if (got < 0) return false;
            if (got == 0) {
                ended_ = true;
                if (channels_) channels_->Take(nullptr, 0, queue_, true);
                return true;
            }
            fed_ += static_cast<std::uint64_t>(got);
            if (mpg123_feed(handle_, in.data(), static_cast<std::size_t>(got)) != MPG123_OK) {
                reason = std::string("cannot be decoded: ") + mpg123_strerror(handle_);
                return false;
            }
        } else if (result == MPG123_DONE) {
            ended_ = true;
            if (channels_) channels_->Take(nullptr, 0, queue_, true);
            return true;
        } else if (result != MPG123_OK) {
            reason = std::string("cannot be decoded: ") + mpg123_strerror(handle_);
            return false;
        }
        // Decoded bytes become floats, one per channel sample. For example, 16384 bytes of 32-bit
        // stereo give 2048 frames, which is 4096 floats; bytes of a trailing partial frame are
        // dropped. memcpy avoids unaligned access, and frames_ here is only the float buffer.
        if (done > 0 && channels_) {
            const std::size_t width = doubles_ ? sizeof(double) : sizeof(float);
            const std::size_t frames = done / width / static_cast<std::size_t>(channelCount_);
            frames_.resize(frames * static_cast<std::size_t>(channelCount_));
            for (std::size_t i = 0; i < frames_.size(); ++i) {
                if (doubles_) {
                    double d;
                    std::memcpy(&d, out.data() + i * width, width);
                    frames_[i] = static_cast<float>(d);
                } else {
                    std::memcpy(&frames_[i], out.data() + i * width, width);
                }
            }
            channels_->Take(frames_.data(), frames, queue_, false);
        }
        return true;
    }

    std::unique_ptr<ByteInput> input_;
    mpg123_handle* handle_ = nullptr;
    std::uint64_t fed_ = 0;
    int channelCount_ = 1;
    bool doubles_ = false;
    std::vector<float> frames_;
};

// Decodes little-endian raw samples of one fixed width from a byte stream; the bytes of a sample
// split between reads are carried over to the next call.
class RawReader final : public AudioReader {
public:
    RawReader(std::function<std::int64_t(char*, std::size_t, std::string&)> read, double rate, RawFormat format)
        : read_(std::move(read)), format_(format) {
        rate_ = rate;
    }

    std::int64_t Read(float* samples, std::size_t count, std::string& reason) override {
        // S16 takes 2 bytes, U8 takes 1, and the remaining format, 32-bit float, takes 4.
        const std::size_t width = format_ == RawFormat::S16 ? 2 : format_ == RawFormat::U8 ? 1 : 4;
        bytes_.resize(count * width);
        // Whole samples only: a piece of one waits for its other bytes.
        std::size_t have = carried_.size();
        if (have > 0) std::memcpy(bytes_.data(), carried_.data(), have);
        // Reads until at least one whole sample is held. It returns 0 only when the stream ends
        // first, and then the carried bytes stay as they were.
        while (have < width) {
            const std::int64_t got = read_(bytes_.data() + have, bytes_.size() - have, reason);
            if (got < 0) return -1;
            if (got == 0) return 0;
            have += static_cast<std::size_t>(got);
        }
        // For example, S16 with 7 bytes held gives 3 samples, and 1 byte is carried.
        const std::size_t n = have / width;
        carried_.assign(bytes_.data() + n * width, bytes_.data() + have);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
        for (std::size_t i = 0; i < n; ++i) {
            float x;
            if (format_ == RawFormat::S16) {
                // Signed little-endian over 32768, so 0x8000 gives -1 and 0x7FFF gives just under
                // 1.
                x = static_cast<float>(static_cast<std::int16_t>(p[2 * i] | p[2 * i + 1] << 8)) / 32768.0f;
            } else if (format_ == RawFormat::U8) {
                // Unsigned around 128: 128 gives 0, 0 gives -1 and 255 gives 127/128.
                x = (static_cast<float>(p[i]) - 128.0f) / 128.0f;
            } else {
                // The four bytes are taken as the float's bit pattern in little-endian order;
                // infinities and NaNs are refused.
                const std::uint32_t u = Little32(p + 4 * i);
                std::memcpy(&x, &u, 4);
                if (!std::isfinite(x)) {
                    reason = "the samples hold values that are not numbers";
                    return -1;
                }
            }
            samples[i] = x;
        }
        return static_cast<std::int64_t>(n);
    }

private:
    std::function<std::int64_t(char*, std::size_t, std::string&)> read_;
    RawFormat format_;
    std::vector<char> bytes_, carried_;
};

// Checks the chunks of a RIFF WAVE file ahead of libsndfile, which reads a
// cut file as far as it goes: the samples' chunk must lie within the file,
// and the chunks before it too.
bool CheckWave(ByteInput& input, std::string& reason) {
    const std::uint64_t size = input.Size();
    // Chunks start after the 12-byte RIFF header (the "RIFF" tag, its size and the "WAVE" tag).
    std::uint64_t at = 12;
    unsigned char head[8];
    for (;;) {
        if (at + 8 > size) {
            reason = "the recording holds no samples";
            return false;
        }
        // A short read with no reason set means the file ends inside a chunk header.
        if (input.ReadAt(at, head, 8, reason) != 8) {
            if (reason.empty()) reason = "the recording is cut short";
            return false;
        }
        const std::uint64_t length = Little32(head + 4);
        if (std::memcmp(head, "data", 4) == 0) {
            // A data chunk whose header ends beyond LargestHeader is refused.
            if (at + 8 > LargestHeader) {
                reason = "the recording's header is implausibly large";
                return false;
            }
            // 0 and 0xFFFFFFFF: written while recording, never filled in.
            if (length != 0 && length != 0xFFFFFFFFu && at + 8 + length > size) {
                reason = "the recording is cut short: its header promises more samples than the file holds";
                return false;
            }
            return true;
        }
        // Every chunk before the data chunk must fit in the file whole.
        if (at + 8 + length > size) {
            reason = "the recording's header is larger than the file";
            return false;
        }
        // Chunks are padded to an even length, so a chunk at 12 with length 17 puts the next one
        // at 12 + 8 + 17 + 1 = 38.
        at += 8 + length + (length & 1);
    }
}

}  // namespace

// Checks the path's status first, so that a directory or any other file that is not regular gets
// its own reason before fopen. The size is taken from the filesystem after opening.
std::unique_ptr<ByteInput> OpenFileInput(const std::string& path, std::string& reason) {
    std::error_code error;
    const std::filesystem::path p(path);
    const auto status = std::filesystem::status(p, error);
    if (error) {
        reason = error.default_error_condition().message();
        return nullptr;
    }
    if (std::filesystem::is_directory(status)) {
        reason = std::generic_category().message(EISDIR);
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reason = "not a regular file";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return nullptr;
    }
    const auto size = std::filesystem::file_size(p, error);
    if (error) {
        std::fclose(file);
        reason = error.default_error_condition().message();
        return nullptr;
    }
    return std::make_unique<FileInput>(file, size);
}

// Only views the bytes; the caller keeps them alive for as long as the input is used.
std::unique_ptr<ByteInput> MemoryInput(std::string_view bytes) { return std::make_unique<Memory>(bytes); }


std::unique_ptr<AudioReader> OpenRecording(std::unique_ptr<ByteInput> input, std::string& reason) {
    const std::uint64_t size = input->Size();
    if (size == 0) {
        reason = "the file is empty";
        return nullptr;
    }
    // Up to 4096 leading bytes are read for sniffing and trimmed to what actually arrived.
    std::string first(static_cast<std::size_t>(std::min<std::uint64_t>(size, 4096)), '\0');
    const std::int64_t got = input->ReadAt(0, first.data(), first.size(), reason);
    if (got < 0) return nullptr;
    first.resize(static_cast<std::size_t>(got));
    const RecordingKind kind = SniffRecording(first);
    if (kind == RecordingKind::None) {
        reason = "not a recording (WAV, FLAC, Ogg, AIFF or MP3)";
        return nullptr;
    }
    // Only a Wav starting with "RIFF" has its chunks checked; other Wav kinds go to libsndfile
    // without the check.
    if (kind == RecordingKind::Wav && std::string_view(first).starts_with("RIFF") && !CheckWave(*input, reason))
        return nullptr;
    if (kind == RecordingKind::Mp3) {
        // The ID3 tag size read from the first bytes must fit both the file and LargestHeader
        // before the MP3 is decoded.
        const std::uint64_t tag = Id3Size(first);
        if (tag > size) {
            reason = "the recording's header is larger than the file";
            return nullptr;
        }
        if (tag > LargestHeader) {
            reason = "the recording's header is implausibly large";
            return nullptr;
        }
        auto reader = std::make_unique<Mp3Reader>(std::move(input));
        if (!reader->Open(reason)) return nullptr;
        return reader;
    }
    // Every other kind that was recognised goes to libsndfile.
    auto reader = std::make_unique<SndfileReader>(std::move(input));
    if (!reader->Open(reason)) return nullptr;
    return reader;
}

// Nothing is checked here: the rate is taken as given, and read is first called on the first Read.
std::unique_ptr<AudioReader> OpenRawSamples(std::function<std::int64_t(char*, std::size_t, std::string&)> read,
                                            double rate, RawFormat format) {
    return std::make_unique<RawReader>(std::move(read), rate, format);
}

}  // namespace orbilog::modem::detail
