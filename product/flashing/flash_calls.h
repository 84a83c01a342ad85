#pragma once
// The flashing library's exported functions behind one seam: the module
// passes SystemFlashCalls() (the real imports), tests may pass fakes. The
// flasher objects it hands out are called through their own interface.
#include "companions/usb_flash.h"

namespace rvx {

class FlashCalls {
public:
    virtual ~FlashCalls() = default;
    // Null when the library makes none.
    virtual VarnUsbFlash* CreateFlasher() = 0;
    virtual void ReleaseFlasher(VarnUsbFlash* flasher) = 0;
    virtual int ListenMessages(EventListener* listener) = 0;
    virtual int CancelListenMessages(EventListener* listener) = 0;
    virtual int ListenForUsb(EventListener* listener) = 0;
    virtual int CancelListenForUsb(EventListener* listener) = 0;
};

}  // namespace rvx
