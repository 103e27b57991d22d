// The load-ahead and its single-threaded way (the build without threads)
// answer the same calls alike: logs handed over in order, each loaded once,
// a failed load reported at its own log, and the reload of a path that comes
// again waiting until the earlier one is used.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "telemetry/LoadAhead.h"
#include "telemetry/LoadInTurn.h"

namespace {

template <class Loads>
class LoadWays : public ::testing::Test {};

#ifdef ORBILOG_NO_THREADS
using Ways = ::testing::Types<orbilog::LoadInTurn<std::string>>;
#else
using Ways = ::testing::Types<orbilog::LoadAhead<std::string>, orbilog::LoadInTurn<std::string>>;
#endif
TYPED_TEST_SUITE(LoadWays, Ways);

TYPED_TEST(LoadWays, HandsEachLogOverInOrderLoadedOnce) {
    std::vector<int> loadCount(5, 0);
    std::vector<std::string> used;
    {
        TypeParam loads(5, [&](std::string& slot, std::size_t i, TypeParam&) {
            ++loadCount[i];
            slot = "log " + std::to_string(i);
        });
        for (std::size_t i = 0; i < 5; ++i) {
            used.push_back(loads.Get(i));
            EXPECT_EQ(loads.Get(i), used.back()) << "asked twice";
            loads.Done(i);
        }
    }
    EXPECT_EQ(used, (std::vector<std::string>{"log 0", "log 1", "log 2", "log 3", "log 4"}));
    EXPECT_EQ(loadCount, std::vector<int>(5, 1));
}

TYPED_TEST(LoadWays, FailedLoadComesOutAtItsLog) {
    std::atomic<bool> failing{false};
    TypeParam loads(3, [&](std::string& slot, std::size_t i, TypeParam&) {
        if (i == 1) {
            failing = true;
            throw std::runtime_error("cannot read log 1");
        }
        slot = "log " + std::to_string(i);
    });
    if constexpr (!std::is_same_v<TypeParam, orbilog::LoadInTurn<std::string>>) {
        // Log 1 fails on the second thread before log 0 is asked for.
        while (!failing) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(loads.Get(0), "log 0");
    loads.Done(0);
    EXPECT_THROW(loads.Get(1), std::runtime_error);
}

TYPED_TEST(LoadWays, LoadSeesEveryEarlierLogUsed) {
    // What the archive relies on for a path given twice: the second load
    // waits until the first log is written.
    std::vector<std::string> written;
    std::vector<std::size_t> writtenWhenLoaded;
    {
        TypeParam loads(3, [&](std::string& slot, std::size_t i, TypeParam& self) {
            ASSERT_TRUE(self.WaitUntilUsed(i));
            writtenWhenLoaded.push_back(written.size());
            slot = std::to_string(i);
        });
        for (std::size_t i = 0; i < 3; ++i) {
            written.push_back(loads.Get(i));
            loads.Done(i);
        }
    }
    EXPECT_EQ(writtenWhenLoaded, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
