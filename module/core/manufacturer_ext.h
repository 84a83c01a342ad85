/*
 * Declares the object a host uses for settings files, hardware tests and phone queries; calls
 * return int codes and hand answers back through out-parameters. Initialize takes in the working
 * folder and the session. Calls with a connectionId address one phone, while queueing a file,
 * setting the filter and comparing versions name none. CompareVersionTexts orders bytes, not
 * numbers, so "1.10" comes before "1.9" because '1' sorts below '9'.
 */
#pragma once
// CPelmManufacturerExt: the host's extended interface. Phone operations go
// through a fresh extended product; the settings queue and the firmware
// offer settings are module-wide.
#include <string>

#include "rvx/manufacturer.h"
#include "values/session.h"

namespace rvx {

class CProductExt;
class HostChannel;
class ModuleRuntime;
class ProgressReporter;

// Plain byte-wise text comparison: -1, 0 or 1.
int CompareVersionTexts(const char* first, const char* second);

class CPelmManufacturerExt final : public IPelmManufacturerExt {
public:
    CPelmManufacturerExt(IHostCallback* host, ModuleRuntime& runtime);

    int Initialize(ISessionParameters* session, const wchar_t* workingFolder) override;
    int GetPsn(PelmArg ignored, const wchar_t* connectionId, IString* out) override;
    int GetModelInfo(PelmArg ignored1, PelmArg ignored2, const wchar_t* connectionId, const wchar_t* designator,
                     IModelInfo* model, IString* errorText) override;
    int QueryPsn(PelmArg ignored, const wchar_t* connectionId, IString* out) override;
    int QueueSettingsFile(PelmArg ignored1, PelmArg ignored2, ISettingsFile* file) override;
    int WriteQueuedSettingsFilesToPhone(PelmArg ignored, const wchar_t* callerId, const wchar_t* connectionId,
                                        IString* errorText) override;
    int WriteSettingsFile(PelmArg ignored, const wchar_t* connectionId, ISettingsFile* file, IString* text) override;
    int ReadSettingsFile(PelmArg ignored, const wchar_t* connectionId, ISettingsFile* file, IString* text) override;
    int SetFirmwareFilter(PelmArg ignored, int versionFilter, int downgradeEnabled) override;
    int CompareVersionStrings(const char* first, const char* second, int* result) override;
    int GetManualTestDefinitions(PelmArg ignored1, PelmArg ignored2, const wchar_t* connectionId, PelmArg a4,
                                 IBinary* definitions, PelmArg a6) override;
    int RunManualHardwareTest(PelmArg ignored, const wchar_t* callerId, const wchar_t* connectionId,
                              IBinary* definitions, IBinary* resultFile, IString* errorText) override;

    const std::wstring& WorkingFolder() const { return workingFolder_; }
    CSessionParameters& SessionParameters() { return sessionParameters_; }

private:
    // A template so that each call can pass its own callable; the body must be visible wherever it
    // is instantiated.
    template <typename Operation>
    int RunPhoneOperation(const wchar_t* connectionId, Operation&& operation);

    IHostCallback* host_;
    // A reference, so the runtime must outlive this object.
    ModuleRuntime& runtime_;
    CSessionParameters sessionParameters_;
    // StoreSessionSetup writes the folder before it tries the session, so after a failed
    // Initialize a new folder can stand beside the earlier session.
    std::wstring workingFolder_;
};

}  // namespace rvx
