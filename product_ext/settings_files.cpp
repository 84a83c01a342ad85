// Settings files between the host and local files: the queued transfer
// (progress only), and writing and reading one file as UTF-8.
#include <string>

#include "platform/platform.h"
#include "product/out_args.h"
#include "product_ext/binary_text.h"
#include "product_ext/sample_product_ext.h"
#include "progress/keys.h"
#include "rvx/result_codes.h"
#include "settings_queue/settings_queue.h"
#include "values/binary_file.h"
#include "values/strings.h"
#include "values/text.h"

namespace rvx {
namespace {

// The two connections the queued transfer knows; products are made for
// "USB 65" to "USB 72", so through the interface it answers "ePhoneNotFound".
constexpr wchar_t kFirstKnownConnection[] = L"USB1 31";
constexpr wchar_t kSecondKnownConnection[] = L"USB2 32";
constexpr wchar_t kFirstConnectionText[] = L"WriteQueuedSettingsFilesToPhone on USB1:";
constexpr wchar_t kSecondConnectionText[] = L"WriteQueuedSettingsFilesToPhone on USB1";
constexpr wchar_t kPhoneNotFoundText[] = L"ePhoneNotFound";
constexpr int kTransferReports = 100;
constexpr std::uint32_t kTransferStepPauseMs = 100;

}  // namespace

int CSampleProductExt::WriteQueuedSettingsFilesToPhone(ProgressReporter* progress, IString* errorText) {
    std::vector<QueuedSettingsFile> queued =
        services_.offerSettings ? services_.offerSettings->Entries() : std::vector<QueuedSettingsFile>();
    if (queued.empty()) return kResultEmptyInput;
    std::wstring text;
    if (connectionId_ == kFirstKnownConnection) {
        text = kFirstConnectionText + queued.front().path + queued.front().name;
    } else if (connectionId_ == kSecondKnownConnection) {
        text = kSecondConnectionText;
    } else {
        SetText(errorText, kPhoneNotFoundText);
        return kResultPhoneNotFound;
    }
    for (int i = 0; i < kTransferReports; ++i) {
        Report(progress, kActivityCodeGeneral, text, i, i);
        platform::SleepMs(kTransferStepPauseMs);
    }
    return kResultSuccess;
}

// The host names the file: its path is opened as given.
int CSampleProductExt::WriteSettingsFile(ISettingsFile* file, IString* text) {
    if (!file || !text) return kResultMissingArgument;
    std::string bytes = platform::WideToUtf8(TextOrEmpty(text->GetText()));
    CBinary content;
    content.SetData(bytes.data(), static_cast<unsigned int>(bytes.size()));
    bool written = WriteBinaryToFile(&content, TextOrEmpty(file->GetPath()));
    return written ? kResultSuccess : kResultMissingArgument;
}

int CSampleProductExt::ReadSettingsFile(ISettingsFile* file, IString* text) {
    if (!text) return kResultMissingArgument;
    CBinary content;
    bool read = file && ReadFileToBinary(&content, TextOrEmpty(file->GetPath()));
    text->SetText(platform::Utf8ToWide(BytesUpToZero(&content)).c_str());
    return read ? kResultSuccess : kResultMissingArgument;
}

}  // namespace rvx
