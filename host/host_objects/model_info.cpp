/*
 * Logs each module call on a model description, then reads or replaces the matching member.
 */
#include "host/host_objects/model_info.h"

#include "host/host_objects/bytes.h"
#include "host/host_objects/text.h"

namespace rvx::hostobj {

const wchar_t* HostModelInfo::GetDisplayName() {
    Log(L"GetDisplayName");
    return displayName_.c_str();
}

void HostModelInfo::SetDisplayName(const wchar_t* text) {
    Log(L"SetDisplayName", text);
    displayName_ = CopyText(text);
}

IStringList* HostModelInfo::GetConnectionDevices() {
    Log(L"GetConnectionDevices");
    // The list is embedded here, so the pointer lives as long as this object and the caller must
    // not delete it.
    return &devices_;
}

void HostModelInfo::Placeholder4() { Log(L"Placeholder4"); }

IFunctionSupport* HostModelInfo::GetFunctionSupport() {
    Log(L"GetFunctionSupport");
    return &functions_;
}

void HostModelInfo::Placeholder6() { Log(L"Placeholder6"); }

void HostModelInfo::SetImage(const char* data, unsigned int size) {
    Log(L"SetImage", static_cast<const void*>(data), size);
    // Replaces the whole image; a null block or size 0 clears an earlier one.
    image_ = CopyBytes(data, size);
}

}  // namespace rvx::hostobj
