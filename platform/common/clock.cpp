// Module time: real steady time scaled by a factor that tests raise.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/common/module_time.h"
#include "platform/common/no_destructor.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {

using RealClock = std::chrono::steady_clock;

// The lock guards the other three fields, which change together: module time is moduleBaseMs plus
// the real time since realBase multiplied by factor.
struct ClockState {
    std::mutex lock;
    double factor = 1.0;
    RealClock::time_point realBase = RealClock::now();
    double moduleBaseMs = 0;
};

ClockState& Clock() {
    static NoDestructor<ClockState> state;  // outlives every static user
    return *state;
}

// The caller holds the lock. With a base of 1000, a factor of 10 and 50 real ms since realBase,
// the result is 1500.
double ModuleMsAt(const ClockState& c, RealClock::time_point t) {
    double realMs = std::chrono::duration<double, std::milli>(t - c.realBase).count();
    return c.moduleBaseMs + realMs * c.factor;
}

}  // namespace

std::chrono::steady_clock::duration RealDurationOf(std::uint32_t moduleMs) {
    double realMs = moduleMs / ClockFactor();
    return std::chrono::duration_cast<RealClock::duration>(std::chrono::duration<double, std::milli>(realMs));
}

void SetClockFactor(double factor) {
    ClockState& c = Clock();
    std::lock_guard<std::mutex> guard(c.lock);
    auto now = RealClock::now();
    // Rebase with the old factor before storing the new one, or module time would jump: 1000 ms
    // elapsed at factor 1 would turn into 10000 at factor 10.
    c.moduleBaseMs = ModuleMsAt(c, now);
    c.realBase = now;
    // The lower limit keeps time moving forward and the division in RealDurationOf away from zero.
    c.factor = std::max(factor, 1e-3);
}

double ClockFactor() {
    ClockState& c = Clock();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.factor;
}

std::int64_t NowMs() {
    ClockState& c = Clock();
    std::lock_guard<std::mutex> guard(c.lock);
    return static_cast<std::int64_t>(ModuleMsAt(c, RealClock::now()));
}

// The deadline is fixed on entry, so a later factor change does not alter a running wait. Returns
// the last result of done, which is evaluated with the lock held.
bool WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, std::uint32_t ms,
               const std::function<bool()>& done) {
    return changed.wait_until(lock, RealClock::now() + RealDurationOf(ms), done);
}

void SleepMs(std::uint32_t ms) {
    // Local, so nothing can set it and the wait runs its full scaled time.
    Signal never;
    never.WaitFor(ms);
}

}  // namespace rvx::platform
