#pragma once
// Paces a run of timed steps by deadline from the start: each wait ends a
// whole number of pauses after the first step, so the time the steps take
// (and the slack of each sleep) does not add up over a hundred of them.
#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace rvx {

class StepPacer {
public:
    using Now = std::function<std::int64_t()>;
    using Sleep = std::function<void(std::uint32_t)>;

    // Module time by default; tests give a clock of their own.
    StepPacer() : StepPacer(platform::NowMs, platform::SleepMs) {}
    StepPacer(Now now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)), deadline_(now_()) {}

    // Waits until `pauseMs` after the previous deadline (the start for the
    // first wait); returns at once when that moment has already passed.
    void Wait(std::uint32_t pauseMs) {
        deadline_ += pauseMs;
        std::int64_t remaining = deadline_ - now_();
        if (remaining > 0) sleep_(static_cast<std::uint32_t>(remaining));
    }

private:
    Now now_;
    Sleep sleep_;
    std::int64_t deadline_;
};

}  // namespace rvx
