#pragma once
// The connection table: one CDeviceConnection per slot, ordered by id. It has
// no lock of its own; ConnectionRegistry serialises every use.
#include <map>
#include <memory>
#include <string>

#include "connections/device_connection.h"

namespace rvx {

class ConnectionManager {
public:
    using Entries = std::map<std::wstring, std::unique_ptr<CDeviceConnection>>;
    static constexpr int kDisconnected = 0;
    static constexpr int kConnected = 1;

    // The eight slots, each disconnected with an empty name.
    ConnectionManager();

    // The entry's name; empty for an unknown id or the name "*".
    std::wstring GetDeviceName(const std::wstring& connectionId) const;
    // Both change and log only when the id has an entry.
    void SetConnected(const std::wstring& connectionId, const std::wstring& name);
    void SetDisconnected(const std::wstring& connectionId);
    // The same change as SetConnected, without its debug line.
    void MarkConnected(const std::wstring& connectionId, const std::wstring& name);
    // Replaces every entry with a fresh one.
    void ResetEntries();
    // The same outcome as ResetEntries followed by MarkConnected for each
    // slot `nameOf(id)` names (a pointer to its name; null: no phone there).
    // Entries nobody else holds are brought there in place, an unchanged one
    // untouched; while a call still holds them, fresh ones are made.
    template <class NameOf>
    void Refill(NameOf&& nameOf);

    // The current entries. A reset makes new ones; entries already handed
    // out stay alive while someone still holds this pointer.
    std::shared_ptr<const Entries> Current() const { return entries_; }

private:
    CDeviceConnection* Find(const std::wstring& connectionId) const;

    std::shared_ptr<Entries> entries_;
};

template <class NameOf>
void ConnectionManager::Refill(NameOf&& nameOf) {
    // Only copies taken by Current() share the entries, and those are taken
    // under the registry's lock, which the caller holds: a count of one
    // cannot rise meanwhile.
    if (entries_.use_count() != 1) ResetEntries();
    static const std::wstring kNoName;
    for (auto& [id, entry] : *entries_) {
        const std::wstring* name = nameOf(id);
        entry->SetConnectionState(name ? kConnected : kDisconnected);
        entry->SetConnectionName(name ? *name : kNoName);
    }
}

}  // namespace rvx
