/*
 * Map operations behind the link bookkeeping. Lookups hand out pointers into the map, usable until
 * that entry is erased, so a caller must finish with one under the lock it was found under. The
 * take operations move entries out, which leaves the caller to drop the adapter reference at a
 * moment of its choosing.
 */
#include "connections/adapter_table.h"

namespace rvx {

const AdapterEntry* AdapterTable::Find(const std::string& connectionId) const {
    auto it = entries_.find(connectionId);
    return it == entries_.end() ? nullptr : &it->second;
}

AdapterEntry* AdapterTable::Find(const std::string& connectionId) {
    auto it = entries_.find(connectionId);
    return it == entries_.end() ? nullptr : &it->second;
}

// Comparing the adapter keeps a late report about an earlier link from touching an entry since
// filled again under the same id.
AdapterEntry* AdapterTable::FindHolding(const std::string& connectionId, const OpenAdapter* adapter) {
    AdapterEntry* entry = Find(connectionId);
    return entry && entry->adapter.get() == adapter ? entry : nullptr;
}

std::vector<std::string> AdapterTable::SuspectIds() const {
    std::vector<std::string> ids;
    for (const auto& item : entries_)
        if (item.second.suspect) ids.push_back(item.first);
    return ids;
}

bool AdapterTable::AnySuspect() const {
    for (const auto& item : entries_)
        if (item.second.suspect) return true;
    return false;
}

std::vector<std::string> AdapterTable::Ids() const {
    std::vector<std::string> ids;
    for (const auto& item : entries_) ids.push_back(item.first);
    return ids;
}

void AdapterTable::Set(const std::string& connectionId, AdapterEntry entry) {
    entries_[connectionId] = std::move(entry);
}

std::optional<AdapterEntry> AdapterTable::Take(const std::string& connectionId) {
    auto it = entries_.find(connectionId);
    if (it == entries_.end()) return std::nullopt;
    AdapterEntry entry = std::move(it->second);
    entries_.erase(it);
    return entry;
}

std::vector<AdapterEntry> AdapterTable::TakeAll() {
    std::vector<AdapterEntry> taken;
    for (auto& item : entries_) taken.push_back(std::move(item.second));
    entries_.clear();
    return taken;
}

void AdapterTable::ForgetAll() {
    // Forget comes first because clear() may drop the last reference to an adapter.
    for (auto& item : entries_)
        if (item.second.adapter) item.second.adapter->Forget();
    entries_.clear();
}

}  // namespace rvx
