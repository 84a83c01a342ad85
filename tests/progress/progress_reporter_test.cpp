#include "progress/progress_reporter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/progress/progress_host.h"

namespace rvx {
namespace {

using test::DeliveredReport;
using test::ProgressHost;

// Slow enough that a delivery late by scheduling on a loaded machine (under
// ThreadSanitizer or Wine, with parallel jobs) stays inside the slack.
constexpr double kFastClock = 2;
constexpr std::int64_t kDelayMs = kProgressDeliveryDelayMs;
// Late by scheduling: up to one more delay (500 ms of real time), so that a
// delivery a whole delay late, or one held back until destruction, fails.
constexpr std::int64_t kSlackMs = kDelayMs;
// A named array instead of repeated literals, so the tests have one address to compare
// callerIdAddress with.
const wchar_t kCaller[] = L"caller-7";

std::int64_t Now() { return platform::NowMs(); }

// Runs `body` and gives the module time it took.
template <typename Body>
std::int64_t Timed(Body&& body) {
    std::int64_t start = Now();
    body();
    return Now() - start;
}

// With a delay of 1000 ms, a report made at 5000 may arrive from 5999 to 6999; 7000 fails. The 1
// ms below the delay absorbs the rounding of two whole-millisecond readings.
void ExpectAboutOneSecondAfter(std::int64_t reportMs, const DeliveredReport& delivered) {
    EXPECT_GE(delivered.timeMs - reportMs, kDelayMs - 1);
    EXPECT_LT(delivered.timeMs - reportMs, kDelayMs + kSlackMs);
}

void ExpectValues(const DeliveredReport& delivered, int activity, const std::wstring& text, int value1, int value2) {
    EXPECT_EQ(delivered.activity, activity);
    EXPECT_EQ(delivered.text, text);
    EXPECT_EQ(delivered.value1, value1);
    EXPECT_EQ(delivered.value2, value2);
}

class ProgressReporterTest : public ::testing::Test {
protected:
    // The members below are built before SetUp runs, so the reporter is constructed at the normal
    // clock and used at the fast one. TearDown restores the factor for tests that need real time.
    void SetUp() override { platform::SetClockFactor(kFastClock); }
    void TearDown() override { platform::SetClockFactor(1); }

    ProgressHost host;
    // Declared after the host so that it is destroyed first: a delivery still pending at that
    // point finds a living host. The pointer lets a test end the reporter early with reset().
    std::unique_ptr<ProgressReporter> reporter = std::make_unique<ProgressReporter>(&host, kCaller);
};

TEST_F(ProgressReporterTest, TenQuickReportsGiveOneDeliveryWithTheTenth) {
    std::int64_t first = Now();
    for (int i = 1; i <= 10; ++i) {
        reporter->Report(1, L"step " + std::to_wstring(i), i * 10, i);
        if (i < 10) {
            platform::SleepMs(10);
        }
    }
    // If the loop took a whole delay, the first report could go out before the tenth was made, and
    // two deliveries would be correct.
    ASSERT_LT(Now() - first, kDelayMs) << "the reports took too long to test the overwrite";
    reporter.reset();

    auto reports = host.Delivered();
    ASSERT_EQ(reports.size(), 1u);
    ExpectValues(reports[0], 1, L"step 10", 100, 10);
    // Measured from the first report: overwriting changes the values, not the start of the wait.
    ExpectAboutOneSecondAfter(first, reports[0]);
    EXPECT_EQ(reports[0].callerIdAddress, kCaller);
}

TEST_F(ProgressReporterTest, ReportsFarApartAreEachDeliveredASecondLater) {
    std::int64_t first = Now();
    reporter->Report(303, L"first", 10, 20);
    // Longer than the delay: the first report is due at about 1000 ms, the second is made at 1500
    // and due at about 2500, so neither overwrites the other.
    platform::SleepMs(1500);
    std::int64_t second = Now();
    reporter->Report(304, L"second", 30, 40);
    reporter.reset();

    auto reports = host.Delivered();
    ASSERT_EQ(reports.size(), 2u);
    ExpectValues(reports[0], 303, L"first", 10, 20);
    ExpectAboutOneSecondAfter(first, reports[0]);
    ExpectValues(reports[1], 304, L"second", 30, 40);
    ExpectAboutOneSecondAfter(second, reports[1]);
}

TEST_F(ProgressReporterTest, DestructionWaitsForTheFinalReport) {
    std::int64_t start = Now();
    reporter->Report(1, L"only", 100, 100);
    reporter.reset();
    std::int64_t end = Now();

    auto reports = host.Delivered();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_GE(end - start, kDelayMs - 1);
    EXPECT_LT(end - start, kDelayMs + kSlackMs);
    // The host call had not just begun but also returned before the destructor did.
    EXPECT_LE(reports[0].leftMs, end);
}

// The 35 reports span about 3500 ms, several delays. value1 carries the loop index, so strictly
// rising values rule out a repeated or stale delivery, and 34 at the end shows that the last
// report was not dropped.
TEST_F(ProgressReporterTest, SteadyStreamIsDeliveredAtMostOncePerSecondAndEndsWithTheLast) {
    constexpr int kReports = 35;
    for (int i = 0; i < kReports; ++i) {
        reporter->Report(1, L"tick", i, 0);
        platform::SleepMs(100);
    }
    reporter.reset();

    auto reports = host.Delivered();
    ASSERT_GE(reports.size(), 2u);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        // Counted from when the host left the previous call, not from when it was entered, so a
        // slow host also pushes the next delivery back.
        EXPECT_GE(reports[i].timeMs - reports[i - 1].leftMs, kDelayMs - 1) << "delivery " << i;
        EXPECT_GT(reports[i].value1, reports[i - 1].value1) << "delivery " << i;
    }
    EXPECT_EQ(reports.back().value1, kReports - 1);
}

TEST_F(ProgressReporterTest, SlowHostDelaysDestruction) {
    constexpr std::uint32_t kHostMs = 2000;
    host.progressBlockMs = kHostMs;
    std::int64_t took = Timed([&] {
        reporter->Report(1, L"slow", 1, 2);
        reporter.reset();
    });

    ASSERT_EQ(host.Delivered().size(), 1u);
    // The delay and the host call add up: 1000 + 2000, less 1 ms for rounding, gives at least
    // 2999.
    EXPECT_GE(took, kDelayMs + kHostMs - 1);
}

TEST_F(ProgressReporterTest, ReportDuringHostCallWaitsUntilTheHostReturns) {
    host.progressBlockMs = 2000;
    reporter->Report(1, L"first", 1, 1);
    // Without this wait the second report could come before the delivery began and simply
    // overwrite the first.
    ASSERT_TRUE(host.entered.WaitFor(10 * kDelayMs));
    host.progressBlockMs = 0;

    reporter->Report(1, L"second", 2, 2);
    std::int64_t returned = Now();
    reporter.reset();

    auto reports = host.Delivered();
    ASSERT_EQ(reports.size(), 2u);
    // Report blocked while the host was busy, so it cannot have returned before the host call
    // ended.
    EXPECT_GE(returned, reports[0].leftMs);
    ExpectValues(reports[0], 1, L"first", 1, 1);
    ExpectValues(reports[1], 1, L"second", 2, 2);
    EXPECT_GE(reports[1].timeMs - reports[0].leftMs, kDelayMs - 1);
}

// The delivery thread holds the record's lock while the host runs, so only
// the host itself can report then, from inside OnProgress.
TEST_F(ProgressReporterTest, ReportFromInsideOnProgressIsDeliveredASecondLater) {
    std::int64_t madeMs = 0;
    // reset() empties the unique_ptr before it destroys the object, so the callback goes through a
    // raw pointer instead of reading `reporter` from the delivery thread.
    ProgressReporter* inside = reporter.get();
    host.insideProgress = [&](std::size_t earlier) {
        // Report from the first delivery alone; otherwise every delivery would cause another.
        if (earlier > 0) return;
        madeMs = Now();
        inside->Report(1, L"from inside", 2, 2);
    };
    reporter->Report(1, L"first", 1, 1);
    ASSERT_TRUE(host.delivered.WaitFor(10 * kDelayMs));
    reporter.reset();

    auto reports = host.Delivered();
    ASSERT_EQ(reports.size(), 2u);
    ExpectValues(reports[0], 1, L"first", 1, 1);
    ExpectValues(reports[1], 1, L"from inside", 2, 2);
    ExpectAboutOneSecondAfter(madeMs, reports[1]);
}

TEST_F(ProgressReporterTest, HostThatThrowsDoesNotStopLaterDeliveries) {
    host.progressThrows = true;
    reporter->Report(1, L"thrown at", 1, 1);
    ASSERT_TRUE(host.delivered.WaitFor(10 * kDelayMs));
    host.progressThrows = false;

    // Waits for the throwing delivery to let go of the lock, then starts anew.
    reporter->Report(1, L"after", 2, 2);
    reporter.reset();

    auto reports = host.Delivered();
    // The call that threw is recorded too, so two entries mean that the delivery thread survived
    // the exception.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].text, L"after");
}

TEST_F(ProgressReporterTest, NullHostIgnoresReports) {
    std::int64_t took = Timed([] {
        ProgressReporter orphan(nullptr, kCaller);
        orphan.Report(1, L"nobody listens", 1, 1);
    });
    // The time includes the destructor, so staying under one delay shows that no delivery was
    // waited for.
    EXPECT_LT(took, kDelayMs);
}

// The three values of a report are tied together: thread 2 at i = 7 sends activity 2, "thread 2",
// 7 and 2007. A record mixed from two threads breaks one of the equations below. Which report wins
// is left open, and since each thread needs only about 500 ms, a single delivery may be all there
// is.
TEST_F(ProgressReporterTest, ReportsFromSeveralThreadsDeliverOnlyReportedValues) {
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                reporter->Report(t, L"thread " + std::to_wstring(t), i, t * 1000 + i);
                platform::SleepMs(20);
            }
        });
    }
    // The threads use `reporter`, so they must end before it is reset.
    for (auto& thread : threads) {
        thread.join();
    }
    reporter.reset();

    auto reports = host.Delivered();
    ASSERT_GE(reports.size(), 1u);
    for (const auto& r : reports) {
        ASSERT_GE(r.activity, 0);
        ASSERT_LT(r.activity, kThreads);
        EXPECT_EQ(r.text, L"thread " + std::to_wstring(r.activity));
        EXPECT_EQ(r.value2, r.activity * 1000 + r.value1);
        EXPECT_EQ(r.callerIdAddress, kCaller);
    }
}

TEST_F(ProgressReporterTest, HostPlaceholderIsNeverCalled) {
    reporter->Report(1, L"x", 0, 0);
    reporter.reset();
    EXPECT_EQ(host.Calls().CountOf(L"Placeholder1"), 0u);
}

// Real time: the delay is a real second, and a silent operation costs nothing.
TEST(ProgressReporterRealClock, ReportArrivesAboutOneSecondLateBeforeDestructionReturns) {
    ProgressHost host;
    std::int64_t start = Now();
    {
        ProgressReporter reporter(&host, kCaller);
        reporter.Report(304, L"restoring", 50, 75);
        // Checked at once, well inside the delay: a synchronous call to the host would already
        // show here.
        EXPECT_TRUE(host.Delivered().empty()) << "Report must not call the host itself";
    }
    std::int64_t end = Now();

    auto reports = host.Delivered();
    ASSERT_EQ(reports.size(), 1u);
    ExpectValues(reports[0], 304, L"restoring", 50, 75);
    EXPECT_GE(reports[0].timeMs - start, kDelayMs - 1);
    // 500 real milliseconds, the same real slack the fixture's tests get at double speed.
    EXPECT_LT(reports[0].timeMs - start, kDelayMs + 500);
    EXPECT_LE(reports[0].leftMs, end);
}

// An operation pacing its steps by the delivery's own second reports at the
// moment a delivery falls due; that report must be the delivery's, not the
// start of one of its own a second later. Made a little after that moment,
// so a delivery without its grace always misses it.
TEST(ProgressReporterRealClock, ReportAtTheMomentADeliveryFallsDueIsDeliveredWithIt) {
    constexpr std::uint32_t kLateByMs = 25;
    static_assert(kLateByMs < kProgressDeliveryGraceMs / 2, "the report must fall well inside the grace");
    ProgressHost host;
    {
        ProgressReporter reporter(&host, kCaller);
        reporter.Report(1, L"first", 1, 1);
        platform::SleepMs(kDelayMs + kLateByMs);
        reporter.Report(1, L"due with the first", 2, 2);
        platform::SleepMs(kDelayMs / 4);  // the operation goes on: no close cuts the wait short
    }

    auto reports = host.Delivered();
    ASSERT_EQ(reports.size(), 1u);
    ExpectValues(reports[0], 1, L"due with the first", 2, 2);
}

TEST(ProgressReporterRealClock, NeverReportingWaitsForNothing) {
    ProgressHost host;
    std::int64_t took = Timed([&] { ProgressReporter reporter(&host, kCaller); });
    EXPECT_LT(took, 100);
    EXPECT_TRUE(host.Delivered().empty());
}

}  // namespace
}  // namespace rvx
