#pragma once
// Records the connection alerts the module sends, with their connection's
// values copied during the call. Safe to call from any thread.
#include <cstdint>
#include <string>
#include <thread>

#include "host/host_objects/call_log.h"
#include "host/host_objects/recording.h"
#include "host/test_host/hook.h"
#include "rvx/host.h"

namespace rvx::testhost {

struct Alert {
    std::wstring text;
    bool hasConnection = false;
    std::wstring id;
    int state = 0;
    std::wstring name;
    // The connection the module passed, for tests of how long it stays valid;
    // the host must not rely on it past the module's next call.
    IDeviceConnection* connection = nullptr;
    std::int64_t timeMs = 0;  // module time at the call
    std::thread::id thread;
};

class AlertRecorder : public IConnectionAlert, public hostobj::Logged {
public:
    void OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) override;

    const hostobj::Recording<Alert>& Alerts() const { return alerts_; }
    bool WaitForAlerts(std::size_t count, std::uint32_t moduleMs) const {
        return alerts_.WaitForCount(count, moduleMs);
    }
    // Runs inside OnConnectionChanged, after the alert is recorded.
    void SetHook(std::function<void(const Alert&)> hook) { hook_.Set(std::move(hook)); }

private:
    hostobj::Recording<Alert> alerts_;
    Hook<const Alert&> hook_;
};

}  // namespace rvx::testhost
