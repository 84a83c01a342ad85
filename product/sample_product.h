#pragma once
// CSampleProduct: the product of every supported model. One source per
// operation, one for what several of them use:
//   sample_product.cpp                       construction, IdentifyPhone, the port check, the locale texts, the
//                                            served models, the package reader and its scan, the offer settings
//   operations/get_phone_info.cpp            GetPhoneInfo with the model picture and the firmware offers
//   operations/get_phone_status.cpp          GetPhoneStatus
//   operations/get_firmware_update_info.cpp  GetFirmwareUpdateInfo with the sample rows
//   operations/phone_self_test.cpp           PhoneSelfTest
//   operations/backup_restore_user_data.cpp  BackupUserData, RestoreUserData
//   operations/phone_settings.cpp            GetSettingsDefinitions, GetSettingsDefaultValues, WriteSettings
//   operations/update_phone.cpp              UpdatePhone: the package choice and checks, restart and flashing
// The rules the operations apply, without a phone, are in rules/; the flash
// console and the seam over the flashing library in flashing/.
#include <memory>
#include <string>
#include <vector>

#include "product/phone_link.h"
#include "product/product.h"
#include "product/product_services.h"

namespace rvx {

class CVPLConfig;
class FlashConsole;
struct FirmwareFilter;
struct PackageEntry;

class CSampleProduct final : public CProduct {
public:
    // `lease` is the connection's adapter entry, which the factory took from
    // the adapter table (it makes no product when the entry is gone).
    CSampleProduct(std::wstring connectionId, const ConfigFile* localeTable, std::wstring workingFolder,
                   CSessionParameters* sessionParameters, AdapterLease lease, ProductServices services);
    ~CSampleProduct() override;

    int GetPhoneInfo(std::wstring callerId, int checkForUpdates, IPhoneInformation* info, int* updateInfoFilled,
                     IUpdateInformation* update, IString* errorText) override;
    int GetPhoneStatus(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                       HostChannel* hostChannel, int* firstValue, int* secondValue, IString* errorText) override;
    int GetFirmwareUpdateInfo(std::wstring callerId, std::wstring modelName, ProgressReporter* progress,
                              IUpdateInformation* updateInformation, PelmArg extra) override;
    int PhoneSelfTest(std::wstring callerId, ProgressReporter* progress, int* status, IBinary* resultFile,
                      IString* errorText) override;
    int BackupUserData(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                       HostChannel* hostChannel, int a4, PelmArg a5, IStringList* contentList, IString* backupId,
                       IString* errorText) override;
    int RestoreUserData(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                        HostChannel* hostChannel, std::wstring a4, PelmArg a5, IStringList* contentList,
                        IString* errorText) override;
    int UpdatePhone(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                    HostChannel* hostChannel, int a4, std::wstring a5, int nUpdateFirmware, int bRefurbish,
                    std::wstring firmwareId, std::wstring a9, IString* errorText) override;
    int GetSettingsDefinitions(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                               HostChannel* hostChannel, int withDefaults, IBinary* definitions, IBinary* defaultValues,
                               IString* errorText) override;
    int GetSettingsDefaultValues(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                                 HostChannel* hostChannel, int a4, IBinary* defaultValues, IString* errorText) override;
    int WriteSettings(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                      HostChannel* hostChannel, IBinary* settingsData, IString* errorText) override;
    // 0 when the identifier's first text is the IMEI the phone on this
    // connection reports now; else "Failed to identify connected phone", 301.
    int IdentifyPhone(IPhoneIdentifier* phoneIdentifier, IString* errorText) override;

private:
    // ---- shared by the operations (sample_product.cpp) ----
    // The connection table's device name of this connection into
    // `deviceName`; 101 when it has none.
    int CheckConnectedPort(std::wstring& deviceName) const;
    // The locale table's text for `key`, or the key itself.
    std::wstring LocaleText(const wchar_t* key) const;
    // Whether the factory serves a model of that name (exact comparison).
    bool IsServedModel(const std::wstring& modelName) const;
    // The package reader, made on first use: most operations never scan.
    CVPLConfig& VplConfig();
    // FindPackages of the package reader; a document failure finds nothing.
    bool FindFittingPackages(const std::wstring& typeDesignator, const std::wstring& productCode,
                             std::vector<PackageEntry>& entries);
    // The firmware offer settings, both of one setting.
    FirmwareFilter OfferSettings() const;

    // ---- the phone information (operations/get_phone_info.cpp) ----
    // The factory's picture of the model `info` names, or one zero byte.
    void WriteModelPicture(IPhoneInformation& info) const;
    // Fills `update` with the versions offered; false when no package fits.
    bool OfferFirmware(IUpdateInformation& update, const std::wstring& typeDesignator, const std::wstring& productCode,
                       const std::wstring& phoneVersion);

    // ---- the phone update (operations/update_phone.cpp) ----
    // The package file of the version `firmwareId` names among the offers,
    // empty when none does.
    std::wstring ChoosePackage(IUpdateInformation& update, const std::wstring& firmwareId,
                               const std::wstring& typeDesignator, const std::wstring& productCode);
    // The package's flash files into flashFiles_; false when it lists none.
    bool GetFileList(const std::wstring& path);
    // Whether the package can be flashed into this phone as it stands: it fits
    // the product code and its first twelve files are inside the package
    // folder, readable and short enough for the flashing library.
    bool CheckPackage(const std::wstring& packageFile, const std::wstring& productCode);
    // 400 with " Get the file List failed!": nothing is started on the phone.
    int RefuseFileList(IString* errorText);
    // Restart, flashing and the outcome, from the listener pause on.
    int RestartAndFlash(ProgressReporter* progress, IString* errorText);

    ProductServices services_;
    std::unique_ptr<CVPLConfig> vplConfig_;
    PhoneLink phone_;
    std::wstring deviceName_;
    // The type designator GetPhoneInfo read last: the one its offers are for.
    std::wstring infoDesignator_;
    // Full paths of the package being installed, emptied after flashing.
    std::vector<std::wstring> flashFiles_;
    // Made by the phone update; gone only once the library cannot reach it.
    std::unique_ptr<FlashConsole> console_;
};

}  // namespace rvx
