// A thread that a library's unload notification can end. The loader lock
// held there keeps a thread from finishing its exit, so nothing here ever
// waits for the thread handle: the body's last act is to set the end event
// and leave through ExitThread, and the owner waits for the event.
#include "platform/platform.h"

#include <windows.h>

#include <chrono>

#include "platform/win32/handle.h"

namespace rvx::platform {
namespace {

// After setting the end event the thread still runs a few instructions of
// this module (the call into ExitThread); this gives it the time to leave
// them before the owner goes on, possibly to unload the module.
constexpr DWORD kLeaveModuleMs = 10;
// A new thread runs the loader's attach notifications before its body, and
// those wait for the loader lock. Start waits until the body runs, so an
// unload right after Start never holds that lock against a thread that has
// not begun (it would never reach its end event).
constexpr DWORD kStartBoundMs = 10000;

// The first reading of the calendar clock in this binary (every timed
// Signal wait makes one) looks a system function up through the loader,
// which waits for the loader lock. Done here, it cannot stop a thread whose
// first wait falls inside an unload notification.
void ResolveTheCalendarClock() { static_cast<void>(std::chrono::system_clock::now()); }

}  // namespace

// The thread uses only `started`, `body` and `ended`, and nothing after
// setting `ended`. The owner keeps the state until it has seen `ended`; a
// thread forgotten while it still runs keeps its state through `keepAlive`,
// a deliberate leak of a few bytes and two events (ExitThread runs no
// destructors, so the thread cannot release a share of its own).
struct DetachableThread::State {
    std::function<void()> body;
    win32::KernelHandle started;  // manual-reset event
    win32::KernelHandle ended;    // manual-reset event
    win32::KernelHandle thread;
    std::shared_ptr<State> keepAlive;

    bool HasEnded() const { return WaitForSingleObject(ended.get(), 0) == WAIT_OBJECT_0; }
};

namespace {

DWORD WINAPI RunDetachable(LPVOID parameter) {
    auto* state = static_cast<DetachableThread::State*>(parameter);
    SetEvent(state->started.get());
    try {
        state->body();
        state->body = nullptr;  // its captures go while this module is surely loaded
    } catch (...) {
        // Nothing may leave a thread function; the thread just ends.
    }
    HANDLE ended = state->ended.get();
    SetEvent(ended);
    ExitThread(0);
}

}  // namespace

DetachableThread::~DetachableThread() {
    if (state_) WaitForEnd(INFINITE);
}

bool DetachableThread::Start(std::function<void()> body) {
    if (!body || Running()) return false;
    WaitForEnd(INFINITE);  // a previous thread has ended: let it leave, close it
    ResolveTheCalendarClock();
    try {
        auto state = std::make_shared<State>();
        state->body = std::move(body);
        state->started.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        state->ended.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!state->started || !state->ended) return false;
        state->thread.reset(CreateThread(nullptr, 0, &RunDetachable, state.get(), 0, nullptr));
        if (!state->thread) return false;
        WaitForSingleObject(state->started.get(), kStartBoundMs);
        state_ = std::move(state);
        return true;
    } catch (...) {
        return false;
    }
}

bool DetachableThread::Running() const { return state_ && !state_->HasEnded(); }

bool DetachableThread::WaitForEnd(std::uint32_t realMs) {
    if (!state_ || !state_->thread) return true;
    if (WaitForSingleObject(state_->ended.get(), realMs) != WAIT_OBJECT_0) return false;
    Sleep(kLeaveModuleMs);
    state_->thread.reset();
    return true;
}

// The thread is already gone; its end event was never set.
bool DetachableThread::EndAtProcessExit(std::uint32_t) {
    Abandon();
    return true;
}

void DetachableThread::Abandon() {
    if (!state_) return;
    state_->thread.reset();  // closing the handle leaves the thread alone
    if (!state_->HasEnded()) state_->keepAlive = state_;
    state_.reset();
}

}  // namespace rvx::platform
