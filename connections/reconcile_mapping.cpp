/*
 * Takes one narrowed copy of the mapped port names, marks the phones against it, then empties the
 * records whose port a phone holds. Both lists are changed in place and keep their length.
 */
#include "connections/reconcile_mapping.h"

#include <algorithm>
#include <string>

#include "platform/platform.h"

namespace rvx {
namespace {

std::vector<std::string> NarrowPortNames(const std::vector<DeviceInfo>& mapping) {
    std::vector<std::string> names;
    names.reserve(mapping.size());
    for (const DeviceInfo& record : mapping) names.push_back(platform::WideToAnsi(record.portName));
    return names;
}

bool HeldByPhone(const std::string& portName, const std::vector<ConnectedPhone>& phones) {
    return std::any_of(phones.begin(), phones.end(),
                       [&](const ConnectedPhone& phone) { return phone.portName == portName; });
}

void MarkPresence(const std::vector<std::string>& mappedNames, std::vector<ConnectedPhone>& phones) {
    for (ConnectedPhone& phone : phones) {
        bool mapped = std::find(mappedNames.begin(), mappedNames.end(), phone.portName) != mappedNames.end();
        phone.present = mapped ? 1 : 0;
    }
}

// Records are emptied, not erased, so index i still pairs mapping[i] with mappedNames[i];
// NarrowPortNames must keep giving one name per record, in order.
void BlankKnownPorts(const std::vector<std::string>& mappedNames, std::vector<DeviceInfo>& mapping,
                     const std::vector<ConnectedPhone>& phones) {
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        if (!HeldByPhone(mappedNames[i], phones)) continue;
        mapping[i].portName.clear();
        mapping[i].deviceName.clear();
    }
}

}  // namespace

// Whatever the counts: a port a known phone holds is never a new phone's,
// and a presence mark left from an earlier read would drop the wrong phone.
void ReconcileMappingList(std::vector<DeviceInfo>& mapping, std::vector<ConnectedPhone>& phones) {
    // With ports A and B mapped and phones on B and C, B's phone gets 1, C's gets 0 and only A's
    // record keeps its names.
    std::vector<std::string> mappedNames = NarrowPortNames(mapping);
    MarkPresence(mappedNames, phones);
    BlankKnownPorts(mappedNames, mapping, phones);
}

}  // namespace rvx
