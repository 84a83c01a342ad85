/*
 * Keeps the accepted phones in a vector and searches it linearly, which suffices for at most eight
 * records. Choosing a slot and filling it are separate calls, so Append checks the id itself
 * instead of relying on LowestFreeId.
 */
#include "connections/connected_phone_list.h"

#include <algorithm>

#include "connections/connection_ids.h"

namespace rvx {

bool ConnectedPhoneList::Holds(const std::string& connectionId) const {
    return std::any_of(records_.begin(), records_.end(),
                       [&](const ConnectedPhone& phone) { return phone.connectionId == connectionId; });
}

std::optional<std::string> ConnectedPhoneList::LowestFreeId() const {
    // The ids are tried in order: with USB 65 and USB 67 held, the answer is USB 66.
    for (std::string_view id : NarrowConnectionIds())
        if (!Holds(std::string(id))) return std::string(id);
    return std::nullopt;
}

bool ConnectedPhoneList::Append(ConnectedPhone phone) {
    const auto& ids = NarrowConnectionIds();
    bool known = std::find(ids.begin(), ids.end(), phone.connectionId) != ids.end();
    if (!known || Holds(phone.connectionId)) return false;
    records_.push_back(std::move(phone));
    return true;
}

std::optional<ConnectedPhone> ConnectedPhoneList::Take(const std::string& connectionId) {
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const ConnectedPhone& phone) { return phone.connectionId == connectionId; });
    if (it == records_.end()) return std::nullopt;
    // Moved out first, since erase shifts later records over this one.
    ConnectedPhone phone = std::move(*it);
    records_.erase(it);
    return phone;
}

}  // namespace rvx
