#pragma once

// The front end's two correlators as the mark and the space tone of one
// polarity: mark on 2400 Hz, or on 1200 Hz when the tones are swapped.

#include <cstdint>

#include "FrontEnd.h"

namespace orbilog::modem::detail {

class Tones {
public:
    Tones(const FrontEnd& frontEnd, bool swapped) : fe_(frontEnd), swapped_(swapped) {}

    const FrontEnd& Front() const { return fe_; }
    bool Swapped() const { return swapped_; }
    double MarkHz() const { return swapped_ ? 1200 : 2400; }
    double SpaceHz() const { return swapped_ ? 2400 : 1200; }

    Complex Mark(double end) const { return swapped_ ? fe_.LowAt(end) : fe_.HighAt(end); }
    Complex Space(double end) const { return swapped_ ? fe_.HighAt(end) : fe_.LowAt(end); }
    float MarkMagnitude(std::int64_t end) const { return swapped_ ? fe_.LowMagnitude(end) : fe_.HighMagnitude(end); }
    float SpaceMagnitude(std::int64_t end) const { return swapped_ ? fe_.HighMagnitude(end) : fe_.LowMagnitude(end); }
    float MarkMagnitudeAt(double end) const { return swapped_ ? fe_.LowMagnitudeAt(end) : fe_.HighMagnitudeAt(end); }
    float SpaceMagnitudeAt(double end) const { return swapped_ ? fe_.HighMagnitudeAt(end) : fe_.LowMagnitudeAt(end); }

    // The end of bit k's window of a character starting at start: the
    // correlation whose window ends there covers the bit.
    static double BitEnd(double start, int k, double period) { return start + (k + 1) * period + 0.5; }

private:
    const FrontEnd& fe_;
    bool swapped_;
};

}  // namespace orbilog::modem::detail
