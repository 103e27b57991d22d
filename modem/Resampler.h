#pragma once

// The front end's seam to a resampler, which brings the input to the working
// rate. The programs resample with libsoxr (ResamplerSoxr.cpp); a build
// without sound libraries (the web module, whose page resamples in the
// browser) has none (ResamplerNone.cpp) and takes the working rate only.

#include <cstddef>
#include <memory>
#include <string>

namespace orbilog::modem::detail {

class Resampler {
public:
    virtual ~Resampler() = default;
    // Takes up to inCount samples from in and writes up to outCapacity into
    // out; used and made say how many. With in null, gives out what it still
    // holds (made 0 once it is empty).
    virtual void Process(const float* in, std::size_t inCount, std::size_t& used, float* out, std::size_t outCapacity,
                         std::size_t& made) = 0;
};

// A resampler from inputRate to outputRate; quality is soxr's recipe (0
// quick, 1 low, 2 medium, 4 high). Null, with error set, when this build has
// none or it cannot be made.
std::unique_ptr<Resampler> MakeResampler(double inputRate, double outputRate, int quality, std::string& error);

}  // namespace orbilog::modem::detail
