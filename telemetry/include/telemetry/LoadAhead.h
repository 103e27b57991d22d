#pragma once

#include "telemetry/LoadInTurn.h"

// A build without threads (ORBILOG_THREADS off: the web module) loads each
// log in turn, with the same calls.
#ifdef ORBILOG_NO_THREADS

namespace orbilog {
template <class Slot>
using LoadAhead = LoadInTurn<Slot>;
}  // namespace orbilog

#else

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace orbilog {

// Two loads in turn: while log i is used (written out, or added to the
// archive), log i + 1 is loaded on a second thread. Logs are used in the
// order given; memory holds two slots at most.
template <class Slot>
class LoadAhead {
public:
    // load(slot, i, loads) fills slot with log i, on the loading thread
    // (which may ask loads to WaitUntilUsed).
    using Load = std::function<void(Slot&, std::size_t, LoadAhead&)>;
    LoadAhead(std::size_t count, Load load)
        : count_(count), load_(std::move(load)), loader_([this] { Run(); }) {}

    ~LoadAhead() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        loader_.join();
    }
    LoadAhead(const LoadAhead&) = delete;
    LoadAhead& operator=(const LoadAhead&) = delete;

    // Waits for log i (in order: 0, 1, ...) and hands it over; Done(i) gives its slot back.
    Slot& Get(std::size_t i) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return loaded_ > i || error_; });
        // A later log's failure is no reason to lose this one, loaded already.
        if (loaded_ <= i) std::rethrow_exception(error_);
        return slots_[i % 2];
    }

    // The same, waiting no longer than timeout: null when log i is not loaded by then.
    template <class Duration>
    Slot* GetWithin(std::size_t i, Duration timeout) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return loaded_ > i || error_; })) return nullptr;
        if (error_) std::rethrow_exception(error_);
        return &slots_[i % 2];
    }

    void Done(std::size_t i) {
        {
            std::lock_guard lock(mutex_);
            used_ = i + 1;
        }
        changed_.notify_all();
    }

    // For the loading thread: waits until every log before i is done with.
    // False when the loads stop meanwhile.
    bool WaitUntilUsed(std::size_t i) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || used_ >= i; });
        return !stopping_;
    }

private:
    void Run() {
        try {
            for (std::size_t i = 0; i < count_; ++i) {
                {
                    // Slot i % 2 is free once log i - 2 is done with.
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return stopping_ || used_ + 2 > i; });
                    if (stopping_) return;
                }
                load_(slots_[i % 2], i, *this);
                {
                    std::lock_guard lock(mutex_);
                    loaded_ = i + 1;
                }
                changed_.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                error_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    std::size_t count_;
    Load load_;
    Slot slots_[2];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t loaded_ = 0;  // logs loaded so far
    std::size_t used_ = 0;    // logs done with so far
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread loader_;  // last: starts once the rest is in place
};

}  // namespace orbilog

#endif  // ORBILOG_NO_THREADS
