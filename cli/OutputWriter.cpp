/*
 * Gathers text in a fixed block and, when the block fills, on Flush and on destruction, hands it
 * to a stdio file or appends it to a string. Float texts are kept in a small hashed cache, so
 * repeated values skip formatting. ValueText writes the short form for whole hundredths. The first
 * failed write is remembered, and later text is dropped.
 */
#include "OutputWriter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "PlainDecimal.h"

namespace orbilog::cli {

OutputWriter::OutputWriter(std::FILE* file) : file_(file), buffer_(new char[Capacity]), texts_(NewCache()) {}

OutputWriter::OutputWriter(std::string& text) : text_(&text), buffer_(new char[Capacity]), texts_(NewCache()) {}

OutputWriter::CachedText* OutputWriter::NewCache() {
    // calloc zeroes every slot, and a Size of 0 marks an empty slot, so a fresh cache never gives
    // a false match.
    void* memory = std::calloc(std::size_t{1} << CacheBits, sizeof(CachedText));
    if (!memory) throw std::bad_alloc();
    return static_cast<CachedText*>(memory);
}

OutputWriter::~OutputWriter() { Drain(); }

void OutputWriter::Drain() {
    if (used_ == 0) return;
    const std::size_t count = used_;
    // used_ is reset before the failure check, so after a failed write the buffer is still emptied
    // and its text is discarded.
    used_ = 0;
    if (failed_) return;
    if (text_) {
        text_->append(buffer_.get(), count);
        return;
    }
    errno = 0;
    if (std::fwrite(buffer_.get(), 1, count, file_) != count) {
        failed_ = true;
        error_ = errno != 0 ? std::strerror(errno) : "short write";
    }
}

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
    // 24 chars hold the text of any int64: at most 19 digits and a sign.
    char text[24];
    Put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void OutputWriter::PutValue(float value) {
    if (Capacity - used_ < MaxValueText) Drain();
    char* const out = buffer_.get() + used_;
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // The multiply spreads the bits, and the top CacheBits bits pick the slot. A value that lands
    // in an occupied slot replaces the entry.
    CachedText& cached = texts_[(bits * 0x9E3779B1u) >> (32 - CacheBits)];
    if (cached.Size != 0 && cached.Bits == bits) {
        // The whole slot is copied, but used_ advances only by Size, so later text overwrites the
        // extra bytes.
        std::memcpy(out, cached.Text, sizeof cached.Text);
        used_ += cached.Size;
        return;
    }
    const auto size = static_cast<std::size_t>(ValueText(value, out) - out);
    used_ += size;
    if (size <= sizeof cached.Text) {
        cached.Bits = bits;
        cached.Size = static_cast<std::uint8_t>(size);
        std::memcpy(cached.Text, out, size);
    }
}

bool OutputWriter::Flush() {
    Drain();
    if (file_ && !failed_) {
        errno = 0;
        if (std::fflush(file_) != 0 || std::ferror(file_)) {
            failed_ = true;
            error_ = errno != 0 ? std::strerror(errno) : "write failed";
        }
    }
    return !failed_;
}

char* ValueText(float value, char* out) {
    // Calibrated values are whole hundredths below 10^4 in magnitude: their
    // text is the hundredths written out. Anything else takes the long road.
    const double scaled = static_cast<double>(value) * 100.0;
    if (std::fabs(scaled) < 1e8) {
        // Rounds to the nearest hundredth, half away from zero; the check below keeps this path
        // only when that hundredth reads back as the same float. For example, 12.5f gives 1250
        // cents and the text 12.5, and -3.07f gives -307 and -3.07.
        auto cents = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
        if (static_cast<float>(static_cast<double>(cents) / 100.0) == value) {
            if (cents < 0) {
                *out++ = '-';
                cents = -cents;
            }
            out = std::to_chars(out, out + 8, cents / 100).ptr;
            const auto fraction = static_cast<int>(cents % 100);
            if (fraction != 0) {
                *out++ = '.';
                *out++ = static_cast<char>('0' + fraction / 10);
                if (fraction % 10 != 0) *out++ = static_cast<char>('0' + fraction % 10);
            }
            return out;
        }
    }
    const std::string text = PlainDecimalText(value, ".");
    const std::size_t size = std::min(text.size(), MaxValueText);
    std::memcpy(out, text.data(), size);
    return out + size;
}

}  // namespace orbilog::cli
