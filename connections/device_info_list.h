#pragma once
// The port mapping as the listener keeps it: one record per mapped port,
// filled by the port mapping library through DeviceInfoSink.
#include <string>
#include <vector>

#include "companions/port_mapping.h"

namespace rvx {

struct DeviceInfo {
    std::wstring portName;
    std::wstring deviceName;
};

class DeviceInfoList final : public DeviceInfoSink {
public:
    // Called by the companion: never throw back into it. A record that cannot
    // be stored (memory exhausted) is left out.
    void Clear() override;
    void Add(const wchar_t* portName, const wchar_t* deviceName) override;

    std::vector<DeviceInfo>& Records() { return records_; }
    const std::vector<DeviceInfo>& Records() const { return records_; }

private:
    std::vector<DeviceInfo> records_;
};

}  // namespace rvx
