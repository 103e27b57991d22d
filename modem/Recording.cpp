/*
 * Runs the demodulator over audio from a file, a byte buffer or a raw sample stream, pulling fixed
 * blocks of samples through a Session and passing each demodulated line to a caller's sink. Drive
 * runs the loop for the one-shot entry points: it steps the session and reports progress after
 * each block. It returns the end, an error or a cancellation as a DemodOutcome carrying the
 * statistics so far. RecordingSource instead offers the same session as a byte source: it opens
 * the file on its first Read and steps only once all buffered line text has been handed out.
 * SampleRateProblem checks the rate before any demodulator is built.
 */
#include "modem/Recording.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "AudioInput.h"

namespace orbilog::modem {
namespace {

// Samples demodulated between two looks at the progress callback.
constexpr std::size_t Block = 8192;

// A rate as the messages give it: whole hertz, or as it was given when not
// whole.
std::string RateText(double rate) {
    char text[64];
    // Whole finite rates print without a fraction, e.g. 48000.0 as "48000"; others, infinities
    // included, use to_chars' shortest round-trip form, e.g. 44100.5 as "44100.5". The 1e15 bound
    // keeps llround within range.
    const auto result = std::isfinite(rate) && rate == std::round(rate) && std::abs(rate) < 1e15
                            ? std::to_chars(text, text + sizeof text, std::llround(rate))
                            : std::to_chars(text, text + sizeof text, rate);
    return std::string(text, result.ptr);
}

// A demodulation going on over a reader, a block at a time.
class Session {
public:
    // reason is set, and Failed() true, when the reader's rate cannot be demodulated.
    Session(std::unique_ptr<detail::AudioReader> reader, const DemodTuning& tuning, LineSink line,
            const CharacterSink& character = {})
        : reader_(std::move(reader)), line_(std::move(line)) {
        const double rate = reader_->Rate();
        // A rate that cannot be demodulated leaves demod_ null, and Step then returns false before
        // touching it.
        reason_ = SampleRateProblem(rate);
        if (!reason_.empty()) return;
        demod_ = std::make_unique<Demodulator>(rate, tuning);
        // The callback captures this, so a Session must not be moved after construction. It lives
        // on Drive's stack or behind RecordingSource's pointer.
        demod_->OnLine([this](std::string_view text) { line_(text); });
        if (character) demod_->OnCharacter(character);
        samples_.resize(Block);
    }

    bool Failed() const { return !reason_.empty(); }
    bool Done() const { return done_; }
    const std::string& Reason() const { return reason_; }
    double Progress() const { return reader_->Progress(); }
    const DemodStatistics& Statistics() const {
        // While there is no demodulator (the rate was rejected), a default statistics object is
        // returned, so callers always get a reference.
        static const DemodStatistics none;
        return demod_ ? demod_->Statistics() : none;
    }

    // Demodulates the next block; at the end, finishes. False on an error.
    bool Step() {
        // Once done it keeps returning true, and once failed it keeps returning false; either way
        // it reads no more.
        if (done_ || Failed()) return !Failed();
        const std::int64_t got = reader_->Read(samples_.data(), samples_.size(), reason_);
        // A negative count is a read error. The reader may fill reason, and a generic one is used
        // if it does not. Finish still flushes the demodulator, so lines from before the error
        // reach the sink.
        if (got < 0) {
            if (reason_.empty()) reason_ = "cannot be read";
            demod_->Finish();  // what came before is complete
            return false;
        }
        // Zero samples marks the end of the input.
        if (got == 0) {
            demod_->Finish();
            done_ = true;
            return true;
        }
        demod_->Push(std::span<const float>(samples_.data(), static_cast<std::size_t>(got)));
        return true;
    }

private:
    std::unique_ptr<detail::AudioReader> reader_;
    LineSink line_;
    std::unique_ptr<Demodulator> demod_;
    std::vector<float> samples_;
    std::string reason_;
    bool done_ = false;
};

DemodOutcome Drive(std::unique_ptr<detail::AudioReader> reader, const std::string& openReason, const LineSink& line,
                   const DemodProgress& progress, const DemodTuning& tuning, const CharacterSink& character = {}) {
    DemodOutcome outcome;
    // No reader means opening failed, and openReason says why.
    if (!reader) {
        outcome.Reason = openReason;
        return outcome;
    }
    // Read before the reader is moved into the session.
    outcome.CutShort = reader->CutShort();
    // A missing line sink becomes a no-op so the demodulator's callback always has something to
    // call.
    Session session(std::move(reader), tuning, line ? line : LineSink([](std::string_view) {}), character);
    while (!session.Done()) {
        // A session whose rate was rejected fails on its first Step, and the SampleRateProblem
        // text becomes the outcome's reason.
        if (!session.Step()) {
            outcome.Reason = session.Reason();
            outcome.Statistics = session.Statistics();
            return outcome;
        }
        // Progress is 1.0 once the last block is done, and otherwise the reader's own fraction; a
        // callback returning false cancels.
        if (progress && !progress(session.Done() ? 1.0 : session.Progress(), session.Statistics().Seconds)) {
            outcome.Cancelled = true;
            outcome.Reason = "cancelled";
            outcome.Statistics = session.Statistics();
            return outcome;
        }
    }
    outcome.Ok = true;
    outcome.Statistics = session.Statistics();
    return outcome;
}

}  // namespace

std::string SampleRateProblem(double rate) {
    // NaN is tested first because it fails both comparisons below and would otherwise be accepted;
    // infinities fall into the range checks. An empty result means the rate is usable.
    if (std::isnan(rate)) return "the sample rate is not a number";
    if (rate < LowestSampleRate)
        return "the sample rate of " + RateText(rate) + " Hz is below " + RateText(LowestSampleRate) + " Hz";
    if (rate > HighestSampleRate)
        return "the sample rate of " + RateText(rate) + " Hz is above " + RateText(HighestSampleRate) + " Hz";
    return {};
}

// format is written only for a known name; an unknown one returns false and leaves it as it was.
bool SampleFormatNamed(std::string_view name, SampleFormat& format) {
    if (name == "s16") format = SampleFormat::S16;
    else if (name == "u8") format = SampleFormat::U8;
    else if (name == "f32") format = SampleFormat::F32;
    else return false;
    return true;
}

DemodOutcome DemodulateRecording(const std::string& path, const LineSink& line, const DemodProgress& progress,
                                 const DemodTuning& tuning) {
    std::string reason;
    std::unique_ptr<detail::ByteInput> input = detail::OpenFileInput(path, reason);
    // reason is filled by whichever opening step fails, and Drive reports it when reader is null.
    std::unique_ptr<detail::AudioReader> reader = input ? detail::OpenRecording(std::move(input), reason) : nullptr;
    return Drive(std::move(reader), reason, line, progress, tuning);
}

DemodOutcome DemodulateRecordingSoft(const std::string& path, const LineSink& line, const CharacterSink& character,
                                     const DemodProgress& progress, const DemodTuning& tuning) {
    std::string reason;
    std::unique_ptr<detail::ByteInput> input = detail::OpenFileInput(path, reason);
    std::unique_ptr<detail::AudioReader> reader = input ? detail::OpenRecording(std::move(input), reason) : nullptr;
    return Drive(std::move(reader), reason, line, progress, tuning, character);
}

DemodOutcome DemodulateRecordingBytes(std::string_view bytes, const LineSink& line, const DemodProgress& progress,
                                      const DemodTuning& tuning) {
    std::string reason;
    std::unique_ptr<detail::AudioReader> reader = detail::OpenRecording(detail::MemoryInput(bytes), reason);
    return Drive(std::move(reader), reason, line, progress, tuning);
}

DemodOutcome DemodulateRawSamples(ByteSource& source, double sampleRate, SampleFormat format, const LineSink& line,
                                  const DemodProgress& progress, const DemodTuning& tuning) {
    // Any format other than S16 and U8 maps to F32, and raw samples are always taken as one
    // channel.
    const SampleEncoding raw = format == SampleFormat::S16  ? SampleEncoding::S16
                               : format == SampleFormat::U8 ? SampleEncoding::U8
                                                            : SampleEncoding::F32;
    return DemodulateStream(source, sampleRate, raw, 1, line, progress, tuning);
}

DemodOutcome DemodulateStream(ByteSource& source, double sampleRate, SampleEncoding encoding, int channels,
                              const LineSink& line, const DemodProgress& progress, const DemodTuning& tuning) {
    // The lambda holds source by reference. Drive destroys the reader before returning, so source
    // only needs to outlive this call.
    auto reader = detail::OpenRawSamples(
        [&source](char* buffer, std::size_t count, std::string& reason) { return source.Read(buffer, count, reason); },
        sampleRate, encoding, channels);
    return Drive(std::move(reader), {}, line, progress, tuning);
}

struct RecordingSource::Impl {
    std::string Path;
    DemodProgress Progress;
    std::unique_ptr<Session> Run;
    std::string Failure;
    std::string Cut;   // why the recording ends early, when it does
    std::string Text;  // demodulated, not yet read
    // Taken is how much of Text earlier Reads have copied out; Opened makes the opening happen
    // once.
    std::size_t Taken = 0;
    bool Opened = false;
};

RecordingSource::RecordingSource(std::string path, DemodProgress progress) : impl_(std::make_unique<Impl>()) {
    impl_->Path = std::move(path);
    impl_->Progress = std::move(progress);
}

RecordingSource::~RecordingSource() = default;

std::string RecordingSource::EndedEarly() const { return impl_->Cut; }

std::int64_t RecordingSource::Read(char* buffer, std::size_t count, std::string& reason) {
    Impl& d = *impl_;
    // The file is opened on the first Read rather than at construction, so a failure to open shows
    // as that Read's reason.
    if (!d.Opened) {
        d.Opened = true;
        std::string why;
        std::unique_ptr<detail::ByteInput> input = detail::OpenFileInput(d.Path, why);
        std::unique_ptr<detail::AudioReader> reader = input ? detail::OpenRecording(std::move(input), why) : nullptr;
        if (!reader) {
            d.Failure = why;
        } else {
            d.Cut = reader->CutShort();
            d.Run = std::make_unique<Session>(std::move(reader), DemodTuning{},
                                              [&d](std::string_view line) { d.Text.append(line); });
            if (d.Run->Failed()) d.Failure = d.Run->Reason();
        }
    }
    // A step runs only when every buffered character has been taken. One block may yield no line,
    // so the loop keeps stepping until text arrives or the input ends.
    while (d.Failure.empty() && d.Taken == d.Text.size() && d.Run && !d.Run->Done()) {
        d.Text.clear();
        d.Taken = 0;
        if (!d.Run->Step()) d.Failure = d.Run->Reason();
        else if (d.Progress && !d.Progress(d.Run->Done() ? 1.0 : d.Run->Progress(), d.Run->Statistics().Seconds))
            d.Failure = "cancelled";
    }
    // Failure is kept, so this and every later Read return -1 with the same reason, cancellation
    // included.
    if (!d.Failure.empty()) {
        reason = d.Failure;
        return -1;
    }
    // Once the session is done and the text is used up, this returns 0, the end of the source;
    // otherwise it returns up to count bytes of pending text.
    const std::size_t n = std::min(count, d.Text.size() - d.Taken);
    std::copy_n(d.Text.data() + d.Taken, n, buffer);
    d.Taken += n;
    return static_cast<std::int64_t>(n);
}

const DemodStatistics& RecordingSource::Statistics() const {
    static const DemodStatistics none;
    return impl_->Run ? impl_->Run->Statistics() : none;
}

}  // namespace orbilog::modem
