// The one file that calls the flashing library's exported functions.
#include "product/flashing/system_flash_calls.h"

namespace rvx {
namespace {

class ImportedFlashCalls final : public FlashCalls {
public:
    VarnUsbFlash* CreateFlasher() override { return ::CreateVarnUsbFlash(); }
    void ReleaseFlasher(VarnUsbFlash* flasher) override { ::ReleaseVarnUsbFlash(flasher); }
    int ListenMessages(EventListener* listener) override { return ::VarnListenMessages(listener); }
    int CancelListenMessages(EventListener* listener) override { return ::VarnCancelListenMessages(listener); }
    int ListenForUsb(EventListener* listener) override { return ::VarnListenForUsb(listener); }
    int CancelListenForUsb(EventListener* listener) override { return ::VarnCancelListenForUsb(listener); }
};

}  // namespace

FlashCalls& SystemFlashCalls() {
    static ImportedFlashCalls calls;  // stateless; nothing to tear down
    return calls;
}

}  // namespace rvx
