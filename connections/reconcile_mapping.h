#pragma once
// Lines the fresh port mapping up with the accepted phones: with more mapped
// ports than phones, the ports of known phones are blanked so only new ones
// stay; with fewer, phones whose port is no longer mapped are marked absent.
// Port names are compared as ANSI code page texts, exactly.
#include <vector>

#include "connections/connected_phone_list.h"
#include "connections/device_info_list.h"

namespace rvx {

void ReconcileMappingList(std::vector<DeviceInfo>& mapping, std::vector<ConnectedPhone>& phones);

}  // namespace rvx
