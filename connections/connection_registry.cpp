#include "connections/connection_registry.h"

#include "connections/connection_alert.h"
#include "connections/reconcile_mapping.h"
#include "platform/platform.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

constexpr const wchar_t* kNullListText = L"Get connections failed";

}  // namespace

ConnectionRegistry::~ConnectionRegistry() { adapters_.ForgetAll(); }

std::wstring ConnectionRegistry::GetDeviceName(const std::wstring& connectionId) const {
    Guard guard(lock_);
    return table_.GetDeviceName(connectionId);
}

void ConnectionRegistry::SetConnected(const std::wstring& connectionId, const std::wstring& name) {
    Guard guard(lock_);
    table_.SetConnected(connectionId, name);
}

void ConnectionRegistry::SetDisconnected(const std::wstring& connectionId) {
    Guard guard(lock_);
    table_.SetDisconnected(connectionId);
}

void ConnectionRegistry::ResetEntries() {
    Guard guard(lock_);
    table_.ResetEntries();
}

int ConnectionRegistry::GetConnections(IDeviceConnectionList* list, IString* errorText, IConnectionAlert* sink) {
    if (!list) {
        if (errorText) errorText->SetText(kNullListText);
        return kResultMissingArgument;
    }
    std::shared_ptr<const ConnectionManager::Entries> entries;
    {
        Guard guard(lock_);
        table_.ResetEntries();
        for (const ConnectedPhone& phone : phones_.Records())
            table_.MarkConnected(platform::AnsiToWide(phone.connectionId), platform::AnsiToWide(phone.portName));
        entries = table_.Current();
    }
    // Host calls from here on; the snapshot keeps the entries alive even if
    // another call resets the table meanwhile.
    for (const auto& item : *entries) {
        CDeviceConnection& entry = *item.second;
        list->AddConnection(entry.GetConnectionId(), entry.GetConnectionState(), entry.GetConnectionName());
        if (sink) sink->OnConnectionChanged(kConnectionAlertText, &entry);
    }
    return 0;
}

bool ConnectionRegistry::HasAdapters() const {
    Guard guard(lock_);
    return !adapters_.Empty();
}

std::vector<std::string> ConnectionRegistry::AdapterIds() const {
    Guard guard(lock_);
    return adapters_.Ids();
}

AdapterLease ConnectionRegistry::AcquireAdapter(const std::string& connectionId) const {
    Guard guard(lock_);
    const AdapterEntry* entry = adapters_.Find(connectionId);
    if (!entry || !entry->adapter) return {};
    return {entry->adapter, entry->deviceName};
}

std::vector<ConnectedPhone> ConnectionRegistry::ConnectedPhones() const {
    Guard guard(lock_);
    return phones_.Records();
}

int ConnectionRegistry::KnownPhoneCount() const {
    Guard guard(lock_);
    return knownPhoneCount_;
}

int ConnectionRegistry::ListenerPauseCount() const {
    Guard guard(lock_);
    return listenerPauseCount_;
}

void ConnectionRegistry::RaiseListenerPause() {
    Guard guard(lock_);
    ++listenerPauseCount_;
}

void ConnectionRegistry::LowerListenerPause() {
    Guard guard(lock_);
    --listenerPauseCount_;
}

void ConnectionRegistry::ResetListenerPause() {
    Guard guard(lock_);
    listenerPauseCount_ = 0;
}

void ConnectionRegistry::ReconcileMappingList(std::vector<DeviceInfo>& mapping) {
    Guard guard(lock_);
    rvx::ReconcileMappingList(mapping, phones_.Records());
}

std::optional<std::string> ConnectionRegistry::LowestFreeConnectionId() const {
    Guard guard(lock_);
    return phones_.LowestFreeId();
}

bool ConnectionRegistry::AcceptPhone(const ConnectedPhone& phone, std::shared_ptr<OpenAdapter>&& adapter,
                                     const std::wstring& deviceName) {
    Guard guard(lock_);
    if (!phones_.Append(phone)) return false;
    table_.SetConnected(platform::AnsiToWide(phone.connectionId), platform::AnsiToWide(phone.portName));
    adapters_.Set(phone.connectionId, AdapterEntry{std::move(adapter), deviceName});
    ++knownPhoneCount_;
    return true;
}

std::optional<DepartedPhone> ConnectionRegistry::TakeDepartedPhone() {
    Guard guard(lock_);
    std::optional<ConnectedPhone> phone = phones_.TakeFirstAbsent();
    if (!phone) return std::nullopt;
    std::optional<AdapterEntry> entry = adapters_.Take(phone->connectionId);
    return DepartedPhone{std::move(*phone), entry ? std::move(entry->adapter) : nullptr};
}

void ConnectionRegistry::FinishDeparture(const std::string& connectionId) {
    Guard guard(lock_);
    table_.SetDisconnected(platform::AnsiToWide(connectionId));
    --knownPhoneCount_;
}

void ConnectionRegistry::CloseAllLinks() {
    std::vector<AdapterEntry> closing;
    {
        Guard guard(lock_);
        for (const ConnectedPhone& phone : phones_.Records())
            table_.SetDisconnected(platform::AnsiToWide(phone.connectionId));
        phones_.Records().clear();
        knownPhoneCount_ = 0;
        closing = adapters_.TakeAll();
    }
    closing.clear();  // the last owner of each closes its port and releases it
}

}  // namespace rvx
