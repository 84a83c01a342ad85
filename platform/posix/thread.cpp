// POSIX threads can be joined from anywhere, so this is a plain std::thread.
#include <limits>
#include <thread>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

constexpr std::uint32_t kForever = std::numeric_limits<std::uint32_t>::max();

// Signal waits count module time; this wait counts real time.
bool WaitRealMs(const Signal& signal, std::uint32_t realMs) {
    if (realMs == kForever) {
        signal.Wait();
        return true;
    }
    double moduleMs = static_cast<double>(realMs) * ClockFactor();
    return signal.WaitFor(moduleMs >= kForever ? kForever - 1 : static_cast<std::uint32_t>(moduleMs));
}

}  // namespace

struct DetachableThread::State {
    std::thread thread;
    Signal ended;
};

DetachableThread::~DetachableThread() {
    if (state_ && state_->thread.joinable()) state_->thread.join();
}

bool DetachableThread::Start(std::function<void()> body) {
    if (!body || Running()) return false;
    if (state_ && state_->thread.joinable()) state_->thread.join();
    try {
        std::shared_ptr<State> state(new State);  // not make_shared: see DebugCapture's constructor
        // The thread holds a share of its state: an abandoned thread still sets its signal.
        state->thread = std::thread([state, body = std::move(body)] {
            try {
                body();
            } catch (...) {
                // An exception leaving a thread ends the process; the thread just ends.
            }
            state->ended.Set();
        });
        state_ = std::move(state);
        return true;
    } catch (...) {
        return false;
    }
}

bool DetachableThread::Running() const { return state_ && state_->thread.joinable() && !state_->ended.IsSet(); }

bool DetachableThread::WaitForEnd(std::uint32_t realMs) {
    if (!state_ || !state_->thread.joinable()) return true;
    if (!WaitRealMs(state_->ended, realMs)) return false;
    state_->thread.join();
    return true;
}

bool DetachableThread::EndAtProcessExit(std::uint32_t realMs) {
    if (WaitForEnd(realMs)) return true;
    Abandon();
    return false;
}

void DetachableThread::Abandon() {
    if (state_ && state_->thread.joinable()) state_->thread.detach();
    state_.reset();
}

}  // namespace rvx::platform
