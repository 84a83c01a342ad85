/*
 * Gathers a display name, connection devices, support flags and an image for one model. The module
 * reaches the devices and flags through interface pointers to embedded members, so what it writes
 * there shows up directly in the host's accessors.
 */
#pragma once
// The host's description of one phone model, filled by the extended
// interface's model query.
#include <string>
#include <vector>

#include "host/host_objects/call_log.h"
#include "host/host_objects/function_support.h"
#include "host/host_objects/strings.h"
#include "rvx/host.h"

namespace rvx::hostobj {

class HostModelInfo final : public IModelInfo, public Logged {
public:
    explicit HostModelInfo(std::wstring displayName = {}) : displayName_(std::move(displayName)) {}

    const wchar_t* GetDisplayName() override;
    void SetDisplayName(const wchar_t* text) override;
    IStringList* GetConnectionDevices() override;
    void Placeholder4() override;
    IFunctionSupport* GetFunctionSupport() override;
    void Placeholder6() override;
    void SetImage(const char* data, unsigned int size) override;

    const std::wstring& DisplayName() const { return displayName_; }
    // The same object the module gets from GetConnectionDevices, but fetching it here adds nothing
    // to the log.
    HostStringList& ConnectionDevices() { return devices_; }
    HostFunctionSupport& Functions() { return functions_; }
    const std::vector<char>& Image() const { return image_; }

private:
    std::wstring displayName_;
    HostStringList devices_;
    HostFunctionSupport functions_;
    std::vector<char> image_;
};

}  // namespace rvx::hostobj
