// PortMapping: the lab's mapped ports, handed to the caller's list. The list
// is touched only when the whole mapping is at hand.
#include "companions/port_mapping.h"
#include "lab/companions/text_pairs.h"

extern "C" {

RVX_COMPANION_API int GetMapingList(DeviceInfoSink* list) {
    try {
        rvx::lab::TextPairs records;
        int result = records.Collect(&PhoneLabService_VisitPorts, list != nullptr);
        if (result != PHONE_LAB_OK) return result;
        list->Clear();
        for (const auto& [portName, deviceName] : records.pairs) list->Add(portName.c_str(), deviceName.c_str());
        return PHONE_LAB_OK;
    } catch (...) {
        return PHONE_LAB_INTERNAL_ERROR;
    }
}

}  // extern "C"
