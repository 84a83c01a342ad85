/*
 * Runs DetachableThread on real threads and checks when a start is accepted, what Running and
 * WaitForEnd report, and what destruction and Abandon do to a body that is still going. Several
 * tests run the Worker's loop, wait for its started signal so that the body is known to be
 * executing, then set stop and wait for the end. Bodies reach the test's locals by pointer or
 * reference unless they own their captures, so those locals must outlive the run. Waits that
 * should succeed get the generous patience bound, while short or zero bounds test the answer at
 * that moment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

// Real milliseconds that a working thread surely needs less than.
constexpr std::uint32_t kPatienceMs = 30000;

// A body that works until told to stop, as the listener does.
struct Worker {
    Signal started;
    Signal stop;
    std::atomic<int> rounds{0};

    std::function<void()> Body() {
        // The function holds a bare pointer to this Worker, so the Worker must stay alive until
        // the thread has ended.
        return [this] {
            started.Set();
            while (!stop.WaitFor(10)) ++rounds;
        };
    }
};

TEST(DetachableThread, RunsUntilStoppedAndEnds) {
    Worker worker;
    DetachableThread thread;
    EXPECT_FALSE(thread.Running());
    ASSERT_TRUE(thread.Start(worker.Body()));
    ASSERT_TRUE(worker.started.WaitFor(kPatienceMs));
    EXPECT_TRUE(thread.Running());
    worker.stop.Set();
    EXPECT_TRUE(thread.WaitForEnd(kPatienceMs));
    EXPECT_FALSE(thread.Running());
    // The end is a lasting state and not an event used up by the first waiter, so a second wait
    // succeeds even with no time allowed.
    EXPECT_TRUE(thread.WaitForEnd(0));
}

TEST(DetachableThread, WaitForEndTimesOutWhileTheBodyRuns) {
    Worker worker;
    DetachableThread thread;
    ASSERT_TRUE(thread.Start(worker.Body()));
    ASSERT_TRUE(worker.started.WaitFor(kPatienceMs));
    // A wait that times out changes nothing: the thread still counts as running and can be waited
    // for again below.
    EXPECT_FALSE(thread.WaitForEnd(20));
    EXPECT_TRUE(thread.Running());
    worker.stop.Set();
    EXPECT_TRUE(thread.WaitForEnd(kPatienceMs));
}

TEST(DetachableThread, WaitForEndCountsRealTimeWhateverTheClockFactor) {
    // At a factor of 100 a wait counted in module time would give up after
    // 1/100 of the real bound: 20 ms instead of 2 s, long before the body ends.
    constexpr double kFactor = 100;
    constexpr std::uint32_t kBodyRealMs = 400;
    constexpr std::uint32_t kBoundRealMs = 2000;
    SetClockFactor(kFactor);
    Worker worker;
    DetachableThread thread;
    ASSERT_TRUE(thread.Start(worker.Body()));
    ASSERT_TRUE(worker.started.WaitFor(kPatienceMs));
    DetachableThread stopper;
    ASSERT_TRUE(stopper.Start([&] {
        SleepMs(static_cast<std::uint32_t>(kBodyRealMs * kFactor));  // module time: 400 ms real
        worker.stop.Set();
    }));
    // The result is kept and checked later, so that stop is set and the body can end even when the
    // wait gave up.
    bool ended = thread.WaitForEnd(kBoundRealMs);
    worker.stop.Set();  // ends a body the wait gave up on
    EXPECT_TRUE(ended) << "the wait gave up before 2 s of real time";
    EXPECT_TRUE(thread.WaitForEnd(kPatienceMs));
    EXPECT_TRUE(stopper.WaitForEnd(kPatienceMs));
    SetClockFactor(1);
}

TEST(DetachableThread, StartsOnlyOneAtATimeAndAgainAfterTheEnd) {
    Worker first;
    DetachableThread thread;
    ASSERT_TRUE(thread.Start(first.Body()));
    // Refused although nothing has shown that the first body has begun its loop: an accepted Start
    // is enough to block another.
    EXPECT_FALSE(thread.Start([] {}));
    first.stop.Set();
    ASSERT_TRUE(thread.WaitForEnd(kPatienceMs));

    Worker second;
    ASSERT_TRUE(thread.Start(second.Body()));
    EXPECT_TRUE(second.started.WaitFor(kPatienceMs));
    second.stop.Set();
    // This Worker is declared after the thread and so is destroyed before it; the body must have
    // ended by then.
    EXPECT_TRUE(thread.WaitForEnd(kPatienceMs));
}

TEST(DetachableThread, RefusesAnEmptyBody) {
    DetachableThread thread;
    EXPECT_FALSE(thread.Start(nullptr));
    EXPECT_FALSE(thread.Running());
}

TEST(DetachableThread, ABodyThatThrowsJustEnds) {
    DetachableThread thread;
    // An exception that leaves a thread's function terminates the process, so reaching the next
    // line's wait result shows that it was caught.
    ASSERT_TRUE(thread.Start([] { throw std::runtime_error("broken"); }));
    EXPECT_TRUE(thread.WaitForEnd(kPatienceMs));
    EXPECT_FALSE(thread.Running());
}

TEST(DetachableThread, TheBodysCapturesGoBeforeTheEnd) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    DetachableThread thread;
    // Moving the token leaves the body as its sole owner; a copy would let the test itself keep
    // the value alive.
    ASSERT_TRUE(thread.Start([token = std::move(token)] {}));
    ASSERT_TRUE(thread.WaitForEnd(kPatienceMs));
    thread.Abandon();
    EXPECT_TRUE(watch.expired());
}

TEST(DetachableThread, DestructionWaitsForTheEnd) {
    std::atomic<bool> finished{false};
    {
        DetachableThread thread;
        ASSERT_TRUE(thread.Start([&finished] {
            SleepMs(50);
            finished = true;
        }));
    }
    // Nothing waited explicitly: the thread object's destructor did, at the closing brace, and the
    // flag lives outside that scope.
    EXPECT_TRUE(finished);
}

TEST(DetachableThread, AnAbandonedThreadGoesOnAlone) {
    auto stop = std::make_shared<Signal>();
    auto done = std::make_shared<Signal>();
    {
        DetachableThread thread;
        // The signals are captured as shared pointers by value, so they survive for a body that
        // outlives the thread object.
        ASSERT_TRUE(thread.Start([stop, done] {
            stop->Wait();
            done->Set();
        }));
        thread.Abandon();
        EXPECT_FALSE(thread.Running());
        EXPECT_TRUE(thread.WaitForEnd(0));
    }  // no wait here
    stop->Set();
    EXPECT_TRUE(done->WaitFor(kPatienceMs));
}

TEST(DetachableThread, WithoutAThreadThereIsNothingToWaitFor) {
    DetachableThread thread;
    EXPECT_TRUE(thread.WaitForEnd(0));
    thread.Abandon();
    EXPECT_FALSE(thread.Running());
}

}  // namespace
}  // namespace rvx::platform
