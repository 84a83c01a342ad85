/*
 * Serves the phone's texts and embedded parts to the module. Part getters log their own name and
 * return a pointer to a member, so changes made through one pointer are seen through its "Again"
 * twin. The three texts share Get and Set.
 */
#include "host/host_objects/phone_information.h"

#include "host/host_objects/text.h"

namespace rvx::hostobj {
namespace {

// Indexed by Text, so both must keep the same order.
const wchar_t* const kTextNames[] = {L"HardwareId", L"PhoneModel", L"Imei"};

}  // namespace

IPhoneIdentifier* HostPhoneInformation::GetPhoneIdentifier() {
    Log(L"GetPhoneIdentifier");
    return &identifier_;
}

IPhoneIdentifier* HostPhoneInformation::GetPhoneIdentifierAgain() {
    Log(L"GetPhoneIdentifierAgain");
    // Same object as GetPhoneIdentifier, under a different logged name, so a test can tell which
    // of the two was called.
    return &identifier_;
}

IFirmwareVersion* HostPhoneInformation::GetFirmwareVersion() {
    Log(L"GetFirmwareVersion");
    return &firmware_;
}

IFirmwareVersion* HostPhoneInformation::GetFirmwareVersionAgain() {
    Log(L"GetFirmwareVersionAgain");
    return &firmware_;
}

IPartialBackupOptionList* HostPhoneInformation::GetBackupOptions() {
    Log(L"GetBackupOptions");
    return &backupOptions_;
}

IPartialBackupOptionList* HostPhoneInformation::GetBackupOptionsAgain() {
    Log(L"GetBackupOptionsAgain");
    return &backupOptions_;
}

IFunctionSupport* HostPhoneInformation::GetFunctionSupport() {
    Log(L"GetFunctionSupport");
    return &functions_;
}

IFunctionSupport* HostPhoneInformation::GetFunctionSupportAgain() {
    Log(L"GetFunctionSupportAgain");
    return &functions_;
}

IBinary* HostPhoneInformation::SetImage(const char* data, unsigned int size) {
    Log(L"SetImage", static_cast<const void*>(data), size);
    image_.Assign(data, size);
    // Gives back the embedded image just filled, the same pointer GetImage returns; this object
    // keeps ownership.
    return &image_;
}

IBinary* HostPhoneInformation::GetImage() {
    Log(L"GetImage");
    return &image_;
}

const wchar_t* HostPhoneInformation::Get(Text which) {
    Log(std::wstring(L"Get") + kTextNames[which]);
    // The pointer refers to the stored string, so it holds only until that text is set again.
    return texts_[which].c_str();
}

void HostPhoneInformation::Set(Text which, const wchar_t* text) {
    Log(std::wstring(L"Set") + kTextNames[which], text);
    texts_[which] = CopyText(text);
}

}  // namespace rvx::hostobj
