#pragma once
// PhoneScan: counts the phone devices present on the USB bus.
#include "companions/companion_api.h"

constexpr int kModelUsbNameCount = 6;

class PhoneDetect {
public:
    // `names`: the six model USB device names. `detail` is not used by the module.
    virtual int GetDeviceList(const char* const* names, int* count, char* detail, int detailSize) = 0;
};

extern "C" {
RVX_COMPANION_API PhoneDetect* CreatePhoneDetect();
RVX_COMPANION_API void ReleasePhoneDetect(PhoneDetect* detect);
}
