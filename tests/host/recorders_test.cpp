// The callback and alert recorders: copies made during the call, scripted
// answers, hooks, and concurrent callers.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/test_host/test_host.h"
#include "platform/platform.h"

namespace rvx::testhost {
namespace {

// Upper limit in milliseconds for waits that end as soon as their event arrives. A passing run
// does not sit it out.
constexpr std::uint32_t kGenerousMs = 10000;

// A module-side progress whose text dies with it, as the module's does.
class FakeProgress : public IProgress {
public:
    FakeProgress(int activity, std::wstring text, int value1, int value2)
        : activity_(activity), text_(std::move(text)), value1_(value1), value2_(value2) {}
    int GetActivity() override { return activity_; }
    const wchar_t* GetProgressText() override { return text_.c_str(); }
    int GetProgressValue1() override { return value1_; }
    int GetProgressValue2() override { return value2_; }
    // Keeps the length, so the characters are normally replaced in the same buffer. A recorder
    // that had held on to the pointer from GetProgressText would then read '#' characters instead
    // of the original text.
    void Overwrite() { text_.assign(text_.size(), L'#'); }

private:
    int activity_;
    std::wstring text_;
    int value1_;
    int value2_;
};

// Both text getters return pointers into the object's own strings, so what they return is valid
// only while the connection exists. Tests rely on this by destroying it before they look at the
// recorded alert.
class FakeConnection : public IDeviceConnection {
public:
    FakeConnection(std::wstring id, int state, std::wstring name)
        : id_(std::move(id)), state_(state), name_(std::move(name)) {}
    const wchar_t* GetConnectionId() override { return id_.c_str(); }
    int GetConnectionState() override { return state_; }
    const wchar_t* GetConnectionName() override { return name_.c_str(); }

private:
    std::wstring id_;
    int state_;
    std::wstring name_;
};

TEST(TestHostCallback, OnProgressCopiesTheValuesDuringTheCall) {
    TestHostCallback host;
    FakeProgress progress(303, L"Backing up", 40, 75);
    // Clock readings on either side of the call bracket the recorded time, which avoids expecting
    // an exact value.
    const std::int64_t before = platform::NowMs();
    static_cast<IHostCallback&>(host).OnProgress(L"caller", &progress);
    const std::int64_t after = platform::NowMs();
    progress.Overwrite();

    const std::vector<ProgressReport> reports = host.Reports().Items();
    ASSERT_EQ(reports.size(), 1u);
    const ProgressReport& r = reports[0];
    EXPECT_EQ(r.callerId, L"caller");
    EXPECT_TRUE(r.hasProgress);
    EXPECT_EQ(r.activity, 303);
    EXPECT_EQ(r.text, L"Backing up");
    EXPECT_EQ(r.value1, 40);
    EXPECT_EQ(r.value2, 75);
    EXPECT_GE(r.timeMs, before);
    EXPECT_LE(r.timeMs, after);
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    // The count includes the call being recorded, so a lone call reports 1 rather than 0.
    EXPECT_EQ(r.inFlight, 1);
}

TEST(TestHostCallback, OnProgressWithNullsIsRecordedAndReturnsTheSetResult) {
    TestHostCallback host;
    host.SetProgressResult(5);
    // A null progress does not cut the call short: it is still recorded, with hasProgress false,
    // and still returns the configured result.
    EXPECT_EQ(static_cast<IHostCallback&>(host).OnProgress(nullptr, nullptr), 5);
    const ProgressReport r = host.Reports().Items().at(0);
    EXPECT_FALSE(r.hasProgress);
    EXPECT_EQ(r.callerId, L"");
    EXPECT_EQ(host.Calls().Texts(), std::vector<std::wstring>{L"OnProgress(<null>, <null>)"});
}

TEST(TestHostCallback, ScriptedAnswersAreGivenInOrderThenTheDefault) {
    TestHostCallback host;
    host.QueueAnswer({1, 7, std::wstring(L"first")});
    // An empty optional means the output parameter is left alone, not cleared. This answer leaves
    // the number unset, and the next one leaves out the text.
    host.QueueAnswer({2, std::nullopt, std::wstring(L"second")});
    host.QueueAnswer({3, 9, std::nullopt});
    host.SetDefaultAnswer({-1, 42, std::wstring(L"default")});
    struct Expected {
        int result;
        int answer;
        std::wstring text;
    };
    // Differs from every scripted number, so finding it after the call proves that nothing was
    // written to the answer.
    constexpr int kUntouched = -100;
    // Five calls are made against three queued answers. The first three use up the queue in order,
    // and the last two both get the default, which is not consumed by use.
    const Expected expected[] = {
        {1, 7, L"first"}, {2, kUntouched, L"second"}, {3, 9, L"untouched"}, {-1, 42, L"default"}, {-1, 42, L"default"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.result);
        // Both outputs are reset on each pass; otherwise a value left from the previous answer
        // could pass for one that was written or left untouched.
        int answer = kUntouched;
        hostobj::HostString text(L"untouched");
        EXPECT_EQ(
            static_cast<IHostCallback&>(host).RequestUserAction(L"id", 1, 0, L"t", L"m", nullptr, 0, &answer, &text),
            e.result);
        EXPECT_EQ(answer, e.answer);
        EXPECT_EQ(text.Text(), e.text);
    }
}

TEST(TestHostCallback, RequestUserActionRecordsItsArgumentsAndToleratesNulls) {
    TestHostCallback host;
    host.SetDefaultAnswer({4, 1, std::wstring(L"ignored")});
    hostobj::HostStringList options({L"Pass", L"Fail"});
    std::wstring title = L"Speaker test";
    int answer = 0;
    hostobj::HostString text;
    IHostCallback& module = host;
    module.RequestUserAction(L"caller", 2, 3, title.c_str(), L"Did you hear it?", &options, 6, &answer, &text);
    // Changes the buffer behind the title pointer after the call, so the recorded title matches
    // only if it was copied in time.
    title = L"gone";
    // The default answer carries a number and a text, but there is nowhere to write them here.
    // They are skipped, and the result 4 is still returned.
    EXPECT_EQ(module.RequestUserAction(nullptr, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr), 4);

    const std::vector<UserActionRequest> requests = host.Requests().Items();
    ASSERT_EQ(requests.size(), 2u);
    const UserActionRequest& r = requests[0];
    EXPECT_EQ(r.callerId, L"caller");
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.value, 3);
    EXPECT_EQ(r.title, L"Speaker test");
    EXPECT_EQ(r.message, L"Did you hear it?");
    EXPECT_TRUE(r.hasOptions);
    EXPECT_EQ(r.options, (std::vector<std::wstring>{L"Pass", L"Fail"}));
    EXPECT_EQ(r.buttons, 6);
    EXPECT_TRUE(r.hasAnswer);
    EXPECT_TRUE(r.hasAnswerText);
    EXPECT_FALSE(requests[1].hasOptions);
    EXPECT_FALSE(requests[1].hasAnswer);
    EXPECT_EQ(host.Calls().Texts().back(),
              L"RequestUserAction(<null>, 0, 0, <null>, <null>, <null>, 0, <null>, <null>)");
}

TEST(TestHostCallback, AHookCanBlockOnProgressAfterTheReportIsRecorded) {
    TestHostCallback host;
    platform::Signal release;
    host.SetProgressHook([&](const ProgressReport& r) {
        // The hook runs on the thread that calls OnProgress. Only the report with value1 equal to
        // 1 waits, so the second report, sent from the test thread with 2, passes straight
        // through.
        if (r.value1 == 1) release.WaitFor(kGenerousMs);
    });
    // Atomic because the deliverer thread writes it while the test thread reads it before the
    // join.
    std::atomic<bool> returned{false};
    FakeProgress blocked(1, L"first", 1, 0);
    std::thread deliverer([&] {
        static_cast<IHostCallback&>(host).OnProgress(L"a", &blocked);
        returned = true;
    });

    // The deliverer cannot leave the hook until release is set, so this wait can succeed early
    // only if the report is stored before the hook runs.
    ASSERT_TRUE(host.WaitForReports(1, kGenerousMs));
    EXPECT_FALSE(returned);
    FakeProgress second(1, L"second", 2, 0);
    static_cast<IHostCallback&>(host).OnProgress(L"b", &second);
    // The first call is still held in its hook, so the second one counts both: 2 in flight.
    EXPECT_EQ(host.Reports().Items().at(1).inFlight, 2);
    EXPECT_FALSE(returned);

    // Must come before the join, which would otherwise last until the hook's own wait timed out.
    release.Set();
    deliverer.join();
    EXPECT_TRUE(returned);
}

// Many threads report at once: nothing is lost and each caller's reports
// keep their order.
TEST(TestHostCallback, ConcurrentReportsAreAllRecordedInPerCallerOrder) {
    constexpr int kThreads = 8;
    constexpr int kReportsEach = 250;
    TestHostCallback host;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing t while the threads
        // run.
        threads.emplace_back([&host, t] {
            const std::wstring caller = L"caller " + std::to_wstring(t);
            for (int i = 0; i < kReportsEach; ++i) {
                // The text repeats the caller's name and value1 carries the sequence number, so
                // mixed-up, lost or reordered reports can be recognised afterwards.
                FakeProgress progress(1, caller, i, t);
                static_cast<IHostCallback&>(host).OnProgress(caller.c_str(), &progress);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::map<std::wstring, std::vector<int>> byCaller;
    std::map<std::wstring, std::thread::id> threadOf;
    for (const ProgressReport& r : host.Reports().Items()) {
        // A mismatch would mean that one record combines fields from two concurrent calls.
        ASSERT_EQ(r.text, r.callerId);
        byCaller[r.callerId].push_back(r.value1);
        // emplace keeps the thread id from the caller's first report and ignores later ones, so
        // each further report is compared with that first id.
        auto known = threadOf.emplace(r.callerId, r.thread).first;
        EXPECT_EQ(known->second, r.thread);
    }
    ASSERT_EQ(byCaller.size(), static_cast<std::size_t>(kThreads));
    for (const auto& [caller, values] : byCaller) {
        // Narrowing character by character is enough because the caller names are plain ASCII.
        SCOPED_TRACE(std::string(caller.begin(), caller.end()));
        ASSERT_EQ(values.size(), static_cast<std::size_t>(kReportsEach));
        // Reports of different callers may interleave freely; within one caller the values must
        // run 0, 1, 2 up to 249.
        for (int i = 0; i < kReportsEach; ++i) ASSERT_EQ(values[i], i);
    }
    EXPECT_EQ(host.Calls().CountOf(L"OnProgress"), static_cast<std::size_t>(kThreads * kReportsEach));
}

TEST(AlertRecorder, CopiesTheConnectionDuringTheCall) {
    AlertRecorder alerts;
    {
        // The inner scope destroys the connection before anything is checked, so the expected
        // values can come only from copies made during the call.
        FakeConnection connection(L"USB 65", 1, L"COM3");
        static_cast<IConnectionAlert&>(alerts).OnConnectionChanged(L"Not yet", &connection);
    }
    static_cast<IConnectionAlert&>(alerts).OnConnectionChanged(nullptr, nullptr);

    const std::vector<Alert> recorded = alerts.Alerts().Items();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].text, L"Not yet");
    EXPECT_TRUE(recorded[0].hasConnection);
    EXPECT_EQ(recorded[0].id, L"USB 65");
    EXPECT_EQ(recorded[0].state, 1);
    EXPECT_EQ(recorded[0].name, L"COM3");
    EXPECT_EQ(recorded[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(recorded[1].hasConnection);
    EXPECT_EQ(alerts.Calls().Texts(), (std::vector<std::wstring>{L"OnConnectionChanged(Not yet, <ptr>)",
                                                                 L"OnConnectionChanged(<null>, <null>)"}));
}

TEST(AlertRecorder, TheHookRunsInsideTheCallAfterRecording) {
    AlertRecorder alerts;
    std::size_t seenInside = 0;
    // Reading the list from inside the hook also requires that the recorder does not hold a lock
    // at that point that would block its own thread.
    alerts.SetHook([&](const Alert&) { seenInside = alerts.Alerts().Count(); });
    FakeConnection connection(L"USB 66", 0, L"");
    static_cast<IConnectionAlert&>(alerts).OnConnectionChanged(L"x", &connection);
    EXPECT_EQ(seenInside, 1u);
}

TEST(AlertRecorder, ConcurrentAlertsAreAllRecordedInPerThreadOrder) {
    constexpr int kThreads = 8;
    constexpr int kAlertsEach = 250;
    AlertRecorder alerts;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&alerts, t] {
            // Alerts carry no caller id, so a distinct connection id per thread, "USB 65" to "USB
            // 72", takes its place when the records are sorted out below.
            const std::wstring id = L"USB " + std::to_wstring(65 + t);
            for (int i = 0; i < kAlertsEach; ++i) {
                FakeConnection connection(id, i, id);
                static_cast<IConnectionAlert&>(alerts).OnConnectionChanged(L"Connected", &connection);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::map<std::wstring, int> next;
    for (const Alert& a : alerts.Alerts().Items()) {
        ASSERT_EQ(a.name, a.id);
        // A missing key starts at 0, so each id must deliver states 0, 1, 2 and so on. A gap,
        // repeat or swap fails at the first wrong alert.
        ASSERT_EQ(a.state, next[a.id]++);
    }
    ASSERT_EQ(next.size(), static_cast<std::size_t>(kThreads));
    // The check inside the loop cannot notice alerts missing from the end of a sequence; comparing
    // the final count with 250 does.
    for (const auto& entry : next) EXPECT_EQ(entry.second, kAlertsEach);
}

}  // namespace
}  // namespace rvx::testhost
