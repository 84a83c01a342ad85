// PortMapping: the lab's mapped ports, handed to the caller's list. The list
// is touched only when the whole mapping is at hand.
#include <string>
#include <utility>
#include <vector>

#include "companions/port_mapping.h"
#include "phone_lab/service.h"

namespace {

struct Records {
    std::vector<std::pair<std::wstring, std::wstring>> ports;
    bool complete = true;
};

// Called from the lab's library: nothing may leave it.
void Collect(void* context, const wchar_t* portName, const wchar_t* deviceName) noexcept {
    auto* records = static_cast<Records*>(context);
    try {
        records->ports.emplace_back(portName, deviceName);
    } catch (...) {
        records->complete = false;
    }
}

}  // namespace

extern "C" {

RVX_COMPANION_API int GetMapingList(DeviceInfoSink* list) {
    try {
        Records records;
        int result = PhoneLabService_VisitPorts(list ? &Collect : nullptr, &records);
        if (result != PHONE_LAB_OK) return result;
        if (!records.complete) return PHONE_LAB_INTERNAL_ERROR;
        list->Clear();
        for (const auto& [portName, deviceName] : records.ports) list->Add(portName.c_str(), deviceName.c_str());
        return PHONE_LAB_OK;
    } catch (...) {
        return PHONE_LAB_INTERNAL_ERROR;
    }
}

}  // extern "C"
