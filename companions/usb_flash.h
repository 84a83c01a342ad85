#pragma once
// UsbFlasher: writes firmware files into a phone in flashing mode.
#include "companions/companion_api.h"

enum EventKind { EUsbConnected = 0, EMessage = 1, EDebug = 2, EError = 3, EDeviceDebug = 4 };

// Status codes end with 1 (finished) or 2 (failed).
class EventListener {
public:
    virtual void OnStatus(int code) = 0;
    virtual void OnEvent(int kind, const wchar_t* text) = 0;
};

constexpr int kFlashPathSize = 260;
constexpr int kFlashFileSlotCount = 13;

struct FileSlot {
    wchar_t path[kFlashPathSize];
    int value1;
    int value2;
    unsigned char inUse;
};

struct VarnFlashFiles {
    FileSlot entries[kFlashFileSlotCount];
    unsigned char notRefurbish;  // 1 unless the run is a refurbish
    unsigned char alwaysOne;
    int alwaysZero;
};

// The caller's list of PortInfo records, grown by its owner.
class PortInfoSink {
public:
    virtual void Clear() = 0;
    // openText: what OpenDevice accepts; deviceName: the port's device name.
    virtual void Add(const wchar_t* openText, const wchar_t* deviceName) = 0;
};

class VarnUsbFlash {
public:
    virtual int GetPortInfo(PortInfoSink* ports) = 0;
    virtual int OpenDevice(const wchar_t* text) = 0;
    virtual int FlashDevice(const VarnFlashFiles* files, EventListener* listener) = 0;
    virtual int CloseDevice() = 0;
};

extern "C" {
RVX_COMPANION_API VarnUsbFlash* CreateVarnUsbFlash();
RVX_COMPANION_API void ReleaseVarnUsbFlash(VarnUsbFlash* flasher);
// The class's static operations.
RVX_COMPANION_API int VarnListenMessages(EventListener* listener);
RVX_COMPANION_API int VarnCancelListenMessages(EventListener* listener);
RVX_COMPANION_API int VarnListenForUsb(EventListener* listener);
RVX_COMPANION_API int VarnCancelListenForUsb(EventListener* listener);
}
