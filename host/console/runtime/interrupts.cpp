/*
 * Counts Ctrl-C presses for the whole process and passes the news to whoever waits or asks.
 * OnInterrupt raises the count, reports through the sink and wakes the threads in WaitFor;
 * Interrupted lets other code poll the same count. Operation objects supply the name of the
 * running call for the message. One mutex guards all of this state.
 */
#include "host/console/runtime/interrupts.h"

#include <chrono>

#include "platform/platform.h"

namespace rvx::console {

Interrupts& Interrupts::Instance() {
    static Interrupts interrupts;
    return interrupts;
}

void Interrupts::SetMessageSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> guard(lock_);
    sink_ = std::move(sink);
}

// Copies the sink under the lock and calls it after release, so a sink that asks Interrupted()
// does not deadlock on the non-recursive mutex. Without a sink the text is dropped.
void Interrupts::Say(const std::string& text) {
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> guard(lock_);
        sink = sink_;
    }
    if (sink) sink(text);
}

void Interrupts::OnInterrupt() {
    int count;
    std::string running;
    {
        // The lock ends before Say, which takes it again.
        std::lock_guard<std::mutex> guard(lock_);
        count = ++count_;
        running = running_;
    }
    if (count > 1) {
        Say("Ctrl-C again: exiting at once, without unloading the module; the next run of the console removes "
            "this run's scratch folder");
        platform::ExitAtOnce(kExitInterrupted);
    }
    if (running.empty())
        Say("Ctrl-C: stopping; the module is unloaded before the console exits");
    else
        Say("Ctrl-C: waiting for " + running +
            " to end (an interface call cannot be cancelled), then the module is unloaded; "
            "Ctrl-C again exits at once");
    interrupted_.notify_all();
}

bool Interrupts::Interrupted() const {
    std::lock_guard<std::mutex> guard(lock_);
    return count_ > 0;
}

bool Interrupts::WaitFor(int realMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate covers spurious wake-ups, and an interrupt counted before the call returns
    // true without sleeping.
    return interrupted_.wait_for(guard, std::chrono::milliseconds(realMs), [&] { return count_ > 0; });
}

void Interrupts::Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    count_ = 0;
    running_.clear();
}

Interrupts::Operation::Operation(std::string name) {
    Interrupts& interrupts = Instance();
    std::lock_guard<std::mutex> guard(interrupts.lock_);
    interrupts.running_ = std::move(name);
    ++interrupts.runningCalls_;
}

Interrupts::Operation::~Operation() {
    Interrupts& interrupts = Instance();
    std::lock_guard<std::mutex> guard(interrupts.lock_);
    // Calls may overlap: with two running, the first to end leaves 1 and the name stays; the
    // second clears it.
    if (--interrupts.runningCalls_ == 0) interrupts.running_.clear();
}

}  // namespace rvx::console
