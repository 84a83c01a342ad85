/*
 * Implements the phone's identity texts, its support flags and the information object that gathers
 * them. The information object embeds its parts and hands out their addresses, so a caller fills
 * the identifier, firmware version, flags and backup options in place, with no step to store them
 * back. The hardware id, model and IMEI are set directly as copied texts. The picture goes through
 * CBinary, which keeps its own copy of the bytes.
 */
#include "values/phone_info.h"

#include "values/text.h"

namespace rvx {

const wchar_t* CPhoneIdentifier::GetId1() { return id1_.c_str(); }
const wchar_t* CPhoneIdentifier::GetId2() { return id2_.c_str(); }
const wchar_t* CPhoneIdentifier::GetId3() { return id3_.c_str(); }
void CPhoneIdentifier::SetId1(const wchar_t* text) { AssignText(id1_, text); }
void CPhoneIdentifier::SetId2(const wchar_t* text) { AssignText(id2_, text); }
void CPhoneIdentifier::SetId3(const wchar_t* text) { AssignText(id3_, text); }

// Flags are kept as plain ints and not reduced to 0 or 1, so a getter returns exactly what was
// set.
void CFunctionSupport::SetSupportFlag1(int value) { flag1_ = value; }
void CFunctionSupport::SetSupportFlag2(int value) { flag2_ = value; }
void CFunctionSupport::SetSupportFlag3(int value) { flag3_ = value; }
void CFunctionSupport::SetSupportFlag4(int value) { flag4_ = value; }
void CFunctionSupport::SetSupportFlag5(int value) { flag5_ = value; }
void CFunctionSupport::SetSupportFlag6(int value) { flag6_ = value; }
int CFunctionSupport::GetSupportFlag1() { return flag1_; }
int CFunctionSupport::GetSupportFlag2() { return flag2_; }
int CFunctionSupport::GetSupportFlag3() { return flag3_; }
int CFunctionSupport::GetSupportFlag4() { return flag4_; }
int CFunctionSupport::GetSupportFlag5() { return flag5_; }
int CFunctionSupport::GetSupportFlag6() { return flag6_; }

// Null data with size 0 is the empty state: until SetImage succeeds, GetImage returns an object
// whose data is null and size is 0.
CPhoneInformation::CPhoneInformation() { image_.SetData(nullptr, 0); }

// Never null, even before any id is set; the texts are then simply empty.
IPhoneIdentifier* CPhoneInformation::GetPhoneIdentifier() { return &identifier_; }
IPhoneIdentifier* CPhoneInformation::GetPhoneIdentifierAgain() { return &identifier_; }
IFirmwareVersion* CPhoneInformation::GetFirmwareVersion() { return &firmwareVersion_; }
IFirmwareVersion* CPhoneInformation::GetFirmwareVersionAgain() { return &firmwareVersion_; }
void CPhoneInformation::SetHardwareId(const wchar_t* text) { AssignText(hardwareId_, text); }
const wchar_t* CPhoneInformation::GetHardwareId() { return hardwareId_.c_str(); }
void CPhoneInformation::SetPhoneModel(const wchar_t* text) { AssignText(phoneModel_, text); }
const wchar_t* CPhoneInformation::GetPhoneModel() { return phoneModel_.c_str(); }
// Changes only this text. The identifier's id 1 is separate storage, so code that wants both to
// agree must set both.
void CPhoneInformation::SetImei(const wchar_t* text) { AssignText(imei_, text); }
const wchar_t* CPhoneInformation::GetImei() { return imei_.c_str(); }
IPartialBackupOptionList* CPhoneInformation::GetBackupOptions() { return &backupOptions_; }
IPartialBackupOptionList* CPhoneInformation::GetBackupOptionsAgain() { return &backupOptions_; }
IFunctionSupport* CPhoneInformation::GetFunctionSupport() { return &functionSupport_; }
IFunctionSupport* CPhoneInformation::GetFunctionSupportAgain() { return &functionSupport_; }

// Replaces the former picture, which ends any pointer taken earlier from its GetData. The returned
// IBinary is the same object every time and is never null, so failure shows only in the size: null
// data with size 500, or no memory for the copy, gives size 0.
IBinary* CPhoneInformation::SetImage(const char* data, unsigned int size) {
    image_.SetData(data, size);
    return &image_;
}

IBinary* CPhoneInformation::GetImage() { return &image_; }

}  // namespace rvx
