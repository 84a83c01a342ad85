/*
 * Records each progress report and user request that the module hands to the host callback, and
 * acts out a slow or failing host on demand. A test sets the behaviour fields, lets the module
 * call in, may wait on the two signals, and then reads copies of the records. Both lists share one
 * mutex, because calls may come from a thread other than the test's. A call is recorded before it
 * throws, so failed calls show up too.
 */
#pragma once
// A small host for these tests: records what the module delivers and asks,
// and can be told to be slow or to throw.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "rvx/host.h"

namespace rvx::test {

struct DeliveredReport {
    // Kept beside the copied text so a test can check that the very same pointer arrived. Compare
    // it only; the string behind it may be gone by then.
    const wchar_t* callerIdPointer = nullptr;
    std::wstring callerId;
    int activity = 0;
    std::wstring text;
    int value1 = 0;
    int value2 = 0;
    std::int64_t enteredMs = 0;  // module time
    std::int64_t leftMs = 0;
};

// Title and message are copied, with null turned into empty text. The pointer members are the
// caller's own and serve for comparison, as their targets may not outlive the request.
struct UserRequest {
    const wchar_t* callerId = nullptr;
    int kind = 0;
    int value = 0;
    std::wstring title;
    std::wstring message;
    IStringList* options = nullptr;
    int buttons = 0;
    int* answer = nullptr;
    IString* answerText = nullptr;
    std::thread::id thread;
};

class FakeString : public IString {
public:
    // The pointer holds only until the text is next changed or the object is destroyed.
    const wchar_t* GetText() override { return text.c_str(); }
    void SetText(const wchar_t* value) override { text = value ? value : L""; }
    std::wstring text;
};

class FakeStringList : public IStringList {
public:
    int GetCount() override { return static_cast<int>(items.size()); }
    // The index is unsigned, so a negative number passed by a caller becomes a huge one and also
    // gives null.
    const wchar_t* GetAt(unsigned int index) override { return index < items.size() ? items[index].c_str() : nullptr; }
    void Add(const wchar_t* text) override { items.emplace_back(text ? text : L""); }
    std::vector<std::wstring> items;
};

class FakeHost : public IHostCallback {
public:
    void Placeholder1() override { placeholderCalls++; }

    int OnProgress(const wchar_t* callerId, IProgress* progress) override {
        DeliveredReport report;
        report.enteredMs = platform::NowMs();
        report.callerIdPointer = callerId;
        report.callerId = callerId ? callerId : L"";
        report.activity = progress->GetActivity();
        report.text = progress->GetProgressText();
        report.value1 = progress->GetProgressValue1();
        report.value2 = progress->GetProgressValue2();
        // Both settings are read before the signal below. A test woken by it can change them for
        // the next delivery without affecting this one.
        std::uint32_t block = progressBlockMs.load();
        bool fail = progressThrows.load();
        entered.Set();
        if (block > 0) {
            platform::SleepMs(block);
        }
        report.leftMs = platform::NowMs();
        {
            // The lock is taken only after the sleep, so a slow delivery does not hold up a test
            // that calls Reports().
            std::lock_guard<std::mutex> guard(lock_);
            reports_.push_back(report);
        }
        // Set after the report is stored, so a test woken by this signal finds it in Reports().
        delivered.Set();
        if (fail) {
            throw std::runtime_error("host fault in OnProgress");
        }
        return 0;
    }

    int RequestUserAction(const wchar_t* callerId, int kind, int value, const wchar_t* title, const wchar_t* message,
                          IStringList* options, int buttons, int* answer, IString* answerText) override {
        UserRequest request{callerId, kind, value, title ? title : L"", message ? message : L"", options,
                            buttons,  answer, answerText, std::this_thread::get_id()};
        {
            std::lock_guard<std::mutex> guard(lock_);
            requests_.push_back(request);
        }
        // Comes before the answers are written: a throwing request leaves the caller's variables
        // as they were.
        if (requestThrows) {
            throw std::runtime_error("host fault in RequestUserAction");
        }
        if (answer) {
            *answer = answerToGive;
        }
        if (answerText) {
            answerText->SetText(answerTextToGive.c_str());
        }
        return requestResult;
    }

    // Returns a copy made under the lock, so the caller can walk through it while further
    // deliveries arrive.
    std::vector<DeliveredReport> Reports() const {
        std::lock_guard<std::mutex> guard(lock_);
        return reports_;
    }
    std::vector<UserRequest> Requests() const {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_;
    }

    // Progress behaviour, read at the start of each OnProgress.
    std::atomic<std::uint32_t> progressBlockMs{0};
    std::atomic<bool> progressThrows{false};
    platform::Signal entered;    // set when an OnProgress starts
    platform::Signal delivered;  // set when an OnProgress has recorded its report

    // RequestUserAction behaviour.
    int requestResult = 0;
    int answerToGive = 0;
    std::wstring answerTextToGive;
    // Like the answers above this is a plain field, not an atomic, so set it before a request can
    // run on another thread.
    bool requestThrows = false;

    std::atomic<int> placeholderCalls{0};

private:
    mutable std::mutex lock_;
    std::vector<DeliveredReport> reports_;
    std::vector<UserRequest> requests_;
};

}  // namespace rvx::test
