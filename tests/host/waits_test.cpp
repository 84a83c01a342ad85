// Bounded waits of the recorders run in module time: a sped-up clock keeps
// them short, and they end as soon as enough records are there.
#include <gtest/gtest.h>

#include <thread>

#include "host/test_host/test_host.h"
#include "platform/platform.h"

namespace rvx::testhost {
namespace {

// Module time per real time: a wait of 3000 ms lasts about 30 ms for real.
constexpr double kFastClock = 100;
// Bound for waits that should succeed: far beyond need, ended early by the record.
constexpr std::uint32_t kGenerousMs = 600000;

class FastClock : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClockFactor(kFastClock); }
    // The factor outlives the fixture, so it is set back to 1 for tests that rely on real time.
    void TearDown() override { platform::SetClockFactor(1); }
};

class StubProgress : public IProgress {
public:
    int GetActivity() override { return 1; }
    const wchar_t* GetProgressText() override { return L""; }
    int GetProgressValue1() override { return 0; }
    int GetProgressValue2() override { return 0; }
};

void ReportOnce(TestHostCallback& host) {
    // Lives only until OnProgress has returned.
    StubProgress progress;
    static_cast<IHostCallback&>(host).OnProgress(L"id", &progress);
}

TEST_F(FastClock, AWaitWithoutReportsTimesOutAfterItsModuleTime) {
    TestHostCallback host;
    const std::int64_t start = platform::NowMs();
    EXPECT_FALSE(host.WaitForReports(1, 3000));
    // Start and end are both read from the module clock, the same one the timeout runs on.
    EXPECT_GE(platform::NowMs() - start, 3000);
}

TEST_F(FastClock, AWaitEndsWhenTheReportArrives) {
    TestHostCallback host;
    const std::int64_t start = platform::NowMs();
    std::thread late([&] {
        platform::SleepMs(500);
        ReportOnce(host);
    });
    EXPECT_TRUE(host.WaitForReports(1, kGenerousMs));
    const std::int64_t waited = platform::NowMs() - start;
    // Joined before the test ends, because the thread's lambda refers to the local host.
    late.join();
    EXPECT_GE(waited, 500);
    // Staying below the bound shows that the report ended the wait, not the timeout.
    EXPECT_LT(waited, kGenerousMs);
}

TEST_F(FastClock, RecordsAlreadyThereNeedNoWait) {
    TestHostCallback host;
    ReportOnce(host);
    ReportOnce(host);
    // A timeout of 0 makes the wait a plain check of what is already recorded.
    EXPECT_TRUE(host.WaitForReports(2, 0));
    EXPECT_FALSE(host.WaitForReports(3, 0));
}

// Two waiters for different counts: each wakes for its own, neither swallows
// the other's wake-up.
TEST_F(FastClock, SeveralWaitersEachSeeTheirCount) {
    AlertRecorder alerts;
    bool sawOne = false;
    bool sawTwo = false;
    std::thread one([&] { sawOne = alerts.WaitForAlerts(1, kGenerousMs); });
    std::thread two([&] { sawTwo = alerts.WaitForAlerts(2, kGenerousMs); });
    for (int i = 0; i < 2; ++i) {
        // The pause lets the first alert wake one waiter while the other still has to go on
        // waiting.
        platform::SleepMs(200);
        static_cast<IConnectionAlert&>(alerts).OnConnectionChanged(L"Connected", nullptr);
    }
    // The flags are plain bools written by the threads; joining first makes reading them well
    // defined.
    one.join();
    two.join();
    EXPECT_TRUE(sawOne);
    EXPECT_TRUE(sawTwo);
}

TEST_F(FastClock, ACallLogCanBeAwaitedByOperation) {
    hostobj::HostString text;
    std::thread writer([&] {
        IString& module = text;
        // Logged as well, but it must not count towards the two SetText calls.
        module.GetText();
        platform::SleepMs(300);
        module.SetText(L"one");
        module.SetText(L"two");
    });
    EXPECT_TRUE(text.Calls().WaitForCalls(L"SetText", 2, kGenerousMs));
    writer.join();
    // The writer is done with two calls, so a third cannot come and the wait runs out.
    EXPECT_FALSE(text.Calls().WaitForCalls(L"SetText", 3, 1000));
}

TEST_F(FastClock, UserRequestsCanBeAwaited) {
    TestHostCallback host;
    std::thread asker([&] {
        platform::SleepMs(200);
        static_cast<IHostCallback&>(host).RequestUserAction(L"id", 0, 0, L"", L"", nullptr, 0, nullptr, nullptr);
    });
    EXPECT_TRUE(host.WaitForRequests(1, kGenerousMs));
    asker.join();
}

TEST(RealClock, AWaitTimesOutInRealTime) {
    AlertRecorder alerts;
    const std::int64_t start = platform::NowMs();
    // No speed-up is set here, so the 100 ms pass in real time.
    EXPECT_FALSE(alerts.WaitForAlerts(1, 100));
    EXPECT_GE(platform::NowMs() - start, 100);
}

}  // namespace
}  // namespace rvx::testhost
