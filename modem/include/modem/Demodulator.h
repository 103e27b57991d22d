#pragma once

// Orbilog's demodulator of the UoSAT-2 (UO-11) beacon: the beacon's audio in,
// the raw log's text out, as the samples come.
//
//   orbilog::modem::Demodulator demod(48000);
//   demod.Push(block);                 // float samples, any block size
//   std::string lines = demod.TakeText();  // the lines completed so far
//   ...
//   demod.Finish();                    // the end of the audio
//   lines += demod.TakeText();
//
// The beacon sends 1200 baud asynchronous characters of a start bit, seven
// data bits, even parity and two stop bits, mark on 2400 Hz and space on
// 1200 Hz. The demodulator takes either polarity and keeps the one whose
// characters and fields pass. It writes a field so that it passes its check
// only when it is sure of it; a field it is not sure of is written so that it
// fails, and the decoder counts it bad.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orbilog::modem {

inline constexpr double LowestSampleRate = 8000;
inline constexpr double HighestSampleRate = 768000;

struct DemodStatistics {
    double Seconds = 0;             // of audio taken
    std::uint64_t Characters = 0;   // received, in the polarity kept
    std::uint64_t Headers = 0;      // frame headers found
    std::uint64_t Rows = 0;         // rows with their line ends in place
    std::uint64_t Fields = 0;       // fields of those rows
    std::uint64_t PassingFields = 0;  // of them, written so that they pass
    double LevelDbfs = -std::numeric_limits<double>::infinity();  // mean power of the audio, dB full scale
    double PeakDbfs = -std::numeric_limits<double>::infinity();
    bool Swapped = false;           // mark on 1200 Hz
    double ClockError = 0;          // the beacon's bit rate against 1200 baud, as a fraction

    double CharactersPerSecond() const { return Seconds > 0 ? static_cast<double>(Characters) / Seconds : 0; }
    double PassingShare() const { return Fields > 0 ? static_cast<double>(PassingFields) / static_cast<double>(Fields) : 0; }
};

// A received character and how sure each of its bits is.
struct DemodCharacter {
    double Seconds = 0;        // where its start bit begins, from the start of the audio
    unsigned char Value = 0;   // seven bits
    // Log-likelihood ratio of 1 (mark) against 0 (space) of each bit: start,
    // seven data bits (least significant first), parity, two stops.
    std::array<float, 11> BitLlr{};
};

// Knobs of the demodulator's inner workings, for its tests and benchmarks;
// the defaults are what was measured best.
struct DemodTuning {
    int ResamplerQuality = 1;
    bool BandPass = true;
    bool NotchCarriers = true;
    double LoopGain = 0.15;
    bool Coherent = true;
    bool RumbleNoise = false;
    double FieldPosterior = 0.99;
    double OtherWeight = 1e-3;
    double Corruption = 1e-3;
    bool RowStructure = true;
    int Polarity = 0;  // 0 either, 1 mark on 2400 Hz only, -1 mark on 1200 Hz only
};

class Demodulator {
public:
    // Throws std::invalid_argument for a rate below LowestSampleRate, above
    // HighestSampleRate or not a number.
    explicit Demodulator(double sampleRate, const DemodTuning& tuning = {});
    ~Demodulator();
    Demodulator(const Demodulator&) = delete;
    Demodulator& operator=(const Demodulator&) = delete;

    // Takes the next samples (full scale -1..1). A sample that is not a
    // finite number is taken as 0.
    void Push(std::span<const float> samples);
    // The end of the audio: the last characters and lines come out.
    void Finish();

    // The text of the lines completed since the last call (CR LF line ends;
    // after Finish, also the last line, whether or not it ended).
    std::string TakeText();
    // Called with each line as it completes, line end included, in place of
    // collecting it for TakeText.
    void OnLine(std::function<void(std::string_view line)> sink);
    // Called with each character received, in the polarity kept.
    void OnCharacter(std::function<void(const DemodCharacter&)> sink);

    const DemodStatistics& Statistics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbilog::modem
