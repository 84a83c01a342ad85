// The manual-reset signal over the system's slim lock and condition
// variable. Every wait of the module goes through here, the listener's once
// a second while nothing changes: under Wine these wait in the process
// itself, where the C runtime's condition variable waits on kernel objects
// through the wine server at each step (measured: 25 against 60 microseconds
// of CPU per timed wait).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/common/module_time.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {

using RealClock = std::chrono::steady_clock;

class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& lock_;
};

// Whole milliseconds up to `deadline`, rounded up so a short wait of a sped-up
// clock never becomes a spin of zero-length waits.
DWORD MillisecondsUntil(RealClock::time_point deadline) {
    const double ms = std::chrono::duration<double, std::milli>(deadline - RealClock::now()).count();
    if (ms <= 0) return 0;
    const double bounded = std::min(std::ceil(ms), static_cast<double>(INFINITE - 1));
    return static_cast<DWORD>(bounded);
}

}  // namespace

struct Signal::State {
    mutable SRWLOCK lock = SRWLOCK_INIT;
    mutable CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    bool set = false;
};

Signal::Signal() : state_(new State) {}
Signal::~Signal() = default;

// Wakes under the lock: a waiter that returns may destroy the signal at
// once, and must not find Set still touching it.
void Signal::Set() {
    ExclusiveLock guard(state_->lock);
    state_->set = true;
    WakeAllConditionVariable(&state_->changed);
}

void Signal::Reset() {
    ExclusiveLock guard(state_->lock);
    state_->set = false;
}

bool Signal::IsSet() const {
    ExclusiveLock guard(state_->lock);
    return state_->set;
}

bool Signal::WaitFor(std::uint32_t ms) const {
    const RealClock::time_point deadline = RealClock::now() + RealDurationOf(ms);
    ExclusiveLock guard(state_->lock);
    while (!state_->set) {
        const DWORD left = MillisecondsUntil(deadline);
        if (left == 0) break;
        SleepConditionVariableSRW(&state_->changed, &state_->lock, left, 0);
    }
    return state_->set;
}

void Signal::Wait() const {
    ExclusiveLock guard(state_->lock);
    while (!state_->set) SleepConditionVariableSRW(&state_->changed, &state_->lock, INFINITE, 0);
}

}  // namespace rvx::platform
