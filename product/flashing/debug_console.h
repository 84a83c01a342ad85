#pragma once
// The module-wide listener that copies the flashing library's messages to the
// debug output while at least one phone update is in its flashing phase. The
// first run to enter subscribes it, the last to leave unsubscribes it; the
// count and the subscription change together under one lock.
//
// When the library will not let go of the console (its cancel keeps failing),
// the library may still call it at any time: the console is then kept for
// good (never freed, silenced) together with the module's code, and the next
// run subscribes a fresh one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "product/flashing/flash_calls.h"

namespace rvx {

class DebugConsole final : public EventListener {
public:
    void OnStatus(int code) override;
    // The kind's prefix followed by the text; other kinds write nothing, and
    // a retired console writes nothing at all.
    void OnEvent(int kind, const wchar_t* text) override;
    void Retire() { retired_.store(true); }

private:
    std::atomic<bool> retired_{false};
};

class SharedDebugConsole {
public:
    explicit SharedDebugConsole(FlashCalls& calls);
    ~SharedDebugConsole();
    SharedDebugConsole(const SharedDebugConsole&) = delete;
    SharedDebugConsole& operator=(const SharedDebugConsole&) = delete;

    // A run enters its flashing phase: subscribes when it is the first.
    void Enter();
    // A run leaves it: unsubscribes when no run is left.
    void Leave();
    int Users() const;

private:
    // True once the library let go of the console.
    bool Cancel();
    void KeepForGood();

    FlashCalls& calls_;
    std::unique_ptr<DebugConsole> console_;
    mutable std::mutex lock_;
    int users_ = 0;
};

// One run's hold on the shared console, given back at the latest when the
// scope ends.
class DebugConsoleUse {
public:
    explicit DebugConsoleUse(SharedDebugConsole* shared) : shared_(shared) {
        if (shared_) shared_->Enter();
    }
    ~DebugConsoleUse() { Leave(); }
    DebugConsoleUse(const DebugConsoleUse&) = delete;
    DebugConsoleUse& operator=(const DebugConsoleUse&) = delete;

    void Leave() {
        if (shared_) shared_->Leave();
        shared_ = nullptr;
    }

private:
    SharedDebugConsole* shared_;
};

}  // namespace rvx
