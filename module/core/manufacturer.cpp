/*
 * Turns each host call into work on the module's runtime, its factory or a product made for that
 * one call. The phone operations, GetPhoneInfo aside, are lambdas given to RunPhoneOperation,
 * which supplies the product, the caller text and the channels and keeps the busy flag. Initialize
 * belongs before them, since the session parameters, working folder and locale table it fills are
 * passed to the products made later. In the interface methods exceptions end in Guarded, which is
 * given the result to return in their place.
 */
#include "module/core/manufacturer.h"

#include <memory>

#include "module/core/locale_table.h"
#include "module/core/module_runtime.h"
#include "module/core/product_factory.h"
#include "module/core/session_setup.h"
#include "module/core/user_check.h"
#include "platform/guarded.h"
#include "platform/platform.h"
#include "product/product.h"
#include "progress/host_channel.h"
#include "progress/progress_reporter.h"
#include "rvx/result_codes.h"
#include "values/text.h"

namespace rvx {
namespace {

// The product's busy flag for one operation: set on entry, cleared on every
// way out, an exception included.
class BusyScope {
public:
    explicit BusyScope(CProduct& product) : product_(product), begun_(product.BeginOperation()) {}
    ~BusyScope() {
        // EndOperation is paired with a successful begin only; after a refusal this scope has no
        // flag of its own to clear.
        if (begun_ == kResultSuccess) product_.EndOperation();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    int Begun() const { return begun_; }

private:
    CProduct& product_;
    int begun_;
};

}  // namespace

CPelmManufacturer::CPelmManufacturer(IHostCallback* host, ModuleRuntime& runtime) : host_(host), runtime_(runtime) {
    // A missing default file does not stop the construction: the load returns false and the table
    // stays as default-constructed until Initialize loads one.
    LoadDefaultLocale(localeTable_, runtime_.ModuleFolder());
}

// The dispatch of the phone operations: channels, product, busy flag, the
// product's operation; then the busy flag clears and product, host channel
// and progress reporter go in that order (the reporter waits for its last
// delivery).
template <typename Operation>
int CPelmManufacturer::RunPhoneOperation(const wchar_t* callerId, const wchar_t* connectionId, int noProductResult,
                                         Operation&& operation) {
    // The channels and the product are made inside the guarded body, so an exception while
    // building them gives the same failure result as one from the operation.
    return Guarded(kResultUnexpectedFailure, [&] {
        ProgressReporter progress(host_, callerId);
        HostChannel hostChannel(host_, callerId);
        // The locale table and the session parameters go in by address, so the product works on
        // this object's own members and must not outlive it.
        std::unique_ptr<CProduct> product = runtime_.Factory().MakeProduct(TextOrEmpty(connectionId), &localeTable_,
                                                                           &sessionParameters_, workingFolder_);
        // Without a product the call ends before the busy flag is touched; the code is a parameter
        // because GetSettingsDefinitions answers differently from the other operations.
        if (!product) return noProductResult;
        BusyScope busy(*product);
        if (busy.Begun() != kResultSuccess) return busy.Begun();
        // The product gets raw pointers to channels that live in this stack frame, so it must not
        // keep them past the call.
        return operation(*product, TextOrEmpty(callerId), &progress, &hostChannel);
    });
}

int CPelmManufacturer::SelectLocale(const std::wstring& language, const std::wstring& country) {
    // The qualifier is needed: inside the class the plain name finds this two-argument member, not
    // the free function. For language de and country AT the free one tries locales.de_AT and then
    // locales.en; locales.de is not tried.
    return rvx::SelectLocale(localeTable_, runtime_.ModuleFolder(), language, country);
}

int CPelmManufacturer::Initialize(ISessionParameters* session, const wchar_t* workingFolder) {
    return Guarded(kResultUnexpectedFailure, [&] {
        // The session is asked for its language only after the store has succeeded. A failed store
        // returns its own code and leaves the locale table alone; a failed locale choice returns
        // 101, and the store is not undone.
        int stored = StoreSessionSetup(session, workingFolder, workingFolder_, sessionParameters_);
        if (stored != kResultSuccess) return stored;
        return SelectLocale(TextOrEmpty(session->GetLanguage()), TextOrEmpty(session->GetCountry()));
    });
}

int CPelmManufacturer::CheckUser(const wchar_t* userName, const wchar_t* password) {
    // An exception during the check counts as a refused user, so a check that breaks off does not
    // answer with success.
    return Guarded(kResultUserRefused, [&] { return rvx::CheckUser(runtime_.Settings(), userName, password); });
}

int CPelmManufacturer::GetAllModels(const wchar_t*, IModelList* models, IString* errorText) {
    return Guarded(kResultUnexpectedFailure, [&] { return runtime_.Factory().ListModels(models, errorText); });
}

int CPelmManufacturer::GetConnections(const wchar_t*, IDeviceConnectionList* connections, IString* errorText) {
    return Guarded(kResultUnexpectedFailure, [&] { return runtime_.GetConnections(connections, errorText); });
}

// Does not go through RunPhoneOperation, because the model name is reported even when no product
// can be made, and the product's GetPhoneInfo takes neither a progress reporter nor a host
// channel.
int CPelmManufacturer::GetPhoneInfo(const wchar_t* callerId, const wchar_t* connectionId, int checkForUpdates,
                                    IPhoneInformation* info, int* updateInfoFilled, IUpdateInformation* update,
                                    IString* errorText) {
    return Guarded(kResultUnexpectedFailure, [&] {
        ProductFactory& factory = runtime_.Factory();
        std::wstring connection = TextOrEmpty(connectionId);
        std::unique_ptr<CProduct> product =
            factory.MakeProduct(connection, &localeTable_, &sessionParameters_, workingFolder_);
        std::wstring modelName = factory.ReadModelName(connection);
        // Set before the product and busy checks, so info carries the name also when the result is
        // kResultNoProduct or a busy refusal. A null info is skipped here and passed on to the
        // product as it is.
        if (info) info->SetPhoneModel(modelName.c_str());
        if (!product) return kResultNoProduct;
        // Declared after the product, so the flag clears while the product still exists.
        BusyScope busy(*product);
        if (busy.Begun() != kResultSuccess) return busy.Begun();
        return product->GetPhoneInfo(TextOrEmpty(callerId), checkForUpdates, info, updateInfoFilled, update, errorText);
    });
}

int CPelmManufacturer::GetPhoneStatus(const wchar_t* callerId, const wchar_t* connectionId,
                                      IPhoneIdentifier* phoneIdentifier, int* firstValue, int* secondValue,
                                      IString* errorText) {
    return RunPhoneOperation(
        callerId, connectionId, kResultNoProduct,
        [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel* channel) {
            // caller is the lambda's own copy, so moving it on leaves the host's text alone and
            // saves a second copy.
            return product.GetPhoneStatus(std::move(caller), phoneIdentifier, progress, channel, firstValue,
                                          secondValue, errorText);
        });
}

int CPelmManufacturer::GetFirmwareUpdateInfo(const wchar_t* callerId, const wchar_t* connectionId,
                                             const wchar_t* modelName, IUpdateInformation* updateInformation,
                                             PelmArg extra) {
    // The host channel parameter is unnamed because the product's call does not take it;
    // RunPhoneOperation makes and destroys the channel all the same.
    return RunPhoneOperation(callerId, connectionId, kResultNoProduct,
                             [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel*) {
                                 return product.GetFirmwareUpdateInfo(std::move(caller), TextOrEmpty(modelName),
                                                                      progress, updateInformation, extra);
                             });
}

int CPelmManufacturer::PhoneSelfTest(const wchar_t* callerId, const wchar_t* connectionId, int* status,
                                     IBinary* resultFile, IString* errorText) {
    return RunPhoneOperation(callerId, connectionId, kResultNoProduct,
                             [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel*) {
                                 return product.PhoneSelfTest(std::move(caller), progress, status, resultFile,
                                                              errorText);
                             });
}

int CPelmManufacturer::BackupUserData(const wchar_t* callerId, const wchar_t* connectionId,
                                      IPhoneIdentifier* phoneIdentifier, int a4, PelmArg a5, IStringList* contentList,
                                      IString* backupId, IString* errorText) {
    // Sent before anything is checked, so calls that end without a product pass here too.
    platform::DebugLine(L"[ServiceModule00006]\r\nCPelmManufacturer::BackupUserData Start\r\n");
    return RunPhoneOperation(
        callerId, connectionId, kResultNoProduct,
        [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel* channel) {
            return product.BackupUserData(std::move(caller), phoneIdentifier, progress, channel, a4, a5, contentList,
                                          backupId, errorText);
        });
}

int CPelmManufacturer::RestoreUserData(const wchar_t* callerId, const wchar_t* connectionId,
                                       IPhoneIdentifier* phoneIdentifier, const wchar_t* a4, PelmArg a5,
                                       IStringList* contentList, IString* errorText) {
    return RunPhoneOperation(
        callerId, connectionId, kResultNoProduct,
        [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel* channel) {
            return product.RestoreUserData(std::move(caller), phoneIdentifier, progress, channel, TextOrEmpty(a4), a5,
                                           contentList, errorText);
        });
}

int CPelmManufacturer::UpdatePhone(const wchar_t* callerId, const wchar_t* connectionId,
                                   IPhoneIdentifier* phoneIdentifier, int a4, const wchar_t* a5, int nUpdateFirmware,
                                   int bRefurbish, const wchar_t* firmwareId, const wchar_t* a9, IString* errorText) {
    return RunPhoneOperation(
        callerId, connectionId, kResultNoProduct,
        [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel* channel) {
            // The numbers pass unchanged, and the three texts go through TextOrEmpty. a4,
            // nUpdateFirmware and bRefurbish are all int, so swapping them would still compile.
            return product.UpdatePhone(std::move(caller), phoneIdentifier, progress, channel, a4, TextOrEmpty(a5),
                                       nUpdateFirmware, bRefurbish, TextOrEmpty(firmwareId), TextOrEmpty(a9),
                                       errorText);
        });
}

int CPelmManufacturer::GetSettingsDefinitions(const wchar_t* callerId, const wchar_t* connectionId,
                                              IPhoneIdentifier* phoneIdentifier, int withDefaults, IBinary* definitions,
                                              IBinary* defaultValues, IString* errorText) {
    // The one operation here that answers kResultPhoneNotFound, not kResultNoProduct, when the
    // factory makes no product.
    return RunPhoneOperation(
        callerId, connectionId, kResultPhoneNotFound,
        [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel* channel) {
            return product.GetSettingsDefinitions(std::move(caller), phoneIdentifier, progress, channel, withDefaults,
                                                  definitions, defaultValues, errorText);
        });
}

int CPelmManufacturer::GetSettingsDefaultValues(const wchar_t* callerId, const wchar_t* connectionId,
                                                IPhoneIdentifier* phoneIdentifier, int a4, IBinary* defaultValues,
                                                IString* errorText) {
    return RunPhoneOperation(
        callerId, connectionId, kResultNoProduct,
        [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel* channel) {
            return product.GetSettingsDefaultValues(std::move(caller), phoneIdentifier, progress, channel, a4,
                                                    defaultValues, errorText);
        });
}

int CPelmManufacturer::WriteSettings(const wchar_t* callerId, const wchar_t* connectionId,
                                     IPhoneIdentifier* phoneIdentifier, IBinary* settingsData, IString* errorText) {
    return RunPhoneOperation(
        callerId, connectionId, kResultNoProduct,
        [&](CProduct& product, std::wstring caller, ProgressReporter* progress, HostChannel* channel) {
            // settingsData is not checked here: a null reaches the product as it came, and the
            // product's result goes back to the host unchanged.
            return product.WriteSettings(std::move(caller), phoneIdentifier, progress, channel, settingsData,
                                         errorText);
        });
}

}  // namespace rvx
