// The firmware versions a phone can take: one per fitting package, or three
// sample rows for a model text the module does not serve.
#include <vector>

#include "formats/vpl/vpl_config.h"
#include "platform/platform.h"
#include "product/sample_product.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

// Answers which firmware the connected phone can take by filling the host's version list and two
// update flags. The type designator and the product code are read from the phone first, and either
// failing ends the call. The model text then selects the source: sample rows for an unserved
// model, otherwise the packages found for the two texts. The flags get fixed values and are set
// only once that source has delivered.
constexpr wchar_t kNoDesignatorLine[] = L"[ServiceModule00006] Get Phone TypeDesignator Fail! ";
constexpr wchar_t kNoProductCodeLine[] = L"[ServiceModule00006] Get Phone CPC Fail!";
constexpr wchar_t kRecommendedLine[] = L"[ServiceModule00006]in the function SetFirmwareUpdateRecommended !";
constexpr wchar_t kHighLevelLine[] = L"[ServiceModule00006]in the function SetHighLevelUpdateSupported !";
constexpr wchar_t kPackageDescription[] = L"Firmware Version";
constexpr int kRecommendation = 3;
constexpr int kHighLevelSupport = 0;

// Rows are filled by position and all four fields have the same type, so a swapped pair would
// still compile. The order matches the arguments of IFirmwareVersionList::Add.
struct SampleRow {
    const wchar_t* id;
    const wchar_t* name;
    const wchar_t* variant;
    const wchar_t* description;
};

constexpr SampleRow kSampleRows[] = {
    {L"FwID1", L"Sample Firmware v.1.0 US", L"US", L"Dummy firmware for developers"},
    {L"FwID2", L"Sample Firmware v.1.0 Asia", L"Asia", L"Dummy firmware for developers"},
    {L"FwID3", L"Sample Firmware v.1.1 Asia", L"Asia", L"Dummy firmware for developers"},
};

void AddSampleRows(IFirmwareVersionList* versions) {
    if (!versions) return;
    for (const SampleRow& row : kSampleRows) versions->Add(row.id, row.name, row.variant, row.description);
}

void AddPackageVersions(IFirmwareVersionList* versions, const std::vector<PackageEntry>& entries,
                        const std::wstring& productCode) {
    if (!versions) return;
    for (const PackageEntry& entry : entries) {
        // For a designator "AB-1" and a version "2.0" the id is "AB-1_2.0". The string ends with
        // each pass of the loop, so its pointer holds only during the Add call.
        std::wstring id = entry.typeDesignator + L"_" + entry.versionText;
        // The variant is the phone's own product code, the same for every row, and not a value of
        // the package.
        versions->Add(id.c_str(), entry.versionText.c_str(), productCode.c_str(), kPackageDescription);
    }
}

}  // namespace

int CSampleProduct::GetFirmwareUpdateInfo(std::wstring, std::wstring modelName, ProgressReporter*,
                                          IUpdateInformation* updateInformation, PelmArg) {
    if (!updateInformation) return kResultMissingArgument;
    // Fetched before the phone is read but not checked here: both fill functions accept a null
    // list and add nothing.
    IFirmwareVersionList* versions = updateInformation->GetFirmwareVersionList();
    PhoneTextRead designator = phone_.Read(PhoneText::TypeDesignator);
    if (!designator.ok) {
        platform::DebugLine(kNoDesignatorLine);
        return kResultNotIdentified;
    }
    PhoneTextRead productCode = phone_.Read(PhoneText::ProductCode);
    if (!productCode.ok) {
        platform::DebugLine(kNoProductCodeLine);
        return kResultNotIdentified;
    }
    // Tested after both reads, so even the sample rows need a phone that answers them.
    if (!IsServedModel(modelName)) {
        AddSampleRows(versions);
    } else {
        std::vector<PackageEntry> entries;
        // No fitting package is not an error: the call succeeds with no version added and neither
        // update flag set.
        if (!FindFittingPackages(designator.text, productCode.text, entries)) return kResultSuccess;
        AddPackageVersions(versions, entries, productCode.text);
    }
    updateInformation->SetFirmwareUpdateRecommended(kRecommendation);
    platform::DebugLine(kRecommendedLine);
    updateInformation->SetHighLevelUpdateSupported(kHighLevelSupport);
    platform::DebugLine(kHighLevelLine);
    return kResultSuccess;
}

}  // namespace rvx
