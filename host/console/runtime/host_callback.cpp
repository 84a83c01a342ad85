/*
 * Passes the module's progress and questions on to the console and counts both. Progress goes to
 * the sink if one was given, else to the screen, labelled with the name last set through
 * SetOperation.
 */
#include "host/console/runtime/host_callback.h"

#include "host/console/output/texts.h"

namespace rvx::console {

int ConsoleHostCallback::OnProgress(const wchar_t*, IProgress* progress) {
    // A null report is neither counted nor shown.
    if (!progress) return 0;
    ProgressUpdate update{progress->GetActivity(), Narrow(progress->GetProgressText()), progress->GetProgressValue1(),
                          progress->GetProgressValue2()};
    ++progressCount_;
    std::string operation;
    {
        // The name is copied so that the lock is not held while the sink or screen runs.
        std::lock_guard<std::mutex> guard(lock_);
        operation = operation_;
    }
    if (sink_)
        sink_(operation, update);
    else
        screen_.Progress(operation, update);
    return 0;
}

int ConsoleHostCallback::RequestUserAction(const wchar_t*, int, int, const wchar_t* title, const wchar_t* message,
                                           IStringList*, int, int* answer, IString*) {
    ++questionCount_;
    bool yes = screen_.AskYesNo(Narrow(title), OneLine(Narrow(message)));
    // The question is asked even when the module passes no place for the answer.
    if (answer) *answer = yes ? kAnswerYes : kAnswerNo;
    return 0;
}

void ConsoleHostCallback::SetOperation(std::string operation) {
    std::lock_guard<std::mutex> guard(lock_);
    operation_ = std::move(operation);
}

}  // namespace rvx::console
