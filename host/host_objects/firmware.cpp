/*
 * Firmware version texts and the list that owns such versions. Getters and setters for the four
 * texts funnel into Get and Set, which build the logged name from kFieldNames.
 */
#include "host/host_objects/firmware.h"

#include "host/host_objects/text.h"

namespace rvx::hostobj {
namespace {

// Indexed by Field, so the order must match that enum: kVariant is 2 and logs as "GetVariant".
const wchar_t* const kFieldNames[] = {L"Id", L"Name", L"Variant", L"Description"};

}  // namespace

const wchar_t* HostFirmwareVersion::Get(Field field) {
    Log(std::wstring(L"Get") + kFieldNames[field]);
    return fields_[field].c_str();
}

void HostFirmwareVersion::Set(Field field, const wchar_t* text) {
    Log(std::wstring(L"Set") + kFieldNames[field], text);
    fields_[field] = CopyText(text);
}

int HostFirmwareVersionList::GetCount() {
    Log(L"GetCount");
    return items_.Count();
}

IFirmwareVersion* HostFirmwareVersionList::GetAt(unsigned int index) {
    Log(L"GetAt", index);
    // Index 2 in a list of two gives null, and the call is logged all the same.
    return items_.At(index);
}

IFirmwareVersion* HostFirmwareVersionList::Add(const wchar_t* id, const wchar_t* name, const wchar_t* variant,
                                               const wchar_t* description) {
    Log(L"Add", id, name, variant, description);
    return items_.Append(
        std::make_unique<HostFirmwareVersion>(CopyText(id), CopyText(name), CopyText(variant), CopyText(description)));
}

}  // namespace rvx::hostobj
