#pragma once
// The console's host callback: progress goes to the screen, the module's
// questions to the person at the terminal.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "host/console/output/screen.h"
#include "rvx/host.h"

namespace rvx::console {

class ConsoleHostCallback final : public IHostCallback {
public:
    using ProgressSink = std::function<void(const std::string& operation, const ProgressUpdate& update)>;

    explicit ConsoleHostCallback(Screen& screen) : screen_(screen) {}
    // One phone's of several: its progress goes to `sink`, its questions to the screen.
    ConsoleHostCallback(Screen& screen, ProgressSink sink) : screen_(screen), sink_(std::move(sink)) {}

    void Placeholder1() override {}
    int OnProgress(const wchar_t* callerId, IProgress* progress) override;
    int RequestUserAction(const wchar_t* callerId, int kind, int value, const wchar_t* title, const wchar_t* message,
                          IStringList* options, int buttons, int* answer, IString* answerText) override;

    // The operation whose progress is shown.
    void SetOperation(std::string operation);
    int ProgressCount() const { return progressCount_; }
    int QuestionCount() const { return questionCount_; }

private:
    Screen& screen_;
    ProgressSink sink_;
    std::mutex lock_;
    std::string operation_;
    std::atomic<int> progressCount_{0};
    std::atomic<int> questionCount_{0};
};

// The module's answer code for yes to a question.
constexpr int kAnswerYes = 5;
constexpr int kAnswerNo = 0;

}  // namespace rvx::console
