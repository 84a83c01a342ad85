#pragma once
// The module-wide connection registries: the connection table, the adapter
// table, the list of connected phones, the known-phone count and the
// listener pause count. One lock guards them all and is held for each whole
// operation below. It is never held while the host is called (GetConnections
// talks to the host after letting go) nor during a companion call: callers
// reach a phone's adapter through an AdapterLease, which keeps it alive.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connections/adapter_table.h"
#include "connections/connected_phone_list.h"
#include "connections/connection_manager.h"
#include "connections/device_info_list.h"
#include "rvx/host.h"

namespace rvx {

// A connected phone's slot and its adapter, for the listener to look at
// without the lock.
struct SlotLink {
    std::string connectionId;
    std::shared_ptr<OpenAdapter> adapter;  // null when the phone had no adapter entry
};

// What the listener looks at before each cycle, read in one locked step.
struct CycleState {
    int listenerPauseCount = 0;
    int knownPhoneCount = 0;
    bool suspectLinks = false;  // an operation marked some link suspect
};

// What a departure takes out of the registries in one step.
struct DepartedPhone {
    ConnectedPhone phone;
    std::shared_ptr<OpenAdapter> adapter;  // null when the phone had no adapter entry
};

class ConnectionRegistry {
public:
    ConnectionRegistry() = default;
    // Adapters still registered are left to the companion, not closed: this
    // runs inside the loader's detach notification (or at process exit),
    // where no companion is called. A normal unload has closed them before,
    // on the listener's own thread (CloseAllLinks).
    ~ConnectionRegistry();
    ConnectionRegistry(const ConnectionRegistry&) = delete;
    ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

    // ---- Connection table (wide ids) ----
    std::wstring GetDeviceName(const std::wstring& connectionId) const;
    void SetConnected(const std::wstring& connectionId, const std::wstring& name);
    void SetDisconnected(const std::wstring& connectionId);
    void ResetEntries();
    // The manufacturer's "get connections": 101 with "Get connections failed"
    // (when errorText is given) for a null list; else resets the entries,
    // marks the accepted phones connected, adds all eight to the list in id
    // order and, when a sink is given, alerts "Not yet" with each entry
    // after adding it; 0. The entries stay valid until the next call.
    int GetConnections(IDeviceConnectionList* list, IString* errorText, IConnectionAlert* sink);

    // ---- Adapter table (narrow ids) ----
    bool HasAdapters() const;
    std::vector<std::string> AdapterIds() const;
    // The entry's adapter and device name, usable after the lock is gone;
    // empty when the id has no entry.
    AdapterLease AcquireAdapter(const std::string& connectionId) const;
    // An operation found the link of `adapter` failing: the listener checks
    // it on its next cycle. Nothing when the slot holds another adapter now.
    void MarkLinkSuspect(const std::string& connectionId, const OpenAdapter* adapter);

    // ---- Phones and counters ----
    std::vector<ConnectedPhone> ConnectedPhones() const;
    int KnownPhoneCount() const;
    int ListenerPauseCount() const;
    void RaiseListenerPause();
    void LowerListenerPause();
    void ResetListenerPause();

    // ---- The listener's steps, each one locked operation ----
    CycleState CurrentCycleState() const;
    void ReconcileMappingList(std::vector<DeviceInfo>& mapping);
    std::optional<std::string> LowestFreeConnectionId() const;
    // Marks the slot connected (named with the port name), appends the phone,
    // registers its adapter and counts it. False, with nothing changed, when
    // the phone's id is not free (the adapter then stays with the caller).
    bool AcceptPhone(const ConnectedPhone& phone, std::shared_ptr<OpenAdapter>&& adapter,
                     const std::wstring& deviceName);
    // The phones the last mapping read did not list, in list order.
    std::vector<SlotLink> AbsentPhoneLinks() const;
    // The links marked suspect, and the mark taken off a link that answered.
    std::vector<SlotLink> SuspectLinks() const;
    void ClearLinkSuspect(const SlotLink& link);
    // Removes the phone and its adapter entry while its slot still holds
    // that adapter; none otherwise.
    std::optional<DepartedPhone> TakePhone(const SlotLink& link);
    // Marks the departed phone's slot disconnected and uncounts it.
    void FinishDeparture(const std::string& connectionId);
    // Lets every phone go without an alert, as when the listener stops for
    // an unload: their slots disconnected, the count 0, and each port closed
    // and its instance released (after the lock, once no lease holds it).
    void CloseAllLinks();

private:
    using Guard = std::lock_guard<std::mutex>;

    // A connected phone's id and port name in wide text, converted once
    // while its record stays the same.
    struct WidePhoneTexts {
        std::string connectionId;
        std::string portName;
        std::wstring wideId;
        std::wstring widePortName;
    };
    // The wide texts of every phone record, in list order.
    const std::vector<WidePhoneTexts>& WidePhones();

    mutable std::mutex lock_;
    ConnectionManager table_;
    AdapterTable adapters_;
    ConnectedPhoneList phones_;
    int knownPhoneCount_ = 0;
    int listenerPauseCount_ = 0;
    std::vector<WidePhoneTexts> widePhones_;
};

}  // namespace rvx
