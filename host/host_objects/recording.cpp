/*
 * Lets threads sleep until a condition on the records holds or time runs out.
 */
#include "host/host_objects/recording.h"

#include <algorithm>

namespace rvx::hostobj {
namespace {

// Keeps a waiter's signal registered while it waits; the owner's lock is held
// on construction and destruction.
class WaiterEntry {
public:
    WaiterEntry(std::vector<platform::Signal*>& waiters, platform::Signal* signal)
        : waiters_(waiters), signal_(signal) {
        waiters_.push_back(signal_);
    }
    // Removes by signal address, since other waiters may have come or gone meanwhile.
    ~WaiterEntry() { waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), signal_), waiters_.end()); }
    WaiterEntry(const WaiterEntry&) = delete;
    WaiterEntry& operator=(const WaiterEntry&) = delete;

private:
    std::vector<platform::Signal*>& waiters_;
    platform::Signal* signal_;
};

}  // namespace

void RecordingBase::WakeWaiters() {
    for (platform::Signal* waiter : waiters_) waiter->Set();
}

bool RecordingBase::WaitUntil(const std::function<bool()>& done, std::uint32_t moduleMs) const {
    platform::Signal woken;
    const std::int64_t deadline = platform::NowMs() + moduleMs;
    std::unique_lock<std::mutex> guard(lock_);
    // Declared after guard and woken, so it is destroyed first: the signal is deregistered under
    // the lock and before it dies.
    WaiterEntry entry(waiters_, &woken);
    while (!done()) {
        const std::int64_t left = deadline - platform::NowMs();
        // The condition is tested before the time, so a wait of 0 still checks once.
        if (left <= 0) return false;
        // Reset while locked, so it cannot wipe out the wake-up of an Add that follows the unlock.
        woken.Reset();
        guard.unlock();
        woken.WaitFor(static_cast<std::uint32_t>(left));
        guard.lock();
    }
    return true;
}

}  // namespace rvx::hostobj
