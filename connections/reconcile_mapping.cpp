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

void BlankKnownPorts(std::vector<DeviceInfo>& mapping, const std::vector<ConnectedPhone>& phones) {
    std::vector<std::string> names = NarrowPortNames(mapping);
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        if (!HeldByPhone(names[i], phones)) continue;
        mapping[i].portName.clear();
        mapping[i].deviceName.clear();
    }
}

void MarkUnmappedPhones(const std::vector<DeviceInfo>& mapping, std::vector<ConnectedPhone>& phones) {
    std::vector<std::string> names = NarrowPortNames(mapping);
    for (ConnectedPhone& phone : phones)
        if (std::find(names.begin(), names.end(), phone.portName) == names.end()) phone.present = 0;
}

}  // namespace

void ReconcileMappingList(std::vector<DeviceInfo>& mapping, std::vector<ConnectedPhone>& phones) {
    if (mapping.size() > phones.size())
        BlankKnownPorts(mapping, phones);
    else if (mapping.size() < phones.size())
        MarkUnmappedPhones(mapping, phones);
}

}  // namespace rvx
