// The phone information: identity and version texts read through the data
// link into the host's information object, the model picture, and on request
// the firmware versions the package folder offers for the phone.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "product/out_args.h"
#include "product/rules/firmware_offers.h"
#include "product/sample_product.h"
#include "rvx/result_codes.h"
#include "settings_queue/settings_queue.h"

namespace rvx {
namespace {

// Collects what the phone tells about itself into the host's information object and, when asked,
// adds firmware offers to a second object. Only the type designator is essential; a failing later
// read is logged and the call goes on. The texts read for the information object are reused for
// the offers, so the offer step comes last. The out flag tells the caller whether that step filled
// the update object.
constexpr wchar_t kStartLine[] = L"[ServiceModule00006]GetPhoneInfo start!";
constexpr wchar_t kAllOkLine[] = L"[ServiceModule00006]Get Phone Info All OK!";
// A single zero byte, handed over with length 1 when there is no picture, so the host still gets a
// valid buffer.
constexpr char kNoPicture[] = {0};

// One read of the phone information: its debug lines and error text.
struct InfoRead {
    PhoneText which;
    // The entries below are filled by position, and these three texts share one type: swapping two
    // would compile and log the wrong line.
    const wchar_t* failLine;
    const wchar_t* failText;  // null: the failure is only logged
    const wchar_t* valueLine;
};

constexpr InfoRead kTypeDesignatorRead = {PhoneText::TypeDesignator, L"[ServiceModule00006]Get TypeDesignator Fail!",
                                          L"Get TypeDesignator Fail ! ", L"[ServiceModule00006]TypeDesignator is"};
constexpr InfoRead kProductCodeRead = {PhoneText::ProductCode, L"[ServiceModule00006]Get CPC Fail!", L"Get CPC Fail ! ",
                                       L"[ServiceModule00006]Product code is"};
constexpr InfoRead kImeiRead = {PhoneText::Imei, L"[ServiceModule00006]Get IMEI Error!", L"Get IMEI Error ! ",
                                L"[ServiceModule00006]IMEI Number is"};
constexpr InfoRead kHardwareIdRead = {PhoneText::HardwareId, L"[ServiceModule00006]Get Hardware ID Fail!", nullptr,
                                      L"[ServiceModule00006]Hardware ID is"};
constexpr InfoRead kSoftwareVersionRead = {PhoneText::SoftwareVersion, L"[ServiceModule00006]Get SWVersion Fail!",
                                           L"Get SWVersion Fail ! ", L"[ServiceModule00006]SW Version is"};

// Logs the outcome of one read and returns it whole, leaving the caller to decide whether a
// failure matters. The error text is set here, so GetPhoneInfo can return success with a text
// present, for example after a failed IMEI read.
PhoneTextRead ReadLogged(const PhoneLink& phone, const InfoRead& read, IString* errorText) {
    PhoneTextRead result = phone.Read(read.which);
    if (result.ok) {
        platform::DebugLine(read.valueLine);
        platform::DebugLine(result.text);
    } else {
        platform::DebugLine(read.failLine);
        if (read.failText) SetText(errorText, read.failText);
    }
    return result;
}

void WriteFirmwareVersion(IPhoneInformation& info, const std::wstring& version, const std::wstring& productCode) {
    IFirmwareVersion* firmware = info.GetFirmwareVersion();
    if (!firmware) return;
    // Id, name and description all carry the same version text; only the variant differs, being
    // the product code.
    firmware->SetId(version.c_str());
    firmware->SetName(version.c_str());
    firmware->SetVariant(productCode.c_str());
    firmware->SetDescription(version.c_str());
}

// The flags are constants and do not depend on the phone: flag 3 is off, the other five are on.
void WriteFunctionSupport(IPhoneInformation& info) {
    IFunctionSupport* support = info.GetFunctionSupport();
    if (!support) return;
    support->SetSupportFlag3(0);
    support->SetSupportFlag1(1);
    support->SetSupportFlag2(1);
    support->SetSupportFlag4(1);
    support->SetSupportFlag5(1);
    support->SetSupportFlag6(1);
}

void LogOfferSettings(int versionFilter, int downgradeEnabled) {
    platform::DebugLine(L"[Penalize-----] nFirmwareVersionFilter:" + std::to_wstring(versionFilter) +
                        L" nDowngradeEnabled:" + std::to_wstring(downgradeEnabled));
}

}  // namespace

int CSampleProduct::GetPhoneInfo(std::wstring, int checkForUpdates, IPhoneInformation* info, int* updateInfoFilled,
                                 IUpdateInformation* update, IString* errorText) {
    // The update object is required only when updates are asked for; with checkForUpdates at 0 it
    // may be null and is never used.
    if (!info || (checkForUpdates != 0 && !update)) return kResultMissingArgument;
    platform::DebugLine(kStartLine);
    PhoneTextRead designator = ReadLogged(phone_, kTypeDesignatorRead, errorText);
    // The one read that ends the call. It comes before anything is written to the information
    // object, so that object is still untouched here.
    if (!designator.ok) return kResultNotIdentified;
    // Kept in the product object, so the designator outlives this call; a failed read leaves the
    // earlier value in place.
    infoDesignator_ = designator.text;
    PhoneTextRead productCode = ReadLogged(phone_, kProductCodeRead, errorText);
    PhoneTextRead imei = ReadLogged(phone_, kImeiRead, errorText);
    if (imei.ok) {
        // The IMEI goes to two places: the identifier's first id, if there is an identifier, and
        // the information object itself.
        if (IPhoneIdentifier* identifier = info->GetPhoneIdentifier()) identifier->SetId1(imei.text.c_str());
        info->SetImei(imei.text.c_str());
    }
    PhoneTextRead hardwareId = ReadLogged(phone_, kHardwareIdRead, errorText);
    if (hardwareId.ok) info->SetHardwareId(hardwareId.text.c_str());
    PhoneTextRead version = ReadLogged(phone_, kSoftwareVersionRead, errorText);
    if (version.ok) {
        if (IFirmwareVersion* firmware = info->GetFirmwareVersion()) firmware->SetName(version.text.c_str());
    }
    // Runs whether or not the version and product code reads succeeded, with the texts as those
    // reads left them.
    WriteFirmwareVersion(*info, version.text, productCode.text);
    WriteFunctionSupport(*info);
    WriteModelPicture(*info);

    if (checkForUpdates == 0) {
        Store(updateInfoFilled, 0);
    } else if (!OfferFirmware(*update, designator.text, productCode.text, version.text)) {
        // Having nothing to offer still counts as success: the flag is 0 and the phone information
        // stays filled, but the closing "All OK" line is not logged.
        Store(updateInfoFilled, 0);
        return kResultSuccess;
    } else {
        Store(updateInfoFilled, 1);
    }
    platform::DebugLine(kAllOkLine);
    return kResultSuccess;
}

void CSampleProduct::WriteModelPicture(IPhoneInformation& info) const {
    const wchar_t* model = info.GetPhoneModel();
    std::vector<char> picture;
    // The order of the tests matters: a null model never reaches the reader, and the reader is
    // called only when one is set.
    bool found = model && services_.readModelImage && services_.readModelImage(model, picture);
    if (found)
        info.SetImage(picture.data(), static_cast<unsigned int>(picture.size()));
    else
        info.SetImage(kNoPicture, sizeof kNoPicture);
}

// Returns false before writing to the update object when no package fits. Otherwise it narrows the
// entries, picks the newest, adds the offered ones to the list and sets the text and both flags.
bool CSampleProduct::OfferFirmware(IUpdateInformation& update, const std::wstring& typeDesignator,
                                   const std::wstring& productCode, const std::wstring& phoneVersion) {
    IFirmwareVersionList* versions = update.GetFirmwareVersionList();
    std::vector<PackageEntry> entries;
    if (!FindFittingPackages(typeDesignator, productCode, entries)) return false;
    // Applied before the newest entry is chosen, so the update text and the recommendation rest on
    // what the guard left.
    if (HasMajorVersionGuard(typeDesignator)) ApplyMajorVersionGuard(entries, phoneVersion);
    // Read once, so the logged values are the ones the offer is built with.
    const FirmwareFilter settings = OfferSettings();
    const int versionFilter = settings.versionFilter;
    const int downgradeEnabled = settings.downgradeEnabled;
    LogOfferSettings(versionFilter, downgradeEnabled);
    // Chosen before the filter and downgrade settings apply, so the update text can name a version
    // that those settings keep out of the list.
    const PackageEntry* newest = NewestEntry(entries);
    // Copied out as text; with no newest entry it is empty, and the calls below still run with it.
    std::wstring newestVersion = newest ? newest->versionText : std::wstring();
    AddOfferedVersions(versions, OfferedEntries(entries, versionFilter, downgradeEnabled, phoneVersion), productCode);
    update.SetUpdateText(newestVersion.c_str());
    update.SetFirmwareUpdateRecommended(UpdateRecommendation(newestVersion, phoneVersion));
    update.SetHighLevelUpdateSupported(1);
    return true;
}

}  // namespace rvx
