// Backup and restore of the phone's user data: the phone is checked, then
// fixed sample content and timed progress.
#include "product/operations/step_pacer.h"
#include "product/out_args.h"
#include "product/rules/backup_id.h"
#include "product/sample_product.h"
#include "progress/keys.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

// Both operations identify the phone first and stop with that code on failure, before the content
// list is touched. Backup also needs a connected port; it then fills the list, reports progress
// from 0 to 100 and hands out the backup id last. Restore checks the identity only and repeats one
// constant report. The waits between reports set the pace, since no transfer is measured here.
constexpr wchar_t kCheckPhoneFailText[] = L"Check phone Fail,be sure phone was connected.";
constexpr wchar_t kCheckPortFailText[] = L"Check connected port Fail,be sure phone was connected.";
constexpr const wchar_t* kSampleContent[] = {L"xxx", L"yyy", L"zzz"};

constexpr std::uint32_t kCheckingPauseMs = 1000;
constexpr int kBackupLastStep = 100;
constexpr std::uint32_t kBackupStepPauseMs = 200;
constexpr int kRestoreReports = 100;
constexpr int kRestoreValue = 100;
constexpr std::uint32_t kRestoreStepPauseMs = 10;

void AddSampleContent(IStringList* contentList) {
    // The list is optional: without one the operation still runs through its progress and
    // succeeds.
    if (!contentList) return;
    for (const wchar_t* text : kSampleContent) contentList->Add(text);
}

}  // namespace

int CSampleProduct::BackupUserData(std::wstring, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                                   HostChannel*, int, PelmArg, IStringList* contentList, IString* backupId,
                                   IString* errorText) {
    StepPacer pacer;
    Report(progress, kActivityCodeGeneral, LocaleText(kCheckingPhoneStateText), 0, 0);
    pacer.Wait(kCheckingPauseMs);
    int identified = IdentifyPhone(phoneIdentifier, errorText);
    if (identified != kResultSuccess) {
        // Replaces whatever text the identity check may have left, while its result code goes back
        // to the caller unchanged.
        SetText(errorText, kCheckPhoneFailText);
        return identified;
    }
    std::wstring deviceName;
    if (CheckConnectedPort(deviceName) != kResultSuccess) {
        SetText(errorText, kCheckPortFailText);
        // Every port failure comes back as this one code, whatever CheckConnectedPort answered.
        return kResultMissingArgument;
    }
    AddSampleContent(contentList);
    std::wstring id = MakeBackupId(kBackupIdPrefix);
    std::wstring text = LocaleText(kActivityKeyBackingUpUserData);
    // Both ends are included, so there are 101 reports, 0 to 100, and the pauses asked for add up
    // to 101 x 200 ms = 20.2 s.
    for (int step = 0; step <= kBackupLastStep; ++step) {
        Report(progress, kActivityCodeBackingUpUserData, text, step, step);
        pacer.Wait(kBackupStepPauseMs);
    }
    SetText(backupId, id);
    return kResultSuccess;
}

int CSampleProduct::RestoreUserData(std::wstring, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                                    HostChannel*, std::wstring, PelmArg, IStringList* contentList, IString* errorText) {
    int identified = IdentifyPhone(phoneIdentifier, errorText);
    if (identified != kResultSuccess) return identified;
    AddSampleContent(contentList);
    std::wstring text = LocaleText(kActivityKeyRestoringUserData);
    StepPacer pacer;
    for (int i = 0; i < kRestoreReports; ++i) {
        // The value stays at 100 from the first report on; 100 reports with 10 ms pauses ask for
        // about 1 s.
        Report(progress, kActivityCodeRestoringUserData, text, kRestoreValue, kRestoreValue);
        pacer.Wait(kRestoreStepPauseMs);
    }
    return kResultSuccess;
}

}  // namespace rvx
