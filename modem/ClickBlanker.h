#pragma once

// Clicks blanked out of the working samples before the band-pass: a short
// run of samples far above the recent level (an FM receiver's click, an
// impulse of static) is set to zero. Blanked here a click costs a bit or
// two; through the band-pass it would ring over four. A loud run longer
// than a click is the level rising (the beacon after a quiet start) and is
// kept. The samples come out Lag samples late, once their run is judged.

#include <cstddef>
#include <deque>
#include <vector>

namespace orbilog::modem::detail {

class ClickBlanker {
public:
    static constexpr int ClickSamples = 8;
    static constexpr int Lag = ClickSamples + 1;

    // Takes samples; appends to out those whose run is judged.
    void Process(const float* samples, std::size_t count, std::vector<float>& out);
    // The end of the samples: what is held goes out.
    void Finish(std::vector<float>& out);

private:
    void Judge(bool click);

    double power_ = 0;  // running mean of the square of the samples outside loud runs
    long seen_ = 0;
    std::deque<float> held_;
    std::size_t run_ = 0;  // the last run_ held samples form a loud run not yet judged
    double runPower_ = 0;  // the sum of their squares
};

}  // namespace orbilog::modem::detail
