#pragma once
// Calls the companion libraries the way the module does: the six USB names
// in 20-byte buffers, a 100-byte model name buffer, a growable mapping list.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "companions/data_adapter.h"
#include "companions/phone_detect.h"
#include "companions/port_mapping.h"
#include "connections/model_usb_names.h"
#include "connections/port_number.h"
#include "platform/platform.h"

namespace lab_test {

// The six USB names in their buffers, as the module's scan passes them.
using UsbNames = rvx::ModelUsbNames;

// The count of phones present; `result` receives GetDeviceList's result.
inline int DetectedCount(int* result = nullptr) {
    PhoneDetect* detect = CreatePhoneDetect();
    if (!detect) return -1;
    UsbNames names;
    int count = -1;
    char detail[64] = {};
    int code = detect->GetDeviceList(names.Pointers(), &count, detail, sizeof detail);
    if (result) *result = code;
    ReleasePhoneDetect(detect);
    return count;
}

struct PortRecord {
    std::wstring portName;
    std::wstring deviceName;
    bool operator==(const PortRecord& other) const {
        return portName == other.portName && deviceName == other.deviceName;
    }
};

class MappingList : public DeviceInfoSink {
public:
    void Clear() override { records.clear(); }
    void Add(const wchar_t* portName, const wchar_t* deviceName) override { records.push_back({portName, deviceName}); }
    std::vector<PortRecord> records;
};

inline std::vector<PortRecord> Mapping(int* result = nullptr) {
    MappingList list;
    int code = GetMapingList(&list);
    if (result) *result = code;
    return list.records;
}

// The port the module opens for a mapped port name, by the module's own
// rule (on the name as the module narrows it); -1 for none.
inline int PortNumberOf(const std::wstring& portName) {
    return rvx::PortNumberOf(rvx::platform::WideToAnsi(portName)).value_or(-1);
}

using TextRead = int (DataAdapter::*)(char*, int);

// One DataAdapter, created for a port and opened as the listener does;
// closed and released when it goes.
class Adapter {
public:
    Adapter(int port, const char* connectionId = "USB 65") {
        createResult = CreateDataAdapter(&adapter, port);
        if (createResult == 0) openResult = adapter->OpenPort(port, connectionId);
    }
    ~Adapter() {
        if (!adapter) return;
        adapter->ClosePort();
        ReleaseDataAdapter(&adapter);
    }
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;

    bool Open() const { return createResult == 0 && openResult == 0; }

    // The text up to the first zero byte of a zero-filled buffer of `size`.
    std::string Read(TextRead read, int size = kModelNameBufferSize, int* result = nullptr) {
        std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
        int code = (adapter->*read)(buffer.data(), size);
        if (result) *result = code;
        return std::string(buffer.data());
    }
    int ReadResult(TextRead read, int size = kModelNameBufferSize) {
        int result = -1;
        Read(read, size, &result);
        return result;
    }
    std::string LastError() { return Read(&DataAdapter::GetLastErrorText, kIdentityTextBufferSize); }

    DataAdapter* adapter = nullptr;
    int createResult = -1;
    int openResult = -1;
};

}  // namespace lab_test
