#pragma once
// What the module reports about a connected phone: its identity texts, its
// capability flags, and the information object that embeds them.
#include <string>

#include "rvx/values.h"
#include "values/firmware.h"
#include "values/strings.h"

namespace rvx {

// The module writes the IMEI into id 1 and leaves ids 2 and 3 alone.
class CPhoneIdentifier final : public IPhoneIdentifier {
public:
    CPhoneIdentifier() = default;

    const wchar_t* GetId1() override;
    const wchar_t* GetId2() override;
    const wchar_t* GetId3() override;
    void SetId1(const wchar_t* text) override;
    void SetId2(const wchar_t* text) override;
    void SetId3(const wchar_t* text) override;

private:
    std::wstring id1_;
    std::wstring id2_;
    std::wstring id3_;
};

// Six flags, all 0 until set; each setter stores its value unchanged.
class CFunctionSupport final : public IFunctionSupport {
public:
    CFunctionSupport() = default;

    void SetSupportFlag1(int value) override;
    void SetSupportFlag2(int value) override;
    void SetSupportFlag3(int value) override;
    void SetSupportFlag4(int value) override;
    void SetSupportFlag5(int value) override;
    void SetSupportFlag6(int value) override;
    int GetSupportFlag1() override;
    int GetSupportFlag2() override;
    int GetSupportFlag3() override;
    int GetSupportFlag4() override;
    int GetSupportFlag5() override;
    int GetSupportFlag6() override;

private:
    int flag1_ = 0;
    int flag2_ = 0;
    int flag3_ = 0;
    int flag4_ = 0;
    int flag5_ = 0;
    int flag6_ = 0;
};

// Every member is embedded: the interface getters return the member itself,
// valid as long as this object lives, and the paired positions return the
// same pointer.
class CPhoneInformation final : public IPhoneInformation {
public:
    CPhoneInformation();

    IPhoneIdentifier* GetPhoneIdentifier() override;
    IPhoneIdentifier* GetPhoneIdentifierAgain() override;
    IFirmwareVersion* GetFirmwareVersion() override;
    IFirmwareVersion* GetFirmwareVersionAgain() override;
    void SetHardwareId(const wchar_t* text) override;
    const wchar_t* GetHardwareId() override;
    void SetPhoneModel(const wchar_t* text) override;
    const wchar_t* GetPhoneModel() override;
    void SetImei(const wchar_t* text) override;
    const wchar_t* GetImei() override;
    IPartialBackupOptionList* GetBackupOptions() override;
    IPartialBackupOptionList* GetBackupOptionsAgain() override;
    IFunctionSupport* GetFunctionSupport() override;
    IFunctionSupport* GetFunctionSupportAgain() override;
    IBinary* SetImage(const char* data, unsigned int size) override;
    IBinary* GetImage() override;

private:
    CPhoneIdentifier identifier_;
    CFirmwareVersion firmwareVersion_;  // the version now in the phone
    CPartialBackupOptionList backupOptions_;
    CFunctionSupport functionSupport_;
    std::wstring hardwareId_;
    std::wstring phoneModel_;  // model display name, chooses the model picture
    std::wstring imei_;
    CBinary image_;  // the picture of the phone model
};

}  // namespace rvx
