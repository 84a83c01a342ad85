#pragma once
// Delivers an operation's progress reports to the host on a short-lived
// thread of its own: one delivery at most per second, about a second after
// the report that started it, carrying the latest values. Report may be
// called from any thread and never calls the host itself.
#include <memory>
#include <string>

#include "rvx/host.h"

namespace rvx {

// Milliseconds (module time) between the report that starts a delivery and
// the call to the host.
constexpr unsigned int kProgressDeliveryDelayMs = 1000;
// Module milliseconds a delivery waits past that second while the operation
// still runs, so a report made at the very moment it falls due is delivered
// with it rather than starting a delivery of its own a second later.
constexpr unsigned int kProgressDeliveryGraceMs = 100;

struct ProgressDelivery;

class ProgressReporter {
public:
    // Neither argument is owned; callerId must stay valid while the reporter
    // lives. A null host makes every Report a no-op.
    ProgressReporter(IHostCallback* host, const wchar_t* callerId);
    // Waits for the last delivery, so the final report reaches the host
    // before the operation returns.
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;

    void Report(int activity, std::wstring text, int value1, int value2);

private:
    IHostCallback* host_;
    const wchar_t* callerId_;
    std::unique_ptr<ProgressDelivery> delivery_;  // null when it could not be made
};

}  // namespace rvx
