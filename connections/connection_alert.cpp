/*
 * Delivers alerts to the host's sink and tracks whether such a call is running. The function from
 * WatchedAlertSink::Source looks up the host's sink, remembers it and returns the wrapper, whose
 * OnConnectionChanged forwards the alert between Enter and Leave. Another thread can block in
 * WaitUntilOutside until then.
 */
#include "connections/connection_alert.h"

#include "connections/device_connection.h"
#include "platform/guarded.h"

namespace rvx {
namespace {

// Leave runs even when the host throws; otherwise a waiting thread would never wake.
class HostCallScope {
public:
    explicit HostCallScope(HostCallWatch& watch) : watch_(watch) { watch_.Enter(); }
    ~HostCallScope() { watch_.Leave(); }
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

private:
    HostCallWatch& watch_;
};

}  // namespace

void SendConnectionAlert(const AlertSource& source, const std::wstring& connectionId, int state,
                         const std::wstring& name) {
    IConnectionAlert* sink = source ? Guarded<IConnectionAlert*>(nullptr, source) : nullptr;
    if (!sink) return;
    CDeviceConnection connection(connectionId.c_str(), state, name.c_str());
    Guarded([&] { sink->OnConnectionChanged(kConnectionAlertText, &connection); });
}

void HostCallWatch::Enter() {
    std::lock_guard<std::mutex> guard(lock_);
    inside_ = true;
}

void HostCallWatch::Leave() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        inside_ = false;
    }
    // Notified after unlocking, so a woken waiter can take the lock at once.
    left_.notify_all();
}

bool HostCallWatch::Inside() const {
    std::lock_guard<std::mutex> guard(lock_);
    return inside_;
}

void HostCallWatch::WaitUntilOutside() const {
    std::unique_lock<std::mutex> guard(lock_);
    left_.wait(guard, [this] { return !inside_; });
}

AlertSource WatchedAlertSink::Source() {
    return [this]() -> IConnectionAlert* {
        // Looked up afresh each time; OnConnectionChanged uses target_ unchecked, so it relies on
        // this having just returned the sink.
        target_ = source_ ? source_() : nullptr;
        return target_ ? this : nullptr;
    };
}

void WatchedAlertSink::OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) {
    HostCallScope inside(watch_);
    target_->OnConnectionChanged(text, connection);
}

}  // namespace rvx
