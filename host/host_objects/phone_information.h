#pragma once
// The host's phone information, with its parts embedded as a real host keeps
// them: each duplicated getter returns the same embedded member.
#include <string>

#include "host/host_objects/backup_options.h"
#include "host/host_objects/binary.h"
#include "host/host_objects/call_log.h"
#include "host/host_objects/firmware.h"
#include "host/host_objects/function_support.h"
#include "host/host_objects/phone_identifier.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostPhoneInformation final : public IPhoneInformation, public Logged {
public:
    IPhoneIdentifier* GetPhoneIdentifier() override;
    IPhoneIdentifier* GetPhoneIdentifierAgain() override;
    IFirmwareVersion* GetFirmwareVersion() override;
    IFirmwareVersion* GetFirmwareVersionAgain() override;
    void SetHardwareId(const wchar_t* text) override { Set(kHardwareId, text); }
    const wchar_t* GetHardwareId() override { return Get(kHardwareId); }
    void SetPhoneModel(const wchar_t* text) override { Set(kPhoneModel, text); }
    const wchar_t* GetPhoneModel() override { return Get(kPhoneModel); }
    void SetImei(const wchar_t* text) override { Set(kImei, text); }
    const wchar_t* GetImei() override { return Get(kImei); }
    IPartialBackupOptionList* GetBackupOptions() override;
    IPartialBackupOptionList* GetBackupOptionsAgain() override;
    IFunctionSupport* GetFunctionSupport() override;
    IFunctionSupport* GetFunctionSupportAgain() override;
    // Copies the bytes into the embedded image without logging on the image
    // itself: its log holds only what the module calls on it.
    IBinary* SetImage(const char* data, unsigned int size) override;
    IBinary* GetImage() override;

    HostPhoneIdentifier& Identifier() { return identifier_; }
    HostFirmwareVersion& Firmware() { return firmware_; }
    HostPartialBackupOptionList& BackupOptions() { return backupOptions_; }
    HostFunctionSupport& Functions() { return functions_; }
    HostBinary& Image() { return image_; }
    const std::wstring& HardwareId() const { return texts_[kHardwareId]; }
    const std::wstring& PhoneModel() const { return texts_[kPhoneModel]; }
    const std::wstring& Imei() const { return texts_[kImei]; }

private:
    enum Text { kHardwareId, kPhoneModel, kImei, kTextCount };
    const wchar_t* Get(Text which);
    void Set(Text which, const wchar_t* text);

    HostPhoneIdentifier identifier_;
    HostFirmwareVersion firmware_;
    HostPartialBackupOptionList backupOptions_;
    HostFunctionSupport functions_;
    std::wstring texts_[kTextCount];
    HostBinary image_;
};

}  // namespace rvx::hostobj
