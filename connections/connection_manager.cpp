/*
 * Keeps state and name for the fixed set of slots in a map that is built whole and never gains or
 * loses a key. Changes go through Find, so an unknown id is ignored. Resetting swaps in a new map
 * instead of clearing the old one, which lets a holder of Current() go on reading the entries it
 * was given.
 */
#include "connections/connection_manager.h"

#include "connections/connection_ids.h"
#include "platform/platform.h"

namespace rvx {
namespace {

constexpr const wchar_t* kNoDeviceName = L"*";
constexpr const wchar_t* kLogPrefix = L"[ServiceModule00006]ConnectionManager Device ";

std::shared_ptr<ConnectionManager::Entries> FreshEntries() {
    auto entries = std::make_shared<ConnectionManager::Entries>();
    for (std::wstring_view view : ConnectionIds()) {
        std::wstring id(view);
        entries->emplace(id, std::make_unique<CDeviceConnection>(id.c_str(), ConnectionManager::kDisconnected, L""));
    }
    return entries;
}

}  // namespace

ConnectionManager::ConnectionManager() : entries_(FreshEntries()) {}

CDeviceConnection* ConnectionManager::Find(const std::wstring& connectionId) const {
    auto it = entries_->find(connectionId);
    return it == entries_->end() ? nullptr : it->second.get();
}

std::wstring ConnectionManager::GetDeviceName(const std::wstring& connectionId) const {
    CDeviceConnection* entry = Find(connectionId);
    if (!entry) return {};
    std::wstring name = entry->GetConnectionName();
    // The placeholder counts as no name, so callers need to test only for empty text.
    return name == kNoDeviceName ? std::wstring() : name;
}

void ConnectionManager::MarkConnected(const std::wstring& connectionId, const std::wstring& name) {
    CDeviceConnection* entry = Find(connectionId);
    if (!entry) return;
    entry->SetConnectionState(kConnected);
    entry->SetConnectionName(name);
}

void ConnectionManager::SetConnected(const std::wstring& connectionId, const std::wstring& name) {
    // Checked here as well as in MarkConnected, so that an unknown id leaves no debug line.
    if (!Find(connectionId)) return;
    MarkConnected(connectionId, name);
    platform::DebugLine(kLogPrefix + name + L" Connected");
}

void ConnectionManager::SetDisconnected(const std::wstring& connectionId) {
    CDeviceConnection* entry = Find(connectionId);
    if (!entry) return;
    entry->SetConnectionState(kDisconnected);
    entry->SetConnectionName(L"");
    // Logs the id, because the name has just been cleared.
    platform::DebugLine(kLogPrefix + connectionId + L" Disconnected");
}

void ConnectionManager::ResetEntries() { entries_ = FreshEntries(); }

}  // namespace rvx
