#pragma once
// PortMapping: the serial ports the phones' USB links are mapped to.
#include "companions/companion_api.h"

// The caller's growable list of DeviceInfo records; the library only calls
// through it, so the list is grown by its owner's runtime.
class DeviceInfoSink {
public:
    virtual void Clear() = 0;
    // portName ends with "COM", the port number and exactly one more character.
    virtual void Add(const wchar_t* portName, const wchar_t* deviceName) = 0;
};

extern "C" {
// Replaces the sink's content with one record per mapped port.
RVX_COMPANION_API int GetMapingList(DeviceInfoSink* list);
}
