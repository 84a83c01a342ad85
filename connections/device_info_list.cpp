/*
 * Stores the mapping records the port library reports, keeping a null name as empty text.
 */
#include "connections/device_info_list.h"

namespace rvx {

void DeviceInfoList::Clear() { records_.clear(); }

void DeviceInfoList::Add(const wchar_t* portName, const wchar_t* deviceName) {
    try {
        records_.push_back({portName ? portName : L"", deviceName ? deviceName : L""});
    } catch (...) {
    }
}

}  // namespace rvx
