/*
 * Keeps the alerts that arrive on the listener's thread in one list under a mutex, and lets other
 * threads copy, count or wait for them. The list only grows, so a count taken before some action
 * works as a mark: WaitForMoreThan returns once something arrived after it. ConnectionList has no
 * lock of its own.
 */
#include "host/console/runtime/connection_slots.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "host/console/output/texts.h"

namespace rvx::console {

void ConnectionAlerts::OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) {
    SlotAlert alert;
    alert.text = Narrow(text);
    if (connection) {
        alert.id = Narrow(connection->GetConnectionId());
        alert.state = connection->GetConnectionState();
        alert.name = Narrow(connection->GetConnectionName());
    }
    std::function<void(const SlotAlert&)> observer;
    {
        std::lock_guard<std::mutex> guard(lock_);
        alerts_.push_back(alert);
        // The observer is copied under the lock and called after it is released, so it may call
        // Alerts or SetObserver without deadlock. One replaced at that moment can still get this
        // alert.
        observer = observer_;
    }
    changed_.notify_all();
    if (observer) observer(alert);
}

void ConnectionAlerts::SetObserver(std::function<void(const SlotAlert&)> observer) {
    std::lock_guard<std::mutex> guard(lock_);
    observer_ = std::move(observer);
}

std::vector<SlotAlert> ConnectionAlerts::Alerts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return alerts_;
}

std::size_t ConnectionAlerts::Count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return alerts_.size();
}

std::vector<std::string> ConnectionAlerts::ConnectedIds() const {
    // Later alerts overwrite earlier ones, and the order is that of strings: "USB 10" comes before
    // "USB 9".
    std::map<std::string, int> last;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const SlotAlert& alert : alerts_)
            if (!alert.id.empty()) last[alert.id] = alert.state;
    }
    std::vector<std::string> ids;
    for (const auto& [id, state] : last)
        if (state == 1) ids.push_back(id);
    return ids;
}

bool ConnectionAlerts::WaitForMoreThan(std::size_t seen, int realMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    // Returns true at once if the count is already past `seen`, false when the time runs out.
    return changed_.wait_for(guard, std::chrono::milliseconds(realMs), [&] { return alerts_.size() > seen; });
}

void ConnectionList::AddConnection(const wchar_t* id, int state, const wchar_t* name) {
    entries_.push_back({"", Narrow(id), state, Narrow(name)});
}

}  // namespace rvx::console
