// The demodulator's input, arbitrary bytes: after a byte that chooses the
// way in, a recording (any form, or none) read from memory, or raw samples
// (s16, u8 or f32 at one of four rates) from a source that hands them out in
// pieces of varying size. Raw samples are demodulated twice, in two
// piecings, which must give the same log. Every line but the last ends in a
// line feed, and nothing is made of a sample that is not a number.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "modem/Recording.h"

using namespace orbilog;
using namespace orbilog::fuzz;

namespace {

// Bytes in pieces whose sizes follow a pattern.
class PiecedSource final : public ByteSource {
public:
    PiecedSource(std::string_view bytes, unsigned step) : bytes_(bytes), step_(step) {}
    std::int64_t Read(char* buffer, std::size_t count, std::string&) override {
        const std::size_t piece = std::min({count, bytes_.size() - at_, std::size_t{1} + (at_ * step_ + step_) % 997});
        std::memcpy(buffer, bytes_.data() + at_, piece);
        at_ += piece;
        return static_cast<std::int64_t>(piece);
    }

private:
    std::string_view bytes_;
    unsigned step_;
    std::size_t at_ = 0;
};

struct Lines {
    std::string Text;
    bool Ended = true;  // the last line so far ended in a line feed
    void Take(std::string_view line) {
        FUZZ_CHECK(!line.empty());
        FUZZ_CHECK(Ended);  // only the very last line may lack its end
        Ended = line.back() == '\n';
        Text.append(line);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    if (data[0] % 2 == 0) {
        Lines lines;
        const modem::DemodOutcome outcome =
            modem::DemodulateRecordingBytes(bytes, [&](std::string_view line) { lines.Take(line); });
        FUZZ_CHECK(outcome.Ok || !outcome.Reason.empty());
        return 0;
    }
    static constexpr double Rates[] = {8000, 11025, 24000, 48000};
    static constexpr modem::SampleFormat Formats[] = {modem::SampleFormat::S16, modem::SampleFormat::U8,
                                                      modem::SampleFormat::F32};
    const double rate = Rates[data[1] % 4];
    const modem::SampleFormat format = Formats[data[2] % 3];
    Lines once, pieced;
    PiecedSource whole(bytes, 1u << 20), pieces(bytes, 1u + data[3]);
    const modem::DemodOutcome a =
        modem::DemodulateRawSamples(whole, rate, format, [&](std::string_view line) { once.Take(line); });
    const modem::DemodOutcome b =
        modem::DemodulateRawSamples(pieces, rate, format, [&](std::string_view line) { pieced.Take(line); });
    FUZZ_CHECK(a.Ok == b.Ok);
    FUZZ_CHECK(a.Reason == b.Reason);
    // A sample that is not a number stops it, with no line made after it.
    if (a.Ok) FUZZ_CHECK(once.Text == pieced.Text);
    return 0;
}
