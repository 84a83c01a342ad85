// The self test operation: the phone's tests one after another through the
// data link, a progress report after each passed test, and the result file.
#include <vector>

#include "platform/platform.h"
#include "product/out_args.h"
#include "product/rules/self_test.h"
#include "product/sample_product.h"
#include "progress/keys.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

// Runs the phone's tests in index order and stops at the first failure. Each test that ran leaves
// an entry in a preallocated list, from which both the status and the result file are made. A
// failed test does not fail the call: the caller learns of it from the status, the error text and
// the file.
constexpr wchar_t kStartLine[] = L"[ServiceModule00006]PhoneSelfTest start!";
constexpr wchar_t kFailedLine[] = L"[ServiceModule00006]The SelfTest Failed !";
constexpr wchar_t kFailedText[] = L"The SelfTest Failed at";
constexpr wchar_t kTestingText[] = L"The SelfTesting at";
constexpr wchar_t kPassed[] = L"passed !";
constexpr wchar_t kFailed[] = L"failed !";
constexpr std::uint32_t kPauseBeforeTestMs = 50;
constexpr int kStatusAllRun = 1;
constexpr int kStatusStoppedEarly = 3;

// Counts the entries up to the first empty result, a failed test included. With "passed",
// "passed", "failed" and two empty ones it gives 3; against a count of 5 that means stopped early.
int RunLength(const std::vector<SelfTestEntry>& run) {
    int count = 0;
    for (const SelfTestEntry& entry : run) {
        if (entry.result.empty()) break;
        ++count;
    }
    return count;
}

}  // namespace

int CSampleProduct::PhoneSelfTest(std::wstring, ProgressReporter* progress, int* status, IBinary* resultFile,
                                  IString* errorText) {
    platform::DebugLine(kStartLine);
    int count = SelfTestCountFor(phone_.Read(PhoneText::TypeDesignator).text);
    // One entry per planned test, with empty results until a test runs. The count must not be
    // negative, as the cast would turn it into a huge size.
    std::vector<SelfTestEntry> run(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        platform::SleepMs(kPauseBeforeTestMs);
        if (phone_.SelfTestResult(i) != 0) {
            platform::DebugLine(kFailedLine);
            run[i] = {i, kFailed};
            SetText(errorText, kFailedText + SelfTestShortName(i));
            break;
        }
        int percent = SelfTestPercent(i, count);
        Report(progress, kActivityCodeGeneral, kTestingText + SelfTestShortName(i), percent, percent);
        run[i] = {i, kPassed};
    }
    // Stored before the file is written, so the status is set even when the call then ends with an
    // error.
    Store(status, RunLength(run) == count ? kStatusAllRun : kStatusStoppedEarly);

    std::vector<char> bytes;
    if (!WriteSelfTestResult(run, bytes)) return kResultMissingArgument;
    if (!resultFile) return kResultMissingArgument;
    // An empty result is passed as a null pointer with size 0.
    resultFile->SetData(bytes.empty() ? nullptr : bytes.data(), static_cast<unsigned int>(bytes.size()));
    return kResultSuccess;
}

}  // namespace rvx
