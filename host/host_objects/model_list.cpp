/*
 * Catalogue that the module fills: AddModel creates an empty entry, and the module then sets its
 * name, image, devices and flags through the returned pointer. List and entries log separately.
 */
#include "host/host_objects/model_list.h"

#include <memory>

#include "host/host_objects/bytes.h"
#include "host/host_objects/text.h"

namespace rvx::hostobj {

void HostModelEntry::Placeholder1() { Log(L"Placeholder1"); }
void HostModelEntry::Placeholder3() { Log(L"Placeholder3"); }
void HostModelEntry::Placeholder5() { Log(L"Placeholder5"); }
void HostModelEntry::Placeholder6() { Log(L"Placeholder6"); }

IStringList* HostModelEntry::GetConnectionDevices() {
    Log(L"GetConnectionDevices");
    return &devices_;
}

IFunctionSupport* HostModelEntry::GetFunctionSupport() {
    Log(L"GetFunctionSupport");
    return &functions_;
}

void HostModelEntry::SetModelName(const wchar_t* text) {
    Log(L"SetModelName", text);
    name_ = CopyText(text);
}

void HostModelEntry::SetModelImage(const char* data, int size) {
    Log(L"SetModelImage", static_cast<const void*>(data), size);
    // The size stays a signed int here, so -1 gives an empty image instead of turning into a huge
    // count.
    image_ = CopyBytes(data, size);
}

void HostModelList::Placeholder1() { Log(L"Placeholder1"); }
void HostModelList::Placeholder2() { Log(L"Placeholder2"); }

IModelEntry* HostModelList::AddModel() {
    Log(L"AddModel");
    // After FailAfter(2) two calls succeed and the third gives null, though it is still logged.
    // Without a limit this check never refuses.
    if (limit_ && entries_.Size() >= *limit_) return nullptr;
    return entries_.Append(std::make_unique<HostModelEntry>());
}

}  // namespace rvx::hostobj
