// The phone update: the package the host chose is checked, the phone is
// restarted into flashing mode with the connection listener paused, the
// flash console flashes it when it reappears, and the outcome is reported.
// Nothing is started on a phone that the run could not finish.
#include <string>

#include "connections/connection_registry.h"
#include "formats/vpl/package_folder.h"
#include "formats/vpl/vpl_config.h"
#include "formats/xml/dom.h"
#include "locks/flash_port_claims.h"
#include "platform/platform.h"
#include "product/flashing/debug_console.h"
#include "product/flashing/flash_console.h"
#include "product/out_args.h"
#include "product/rules/package_choice.h"
#include "product/sample_product.h"
#include "progress/keys.h"
#include "rvx/result_codes.h"
#include "values/firmware.h"
#include "values/phone_info.h"
#include "values/text.h"

namespace rvx {
namespace {

constexpr int kRestartTimedOut = 202;

constexpr wchar_t kPortCheckText[] = L"Check connected port Fail,be sure phone was connected.";
constexpr wchar_t kGettingInfoText[] = L"Geting PhoneInfo ... ";
constexpr wchar_t kRestartText[] = L"Restart the phone ... ";
constexpr wchar_t kRebootingText[] = L"Phone is rebooting, please wait...";
constexpr wchar_t kSucceededText[] = L"Flash Succeed, you can remove device it now! ";
constexpr wchar_t kFileListText[] = L" Get the file List failed!";
constexpr wchar_t kFileListLine[] = L"[ServiceModule00006]CSampleProduct::UpdatePhone: Get the file List failed! ";
constexpr wchar_t kRestartTimeoutLine[] = L"[ServiceModule00006]Restart Phone Time out Error ! ";
constexpr wchar_t kRestartTimeoutText[] =
    L"[ServiceModule00006]Restart Phone Time out Error ! Please check the Phone contect ! ";
constexpr wchar_t kFlashingBeginsLine[] = L"[ServiceModule00006]Flashing begining ... ";
constexpr wchar_t kFlashingEndsLine[] = L"[ServiceModule00006]Flashing Ending ...";
constexpr wchar_t kFlashingErrorLine[] = L"[ServiceModule00006]Flashing Error ... ";
constexpr wchar_t kFlashingErrorText[] = L"Flashing Some Files Error ...";
constexpr wchar_t kFlashTimeoutLine[] = L"[ServiceModule00006]Flashing Time out Error ! ";
constexpr wchar_t kFlashTimeoutText[] =
    L"Flashing timed out: the phone did not come back in flashing mode or did not finish flashing in time.";
constexpr wchar_t kTurnTimeoutLine[] =
    L"[ServiceModule00006]Another phone of this flash device name did not open its port in time ! ";
constexpr wchar_t kNoFlasherLine[] = L"[ServiceModule00006]CSampleProduct::UpdatePhone: no flashing object ";
constexpr wchar_t kNoFlasherText[] = L"The flashing library is not available.";
constexpr wchar_t kFileListCreateLine[] = L"[ServiceModule00006]CSampleProduct::GetFileList failed ";
constexpr wchar_t kNoFlashFileLine[] =
    L"[ServiceModule00006]CSampleProduct::GetFileList: the falsh file is not found! ";
constexpr wchar_t kProductCodeLine[] = L"[ServiceModule00006]The package does not fit the phone's product code: ";
constexpr wchar_t kTooFewFilesLine[] = L"[ServiceModule00006]The package lists fewer than twelve flash files: ";
constexpr wchar_t kOutsideLine[] = L"[ServiceModule00006]A flash file lies outside the package folder: ";
constexpr wchar_t kUnreadableLine[] = L"[ServiceModule00006]A flash file cannot be read: ";
constexpr wchar_t kDesignatorChangedLine[] =
    L"[ServiceModule00006]The phone's type designator changed after the offers were read: ";
constexpr wchar_t kPackageOutsideLine[] = L"[ServiceModule00006]The package file lies outside the package folder: ";
constexpr wchar_t kTooLongLine[] = L"[ServiceModule00006]A flash file path is too long for the flashing library: ";

constexpr char kFlashFilesPath[] = "VariantPackingList/Variant/FileList/File";
constexpr char kFileNamePath[] = "Name";

constexpr std::uint32_t kBeforeDesignatorMs = 100;
constexpr std::uint32_t kBeforeFileListMs = 50;
constexpr std::uint32_t kAroundRestartAnnouncementMs = 1000;
constexpr std::uint32_t kAfterFlashingMs = 1000;
constexpr std::uint32_t kAfterUnsubscribingMs = 1000;
constexpr std::uint32_t kBeforeFailureMs = 5000;
constexpr std::uint32_t kRebootingMs = 10000;
constexpr std::uint32_t kBeforeSuccessMs = 1000;
constexpr int kRebootingPercent = 95;
constexpr int kDonePercent = 100;
constexpr std::uint32_t kMsPerSecond = 1000;

void Debug(const std::wstring& line) { platform::DebugLine(line); }

// The listener leaves the phone alone while this is raised; lowered once.
class ListenerPause {
public:
    explicit ListenerPause(ConnectionRegistry* registry) : registry_(registry) {
        if (registry_) registry_->RaiseListenerPause();
    }
    ~ListenerPause() { Lower(); }
    ListenerPause(const ListenerPause&) = delete;
    ListenerPause& operator=(const ListenerPause&) = delete;
    void Lower() {
        if (registry_) registry_->LowerListenerPause();
        registry_ = nullptr;
    }

private:
    ConnectionRegistry* registry_;
};

// Ends the console's run when it goes (Finish is idempotent).
class ConsoleFinish {
public:
    explicit ConsoleFinish(FlashConsole& console) : console_(console) {}
    ~ConsoleFinish() { console_.Finish(); }
    ConsoleFinish(const ConsoleFinish&) = delete;
    ConsoleFinish& operator=(const ConsoleFinish&) = delete;

private:
    FlashConsole& console_;
};

// The update's place among the running ones. Once it is given, no other
// phone of the same flash device name restarts without its port claimed, so
// this phone is the only one of its name the console can meet unclaimed.
// Empty when the wait ran out; held for nothing without the claims.
FlashPortClaims::Turn TakeFlashPortTurn(FlashPortClaims* claims, const std::wstring& deviceName, std::uint32_t waitMs) {
    return claims ? claims->Enter(deviceName, waitMs) : FlashPortClaims::Turn();
}

// A file the flashing library can open: it opens and its first byte reads.
bool IsReadableFile(const std::wstring& path) {
    platform::File file = platform::File::Open(path, platform::FileMode::Read);
    if (!file.IsOpen()) return false;
    char first = 0;
    file.Read(&first, 1);
    return !file.ReadFailed();
}

// A package file name that stays in the package folder; an empty name (no
// version chosen) lists no file further on.
bool StaysInPackageFolder(const std::wstring& packageFile) {
    if (packageFile.empty() || IsPackageFolderFileName(packageFile)) return true;
    Debug(kPackageOutsideLine + packageFile);
    return false;
}

void LogVersionsWalked(IFirmwareVersionList* versions, std::size_t walked) {
    for (std::size_t i = 0; i < walked; ++i) {
        IFirmwareVersion* version = versions->GetAt(static_cast<unsigned int>(i));
        Debug(L"\r\n");
        Debug(version ? TextOrEmpty(version->GetDescription()) : std::wstring());
        Debug(L"\r\n");
    }
}

}  // namespace

int CSampleProduct::UpdatePhone(std::wstring callerId, IPhoneIdentifier* phoneIdentifier, ProgressReporter* progress,
                                HostChannel*, int, std::wstring, int nUpdateFirmware, int bRefurbish,
                                std::wstring firmwareId, std::wstring, IString* errorText) {
    int identified = IdentifyPhone(phoneIdentifier, errorText);
    if (identified != kResultSuccess) return identified;
    std::wstring deviceName;
    if (CheckConnectedPort(deviceName) != kResultSuccess) {
        SetText(errorText, kPortCheckText);
        return kResultMissingArgument;
    }

    CPhoneInformation info;
    CUpdateInformation update;
    Report(progress, kActivityCodeGeneral, kGettingInfoText, 0, 0);
    int filled = 0;
    GetPhoneInfo(callerId, 1, &info, &filled, &update, errorText);
    platform::SleepMs(kBeforeDesignatorMs);
    PhoneTextRead designator = phone_.Read(PhoneText::TypeDesignator);
    std::wstring typeDesignator = designator.ok ? designator.text : std::wstring();

    Debug(L"[ServiceModule00006]nUpdateFirmware = " + std::to_wstring(nUpdateFirmware) + L"\n");
    Debug(bRefurbish ? L"[ServiceModule00006]bRefurbish = true" : L"[ServiceModule00006]bRefurbish = false");
    Debug(firmwareId);
    // The offers were made for the designator GetPhoneInfo read; a phone that
    // now names another would have the package name follow it anywhere.
    if (typeDesignator != infoDesignator_) {
        Debug(kDesignatorChangedLine + typeDesignator);
        return RefuseFileList(errorText);
    }

    const std::wstring productCode = TextOrEmpty(info.GetFirmwareVersion()->GetVariant());
    std::wstring packageFile = ChoosePackage(update, firmwareId, typeDesignator, productCode);
    Debug(packageFile);
    const std::wstring path = PackageFolder() + packageFile;
    Debug(path);
    platform::SleepMs(kBeforeFileListMs);
    if (!StaysInPackageFolder(packageFile) || !GetFileList(path) || !CheckPackage(packageFile, productCode))
        return RefuseFileList(errorText);

    if (services_.flashCalls) console_ = std::make_unique<FlashConsole>(*services_.flashCalls);
    if (!console_ || !console_->HasFlasher()) {
        flashFiles_.clear();
        Debug(kNoFlasherLine);
        SetText(errorText, kNoFlasherText);
        return kResultMissingArgument;
    }
    console_->Prepare(progress, &flashFiles_, bRefurbish != 0, deviceName_);
    return RestartAndFlash(progress, errorText);
}

std::wstring CSampleProduct::ChoosePackage(IUpdateInformation& update, const std::wstring& firmwareId,
                                           const std::wstring& typeDesignator, const std::wstring& productCode) {
    IFirmwareVersionList* versions = update.GetFirmwareVersionList();
    std::optional<std::size_t> chosen = ChooseFirmwareVersion(versions, firmwareId);
    if (versions) LogVersionsWalked(versions, chosen ? *chosen + 1 : static_cast<std::size_t>(versions->GetCount()));
    if (!chosen) return {};
    IFirmwareVersion* version = versions->GetAt(static_cast<unsigned int>(*chosen));
    const std::wstring name = TextOrEmpty(version ? version->GetName() : nullptr);
    std::wstring packageFile = PackageFileName(typeDesignator, name);
    // A name that would leave the folder is refused by the caller, never probed.
    if (!IsPackageFolderFileName(packageFile) || platform::FileExists(PackageFolder() + packageFile))
        return packageFile;
    // Offered from TD_CPC_V.vpl, whose product code part the offer dropped.
    std::wstring withProductCode = PackageFileNameWithProductCode(typeDesignator, productCode, name);
    bool found = IsPackageFolderFileName(withProductCode) && platform::FileExists(PackageFolder() + withProductCode);
    return found ? withProductCode : packageFile;
}

int CSampleProduct::RefuseFileList(IString* errorText) {
    flashFiles_.clear();
    Debug(kFileListLine);
    SetText(errorText, kFileListText);
    return kResultFileListUnreadable;
}

bool CSampleProduct::GetFileList(const std::wstring& path) {
    xml::ComScope com;  // before the document, so it outlives every handle
    xml::DomDocument document;
    if (xml::Failed(xml::CreateDocument(document))) {
        Debug(kFileListCreateLine);
        return false;
    }
    try {
        document.load(path);  // a missing or broken file simply lists nothing
        xml::DomNodeList nodes = document.selectNodes(kFlashFilesPath);
        const std::int32_t count = nodes.get_length();
        if (count == 0) {
            Debug(kNoFlashFileLine);
            return false;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            // A File without a Name raises: the package cannot be read.
            std::wstring name = nodes.get_item(i).selectSingleNode(kFileNamePath).get_nodeTypedValue();
            flashFiles_.push_back(name);
        }
    } catch (const xml::ComError& error) {
        Debug(kFileListCreateLine + platform::Utf8ToWide(error.what()));
        return false;
    }
    return true;
}

bool CSampleProduct::CheckPackage(const std::wstring& packageFile, const std::wstring& productCode) {
    int fits = 0;
    try {
        fits = VplConfig().LoadVpl(packageFile, productCode);
    } catch (const xml::ComError&) {
        fits = 0;
    }
    if (fits != 1) {
        Debug(kProductCodeLine + productCode);
        return false;
    }
    if (flashFiles_.size() < FlashConsole::kFlashedFileCount) {
        Debug(kTooFewFilesLine + std::to_wstring(flashFiles_.size()));
        return false;
    }
    // flashFiles_ holds the names as listed until here; they become paths.
    for (std::size_t i = 0; i < flashFiles_.size(); ++i) {
        std::optional<std::wstring> full = FlashFilePath(PackageFolder(), flashFiles_[i]);
        if (i < FlashConsole::kFlashedFileCount) {
            if (!full) {
                Debug(kOutsideLine + flashFiles_[i]);
                return false;
            }
            if (full->size() >= static_cast<std::size_t>(kFlashPathSize)) {
                Debug(kTooLongLine + *full);
                return false;
            }
            if (!IsReadableFile(*full)) {
                Debug(kUnreadableLine + *full);
                return false;
            }
        }
        flashFiles_[i] = full ? *full : PackageFolder() + flashFiles_[i];
    }
    return true;
}

int CSampleProduct::RestartAndFlash(ProgressReporter* progress, IString* errorText) {
    platform::SleepMs(kAroundRestartAnnouncementMs);
    ListenerPause pause(services_.connections);
    Report(progress, kActivityCodeGeneral, kRestartText, 0, 0);
    platform::SleepMs(kAroundRestartAnnouncementMs);

    // Waited for before the restart, within the flashing wait; the flashing
    // that follows has the whole wait again.
    const std::uint32_t waitMs = services_.flashWaitSeconds * kMsPerSecond;
    FlashPortClaims::Turn turn = TakeFlashPortTurn(services_.flashPorts, deviceName_, waitMs);
    if (services_.flashPorts && !turn.Held()) {
        Debug(kTurnTimeoutLine);
        SetText(errorText, kFlashTimeoutText);
        flashFiles_.clear();
        return kResultMissingArgument;  // the pause is lowered on the way out
    }
    int restarted = phone_.Restart();
    if (restarted == kRestartTimedOut) {
        Debug(kRestartTimeoutLine);
        SetText(errorText, kRestartTimeoutText);
    } else if (restarted != kResultSuccess) {
        std::wstring reason = phone_.LastErrorText();
        Debug(reason);
        SetText(errorText, reason);
        flashFiles_.clear();
        return kResultMissingArgument;  // the pause is lowered on the way out
    }

    DebugConsoleUse debugConsole(services_.debugConsole);
    // The console lets go of the turn before it goes, on every way out.
    ConsoleFinish finishBeforeTheTurnGoes(*console_);
    console_->UsePortClaims(&turn);
    console_->ListenForUsb();
    Debug(kFlashingBeginsLine);
    const bool ended = console_->WaitForEnd(waitMs);
    Debug(kFlashingEndsLine);
    // Unsubscribed, its device closed, its last report made: from here on
    // the library does not reach the console.
    console_->Finish();
    platform::SleepMs(kAfterFlashingMs);
    flashFiles_.clear();
    // The restart may have brought the phone back elsewhere (another serial
    // port), its link lost: the listener checks it once the pause is down.
    if (services_.connections)
        services_.connections->MarkLinkSuspect(platform::WideToAnsi(connectionId_), phone_.Adapter());
    pause.Lower();
    debugConsole.Leave();
    platform::SleepMs(kAfterUnsubscribingMs);

    if (!ended) {
        Debug(kFlashTimeoutLine);
        SetText(errorText, kFlashTimeoutText);
        return kResultMissingArgument;
    }
    if (!console_->Succeeded()) {
        Debug(kFlashingErrorLine);
        SetText(errorText, kFlashingErrorText);
        platform::SleepMs(kBeforeFailureMs);
        return kResultMissingArgument;
    }
    Report(progress, kActivityCodeGeneral, kRebootingText, kRebootingPercent, kRebootingPercent);
    platform::SleepMs(kRebootingMs);
    Report(progress, kActivityCodeGeneral, kSucceededText, kDonePercent, kDonePercent);
    platform::SleepMs(kBeforeSuccessMs);
    return kResultSuccess;
}

}  // namespace rvx
