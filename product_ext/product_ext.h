#pragma once
// CProductExt: the extended interface's per-call product for one phone.
#include "rvx/manufacturer.h"

namespace rvx {

class HostChannel;
class ProgressReporter;

class CProductExt {
public:
    // The module destroys extended products through this base, so the
    // destructor is virtual (the host never sees this class).
    virtual ~CProductExt() = default;

    virtual int GetPsn(IString* out) = 0;
    virtual int GetModelInfo(const wchar_t* designator, IModelInfo* model, IString* errorText) = 0;
    virtual int QueryPsn(IString* out) = 0;
    virtual int WriteQueuedSettingsFilesToPhone(ProgressReporter* progress, IString* errorText) = 0;
    virtual int WriteSettingsFile(ISettingsFile* file, IString* text) = 0;
    virtual int ReadSettingsFile(ISettingsFile* file, IString* text) = 0;
    virtual int GetManualTestDefinitions(PelmArg a4, IBinary* definitions, PelmArg a6) = 0;
    virtual int RunManualHardwareTest(HostChannel* hostChannel, ProgressReporter* progress, IBinary* definitions,
                                      IBinary* resultFile, IString* errorText) = 0;
};

}  // namespace rvx
