// The manual-reset signal over the standard library's condition variable.
#include <condition_variable>
#include <mutex>

#include "platform/common/module_time.h"
#include "platform/platform.h"

namespace rvx::platform {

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
    return state_->changed.wait_for(guard, RealDurationOf(ms), [this] { return state_->set; });
}

void Signal::Wait() const {
    std::unique_lock<std::mutex> guard(state_->lock);
    state_->changed.wait(guard, [this] { return state_->set; });
}

}  // namespace rvx::platform
