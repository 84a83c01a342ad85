// PortMapping: the lab's mapped ports, handed to the caller's list. The list
// is touched only when the whole mapping is at hand.
#include "companions/port_mapping.h"
#include "lab/companions/text_pairs.h"

extern "C" {

RVX_COMPANION_API int GetMapingList(DeviceInfoSink* list) {
    return rvx::lab::TextPairs::FillList(list, &PhoneLabService_VisitPorts);
}

}  // extern "C"
