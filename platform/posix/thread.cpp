// POSIX threads can be joined from anywhere, so this is a plain std::thread.
#include <thread>

#include "platform/platform.h"

namespace rvx::platform {

struct DetachableThread::State {
    std::thread thread;
    Signal ended;
};

DetachableThread::~DetachableThread() {
    if (state_ && state_->thread.joinable()) state_->thread.join();
}

bool DetachableThread::Start(std::function<void()> body) {
    if (Running()) return false;
    if (state_ && state_->thread.joinable()) state_->thread.join();
    auto state = std::make_shared<State>();
    try {
        state->thread = std::thread([state = state.get(), body = std::move(body)] {
            body();
            state->ended.Set();
        });
    } catch (...) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

bool DetachableThread::Running() const { return state_ && state_->thread.joinable() && !state_->ended.IsSet(); }

bool DetachableThread::WaitForEnd(std::uint32_t realMs) {
    if (!state_ || !state_->thread.joinable()) return true;
    if (!state_->ended.WaitFor(static_cast<std::uint32_t>(realMs * ClockFactor()))) return false;
    state_->thread.join();
    return true;
}

void DetachableThread::Abandon() {
    if (state_ && state_->thread.joinable()) state_->thread.detach();
    state_.reset();
}

}  // namespace rvx::platform
