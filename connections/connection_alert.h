#pragma once
// Connection alerts to the host's IConnectionAlert. The module may replace
// the registered sink at any time, so the listener asks for it at each alert.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "rvx/host.h"

namespace rvx {

constexpr const wchar_t* kConnectionAlertText = L"Not yet";

// The currently registered sink, or null.
using AlertSource = std::function<IConnectionAlert*()>;

// Alerts the registered sink, if any, with a connection object that lives
// only during the call. Whatever the host throws stays here.
void SendConnectionAlert(const AlertSource& source, const std::wstring& connectionId, int state,
                         const std::wstring& name);

// Whether a thread is inside a call into the host. A host call in progress
// is the host's own: whoever stops the thread waits for it without a bound.
class HostCallWatch {
public:
    void Enter();
    void Leave();
    bool Inside() const;
    // Returns once no host call is in progress (real time, no bound).
    void WaitUntilOutside() const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable left_;
    bool inside_ = false;
};

// The sink one thread alerts through: it passes each alert on to the sink
// `source` names and marks the host call in `watch` while it runs. Used by
// that one thread only.
class WatchedAlertSink : public IConnectionAlert {
public:
    WatchedAlertSink(AlertSource source, HostCallWatch& watch) : source_(std::move(source)), watch_(watch) {}
    WatchedAlertSink(const WatchedAlertSink&) = delete;
    WatchedAlertSink& operator=(const WatchedAlertSink&) = delete;

    // A source that gives this sink while the host has one registered.
    AlertSource Source();
    void OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) override;

private:
    AlertSource source_;
    HostCallWatch& watch_;
    IConnectionAlert* target_ = nullptr;
};

}  // namespace rvx
