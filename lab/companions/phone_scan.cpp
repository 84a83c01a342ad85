// PhoneScan: the lab counts the phones present under the names asked for.
#include <memory>

#include "companions/phone_detect.h"
#include "lab/companions/instance_registry.h"
#include "phone_lab/service.h"

namespace {

class LabPhoneDetect final : public PhoneDetect {
public:
    // `names` carries no length of its own: it must hold kModelUsbNameCount entries. `detail` and
    // `detailSize` are not used, so the caller's buffer stays as it was.
    int GetDeviceList(const char* const* names, int* count, char* detail, int detailSize) override {
        return PhoneLabService_CountDevices(names, kModelUsbNameCount, count);
    }
};

rvx::lab::InstanceRegistry<PhoneDetect, LabPhoneDetect>& Detectors() {
    return rvx::lab::InstanceRegistry<PhoneDetect, LabPhoneDetect>::Shared();
}

}  // namespace

extern "C" {

RVX_COMPANION_API PhoneDetect* CreatePhoneDetect() {
    if (PhoneLabService_CreateDetect() != PHONE_LAB_OK) return nullptr;
    try {
        return Detectors().Add(std::make_unique<LabPhoneDetect>());
    } catch (...) {
        // The lab gave out no handle for a detector, so there is nothing to give back here.
        return nullptr;
    }
}

RVX_COMPANION_API void ReleasePhoneDetect(PhoneDetect* detect) {
    // Counted for every call, even with a null or unlisted pointer. The owner that Take returns is
    // a temporary, so a listed detector is destroyed at the end of the next statement.
    PhoneLabService_ReleaseDetect();
    Detectors().Take(detect);
}

}  // extern "C"
