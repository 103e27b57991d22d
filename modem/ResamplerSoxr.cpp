/*
 * Wraps libsoxr as the Resampler: MakeResampler builds a one-channel soxr converter with float
 * samples in and out at the given recipe, and SoxrResampler owns its handle, passes each Process
 * call to soxr_process and deletes the handle on destruction.
 */
#include "Resampler.h"

#include <soxr.h>

namespace orbilog::modem::detail {
namespace {

class SoxrResampler final : public Resampler {
public:
    explicit SoxrResampler(soxr_t soxr) : soxr_(soxr) {}
    ~SoxrResampler() override { soxr_delete(soxr_); }
    // Not copyable, since two copies would delete the same handle twice.
    SoxrResampler(const SoxrResampler&) = delete;
    SoxrResampler& operator=(const SoxrResampler&) = delete;

    void Process(const float* in, std::size_t inCount, std::size_t& used, float* out, std::size_t outCapacity,
                 std::size_t& made) override {
        used = 0;
        made = 0;
        // A null input tells soxr the input has ended, so it drains what it still holds.
        if (in)
            soxr_process(soxr_, in, inCount, &used, out, outCapacity, &made);
        else
            soxr_process(soxr_, nullptr, 0, nullptr, out, outCapacity, &made);
    }

private:
    soxr_t soxr_;
};

}  // namespace

std::unique_ptr<Resampler> MakeResampler(double inputRate, double outputRate, int quality, std::string& error) {
    soxr_error_t failure = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t spec = soxr_quality_spec(static_cast<unsigned long>(quality), 0);
    soxr_t soxr = soxr_create(inputRate, outputRate, 1, &failure, &io, &spec, nullptr);
    if (failure) {
        if (soxr) soxr_delete(soxr);
        error = failure;
        return nullptr;
    }
    return std::make_unique<SoxrResampler>(soxr);
}

}  // namespace orbilog::modem::detail
