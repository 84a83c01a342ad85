#pragma once
// The connection listener: one background thread running PhoneWatch.
// Stop() wakes the thread from whatever wait it is in and waits for it to
// end, so no fixed pause is needed before the wait; the thread is started
// through DetachableThread so that the wait also works from inside the
// library's unload notification on Windows.
#include <atomic>
#include <cstdint>
#include <memory>

#include "connections/companion_calls.h"
#include "connections/connection_alert.h"
#include "connections/connection_registry.h"
#include "platform/platform.h"

namespace rvx {

class CPhoneConnectedListener {
public:
    // The three must outlive the listener's thread.
    CPhoneConnectedListener(ConnectionRegistry& registry, CompanionCalls& companions, AlertSource alerts);
    ~CPhoneConnectedListener();  // Stop()
    CPhoneConnectedListener(const CPhoneConnectedListener&) = delete;
    CPhoneConnectedListener& operator=(const CPhoneConnectedListener&) = delete;

    // Starts the thread; false when it already runs or cannot be started.
    bool Start();
    // Clears the run flag, wakes the thread and waits (real time, bounded)
    // until it has ended. False when it did not end in time: it is then
    // abandoned, keeping its own state alive.
    bool Stop(std::uint32_t boundRealMs = kStopBoundRealMs);
    static constexpr std::uint32_t kStopBoundRealMs = 15000;
    // At process exit the thread is already gone: forget it, wait for nothing.
    void StopForProcessExit();
    bool IsRunning() const { return running_.load() != 0; }

private:
    struct Run;

    ConnectionRegistry& registry_;
    CompanionCalls& companions_;
    AlertSource alerts_;
    std::atomic<int> running_{0};
    std::shared_ptr<Run> run_;
    platform::DetachableThread thread_;
};

}  // namespace rvx
