// UsbFlasher: each VarnUsbFlash is a lab handle; the lab plays the phone in
// flashing mode and calls the listeners on threads of its own.
#include <memory>

#include "companions/usb_flash.h"
#include "lab/companions/instance_registry.h"
#include "lab/companions/text_pairs.h"
#include "phone_lab/service.h"

namespace {

// Like the data adapter, a thin holder of a handle: its destructor releases nothing in the lab, so
// the handle must be passed to PhoneLabService_ReleaseFlasher separately.
class LabUsbFlash final : public VarnUsbFlash {
public:
    explicit LabUsbFlash(int handle) : handle_(handle) {}
    int Handle() const { return handle_; }

    // No handle is passed, so the ports do not depend on which flasher is asked or on whether it
    // has a device open.
    int GetPortInfo(PortInfoSink* ports) override {
        return rvx::lab::TextPairs::FillList(ports, &PhoneLabService_VisitFlashPorts);
    }
    int OpenDevice(const wchar_t* text) override { return PhoneLabService_OpenDevice(handle_, text); }
    // The listener is called on the lab's threads, so its code must be ready to run beside the
    // thread that called FlashDevice.
    int FlashDevice(const VarnFlashFiles* files, EventListener* listener) override {
        return PhoneLabService_FlashDevice(handle_, files, listener);
    }
    int CloseDevice() override { return PhoneLabService_CloseDevice(handle_); }

private:
    int handle_;
};

// No handle is 0, so releasing it only counts the call.
constexpr int kNoHandle = 0;

rvx::lab::InstanceRegistry<VarnUsbFlash, LabUsbFlash>& Flashers() {
    return rvx::lab::InstanceRegistry<VarnUsbFlash, LabUsbFlash>::Shared();
}

}  // namespace

extern "C" {

RVX_COMPANION_API VarnUsbFlash* CreateVarnUsbFlash() {
    int handle = kNoHandle;
    if (PhoneLabService_CreateFlasher(&handle) != PHONE_LAB_OK) return nullptr;
    try {
        return Flashers().Add(std::make_unique<LabUsbFlash>(handle));
    } catch (...) {
        // Without this the lab would go on counting a live flasher that no caller can reach.
        PhoneLabService_ReleaseFlasher(handle);
        return nullptr;
    }
}

RVX_COMPANION_API void ReleaseVarnUsbFlash(VarnUsbFlash* flasher) {
    // Take has let go of the registry's mutex before the lab is called. That matters because the
    // lab may wait for a status callback on another thread, and that callback can still create or
    // release other flashers meanwhile.
    std::unique_ptr<LabUsbFlash> instance = Flashers().Take(flasher);
    PhoneLabService_ReleaseFlasher(instance ? instance->Handle() : kNoHandle);
}

// The four listen functions take no flasher: a subscription belongs to the library and is
// identified by its kind and the listener pointer.
RVX_COMPANION_API int VarnListenMessages(EventListener* listener) {
    return PhoneLabService_Listen(PHONE_LAB_LISTEN_MESSAGES, listener);
}
RVX_COMPANION_API int VarnCancelListenMessages(EventListener* listener) {
    return PhoneLabService_CancelListen(PHONE_LAB_CANCEL_LISTEN_MESSAGES, listener);
}
RVX_COMPANION_API int VarnListenForUsb(EventListener* listener) {
    return PhoneLabService_Listen(PHONE_LAB_LISTEN_FOR_USB, listener);
}
RVX_COMPANION_API int VarnCancelListenForUsb(EventListener* listener) {
    return PhoneLabService_CancelListen(PHONE_LAB_CANCEL_LISTEN_FOR_USB, listener);
}

}  // extern "C"
