#pragma once
// CSampleProductExt: the extended product of every supported model. Each
// group of operations lives in a file of its own (model_info.cpp,
// manual_hardware_test.cpp, settings_files.cpp); this file's source holds
// construction and the two serial number readings.
#include <string>

#include "product/phone_link.h"
#include "product/product_services.h"
#include "product_ext/product_ext.h"

namespace rvx {

class CSessionParameters;

class CSampleProductExt final : public CProductExt {
public:
    // `lease` is the connection's adapter entry, which the factory took from
    // the adapter table (it makes no product when the entry is gone). Tests
    // of the rules that need no phone pass an empty lease: every phone call
    // then fails.
    CSampleProductExt(std::wstring connectionId, std::wstring workingFolder, CSessionParameters* sessionParameters,
                      AdapterLease lease, ProductServices services);

    int GetPsn(IString* out) override;
    int GetModelInfo(const wchar_t* designator, IModelInfo* model, IString* errorText) override;
    int QueryPsn(IString* out) override;
    int WriteQueuedSettingsFilesToPhone(ProgressReporter* progress, IString* errorText) override;
    int WriteSettingsFile(ISettingsFile* file, IString* text) override;
    int ReadSettingsFile(ISettingsFile* file, IString* text) override;
    int GetManualTestDefinitions(PelmArg a4, IBinary* definitions, PelmArg a6) override;
    int RunManualHardwareTest(HostChannel* hostChannel, ProgressReporter* progress, IBinary* definitions,
                              IBinary* resultFile, IString* errorText) override;

private:
    // The factory's picture of `modelName` into the model, or one zero byte.
    void WriteModelPicture(IModelInfo& model, const std::wstring& modelName) const;
    // Asks the user through the host; true when the answer is yes.
    static bool AskUser(HostChannel* hostChannel, const std::wstring& title, const std::wstring& message);

    std::wstring connectionId_;
    CSessionParameters* sessionParameters_;
    std::wstring workingFolder_;
    ProductServices services_;
    PhoneLink phone_;
};

}  // namespace rvx
