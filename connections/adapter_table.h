#pragma once
// The open DataAdapter of each connected phone, keyed by the narrow
// connection id. An entry exists exactly while the listener counts the phone
// as connected. No lock of its own (ConnectionRegistry's).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connections/open_adapter.h"

namespace rvx {

struct AdapterEntry {
    std::shared_ptr<OpenAdapter> adapter;
    std::wstring deviceName;  // the port mapping's device name for the phone's port
    bool suspect = false;     // an operation's read failed: the listener checks the link
};

class AdapterTable {
public:
    bool Empty() const { return entries_.empty(); }
    const AdapterEntry* Find(const std::string& connectionId) const;
    AdapterEntry* Find(const std::string& connectionId);
    // The entry of that id while it still holds `adapter`, else null.
    AdapterEntry* FindHolding(const std::string& connectionId, const OpenAdapter* adapter);
    std::vector<std::string> Ids() const;
    std::vector<std::string> SuspectIds() const;
    bool AnySuspect() const;

    void Set(const std::string& connectionId, AdapterEntry entry);
    // Removes the entry; the caller's copy decides when the port closes.
    std::optional<AdapterEntry> Take(const std::string& connectionId);
    // Removes every entry; the caller's copies decide when the ports close.
    std::vector<AdapterEntry> TakeAll();
    // Drops every entry without any companion call.
    void ForgetAll();

private:
    std::map<std::string, AdapterEntry> entries_;
};

}  // namespace rvx
