#pragma once

// Where each character starts and how long a bit lasts. A character that
// follows the one before it is foretold one character on, and its start
// refined within a quarter bit by its bits' edges; the start and the bit
// period follow in a loop of second order. A run of characters after a gap
// is acquired whole: the start and the bit period (within a beacon's clock
// error) that line up best with the edges of its first characters.

#include <array>
#include <cstdint>

#include "CharacterFrame.h"
#include "Tones.h"

namespace orbilog::modem::detail {

class BitClock {
public:
    BitClock(const Tones& tones, double loopGain);

    // Places the character the search found starting at working sample
    // coarse: after idle, or not; run, how many characters came right
    // before it in the search's path.
    struct Placement {
        double Start = 0;
        bool Follows = false;  // it starts where the character before it ended
        bool PeriodMoved = false;  // acquisition moved the bit period far from what the search assumed
    };
    Placement Place(std::int64_t coarse, bool afterIdle, int run);

    double Period() const { return period_; }
    // The end of bit k's window from a character's start, in whole samples.
    int Offset(int k) const { return offsets_[static_cast<std::size_t>(k)]; }
    const std::array<int, CharacterBits>& Offsets() const { return offsets_; }
    // A character's length in whole samples, either way of the bit period.
    int ShortLength() const { return shortLength_; }
    int LongLength() const { return shortLength_ + 1; }
    // Forgets the characters given out: the next one is acquired afresh.
    void Restart();

private:
    double Edge(double start) const;
    double Refine(double from, double to) const;
    bool Acquire(double coarse, int run);
    void UpdateOffsets();

    const Tones& tones_;
    double loopGain_;
    double period_ = SamplesPerBit;
    std::array<int, CharacterBits> offsets_{};
    int shortLength_ = 88;
    double lastStart_ = -1e18;  // refined start of the last character given out
    int periodCount_ = 0;       // characters the bit period was acquired on
    int followed_ = 0;          // characters since the last resync
};

}  // namespace orbilog::modem::detail
