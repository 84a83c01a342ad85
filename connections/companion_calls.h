#pragma once
// The companion library functions the connection code calls, behind one
// seam: the module passes SystemCompanions() (the real imports), tests pass
// fakes. Objects the companions hand out (DataAdapter, PhoneDetect) are
// called through their own interfaces.
#include "companions/data_adapter.h"
#include "companions/phone_detect.h"
#include "companions/port_mapping.h"

namespace rvx {

class CompanionCalls {
public:
    virtual ~CompanionCalls() = default;
    virtual int CreateDataAdapter(DataAdapter** adapter, int port) = 0;
    virtual int ReleaseDataAdapter(DataAdapter** adapter) = 0;
    virtual PhoneDetect* CreatePhoneDetect() = 0;
    virtual void ReleasePhoneDetect(PhoneDetect* detect) = 0;
    virtual int GetMapingList(DeviceInfoSink* list) = 0;
};

}  // namespace rvx
