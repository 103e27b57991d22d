#pragma once

#include <cstddef>
#include <functional>

namespace orbilog {

// LoadAhead's way for a build without threads: the same calls, and log i is
// loaded when it is asked for, on the caller's thread, once log i - 1 is done
// with. Memory holds two slots, as there.
template <class Slot>
class LoadInTurn {
public:
    using Load = std::function<void(Slot&, std::size_t, LoadInTurn&)>;
    LoadInTurn(std::size_t count, Load load) : count_(count), load_(std::move(load)) {}
    LoadInTurn(const LoadInTurn&) = delete;
    LoadInTurn& operator=(const LoadInTurn&) = delete;

    // Loads log i (in order: 0, 1, ...) and hands it over; an exception of
    // the load comes out here, as LoadAhead rethrows it.
    Slot& Get(std::size_t i) {
        Slot& slot = slots_[i % 2];
        if (loaded_ <= i && i < count_) {
            loaded_ = i + 1;
            load_(slot, i, *this);
        }
        return slot;
    }

    void Done(std::size_t i) { used_ = i + 1; }

    // Log i is loaded only once the log before it is done with, so there is
    // never anything to wait for.
    bool WaitUntilUsed(std::size_t i) const { return used_ >= i; }

private:
    std::size_t count_;
    Load load_;
    Slot slots_[2];
    std::size_t loaded_ = 0;
    std::size_t used_ = 0;
};

}  // namespace orbilog
