// Timed steps paced by deadline: the time each step takes is taken out of its
// pause, so a run of steps ends where its pauses add up to. A clock of the
// test's own stands for module time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "product/operations/step_pacer.h"

namespace {

class FakeClock {
public:
    std::int64_t Now() const { return now_; }
    void Sleep(std::uint32_t ms) {
        sleeps_.push_back(ms);
        now_ += ms + oversleepMs_;
    }
    void Work(std::int64_t ms) { now_ += ms; }
    void OversleepBy(std::int64_t ms) { oversleepMs_ = ms; }
    const std::vector<std::uint32_t>& Sleeps() const { return sleeps_; }

private:
    std::int64_t now_ = 5000;
    std::int64_t oversleepMs_ = 0;
    std::vector<std::uint32_t> sleeps_;
};

rvx::StepPacer PacerOn(FakeClock& clock) {
    return rvx::StepPacer([&clock] { return clock.Now(); }, [&clock](std::uint32_t ms) { clock.Sleep(ms); });
}

struct PaceCase {
    const char* name;
    std::int64_t workMs;       // each step's own time
    std::int64_t oversleepMs;  // how late each sleep ends
};

TEST(StepPacerTest, HundredStepsEndAHundredPausesAfterTheFirst) {
    const PaceCase cases[] = {
        {"exact sleeps", 0, 0}, {"steps that take time", 3, 0}, {"late sleeps", 0, 2}, {"both", 1, 1}};
    for (const PaceCase& pace : cases) {
        FakeClock clock;
        const std::int64_t start = clock.Now();
        rvx::StepPacer pacer = PacerOn(clock);
        for (int step = 0; step < 100; ++step) {
            EXPECT_LE(clock.Now(), start + step * 10 + pace.workMs + pace.oversleepMs) << pace.name << " step " << step;
            clock.Work(pace.workMs);
            clock.OversleepBy(pace.oversleepMs);
            pacer.Wait(10);
        }
        EXPECT_GE(clock.Now(), start + 1000) << pace.name << ": never early";
        EXPECT_LE(clock.Now(), start + 1000 + pace.oversleepMs) << pace.name << ": no drift";
    }
}

TEST(StepPacerTest, AStepLongerThanItsPauseIsNotFollowedByASleep) {
    FakeClock clock;
    rvx::StepPacer pacer = PacerOn(clock);
    clock.Work(25);
    pacer.Wait(10);
    pacer.Wait(10);
    EXPECT_TRUE(clock.Sleeps().empty()) << "both deadlines had passed";
    pacer.Wait(10);
    EXPECT_EQ(clock.Sleeps(), std::vector<std::uint32_t>{5}) << "the third ends 30 ms after the start";
}

TEST(StepPacerTest, PausesOfDifferentLengthsAddUp) {
    FakeClock clock;
    const std::int64_t start = clock.Now();
    rvx::StepPacer pacer = PacerOn(clock);
    pacer.Wait(1000);
    clock.Work(7);
    pacer.Wait(200);
    EXPECT_EQ(clock.Now(), start + 1200);
    EXPECT_EQ(clock.Sleeps(), (std::vector<std::uint32_t>{1000, 193}));
}

}  // namespace
