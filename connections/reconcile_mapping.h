#pragma once
// Lines a fresh port mapping up with the accepted phones, whatever the two
// counts: each phone is marked present exactly when its port is mapped, and
// the mapped ports of known phones are blanked, so only ports no known phone
// holds stay. Port names are compared as ANSI code page texts, exactly.
#include <vector>

#include "connections/connected_phone_list.h"
#include "connections/device_info_list.h"

namespace rvx {

void ReconcileMappingList(std::vector<DeviceInfo>& mapping, std::vector<ConnectedPhone>& phones);

}  // namespace rvx
