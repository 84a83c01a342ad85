#include "product/sample_product.h"

#include <utility>

#include "connections/connection_registry.h"
#include "formats/config_file.h"
#include "formats/vpl/package_folder.h"
#include "formats/vpl/vpl_config.h"
#include "product/flashing/flash_console.h"
#include "settings_queue/settings_queue.h"
#include "platform/platform.h"
#include "product/out_args.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

constexpr wchar_t kCreatedLine[] = L"[ServiceModule00006]Create DataAdapter object Succeed! ";
constexpr wchar_t kNotIdentifiedText[] = L"Failed to identify connected phone";
constexpr int kStatusFirstValue = 123;
constexpr int kStatusSecondValue = 456;

}  // namespace

CSampleProduct::CSampleProduct(std::wstring connectionId, const ConfigFile* localeTable, std::wstring workingFolder,
                               CSessionParameters* sessionParameters, AdapterLease lease, ProductServices services)
    : CProduct(std::move(connectionId), localeTable, sessionParameters, std::move(workingFolder)),
      services_(std::move(services)),
      phone_(std::move(lease)),
      deviceName_(phone_.DeviceName()) {
    PackageFolder();  // fixed by the module's first product, whatever the system says later
    platform::DebugLine(kCreatedLine);
}

CSampleProduct::~CSampleProduct() = default;

std::wstring CSampleProduct::LocaleText(const wchar_t* key) const {
    return localeTable_ ? localeTable_->GetOrKey(key) : std::wstring(key);
}

bool CSampleProduct::IsServedModel(const std::wstring& modelName) const {
    if (!services_.servedModels) return false;
    for (const std::wstring& served : *services_.servedModels)
        if (modelName == served) return true;
    return false;
}

CVPLConfig& CSampleProduct::VplConfig() {
    if (!vplConfig_) vplConfig_ = std::make_unique<CVPLConfig>();
    return *vplConfig_;
}

FirmwareFilter CSampleProduct::OfferSettings() const {
    if (!services_.offerSettings) return FirmwareFilter{SettingsFileQueue::kUnset, SettingsFileQueue::kUnset};
    return services_.offerSettings->Filter();
}

int CSampleProduct::IdentifyPhone(IPhoneIdentifier* phoneIdentifier, IString* errorText) {
    const wchar_t* claimed = phoneIdentifier ? phoneIdentifier->GetId1() : nullptr;
    PhoneTextRead imei = phone_.Read(PhoneText::Imei);
    bool identified = claimed != nullptr && imei.ok && !imei.text.empty() && imei.text == claimed;
    if (identified) return kResultSuccess;
    SetText(errorText, kNotIdentifiedText);
    return kResultNotIdentified;
}

int CSampleProduct::GetPhoneStatus(std::wstring, IPhoneIdentifier* phoneIdentifier, ProgressReporter*,
                                   HostChannel*, int* firstValue, int* secondValue, IString* errorText) {
    int identified = IdentifyPhone(phoneIdentifier, errorText);
    if (identified != kResultSuccess) return identified;
    Store(firstValue, kStatusFirstValue);
    Store(secondValue, kStatusSecondValue);
    return kResultSuccess;
}

int CSampleProduct::CheckConnectedPort(std::wstring& deviceName) const {
    deviceName = services_.connections ? services_.connections->GetDeviceName(connectionId_) : std::wstring();
    return deviceName.empty() ? kResultMissingArgument : kResultSuccess;
}

}  // namespace rvx
