// The manual hardware test: the definitions file for the host, then one
// device test run with the user's help through the host, ending in the
// result file.
#include "formats/xml/com_scope.h"
#include "platform/platform.h"
#include "product/out_args.h"
#include "product_ext/manual_test.h"
#include "product_ext/sample_product_ext.h"
#include "progress/host_channel.h"
#include "progress/keys.h"
#include "rvx/result_codes.h"
#include "values/binary_file.h"
#include "values/strings.h"

namespace rvx {
namespace {

constexpr wchar_t kNoDocumentText[] = L"Failed to CreateInstance on an XML DOM!";
constexpr wchar_t kNoTestText[] = L"Can not Support the Hardware Test!";
constexpr wchar_t kNotSavedText[] = L"Can not save the Manual Test Result!";
constexpr wchar_t kDebugPrefix[] = L"[ServiceModule00006]";
constexpr wchar_t kHeadsetMessage[] =
    L"The programme find Headset Plugin !\r\n Please remove the Headset and try again !";
constexpr wchar_t kStartText[] = L"Performing test set";
constexpr wchar_t kPassed[] = L"passed";
constexpr wchar_t kFailed[] = L"failed";

constexpr int kQuestionKind = 1000;
constexpr int kQuestionValue = 0;
constexpr int kQuestionButtons = 3;
constexpr int kAnswerYes = 5;
constexpr int kDeviceCarriedOut = 0;
constexpr int kHeadsetPluggedIn = 11;
// Stands in for a device outcome when the user declines a retry; being neither 0 nor 11, it ends
// the retry loop and counts as a failed test.
constexpr int kRetryRefused = 201;

// The debug line and the error text of a failed run; its result code.
int Fail(IString* errorText, const wchar_t* text) {
    platform::DebugLine(kDebugPrefix + std::wstring(text));
    SetText(errorText, text);
    return kResultMissingArgument;
}

void SetBytes(IBinary* target, const std::vector<char>& bytes) {
    // data() of an empty vector need not be null, so an empty block is passed explicitly as null
    // with size 0.
    if (target) target->SetData(bytes.empty() ? nullptr : bytes.data(), static_cast<unsigned int>(bytes.size()));
}

}  // namespace

int CSampleProductExt::GetManualTestDefinitions(PelmArg, IBinary* definitions, PelmArg) {
    // Only a null target is an error here. When the module folder is unknown the block is left
    // untouched and the call still succeeds.
    if (!definitions) return kResultMissingArgument;
    std::wstring folder = platform::ModuleFolder();
    if (!folder.empty()) ReadFileToBinary(definitions, folder + kManualTestDefinitionsFile);
    return kResultSuccess;
}

// Puts one question to the host and waits for its answer. Without a channel the answer is no, so a
// run with no host can neither retry nor pass.
bool CSampleProductExt::AskUser(HostChannel* hostChannel, const std::wstring& title, const std::wstring& message) {
    if (!hostChannel) return false;
    CStringList options;
    options.Add(L"");
    CPelmString answerText;
    int answer = 0;  // a host that writes nothing has not said yes
    hostChannel->Request(kQuestionKind, kQuestionValue, title, message, &options, kQuestionButtons, &answer,
                         &answerText);
    return answer == kAnswerYes;
}

// Runs in three stages: read the first test name from the definitions, run that test with the
// user's confirmation, then write the verdict. The return code tells whether the run could be
// carried out and recorded; a test the phone or the user fails still returns success, with
// "failed" in the result.
int CSampleProductExt::RunManualHardwareTest(HostChannel* hostChannel, ProgressReporter* progress, IBinary* definitions,
                                             IBinary* resultFile, IString* errorText) {
    std::wstring text = DefinitionsText(definitions);
    platform::DebugLine(text);
    xml::ComScope com;  // before every handle, so it outlives them

    std::wstring name;
    try {
        DefinitionsRead read = ReadFirstTestName(text, name);
        if (read == DefinitionsRead::NoDocument) return Fail(errorText, kNoDocumentText);
        if (read == DefinitionsRead::NoTest) return Fail(errorText, kNoTestText);
    } catch (const xml::ComError&) {
        // Definitions that break the XML layer are reported like definitions without a test.
        return Fail(errorText, kNoTestText);
    }
    const DeviceTest& device = DeviceTestFor(name);

    Report(progress, kActivityCodeGeneral, kStartText, 1, 1);
    int outcome = phone_.HardwareTest(device.number);
    Report(progress, kActivityCodeGeneral, device.progressText, device.progressValue, device.progressValue);
    // Each yes runs the device test again, for as long as the headset is still reported. Outcomes
    // 11, yes, 11, no end as 201 and so as failed; a yes followed by 0 goes on to the question
    // below.
    while (outcome == kHeadsetPluggedIn)
        outcome = AskUser(hostChannel, name, kHeadsetMessage) ? phone_.HardwareTest(device.number) : kRetryRefused;
    // The user is asked about the result only when the device carried the test out; any other
    // outcome fails without a question.
    bool passed = outcome == kDeviceCarriedOut && AskUser(hostChannel, name, device.question);

    std::vector<char> documentBytes, fileBytes;
    ResultWrite written = ResultWrite::NotSaved;
    try {
        written = WriteManualTestResult(name, passed ? kPassed : kFailed, documentBytes, fileBytes);
    } catch (const xml::ComError&) {
        // An exception leaves before either SetBytes call, so the host's result block keeps its
        // earlier content.
        return Fail(errorText, kNotSavedText);
    }
    if (written == ResultWrite::NoDocument) return Fail(errorText, kNoDocumentText);
    // Handed over before the save is checked, so the host has the document's bytes even when the
    // call then reports that it was not saved. After a good save the file's bytes replace them.
    SetBytes(resultFile, documentBytes);
    if (written == ResultWrite::NotSaved) return Fail(errorText, kNotSavedText);
    SetBytes(resultFile, fileBytes);
    return kResultSuccess;
}

}  // namespace rvx
