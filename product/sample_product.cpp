// CSampleProduct's construction and what several operations use (sample_product.h has the map).
#include "product/sample_product.h"

#include <utility>

#include "connections/connection_registry.h"
#include "formats/config_file.h"
#include "formats/vpl/package_folder.h"
#include "formats/vpl/vpl_config.h"
#include "formats/xml/com_error.h"
#include "platform/platform.h"
#include "product/flashing/flash_console.h"  // the console member's destructor
#include "product/out_args.h"
#include "rvx/result_codes.h"
#include "settings_queue/settings_queue.h"

namespace rvx {
namespace {

constexpr wchar_t kCreatedLine[] = L"[ServiceModule00006]Create DataAdapter object Succeed! ";
constexpr wchar_t kNotIdentifiedText[] = L"Failed to identify connected phone";
constexpr wchar_t kScanFailedLine[] = L"[ServiceModule00006]Package scan failed: ";

}  // namespace

// Members are initialised in the order the class declares them: phone_ comes before deviceName_,
// so the lease is already in place when DeviceName() is called. Moving deviceName_ ahead of phone_
// in the class would call into an object not yet constructed.
CSampleProduct::CSampleProduct(std::wstring connectionId, const ConfigFile* localeTable, std::wstring workingFolder,
                               CSessionParameters* sessionParameters, AdapterLease lease, ProductServices services)
    : CProduct(std::move(connectionId), localeTable, sessionParameters, std::move(workingFolder)),
      services_(std::move(services)),
      phone_(std::move(lease)),
      deviceName_(phone_.DeviceName()) {
    PackageFolder();  // fixed by the module's first product, whatever the system says later
    platform::DebugLine(kCreatedLine);
}

// A console the library still holds must not be destroyed with the product, so its ownership is
// passed on; otherwise the unique_ptr deletes it as usual.
CSampleProduct::~CSampleProduct() {
    // The flashing library may still call a console it kept subscribed.
    if (console_ && console_->KeptByLibrary()) LeaveToFlashingLibrary(std::move(console_));
}

std::wstring CSampleProduct::LocaleText(const wchar_t* key) const {
    // Without a table the key itself serves as the text, so callers need no null check.
    return localeTable_ ? localeTable_->GetOrKey(key) : std::wstring(key);
}

// Without a list from the factory no model counts as served.
bool CSampleProduct::IsServedModel(const std::wstring& modelName) const {
    if (!services_.servedModels) return false;
    for (const std::wstring& served : *services_.servedModels)
        if (modelName == served) return true;
    return false;
}

CVPLConfig& CSampleProduct::VplConfig() {
    // The reader is kept for the product's lifetime, so later scans use the same object and the
    // returned reference stays valid.
    if (!vplConfig_) vplConfig_ = std::make_unique<CVPLConfig>();
    return *vplConfig_;
}

bool CSampleProduct::FindFittingPackages(const std::wstring& typeDesignator, const std::wstring& productCode,
                                         std::vector<PackageEntry>& entries) {
    try {
        return VplConfig().FindPackages(typeDesignator, productCode, entries);
    } catch (const xml::ComError& error) {
        // A document call failing while the folder is scanned: nothing is
        // offered, as when the scan finds nothing.
        platform::DebugLine(kScanFailedLine + platform::Utf8ToWide(error.what()));
        // The scan may have added entries before it threw; clearing them keeps a partial list from
        // being offered.
        entries.clear();
        return false;
    }
}

FirmwareFilter CSampleProduct::OfferSettings() const {
    // Without a settings source both values are unset, so callers get a filter in either case.
    if (!services_.offerSettings) return FirmwareFilter{SettingsFileQueue::kUnset, SettingsFileQueue::kUnset};
    return services_.offerSettings->Filter();
}

// The phone is asked for its IMEI on each call, so a handset swapped on the same connection is
// noticed. A null identifier or null id is a mismatch, not a separate error.
int CSampleProduct::IdentifyPhone(IPhoneIdentifier* phoneIdentifier, IString* errorText) {
    const wchar_t* claimed = phoneIdentifier ? phoneIdentifier->GetId1() : nullptr;
    PhoneTextRead imei = phone_.Read(PhoneText::Imei);
    // The check for an empty text matters: without it a phone reporting an empty IMEI would match
    // an empty claimed id.
    bool identified = claimed != nullptr && imei.ok && !imei.text.empty() && imei.text == claimed;
    if (identified) return kResultSuccess;
    SetText(errorText, kNotIdentifiedText);
    return kResultNotIdentified;
}

// Asks the connection table anew instead of using deviceName_, so a connection that has since lost
// its name is noticed. The output is overwritten in either case and is empty on failure.
int CSampleProduct::CheckConnectedPort(std::wstring& deviceName) const {
    deviceName = services_.connections ? services_.connections->GetDeviceName(connectionId_) : std::wstring();
    return deviceName.empty() ? kResultMissingArgument : kResultSuccess;
}

}  // namespace rvx
