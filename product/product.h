/*
 * Defines the base through which a phone's operations are called, whatever product implements
 * them. The operations are pure virtual and answer with a result code, while their data goes out
 * through pointer arguments. The base itself holds only the connection's context and a busy flag.
 * It does not raise that flag on its own: the caller brackets an operation with BeginOperation and
 * EndOperation.
 */
#pragma once
// CProduct: serves one phone connection for exactly one host operation.
// Position k of the manufacturer interface (k = 4..13) calls the operation
// at position k - 4 here.
#include <mutex>
#include <string>

#include "rvx/manufacturer.h"

namespace rvx {

class ConfigFile;
class CSessionParameters;
class HostChannel;
class ProgressReporter;

class CProduct {
public:
    CProduct(std::wstring connectionId, const ConfigFile* localeTable, CSessionParameters* sessionParameters,
             std::wstring workingFolder);
    // Products are destroyed through this base by the manufacturer.
    virtual ~CProduct() = default;
    // Copying is ruled out, so two objects never carry separate busy flags for the same product.
    CProduct(const CProduct&) = delete;
    CProduct& operator=(const CProduct&) = delete;

    // First of the ten operations, at position 0. Their order is part of the mapping described
    // above, so inserting or moving one shifts those after it.
    virtual int GetPhoneInfo(std::wstring callerId, int checkForUpdates, IPhoneInformation* info, int* updateInfoFilled,
                             IUpdateInformation* update, IString* errorText) = 0;
    virtual int GetPhoneStatus(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                               HostChannel* hostChannel, int* firstValue, int* secondValue, IString* errorText) = 0;
    virtual int GetFirmwareUpdateInfo(std::wstring callerId, std::wstring modelName, ProgressReporter* progress,
                                      IUpdateInformation* updateInformation, PelmArg extra) = 0;
    virtual int PhoneSelfTest(std::wstring callerId, ProgressReporter* progress, int* status, IBinary* resultFile,
                              IString* errorText) = 0;
    virtual int BackupUserData(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                               HostChannel* hostChannel, int a4, PelmArg a5, IStringList* contentList,
                               IString* backupId, IString* errorText) = 0;
    virtual int RestoreUserData(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                                HostChannel* hostChannel, std::wstring a4, PelmArg a5, IStringList* contentList,
                                IString* errorText) = 0;
    // Position 6, reached from position 10 of the manufacturer interface. CSampleProduct only logs
    // nUpdateFirmware, and takes any non-zero bRefurbish as true.
    virtual int UpdatePhone(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                            HostChannel* hostChannel, int a4, std::wstring a5, int nUpdateFirmware, int bRefurbish,
                            std::wstring firmwareId, std::wstring a9, IString* errorText) = 0;
    virtual int GetSettingsDefinitions(std::wstring callerId, IPhoneIdentifier* phoneIdentifier,
                                       ProgressReporter* progress, HostChannel* hostChannel, int withDefaults,
                                       IBinary* definitions, IBinary* defaultValues, IString* errorText) = 0;
    virtual int GetSettingsDefaultValues(std::wstring callerId, IPhoneIdentifier* phoneIdentifier,
                                         ProgressReporter* progress, HostChannel* hostChannel, int a4,
                                         IBinary* defaultValues, IString* errorText) = 0;
    virtual int WriteSettings(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                              HostChannel* hostChannel, IBinary* settingsData, IString* errorText) = 0;
    // Not one of the mapped positions, which end at 9 with WriteSettings. CSampleProduct's
    // settings and update operations call it first and return its code unchanged unless it is
    // success.
    virtual int IdentifyPhone(IPhoneIdentifier* phoneIdentifier, IString* errorText) = 0;

    // 0 and busy when idle; 200 when an operation already runs.
    int BeginOperation();
    // 0 and idle when busy; 101 when idle.
    int EndOperation();

protected:
    std::wstring connectionId_;
    // This and the session pointer are borrowed: the class never deletes them, so they must
    // outlive the product wherever it uses them.
    const ConfigFile* localeTable_;
    CSessionParameters* sessionParameters_;
    std::wstring workingFolder_;

private:
    // Guards busy_ alone and is held just while the flag is tested and set, not for the length of
    // an operation, so the end may come from another thread than the begin.
    std::mutex busyLock_;
    bool busy_ = false;
};

}  // namespace rvx
