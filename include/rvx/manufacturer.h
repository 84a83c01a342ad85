/*
 * Declares the operations a host calls on the module, as two separate tables. Every operation
 * returns an int result code, with 0 for success, so actual results come back through pointers and
 * objects the caller passes in. Both tables start with Initialize but differ from the second
 * position on, so a pointer to one must never be cast to the other. Neither has a virtual
 * destructor: objects are released through the matching delete export, not with delete.
 */
#pragma once
// The two manufacturer interfaces the host gets from the module's exports.
#include "rvx/host.h"

class IPelmManufacturer {
public:
    // The only operation at the same position in both interfaces.
    virtual int Initialize(ISessionParameters* session, const wchar_t* workingFolder) = 0;
    virtual int CheckUser(const wchar_t* userName, const wchar_t* password) = 0;
    virtual int GetAllModels(const wchar_t* callerId, IModelList* models, IString* errorText) = 0;
    virtual int GetConnections(const wchar_t* callerId, IDeviceConnectionList* connections, IString* errorText) = 0;
    // The caller supplies the info and update objects, and they are filled through their own
    // setters; nothing new is handed back to free.
    virtual int GetPhoneInfo(const wchar_t* callerId, const wchar_t* connectionId, int checkForUpdates,
                             IPhoneInformation* info, int* updateInfoFilled, IUpdateInformation* update,
                             IString* errorText) = 0;
    // The two values come back through pointers, separate from the returned result code.
    virtual int GetPhoneStatus(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                               int* firstValue, int* secondValue, IString* errorText) = 0;
    // The last argument is ignored but must stay declared: with thiscall the called function
    // removes the arguments from the stack, so both sides must agree on their total size.
    virtual int GetFirmwareUpdateInfo(const wchar_t* callerId, const wchar_t* connectionId, const wchar_t* modelName,
                                      IUpdateInformation* updateInformation, PelmArg extra) = 0;
    virtual int PhoneSelfTest(const wchar_t* callerId, const wchar_t* connectionId, int* status, IBinary* resultFile,
                              IString* errorText) = 0;
    virtual int BackupUserData(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                               int a4, PelmArg a5, IStringList* contentList, IString* backupId, IString* errorText) = 0;
    virtual int RestoreUserData(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                                const wchar_t* a4, PelmArg a5, IStringList* contentList, IString* errorText) = 0;
    // Ten arguments of four bytes each make 40 bytes on 32-bit Windows; dropping or widening one
    // would unbalance the caller's stack.
    virtual int UpdatePhone(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                            int a4, const wchar_t* a5, int nUpdateFirmware, int bRefurbish, const wchar_t* firmwareId,
                            const wchar_t* a9, IString* errorText) = 0;
    // IBinary can be both read and written, so the type does not show that these two carry results
    // while the one in WriteSettings carries input.
    virtual int GetSettingsDefinitions(const wchar_t* callerId, const wchar_t* connectionId,
                                       IPhoneIdentifier* phoneIdentifier, int withDefaults, IBinary* definitions,
                                       IBinary* defaultValues, IString* errorText) = 0;
    virtual int GetSettingsDefaultValues(const wchar_t* callerId, const wchar_t* connectionId,
                                         IPhoneIdentifier* phoneIdentifier, int a4, IBinary* defaultValues,
                                         IString* errorText) = 0;
    virtual int WriteSettings(const wchar_t* callerId, const wchar_t* connectionId, IPhoneIdentifier* phoneIdentifier,
                              IBinary* settingsData, IString* errorText) = 0;
};

class IPelmManufacturerExt {
public:
    virtual int Initialize(ISessionParameters* session, const wchar_t* workingFolder) = 0;
    // Has the same signature as QueryPsn two positions further on, so swapping the two would still
    // compile and quietly call the wrong one.
    virtual int GetPsn(PelmArg ignored, const wchar_t* connectionId, IString* out) = 0;
    virtual int GetModelInfo(PelmArg ignored1, PelmArg ignored2, const wchar_t* connectionId, const wchar_t* designator,
                             IModelInfo* model, IString* errorText) = 0;
    virtual int QueryPsn(PelmArg ignored, const wchar_t* connectionId, IString* out) = 0;
    // Takes no connection id; that is given only to WriteQueuedSettingsFilesToPhone, which in turn
    // takes no file.
    virtual int QueueSettingsFile(PelmArg ignored1, PelmArg ignored2, ISettingsFile* file) = 0;
    virtual int WriteQueuedSettingsFilesToPhone(PelmArg ignored, const wchar_t* callerId, const wchar_t* connectionId,
                                                IString* errorText) = 0;
    // Shares its signature with ReadSettingsFile right below, so exchanging the two lines would
    // turn reads into writes without a compile error.
    virtual int WriteSettingsFile(PelmArg ignored, const wchar_t* connectionId, ISettingsFile* file, IString* text) = 0;
    virtual int ReadSettingsFile(PelmArg ignored, const wchar_t* connectionId, ISettingsFile* file, IString* text) = 0;
    virtual int SetFirmwareFilter(PelmArg ignored, int versionFilter, int downgradeEnabled) = 0;
    // The outcome of the comparison goes through the result pointer; the return value only says
    // whether the call worked. The texts are narrow, unlike the wide ones used elsewhere here.
    virtual int CompareVersionStrings(const char* first, const char* second, int* result) = 0;
    virtual int GetManualTestDefinitions(PelmArg ignored1, PelmArg ignored2, const wchar_t* connectionId, PelmArg a4,
                                         IBinary* definitions, PelmArg a6) = 0;
    virtual int RunManualHardwareTest(PelmArg ignored, const wchar_t* callerId, const wchar_t* connectionId,
                                      IBinary* definitions, IBinary* resultFile, IString* errorText) = 0;
};
