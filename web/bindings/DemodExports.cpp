// The demodulator of orbilog-demod, fed by the page with mono samples at the
// working rate, block by block.

#include <charconv>
#include <cmath>
#include <memory>
#include <span>
#include <string>

#include "Buffers.h"
#include "modem/Demodulator.h"

namespace {

// The module has no resampler: the page brings the audio to this rate.
constexpr std::uint32_t TakenRate = 9600;

std::unique_ptr<orbilog::modem::Demodulator>& Demod() {
    static std::unique_ptr<orbilog::modem::Demodulator> demod;
    return demod;
}

void AppendNumber(std::string& text, double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

void AppendNumber(std::string& text, std::uint64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

}  // namespace

using orbilog::web::SetOutput;

ORBILOG_EXPORT(orbilog_demod_rate) std::uint32_t orbilog_demod_rate() { return TakenRate; }

ORBILOG_EXPORT(orbilog_demod_start) std::int32_t orbilog_demod_start(std::uint32_t sampleRate) {
    // Checked here, so that the demodulator's constructor never throws:
    // the module is built without exception handling.
    Demod().reset();
    SetOutput({});
    if (sampleRate != TakenRate) return 1;
    Demod() = std::make_unique<orbilog::modem::Demodulator>(static_cast<double>(sampleRate));
    return 0;
}

ORBILOG_EXPORT(orbilog_demod_push) std::int32_t orbilog_demod_push(std::uint32_t count) {
    if (!Demod()) return 1;
    const std::string_view bytes = orbilog::web::Input(std::size_t{count} * sizeof(float));
    Demod()->Push(std::span(reinterpret_cast<const float*>(bytes.data()), bytes.size() / sizeof(float)));
    SetOutput(Demod()->TakeText());
    return 0;
}

ORBILOG_EXPORT(orbilog_demod_finish) std::int32_t orbilog_demod_finish() {
    if (!Demod()) return 1;
    Demod()->Finish();
    SetOutput(Demod()->TakeText());
    return 0;
}

ORBILOG_EXPORT(orbilog_demod_stats) std::int32_t orbilog_demod_stats() {
    if (!Demod()) return 1;
    const orbilog::modem::DemodStatistics& s = Demod()->Statistics();
    std::string json = "{\"characters\":";
    AppendNumber(json, s.Characters);
    json += ",\"fields\":";
    AppendNumber(json, s.Fields);
    json += ",\"fields_passing\":";
    AppendNumber(json, s.PassingFields);
    json += ",\"seconds\":";
    AppendNumber(json, s.Seconds);
    // JSON has no infinity: silence is null.
    json += ",\"level_dbfs\":";
    if (std::isfinite(s.LevelDbfs))
        AppendNumber(json, s.LevelDbfs);
    else
        json += "null";
    json += '}';
    SetOutput(std::move(json));
    return 0;
}
