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
    // Clears the run flag, wakes the thread and waits until it has ended.
    // The thread's last act is to let every phone go, closing their links
    // (CloseAllLinks). An alert in progress is the host's own and is waited
    // for without a bound; the bound (real time) runs out only while the
    // thread is outside the host, i.e. in a companion call. False when it
    // ran out: the thread is then abandoned, keeping its own state alive.
    bool Stop(std::uint32_t boundRealMs = kStopBoundRealMs);
    static constexpr std::uint32_t kStopBoundRealMs = 15000;
    // The process is ending: the links are left to the system. Waits for the
    // thread only where it still runs at that point (DetachableThread);
    // false when it did not end in time.
    bool StopForProcessExit(std::uint32_t boundRealMs = kStopBoundRealMs);
    bool IsRunning() const { return running_.load() != 0; }

private:
    struct Run;

    // False when the bound ran out outside a host call.
    bool WaitForEnd(std::uint32_t boundRealMs);

    ConnectionRegistry& registry_;
    CompanionCalls& companions_;
    AlertSource alerts_;
    std::atomic<int> running_{0};
    std::shared_ptr<Run> run_;
    platform::DetachableThread thread_;
};

}  // namespace rvx
