// The phone settings: the definitions and default values are the bytes of
// two files in the current directory; writing only reports progress.
#include "product/operations/step_pacer.h"
#include "product/out_args.h"
#include "product/sample_product.h"
#include "progress/keys.h"
#include "rvx/result_codes.h"
#include "values/binary_file.h"

namespace rvx {
namespace {

// Both names are relative, so a change of the process's working directory changes which files are
// read.
constexpr wchar_t kDefinitionsFile[] = L"SettingsDefinitions.xml";
constexpr wchar_t kDefaultValuesFile[] = L"SettingsDefaultValues.xml";
constexpr int kSettingsReports = 100;
constexpr std::uint32_t kSettingsStepPauseMs = 10;

// Reports 1 to 100 with the given text, 10 ms apart from the first, so the
// hundredth still falls within the first delivery.
void ReportHundredSteps(ProgressReporter* progress, const std::wstring& text) {
    // Constructing the pacer fixes the time base, so it comes before the first report. Report i +
    // 1 is due i * 10 ms later: the hundredth at 990 ms. If one report takes 3 ms, the wait after
    // it sleeps only about 7.
    StepPacer pacer;
    for (int i = 0; i < kSettingsReports; ++i) {
        Report(progress, kActivityCodeGeneral, text, i + 1, i + 1);
        pacer.Wait(kSettingsStepPauseMs);
    }
}

}  // namespace

int CSampleProduct::GetSettingsDefinitions(std::wstring, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                                           HostChannel*, int withDefaults, IBinary* definitions, IBinary* defaultValues,
                                           IString* errorText) {
    int identified = IdentifyPhone(phoneIdentifier, errorText);
    if (identified != kResultSuccess) return identified;
    ReportHundredSteps(progress, LocaleText(kActivityKeyCustom1));
    // Checked only after the reports, so a null target still shows the full progress run before
    // the call fails.
    if (!definitions) return kResultMissingBinary;
    ReadFileToBinary(definitions, kDefinitionsFile);
    // Any non-zero withDefaults asks for the second file too; zero leaves defaultValues untouched.
    if (withDefaults) ReadFileToBinary(defaultValues, kDefaultValuesFile);
    return kResultSuccess;
}

// The unnamed int is ignored: here the default values are the result itself, so their target must
// not be null.
int CSampleProduct::GetSettingsDefaultValues(std::wstring, IPhoneIdentifier* phoneIdentifier,
                                             ProgressReporter* progress, HostChannel*, int, IBinary* defaultValues,
                                             IString* errorText) {
    int identified = IdentifyPhone(phoneIdentifier, errorText);
    if (identified != kResultSuccess) return identified;
    ReportHundredSteps(progress, LocaleText(kActivityKeyCustom1));
    if (!defaultValues) return kResultMissingBinary;
    ReadFileToBinary(defaultValues, kDefaultValuesFile);
    return kResultSuccess;
}

int CSampleProduct::WriteSettings(std::wstring, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                                  HostChannel*, IBinary* settingsData, IString* errorText) {
    int identified = IdentifyPhone(phoneIdentifier, errorText);
    if (identified != kResultSuccess) return identified;
    // Tested before any report, so refused input shows no progress. The null test must stay first,
    // since GetSize is called through the pointer.
    if (!settingsData || settingsData->GetSize() == 0) return kResultEmptyInput;
    // Past this point settingsData is not used again; its size is all that is looked at.
    ReportHundredSteps(progress, LocaleText(kActivityKeyCustom2));
    return kResultSuccess;
}

}  // namespace rvx
