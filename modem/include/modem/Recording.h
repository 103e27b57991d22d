#pragma once

// Recordings of the beacon demodulated into raw log text.
//
//   if (orbilog::modem::LooksLikeRecording(firstBytes)) ...
//
//   std::string log;
//   const orbilog::modem::DemodOutcome outcome = orbilog::modem::DemodulateRecording(
//       "pass.wav", [&](std::string_view line) { log += line; },
//       [](double fraction, double seconds) { return true; });  // false cancels
//   if (!outcome.Ok) report(outcome.Reason);
//
//   orbilog::modem::RecordingSource source("pass.flac");  // a ByteSource
//   orbilog::LoadFromSource(store, fields, source, orbilog::LargestReadBlock);
//
// A recording is WAV, FLAC, Ogg (Vorbis, Opus, FLAC), AIFF or MP3, known by
// its content, never by its name, at any sample rate from 8000 Hz, of any
// number of channels: their mean when they carry the same sound, else the
// one whose sound lies most in the beacon's band (the loudest may be noise). Raw samples (signed 16-bit, unsigned 8-bit or 32-bit float,
// little-endian, one channel) need their rate told.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "telemetry/LogRoad.h"
#include "modem/Demodulator.h"
#include "modem/MonoMix.h"
#include "modem/Sniff.h"

namespace orbilog::modem {


// Why audio at this sample rate cannot be demodulated ("the sample rate of
// 4000 Hz is below 8000 Hz"), or an empty text when it can.
std::string SampleRateProblem(double rate);

enum class SampleFormat { S16, U8, F32 };

// "s16", "u8" or "f32"; false for another name.
bool SampleFormatNamed(std::string_view name, SampleFormat& format);

// Called now and then with the share of the input read, 0 to 1 (or -1 when
// not known, as from a pipe), and the seconds of audio demodulated so far;
// returning false stops the demodulation.
using DemodProgress = std::function<bool(double fraction, double seconds)>;
// Called with each line of the log as it completes, line end included (the
// last one may have none).
using LineSink = std::function<void(std::string_view line)>;

// Called with each character received, with how sure each of its bits is.
using CharacterSink = std::function<void(const DemodCharacter&)>;

struct DemodOutcome {
    bool Ok = false;
    bool Cancelled = false;  // the progress callback asked to stop
    // Why it failed: the system's reason ("No such file or directory"), or
    // "the file is empty", "not a recording (...)", "the recording is cut
    // short", "the sample rate of 4000 Hz is below 8000 Hz", ...
    std::string Reason;
    // Set when the recording ends before its header says it does (an Ogg or
    // MP3 cut short): what it held was demodulated, and the log is cut too.
    std::string CutShort;
    DemodStatistics Statistics;
};

// Demodulates the recording at path. On a failure the lines already given
// to line are not to be used: the input was bad.
DemodOutcome DemodulateRecording(const std::string& path, const LineSink& line, const DemodProgress& progress = {},
                                 const DemodTuning& tuning = {});

// The same, telling character of each character received as well: the soft
// decisions that a merge of several captures of one pass sums.
DemodOutcome DemodulateRecordingSoft(const std::string& path, const LineSink& line, const CharacterSink& character,
                                     const DemodProgress& progress = {}, const DemodTuning& tuning = {});

// The same for a recording held in memory.
DemodOutcome DemodulateRecordingBytes(std::string_view bytes, const LineSink& line,
                                      const DemodProgress& progress = {}, const DemodTuning& tuning = {});

// Demodulates raw samples at the given rate read from source (standard
// input, say) until its end.
DemodOutcome DemodulateRawSamples(ByteSource& source, double sampleRate, SampleFormat format, const LineSink& line,
                                  const DemodProgress& progress = {}, const DemodTuning& tuning = {});

// The same for interleaved frames of any encoding and channel count (a sound
// server's source, datagrams). When source fails midway, the lines it gave
// before are all given, the last one completed as at an end, and the
// outcome says why it failed.
DemodOutcome DemodulateStream(ByteSource& source, double sampleRate, SampleEncoding encoding, int channels,
                              const LineSink& line, const DemodProgress& progress = {},
                              const DemodTuning& tuning = {});

// The raw log text of a recording, as a source of log bytes: the existing
// log loading reads a recording through it as if it were a log. The
// recording is demodulated as it is read; a recording that cannot be read
// or decoded makes Read fail (-1) with the reason.
class RecordingSource final : public ByteSource {
public:
    explicit RecordingSource(std::string path, DemodProgress progress = {});
    ~RecordingSource() override;
    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override;
    // An Ogg or MP3 cut short: read as far as it goes, then said here.
    std::string EndedEarly() const override;
    // What the demodulator found so far.
    const DemodStatistics& Statistics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbilog::modem
