/*
 * Turns progress reports and user requests into self-contained records: texts and list entries are
 * copied while the call is still running. The call is then logged, the record stored and the hook
 * run on it, in that order. OnProgress ends by returning a configured result, while
 * RequestUserAction picks a scripted answer and writes it through the caller's pointers. The three
 * answer sources share one lock, held only while an answer is stored or chosen, not while a hook
 * runs.
 */
#include "host/test_host/host_callback.h"

#include "host/host_objects/text.h"
#include "platform/platform.h"

namespace rvx::testhost {

using hostobj::CopyText;
namespace {

// Counts the OnProgress calls in flight for as long as it lives.
class InFlight {
public:
    // The value comes from the increment itself: two overlapping calls get 1 and 2, whereas
    // reading the counter afterwards could give both 2.
    explicit InFlight(std::atomic<int>& counter) : counter_(counter), value_(++counter) {}
    ~InFlight() { --counter_; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    int Value() const { return value_; }

private:
    std::atomic<int>& counter_;
    int value_;
};

std::vector<std::wstring> CopyList(IStringList* list) {
    std::vector<std::wstring> items;
    const int count = list->GetCount();
    // A null entry becomes an empty text instead of being skipped, so positions match the caller's
    // list.
    for (int i = 0; i < count; ++i) items.push_back(CopyText(list->GetAt(static_cast<unsigned int>(i))));
    return items;
}

ProgressReport CopyReport(const wchar_t* callerId, IProgress* progress) {
    ProgressReport report;
    report.timeMs = platform::NowMs();
    report.thread = std::this_thread::get_id();
    report.callerId = CopyText(callerId);
    // Kept only for comparing addresses; the text behind it may be gone once the call returns.
    report.callerIdAddress = callerId;
    report.hasProgress = progress != nullptr;
    if (progress) {
        report.activity = progress->GetActivity();
        report.text = CopyText(progress->GetProgressText());
        report.value1 = progress->GetProgressValue1();
        report.value2 = progress->GetProgressValue2();
    }
    return report;
}

}  // namespace

void TestHostCallback::Placeholder1() { Log(L"Placeholder1"); }

int TestHostCallback::OnProgress(const wchar_t* callerId, IProgress* progress) {
    // Lives until the function returns, so time spent in the hook counts as in flight, and a
    // throwing hook still lowers the counter.
    InFlight inFlight(progressInFlight_);
    ProgressReport report = CopyReport(callerId, progress);
    report.inFlight = inFlight.Value();
    Log(L"OnProgress", callerId, static_cast<const void*>(progress));
    reports_.Add(report);
    progressHook_(report);
    // Read after the hook, so a hook that calls SetProgressResult decides the result of this very
    // call.
    return progressResult_;
}

int TestHostCallback::RequestUserAction(const wchar_t* callerId, int kind, int value, const wchar_t* title,
                                        const wchar_t* message, IStringList* options, int buttons, int* answer,
                                        IString* answerText) {
    UserActionRequest request;
    request.timeMs = platform::NowMs();
    request.thread = std::this_thread::get_id();
    request.callerId = CopyText(callerId);
    request.callerIdAddress = callerId;
    request.optionsAddress = options;
    request.answerAddress = answer;
    request.answerTextAddress = answerText;
    request.kind = kind;
    request.value = value;
    request.title = CopyText(title);
    request.message = CopyText(message);
    request.hasOptions = options != nullptr;
    if (options) request.options = CopyList(options);
    request.buttons = buttons;
    request.hasAnswer = answer != nullptr;
    request.hasAnswerText = answerText != nullptr;
    Log(L"RequestUserAction", callerId, kind, value, title, message, static_cast<const void*>(options), buttons,
        static_cast<const void*>(answer), static_cast<const void*>(answerText));
    requests_.Add(request);
    requestHook_(request);

    // Chosen after the hook has run, so the hook can still queue the answer to its own request.
    const UserAnswer reply = NextAnswer(request.message);
    // With no scripted value the caller's variable is left untouched, not set to 0.
    if (answer && reply.answer) *answer = *reply.answer;
    if (answerText && reply.text) answerText->SetText(reply.text->c_str());
    return reply.result;
}

void TestHostCallback::QueueAnswer(UserAnswer answer) {
    std::lock_guard<std::mutex> guard(answersLock_);
    answers_.push_back(std::move(answer));
}

void TestHostCallback::SetDefaultAnswer(UserAnswer answer) {
    std::lock_guard<std::mutex> guard(answersLock_);
    defaultAnswer_ = std::move(answer);
}

void TestHostCallback::SetAnswerFor(const std::wstring& message, UserAnswer answer) {
    std::lock_guard<std::mutex> guard(answersLock_);
    answersByMessage_[message] = std::move(answer);
}

UserAnswer TestHostCallback::NextAnswer(const std::wstring& message) {
    std::lock_guard<std::mutex> guard(answersLock_);
    auto scripted = answersByMessage_.find(message);
    // Returned as a copy, so it serves repeated requests and leaves the queue as it was.
    if (scripted != answersByMessage_.end()) return scripted->second;
    if (answers_.empty()) return defaultAnswer_;
    // With A and B queued, three requests without an answer of their own get A, B and then the
    // default.
    UserAnswer next = std::move(answers_.front());
    answers_.pop_front();
    return next;
}

}  // namespace rvx::testhost
