/*
 * Checks the module clock, whose time runs faster or slower than real time by a set factor, and
 * the signals whose waits are measured in that time. Real durations come from the steady clock,
 * which the factor does not touch. The factor is shared by the whole process, so tests that change
 * it must put it back to 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

using RealClock = std::chrono::steady_clock;

double RealMsSince(RealClock::time_point start) {
    return std::chrono::duration<double, std::milli>(RealClock::now() - start).count();
}

// Bounds are loose: test machines and Wine are busy.
constexpr double kSlackMs = 500;

class ClockTest : public testing::Test {
protected:
    void TearDown() override { SetClockFactor(1); }
};

TEST_F(ClockTest, RealTimeByDefault) { EXPECT_EQ(ClockFactor(), 1.0); }

TEST_F(ClockTest, AFactorShortensSleeps) {
    SetClockFactor(100);
    EXPECT_EQ(ClockFactor(), 100.0);
    auto start = RealClock::now();
    std::int64_t moduleStart = NowMs();
    // 1000 module ms at factor 100 are 10 real ms. The bounds of 9 real and 990 module ms leave
    // room for rounding.
    SleepMs(1000);
    double realMs = RealMsSince(start);
    EXPECT_GE(realMs, 9.0);
    EXPECT_LT(realMs, kSlackMs);
    EXPECT_GE(NowMs() - moduleStart, 990);
}

TEST_F(ClockTest, NowAdvancesByTheFactor) {
    SetClockFactor(100);
    auto start = RealClock::now();
    std::int64_t moduleStart = NowMs();
    SleepMs(3000);
    std::int64_t moduleMs = NowMs() - moduleStart;
    double realMs = RealMsSince(start);
    EXPECT_GE(moduleMs, 3000);
    // If 30 real ms pass, about 3000 module ms are expected, give or take 20 percent plus 100, so
    // 700.
    EXPECT_NEAR(static_cast<double>(moduleMs), realMs * 100, realMs * 100 * 0.2 + 100);
}

TEST_F(ClockTest, NowNeverGoesBackWhenTheFactorChanges) {
    std::int64_t last = NowMs();
    // The clock must go on from the time it has reached. Multiplying all elapsed time by the new
    // factor would throw it back: after one real second, from 100000 ms at factor 100 to 1000 at
    // factor 1.
    for (double factor : {100.0, 1.0, 50.0, 0.5, 1.0}) {
        SetClockFactor(factor);
        std::int64_t now = NowMs();
        EXPECT_GE(now, last) << "factor " << factor;
        last = now;
    }
}

TEST_F(ClockTest, ANonPositiveFactorStaysUsable) {
    for (double factor : {0.0, -5.0}) {
        SetClockFactor(factor);
        EXPECT_GT(ClockFactor(), 0.0);
        Signal unset;
        EXPECT_FALSE(unset.WaitFor(0));
    }
}

TEST_F(ClockTest, RealClockSleepIsNotShort) {
    auto start = RealClock::now();
    SleepMs(30);
    EXPECT_GE(RealMsSince(start), 29.0);
}

TEST(Signal, WaitForTimesOutInModuleTime) {
    // This is not a ClockTest, so no TearDown restores the factor and the last line does. The wait
    // of 2000 module ms lasts about 20 real ms.
    SetClockFactor(100);
    Signal signal;
    auto start = RealClock::now();
    EXPECT_FALSE(signal.WaitFor(2000));
    double realMs = RealMsSince(start);
    EXPECT_GE(realMs, 19.0);
    EXPECT_LT(realMs, kSlackMs);
    SetClockFactor(1);
}

TEST(Signal, WaitForReturnsEarlyWhenSetFromAnotherThread) {
    Signal signal;
    auto start = RealClock::now();
    std::thread setter([&signal] {
        SleepMs(20);
        signal.Set();
    });
    EXPECT_TRUE(signal.WaitFor(60000));
    EXPECT_LT(RealMsSince(start), 30000.0);
    setter.join();
}

TEST(Signal, StaysSetUntilReset) {
    Signal signal;
    EXPECT_FALSE(signal.IsSet());
    EXPECT_FALSE(signal.WaitFor(0));
    signal.Set();
    signal.Set();
    EXPECT_TRUE(signal.IsSet());
    EXPECT_TRUE(signal.WaitFor(0));
    EXPECT_TRUE(signal.WaitFor(10));
    // Returns at once because waiting does not use up the signal; if it did, this line would hang.
    signal.Wait();
    signal.Reset();
    EXPECT_FALSE(signal.IsSet());
    EXPECT_FALSE(signal.WaitFor(1));
}

TEST(Signal, ReleasesEveryWaiter) {
    Signal go;
    Signal first, second;
    std::thread a([&] {
        go.Wait();
        first.Set();
    });
    std::thread b([&] {
        if (go.WaitFor(60000)) second.Set();
    });
    // May come before either thread waits. The signal stays set, so a late waiter passes too.
    go.Set();
    EXPECT_TRUE(first.WaitFor(60000));
    EXPECT_TRUE(second.WaitFor(60000));
    a.join();
    b.join();
}

}  // namespace
}  // namespace rvx::platform
