// Module time: real steady time scaled by a factor that tests raise.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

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

// Takes the clock lock through ClockFactor, so calling it with that lock held would deadlock. At
// factor 10, 2000 module ms become 200 real ms.
RealClock::duration RealDurationOf(std::uint32_t moduleMs) {
    double realMs = moduleMs / ClockFactor();
    return std::chrono::duration_cast<RealClock::duration>(std::chrono::duration<double, std::milli>(realMs));
}

}  // namespace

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

struct Signal::State {
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    bool set = false;
};

Signal::Signal() : state_(new State) {}
Signal::~Signal() = default;

// Notifies under the lock: a waiter that returns may destroy the signal at
// once, and must not find Set still touching it.
void Signal::Set() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->set = true;
    state_->changed.notify_all();
}

// A set signal stays set until this call. A waiter that has been notified but has not yet regained
// the lock goes back to waiting if Reset gets in first.
void Signal::Reset() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->set = false;
}

bool Signal::IsSet() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->set;
}

bool Signal::WaitFor(std::uint32_t ms) const {
    std::unique_lock<std::mutex> guard(state_->lock);
    return WaitUntil(state_->changed, guard, ms, [this] { return state_->set; });
}

void Signal::Wait() const {
    std::unique_lock<std::mutex> guard(state_->lock);
    state_->changed.wait(guard, [this] { return state_->set; });
}

}  // namespace rvx::platform
