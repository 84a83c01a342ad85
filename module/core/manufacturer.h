/*
 * Declares the object the host drives, which stores only what products need from the session: the
 * locale table, the session parameters and the working folder. Initialize fills these, and the
 * phone operations pass them to the products they get from the runtime's factory. Before
 * Initialize the methods can be called, but products then get default-constructed session
 * parameters, an empty folder and whatever locale the constructor could load.
 */
#pragma once
// CPelmManufacturer: the host's main interface. It keeps no phone state:
// every phone operation gets a fresh product from the factory.
#include <string>

#include "formats/config_file.h"
#include "rvx/manufacturer.h"
#include "values/session.h"

namespace rvx {

class CProduct;
class HostChannel;
class ModuleRuntime;
class ProgressReporter;

// final also keeps the delete export's cast exact: no object of a derived class can stand behind a
// pointer registered for this class.
class CPelmManufacturer final : public IPelmManufacturer {
public:
    // Neither argument is copied: the host callback and the runtime must stay valid for as long as
    // this object is used.
    CPelmManufacturer(IHostCallback* host, ModuleRuntime& runtime);

    // Returns the code of a failed session store, else 0 or 101 from the locale choice.
    int Initialize(ISessionParameters* session, const wchar_t* workingFolder) override;
    int CheckUser(const wchar_t* userName, const wchar_t* password) override;
    int GetAllModels(const wchar_t* callerId, IModelList* models, IString* errorText) override;
    int GetConnections(const wchar_t* callerId, IDeviceConnectionList* connections, IString* errorText) override;
    int GetPhoneInfo(const wchar_t* callerId, const wchar_t* connectionId, int checkForUpdates, IPhoneInformation* info,
                     int* updateInfoFilled, IUpdateInformation* update, IString* errorText) override;
    int GetPhoneStatus(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                       int* firstValue, int* secondValue, IString* errorText) override;
    int GetFirmwareUpdateInfo(const wchar_t* callerId, const wchar_t* connectionId, const wchar_t* modelName,
                              IUpdateInformation* updateInformation, PelmArg extra) override;
    int PhoneSelfTest(const wchar_t* callerId, const wchar_t* connectionId, int* status, IBinary* resultFile,
                      IString* errorText) override;
    int BackupUserData(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier, int a4,
                       PelmArg a5, IStringList* contentList, IString* backupId, IString* errorText) override;
    int RestoreUserData(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                        const wchar_t* a4, PelmArg a5, IStringList* contentList, IString* errorText) override;
    int UpdatePhone(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier, int a4,
                    const wchar_t* a5, int nUpdateFirmware, int bRefurbish, const wchar_t* firmwareId,
                    const wchar_t* a9, IString* errorText) override;
    int GetSettingsDefinitions(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                               int withDefaults, IBinary* definitions, IBinary* defaultValues,
                               IString* errorText) override;
    int GetSettingsDefaultValues(const wchar_t* callerId, const wchar_t* connectionId,
                                 IPhoneIdentifier* phoneIdentifier, int a4, IBinary* defaultValues,
                                 IString* errorText) override;
    int WriteSettings(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                      IBinary* settingsData, IString* errorText) override;

    // Test access to what products get.
    const ConfigFile& LocaleTable() const { return localeTable_; }
    const std::wstring& WorkingFolder() const { return workingFolder_; }
    // Not const: a change made through it reaches the products made afterwards.
    CSessionParameters& SessionParameters() { return sessionParameters_; }

private:
    // Defined in manufacturer.cpp, so it can be instantiated only there. noProductResult is the
    // answer when the factory makes no product.
    template <typename Operation>
    int RunPhoneOperation(const wchar_t* callerId, const wchar_t* connectionId, int noProductResult,
                          Operation&& operation);
    int SelectLocale(const std::wstring& language, const std::wstring& country);

    // Not owned; handed to the progress reporter and the host channel of an operation.
    IHostCallback* host_;
    ModuleRuntime& runtime_;
    // Replaced only after a new file has loaded, so a failed load leaves the earlier table in use.
    ConfigFile localeTable_;
    CSessionParameters sessionParameters_;
    std::wstring workingFolder_;
};

}  // namespace rvx
