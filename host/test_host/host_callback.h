#pragma once
// The host's callback: records every progress report and every user request,
// and answers requests from a script. Safe to call from any thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/host_objects/call_log.h"
#include "host/host_objects/recording.h"
#include "host/test_host/hook.h"
#include "rvx/host.h"

namespace rvx::testhost {

struct ProgressReport {
    std::wstring callerId;
    const void* callerIdAddress = nullptr;  // the text pointer as passed, to tell whose text it is
    bool hasProgress = false;               // the four values below are 0/empty without one
    int activity = 0;
    std::wstring text;
    int value1 = 0;
    int value2 = 0;
    std::int64_t timeMs = 0;  // module time at the call
    std::thread::id thread;
    int inFlight = 0;  // OnProgress calls running when this one began, itself included
};

struct UserActionRequest {
    std::wstring callerId;
    // The pointers as passed, to tell whose objects reached the host.
    const void* callerIdAddress = nullptr;
    const void* optionsAddress = nullptr;
    const void* answerAddress = nullptr;
    const void* answerTextAddress = nullptr;
    int kind = 0;
    int value = 0;
    std::wstring title;
    std::wstring message;
    bool hasOptions = false;
    std::vector<std::wstring> options;
    int buttons = 0;
    bool hasAnswer = false;      // the module passed an answer pointer
    bool hasAnswerText = false;  // ... and an answer text object
    std::int64_t timeMs = 0;
    std::thread::id thread;
};

// What RequestUserAction returns; `answer` and `text` are written through
// the module's pointers when given here and when the pointers are not null.
struct UserAnswer {
    int result = 0;
    std::optional<int> answer;
    std::optional<std::wstring> text;
};

class TestHostCallback : public IHostCallback, public hostobj::Logged {
public:
    void Placeholder1() override;
    int OnProgress(const wchar_t* callerId, IProgress* progress) override;
    int RequestUserAction(const wchar_t* callerId, int kind, int value, const wchar_t* title, const wchar_t* message,
                          IStringList* options, int buttons, int* answer, IString* answerText) override;

    const hostobj::Recording<ProgressReport>& Reports() const { return reports_; }
    void ClearReports() { reports_.Clear(); }
    bool WaitForReports(std::size_t count, std::uint32_t moduleMs) const {
        return reports_.WaitForCount(count, moduleMs);
    }
    // Runs inside OnProgress after the report is recorded, so a waiter sees
    // the report while the hook still blocks the module's delivery.
    void SetProgressHook(std::function<void(const ProgressReport&)> hook) { progressHook_.Set(std::move(hook)); }
    void SetProgressResult(int result) { progressResult_ = result; }

    const hostobj::Recording<UserActionRequest>& Requests() const { return requests_; }
    bool WaitForRequests(std::size_t count, std::uint32_t moduleMs) const {
        return requests_.WaitForCount(count, moduleMs);
    }
    // Answers are used in the order queued; the default answers once the
    // queue is empty.
    void QueueAnswer(UserAnswer answer);
    // Runs inside RequestUserAction after the request is recorded and before
    // the answer is written (a hook that throws makes the host throw).
    void SetRequestHook(std::function<void(const UserActionRequest&)> hook) { requestHook_.Set(std::move(hook)); }
    void SetDefaultAnswer(UserAnswer answer);
    // A request with exactly this message always gets this answer, before
    // the queue is looked at (a script per question).
    void SetAnswerFor(const std::wstring& message, UserAnswer answer);

private:
    UserAnswer NextAnswer(const std::wstring& message);

    hostobj::Recording<ProgressReport> reports_;
    Hook<const ProgressReport&> progressHook_;
    std::atomic<int> progressResult_{0};
    std::atomic<int> progressInFlight_{0};

    hostobj::Recording<UserActionRequest> requests_;
    Hook<const UserActionRequest&> requestHook_;
    std::mutex answersLock_;
    std::deque<UserAnswer> answers_;
    std::map<std::wstring, UserAnswer> answersByMessage_;
    UserAnswer defaultAnswer_;
};

}  // namespace rvx::testhost
