/*
 * Puts the connection table, the accepted phones, their adapters and the counters behind one lock,
 * so that a change spanning several of them is seen whole. A phone enters through AcceptPhone and
 * leaves in two steps, TakePhone and then FinishDeparture. GetConnections rebuilds the table from
 * the phone list and reports it to the host after unlocking. Adapters are shared pointers: whoever
 * drops the last one closes the port, and the code here arranges for that to happen outside the
 * lock.
 */
#include "connections/connection_registry.h"

#include "connections/connection_alert.h"
#include "connections/reconcile_mapping.h"
#include "platform/platform.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

constexpr const wchar_t* kNullListText = L"Get connections failed";

}  // namespace

// Adapters still registered are forgotten, not closed, so destruction makes no companion call.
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
        const std::vector<WidePhoneTexts>& phones = WidePhones();
        // The phone list decides the outcome, overriding what SetConnected or SetDisconnected left
        // in the table. With a single record for USB 66, that slot gets its port name and the
        // other seven become disconnected with an empty name.
        table_.Refill([&](const std::wstring& id) -> const std::wstring* {
            for (const WidePhoneTexts& phone : phones)
                if (phone.wideId == id) return &phone.widePortName;
            return nullptr;
        });
        // Taken before unlocking: the extra reference makes a Refill in a concurrent call build
        // fresh entries instead of rewriting the ones being reported below.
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

// Caches the wide texts so that repeated queries convert only what changed. The caller must hold
// the lock for as long as it uses the returned reference. Entries match records by index: when a
// phone leaves, later records move up, differ from the cached narrow text at their new index and
// are converted again.
const std::vector<ConnectionRegistry::WidePhoneTexts>& ConnectionRegistry::WidePhones() {
    const std::vector<ConnectedPhone>& records = phones_.Records();
    widePhones_.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        WidePhoneTexts& texts = widePhones_[i];
        if (texts.connectionId != records[i].connectionId) {
            texts.connectionId = records[i].connectionId;
            texts.wideId = platform::AnsiToWide(texts.connectionId);
        }
        if (texts.portName != records[i].portName) {
            texts.portName = records[i].portName;
            texts.widePortName = platform::AnsiToWide(texts.portName);
        }
    }
    return widePhones_;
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
    // The lease shares ownership, so the adapter outlives the lock and stays usable even if the
    // phone is taken from the registry meanwhile.
    return {entry->adapter, entry->deviceName};
}

void ConnectionRegistry::MarkLinkSuspect(const std::string& connectionId, const OpenAdapter* adapter) {
    Guard guard(lock_);
    // The report may arrive after the slot has gone to another phone; its new adapter must not be
    // marked for the old one's failure.
    if (AdapterEntry* entry = adapters_.FindHolding(connectionId, adapter)) entry->suspect = true;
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

CycleState ConnectionRegistry::CurrentCycleState() const {
    Guard guard(lock_);
    // Read under one lock, so the three values belong to the same moment.
    return {listenerPauseCount_, knownPhoneCount_, adapters_.AnySuspect()};
}

void ConnectionRegistry::ReconcileMappingList(std::vector<DeviceInfo>& mapping) {
    Guard guard(lock_);
    // The qualifier is needed: inside this method the plain name would find the member, not the
    // free function.
    rvx::ReconcileMappingList(mapping, phones_.Records());
}

std::optional<std::string> ConnectionRegistry::LowestFreeConnectionId() const {
    Guard guard(lock_);
    return phones_.LowestFreeId();
}

bool ConnectionRegistry::AcceptPhone(const ConnectedPhone& phone, std::shared_ptr<OpenAdapter>&& adapter,
                                     const std::wstring& deviceName) {
    Guard guard(lock_);
    // Append comes first because it is the step that can refuse. On refusal the table, adapters
    // and count are unchanged, and the adapter has not been moved from, so the caller still owns
    // it.
    if (!phones_.Append(phone)) return false;
    table_.SetConnected(platform::AnsiToWide(phone.connectionId), platform::AnsiToWide(phone.portName));
    adapters_.Set(phone.connectionId, AdapterEntry{std::move(adapter), deviceName});
    ++knownPhoneCount_;
    return true;
}

std::vector<SlotLink> ConnectionRegistry::AbsentPhoneLinks() const {
    Guard guard(lock_);
    std::vector<SlotLink> links;
    for (const ConnectedPhone& phone : phones_.Records()) {
        if (phone.present) continue;
        const AdapterEntry* entry = adapters_.Find(phone.connectionId);
        // A phone without an adapter still gets a link, with null; TakePhone accepts that as long
        // as the slot still has none.
        links.push_back({phone.connectionId, entry ? entry->adapter : nullptr});
    }
    return links;
}

std::vector<SlotLink> ConnectionRegistry::SuspectLinks() const {
    Guard guard(lock_);
    std::vector<SlotLink> links;
    // Find cannot return null here, as the ids come from the same table under the same lock.
    for (const std::string& id : adapters_.SuspectIds()) links.push_back({id, adapters_.Find(id)->adapter});
    return links;
}

void ConnectionRegistry::ClearLinkSuspect(const SlotLink& link) {
    Guard guard(lock_);
    if (AdapterEntry* entry = adapters_.FindHolding(link.connectionId, link.adapter.get())) entry->suspect = false;
}

std::optional<DepartedPhone> ConnectionRegistry::TakePhone(const SlotLink& link) {
    Guard guard(lock_);
    const AdapterEntry* entry = adapters_.Find(link.connectionId);
    std::shared_ptr<OpenAdapter> registered = entry ? entry->adapter : nullptr;
    // The link was collected under an earlier lock. If the slot has since changed adapter or lost
    // its phone, nothing is removed, so a stale link cannot evict a newer phone.
    if (registered != link.adapter || !phones_.Holds(link.connectionId)) return std::nullopt;
    std::optional<ConnectedPhone> phone = phones_.Take(link.connectionId);
    // The entry returned here is discarded at once, but `registered` still shares the adapter, so
    // the port does not close under the lock.
    adapters_.Take(link.connectionId);
    return DepartedPhone{std::move(*phone), std::move(registered)};
}

void ConnectionRegistry::FinishDeparture(const std::string& connectionId) {
    Guard guard(lock_);
    table_.SetDisconnected(platform::AnsiToWide(connectionId));
    // Lowered here and not in TakePhone: with three phones and one taken, the list holds two while
    // the count stays three until this call.
    --knownPhoneCount_;
}

void ConnectionRegistry::CloseAllLinks() {
    std::vector<AdapterEntry> closing;
    {
        Guard guard(lock_);
        // Must run before the records are cleared, since they supply the ids of the slots to
        // disconnect.
        for (const ConnectedPhone& phone : phones_.Records())
            table_.SetDisconnected(platform::AnsiToWide(phone.connectionId));
        phones_.Records().clear();
        knownPhoneCount_ = 0;
        closing = adapters_.TakeAll();
    }
    // Done after unlocking, so a slow close does not hold up other registry calls. An adapter
    // still leased to an operation closes later, when that lease ends.
    closing.clear();  // the last owner of each closes its port and releases it
}

}  // namespace rvx
