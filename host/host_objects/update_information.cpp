/*
 * Stores the update text and flags it is given, and lends out a version list for the caller to
 * fill in place.
 */
#include "host/host_objects/update_information.h"

#include "host/host_objects/text.h"

namespace rvx::hostobj {

IFirmwareVersionList* HostUpdateInformation::GetFirmwareVersionList() {
    Log(L"GetFirmwareVersionList");
    // Points at a member, so the caller must not delete it or use it after this object is gone.
    return &versions_;
}

IFirmwareVersionList* HostUpdateInformation::GetFirmwareVersionListAgain() {
    Log(L"GetFirmwareVersionListAgain");
    return &versions_;
}

void HostUpdateInformation::SetUpdateText(const wchar_t* text) {
    Log(L"SetUpdateText", text);
    text_ = CopyText(text);
}

void HostUpdateInformation::SetFirmwareUpdateRecommended(int value) {
    Log(L"SetFirmwareUpdateRecommended", value);
    recommended_ = value;
}

void HostUpdateInformation::SetHighLevelUpdateSupported(int value) {
    Log(L"SetHighLevelUpdateSupported", value);
    highLevel_ = value;
}

}  // namespace rvx::hostobj
