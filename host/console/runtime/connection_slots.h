#pragma once
// The host's side of the connection slots: the alerts the module's listener
// sends, kept per slot, and the list GetConnections fills.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "rvx/host.h"

namespace rvx::console {

struct SlotAlert {
    std::string text;  // the alert's own text
    std::string id;    // "USB 65"
    int state = 0;     // 1 connected, 0 disconnected
    std::string name;  // the port name
};

// Receives the listener's alerts on its thread; keeps the last state of
// every slot it heard of.
class ConnectionAlerts final : public IConnectionAlert {
public:
    void OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) override;

    // Runs for each alert, on the listener's thread.
    void SetObserver(std::function<void(const SlotAlert&)> observer);
    std::vector<SlotAlert> Alerts() const;
    std::size_t Count() const;
    // Ids of the slots whose last alert said connected, in id order.
    std::vector<std::string> ConnectedIds() const;
    // Waits (real time) until more than `seen` alerts arrived.
    bool WaitForMoreThan(std::size_t seen, int realMs) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<SlotAlert> alerts_;
    std::function<void(const SlotAlert&)> observer_;
};

// What GetConnections hands the host.
class ConnectionList final : public IDeviceConnectionList {
public:
    void Placeholder1() override {}
    void Placeholder2() override {}
    void AddConnection(const wchar_t* id, int state, const wchar_t* name) override;

    const std::vector<SlotAlert>& Entries() const { return entries_; }

private:
    std::vector<SlotAlert> entries_;
};

}  // namespace rvx::console
