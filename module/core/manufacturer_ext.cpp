/*
 * Carries the host's extended calls to a CProductExt made for the one call, to the runtime's
 * settings queue, or to a plain text comparison. The phone operations wrap RunPhoneOperation in
 * Guarded, because that helper makes the product and refuses a missing one but lets exceptions
 * pass. Initialize supplies the session parameters and the working folder that later products get.
 * Settings files go into the runtime's queue by one call and are written by a product in another.
 * Unnamed PelmArg parameters are accepted and ignored.
 */
#include "module/core/manufacturer_ext.h"

#include <memory>

#include "module/core/module_runtime.h"
#include "module/core/product_factory.h"
#include "module/core/session_setup.h"
#include "platform/guarded.h"
#include "product_ext/product_ext.h"
#include "progress/host_channel.h"
#include "progress/progress_reporter.h"
#include "rvx/result_codes.h"
#include "settings_queue/settings_queue.h"
#include "values/text.h"

namespace rvx {

// Compares byte by byte, not number by number, and gives -1, 0 or 1. 1.2 against 1.2.1 gives -1,
// because the zero that ends the first text meets a dot. Neither pointer may be null.
int CompareVersionTexts(const char* first, const char* second) {
    for (;; ++first, ++second) {
        // Unsigned, so bytes above 127 sort after ASCII also where plain char is signed.
        auto a = static_cast<unsigned char>(*first), b = static_cast<unsigned char>(*second);
        if (a != b) return a < b ? -1 : 1;
        // Reached only with equal bytes, so a zero means that both texts end here. Texts of
        // unequal length have returned above, and neither is read past its end.
        if (a == 0) return 0;
    }
}

CPelmManufacturerExt::CPelmManufacturerExt(IHostCallback* host, ModuleRuntime& runtime)
    : host_(host), runtime_(runtime) {}

// The caller makes the channels its operation needs before this runs, so the
// product goes first, then the host channel, then the progress reporter.
template <typename Operation>
int CPelmManufacturerExt::RunPhoneOperation(const wchar_t* connectionId, Operation&& operation) {
    // Unlike in CPelmManufacturer, no locale table is passed and no busy flag is taken here.
    std::unique_ptr<CProductExt> product =
        runtime_.Factory().MakeProductExt(TextOrEmpty(connectionId), &sessionParameters_, workingFolder_);
    if (!product) return kResultNoProduct;
    return operation(*product);
}

int CPelmManufacturerExt::Initialize(ISessionParameters* session, const wchar_t* workingFolder) {
    // No locale is chosen here, so the result is that of the store alone.
    return Guarded(kResultUnexpectedFailure,
                   [&] { return StoreSessionSetup(session, workingFolder, workingFolder_, sessionParameters_); });
}

int CPelmManufacturerExt::GetPsn(PelmArg, const wchar_t* connectionId, IString* out) {
    return Guarded(kResultUnexpectedFailure,
                   [&] { return RunPhoneOperation(connectionId, [&](CProductExt& p) { return p.GetPsn(out); }); });
}

int CPelmManufacturerExt::GetModelInfo(PelmArg, PelmArg, const wchar_t* connectionId, const wchar_t* designator,
                                       IModelInfo* model, IString* errorText) {
    return Guarded(kResultUnexpectedFailure, [&] {
        return RunPhoneOperation(connectionId,
                                 [&](CProductExt& p) { return p.GetModelInfo(designator, model, errorText); });
    });
}

int CPelmManufacturerExt::QueryPsn(PelmArg, const wchar_t* connectionId, IString* out) {
    return Guarded(kResultUnexpectedFailure,
                   [&] { return RunPhoneOperation(connectionId, [&](CProductExt& p) { return p.QueryPsn(out); }); });
}

int CPelmManufacturerExt::QueueSettingsFile(PelmArg, PelmArg, ISettingsFile* file) {
    return Guarded(kResultUnexpectedFailure, [&] {
        // Checked first because the file is dereferenced for the queue.
        if (file == nullptr) return kResultMissingArgument;
        runtime_.Queue().Queue(*file);
        return kResultSuccess;
    });
}

int CPelmManufacturerExt::WriteQueuedSettingsFilesToPhone(PelmArg, const wchar_t* callerId, const wchar_t* connectionId,
                                                          IString* errorText) {
    return Guarded(kResultUnexpectedFailure, [&] {
        ProgressReporter progress(host_, callerId);
        return RunPhoneOperation(
            connectionId, [&](CProductExt& p) { return p.WriteQueuedSettingsFilesToPhone(&progress, errorText); });
    });
}

int CPelmManufacturerExt::WriteSettingsFile(PelmArg, const wchar_t* connectionId, ISettingsFile* file, IString* text) {
    return Guarded(kResultUnexpectedFailure, [&] {
        return RunPhoneOperation(connectionId, [&](CProductExt& p) { return p.WriteSettingsFile(file, text); });
    });
}

int CPelmManufacturerExt::ReadSettingsFile(PelmArg, const wchar_t* connectionId, ISettingsFile* file, IString* text) {
    return Guarded(kResultUnexpectedFailure, [&] {
        return RunPhoneOperation(connectionId, [&](CProductExt& p) { return p.ReadSettingsFile(file, text); });
    });
}

int CPelmManufacturerExt::SetFirmwareFilter(PelmArg, int versionFilter, int downgradeEnabled) {
    // The values go to the runtime's queue, not into this object, and the result is success
    // whatever they are.
    runtime_.Queue().SetFirmwareFilter(versionFilter, downgradeEnabled);
    return kResultSuccess;
}

int CPelmManufacturerExt::CompareVersionStrings(const char* first, const char* second, int* result) {
    // CompareVersionTexts reads both texts without a check of its own, so nulls stop here. The
    // order goes out through result; the return value only says whether the comparison took place.
    if (first == nullptr || second == nullptr || result == nullptr) return kResultMissingArgument;
    *result = CompareVersionTexts(first, second);
    return kResultSuccess;
}

int CPelmManufacturerExt::GetManualTestDefinitions(PelmArg, PelmArg, const wchar_t* connectionId, PelmArg a4,
                                                   IBinary* definitions, PelmArg a6) {
    return Guarded(kResultUnexpectedFailure, [&] {
        // a4 and a6 are handed to the product untouched, while the two unnamed arguments are
        // dropped.
        return RunPhoneOperation(connectionId,
                                 [&](CProductExt& p) { return p.GetManualTestDefinitions(a4, definitions, a6); });
    });
}

int CPelmManufacturerExt::RunManualHardwareTest(PelmArg, const wchar_t* callerId, const wchar_t* connectionId,
                                                IBinary* definitions, IBinary* resultFile, IString* errorText) {
    return Guarded(kResultUnexpectedFailure, [&] {
        ProgressReporter progress(host_, callerId);
        HostChannel hostChannel(host_, callerId);
        return RunPhoneOperation(connectionId, [&](CProductExt& p) {
            return p.RunManualHardwareTest(&hostChannel, &progress, definitions, resultFile, errorText);
        });
    });
}

}  // namespace rvx
