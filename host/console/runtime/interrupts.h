#pragma once
// Ctrl-C while the console runs. An interface call cannot be cancelled: the
// first Ctrl-C says so, lets the running operation end, and the console then
// unloads the module and exits; a second one exits at once, without
// unloading.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "host/console/exit_status.h"

namespace rvx::console {

class Interrupts {
public:
    static Interrupts& Instance();

    // Where the interrupt's messages go (the run's screen).
    void SetMessageSink(std::function<void(const std::string&)> sink);
    // What the handler does on each Ctrl-C.
    void OnInterrupt();
    bool Interrupted() const;
    // Waits up to `realMs`; true when interrupted first.
    bool WaitFor(int realMs) const;
    // Back to no interrupt seen (a new run in the same process: tests).
    void Reset();

    // Marks an interface call as running while it lives.
    class Operation {
    public:
        explicit Operation(std::string name);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
    };

private:
    Interrupts() = default;
    void Say(const std::string& text);

    mutable std::mutex lock_;
    mutable std::condition_variable interrupted_;
    int count_ = 0;
    std::string running_;   // the call started last of those still running
    int runningCalls_ = 0;  // several phones run calls at once
    std::function<void(const std::string&)> sink_;
};

}  // namespace rvx::console
