#include "product/flashing/flash_console.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <utility>

#include "platform/guarded.h"
#include "product/flashing/kept_listeners.h"
#include "product/out_args.h"
#include "progress/keys.h"

namespace rvx {
namespace {

constexpr int kStatusStarting = 0;
constexpr int kStatusFinished = 1;
constexpr int kStatusFailed = 2;
constexpr int kFirstPercentCode = 27;  // 27..37: 0 % .. 100 %
constexpr int kLastPercentCode = 37;
constexpr int kPercentStep = 10;
constexpr int kFullPercent = 100;

constexpr const wchar_t* kFlashingText = L"Phone is Flashing, please wait ... ";
constexpr const wchar_t* kSweepText = L"Phone is Flashing, please wait ...";  // codes 28..36, no trailing space

// Status texts of the codes 0..26.
constexpr const wchar_t* kStatusTexts[] = {
    L"Phone Flash is Starting...",
    L"Phone Flash Finished ! ",
    L"Phone Flash Process Fail by Error! ",
    L"Phone Flash 2ndBoot Starting...",
    L"Phone Flash 2ndBoot Finished",
    L"Phone Flash ExtMemInit Starting...",
    L"Phone Flash ExtMemInit Finished ",
    L"Phone Flash Flashloader Starting...",
    L"Phone Flash Flashloader Finished ,waiting fot the next file ...",
    L"Phone Flash NormalApp Starting... ",
    L"Phone Flash NormalApp Finished, waiting fot the next file ...",
    L"Phone Flash CoreImageStared ",
    L"Phone Flash CoreImage Finished ",
    L"Phone Flash Adl Starting... ",
    L"Phone Flash Adl Finished ",
    L"Phone Flash Production Starting...",
    L"Phone Flash Production Finished ",
    L"Phone Flash Xloader Starting... ",
    L"Phone Flash Xloader Finished ",
    L"Phone Flash Rofs Starting... ",
    L"Phone Flash Rofs Finished ",
    L"Phone Flash RofsExt Starting... ",
    L"Phone Flash RofsExt Finished ",
    kFlashingText,
    kFlashingText,
    L"Phone Flash ModemBinary Starting... ",
    L"Phone Flash ModemBinary Finished ",
};
constexpr int kTextCodeCount = static_cast<int>(sizeof kStatusTexts / sizeof kStatusTexts[0]);

// Slot of the file set that file i of the package goes to.
constexpr std::array<int, FlashConsole::kFlashedFileCount> kSlotOfFile = {0, 3, 1, 4, 8, 9, 5, 6, 7, 2, 11, 12};
constexpr int kSlotWithValues = 3;
constexpr int kSlot3FirstValue = 0;
constexpr int kSlot3SecondValue = 0xBE00008;

// After a failed attempt to find or open the phone's port the console tries
// again this long after, notice or not, so that one transient failure of the
// library costs seconds, not the whole flashing wait (module ms).
constexpr std::uint32_t kRetryAfterFailureMs = 3000;

constexpr wchar_t kPortInfoErrorLine[] = L"[ServiceModule00006]Flashing DLL GetPortInfo Error !";
constexpr wchar_t kPhoneNotFoundLine[] = L"[ServiceModule00006]Can not fount the Contect Phone ! ";
constexpr wchar_t kAmbiguousPortLine[] =
    L"[ServiceModule00006]More than one phone in flashing mode carries this device name: waiting ! ";
constexpr wchar_t kConnectionErrorLine[] = L"[ServiceModule00006]Phone Connention Error !";
constexpr wchar_t kDownloadStartLine[] = L"[ServiceModule00006]DownLoad Start !";
constexpr wchar_t kDownloadErrorLine[] = L"[ServiceModule00006]Phone DownLoad Error !";
constexpr wchar_t kDownloadStoppedLine[] = L"[ServiceModule00006]Phone DownLoad Stoped !";
constexpr wchar_t kFileSetErrorLine[] = L"[ServiceModule00006]The package's files do not fill the file set ! ";

struct FlashPort {
    std::wstring openText;
    std::wstring deviceName;
};

class PortList final : public PortInfoSink {
public:
    void Clear() override { ports.clear(); }
    void Add(const wchar_t* openText, const wchar_t* deviceName) override {
        ports.push_back({openText ? openText : L"", deviceName ? deviceName : L""});
    }
    std::vector<FlashPort> ports;
};

// A status's text and percentage, before the sweep codes get their text.
void ReadStatus(int code, std::wstring& text, int& percent) {
    if (code >= kFirstPercentCode && code <= kLastPercentCode) {
        percent = (code - kFirstPercentCode) * kPercentStep;
    } else if (code >= kStatusStarting && code < kTextCodeCount) {
        text = kStatusTexts[code];
    } else {
        text = kFlashingText;
    }
}

bool IsSweepCodeWithText(int code) { return code > kFirstPercentCode && code < kLastPercentCode; }

constexpr int kFlashOk = 0;
constexpr wchar_t kKeptLine[] =
    L"[ServiceModule00006]The flashing library did not cancel an update's USB notices; its console and the "
    L"module's code are kept for good";
}  // namespace

int FlashOverallProgress(int stage, int percent) {
    switch (stage) {
        case 0: return percent / 10;
        case 1: return percent * 55 / 100 + 10;
        case 2: return percent * 30 / 100 + 65;
        default: return 95;
    }
}

// ---- the gate -----------------------------------------------------------------------

bool FlashConsole::CallbackGate::Enter() {
    std::lock_guard<std::mutex> guard(lock_);
    if (closed_) return false;
    ++running_;
    return true;
}

// Notifies under the lock: the waiter may destroy the gate as soon as it
// sees no callback running, so nothing may touch it after the lock is let go.
void FlashConsole::CallbackGate::Leave() {
    std::lock_guard<std::mutex> guard(lock_);
    --running_;
    idle_.notify_all();
}

void FlashConsole::CallbackGate::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
}

void FlashConsole::CallbackGate::WaitUntilIdle() {
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] { return running_ == 0; });
}

class FlashConsole::CallbackScope {
public:
    explicit CallbackScope(CallbackGate& gate) : gate_(gate), entered_(gate.Enter()) {}
    ~CallbackScope() {
        if (entered_) gate_.Leave();
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
    bool Entered() const { return entered_; }

private:
    CallbackGate& gate_;
    bool entered_;
};

// ---- the console --------------------------------------------------------------------

FlashConsole::FlashConsole(FlashCalls& calls)
    : calls_(calls), flasher_(Guarded<VarnUsbFlash*>(nullptr, [&] { return calls.CreateFlasher(); })) {}

FlashConsole::~FlashConsole() {
    Finish();
    ReleaseFlasher();
}

void FlashConsole::ReleaseFlasher() {
    if (flasher_) Guarded([&] { calls_.ReleaseFlasher(flasher_); });
    flasher_ = nullptr;
    // A library that still had a callback of ours under way lets it end first.
    gate_.WaitUntilIdle();
}

void FlashConsole::Prepare(ProgressReporter* progress, const std::vector<std::wstring>* files, bool refurbish,
                           std::wstring deviceName) {
    progress_ = progress;
    files_ = files;
    refurbish_ = refurbish;
    deviceName_ = std::move(deviceName);
    succeeded_ = false;
}

// The phone may be back in flashing mode before the subscription (the
// updating thread held up after the restart): its notice then reached
// nobody, so a phone of our name already listed is met as if it had come.
void FlashConsole::ListenForUsb() {
    if (Guarded(-1, [&] { return calls_.ListenForUsb(this); }) != kFlashOk) return;
    CallbackScope scope(gate_);
    if (!scope.Entered() || !flasher_ || !PortOfOurNameListed()) return;
    TryToOpenDevice();
}

// Quiet: the port search that follows says what it finds.
bool FlashConsole::PortOfOurNameListed() {
    PortList list;
    if (Guarded(-1, [&] { return flasher_->GetPortInfo(&list); }) != 0) return false;
    return std::any_of(list.ports.begin(), list.ports.end(),
                       [&](const FlashPort& port) { return port.deviceName == deviceName_; });
}

bool FlashConsole::WaitForEnd(std::uint32_t moduleMs) {
    const std::int64_t deadline = platform::NowMs() + moduleMs;
    for (;;) {
        const std::int64_t left = deadline - platform::NowMs();
        if (left <= 0) return completion_.IsSet();
        const auto slice = static_cast<std::uint32_t>(std::min<std::int64_t>(left, kRetryAfterFailureMs));
        if (completion_.WaitFor(slice)) return true;
        RetryIfDue();
    }
}

void FlashConsole::Finish() {
    if (finished_.exchange(true)) return;
    gate_.Close();
    // Returns once no notice of ours runs, so nothing opens the device after.
    keptByLibrary_ = !CancelUsbNotices();
    gate_.WaitUntilIdle();
    turn_ = nullptr;
    if (deviceOpen_.load()) CloseDevice();
    gate_.WaitUntilIdle();
}

bool FlashConsole::CancelUsbNotices() {
    return CancelWithRetries([&] { return calls_.CancelListenForUsb(this); });
}

// The library may call the console, and so the module's code, at any time
// from now on, even after the module was unloaded; the closed gate turns
// every such call away.
void LeaveToFlashingLibrary(std::unique_ptr<FlashConsole> console) {
    console->ReleaseFlasher();
    FlashConsole* kept = console.release();
    KeepForGood(kept, kKeptLine);
}

void FlashConsole::CloseDevice() {
    deviceOpen_ = false;
    Guarded([&] { flasher_->CloseDevice(); });
}

void FlashConsole::EndRun(bool succeeded) {
    CloseDevice();
    if (succeeded) succeeded_ = true;
    completion_.Set();
}

void FlashConsole::OnEvent(int kind, const wchar_t*) {
    if (kind != EUsbConnected) return;
    CallbackScope scope(gate_);
    if (!scope.Entered() || !flasher_) return;
    TryToOpenDevice();
}

void FlashConsole::RetryIfDue() {
    if (!retryDue_.exchange(false)) return;
    CallbackScope scope(gate_);
    if (!scope.Entered() || !flasher_) return;
    TryToOpenDevice();
}

// Test-then-set would let a notice and the retry (or two notices on two
// threads) both open the device: the device is claimed first, atomically.
void FlashConsole::TryToOpenDevice() {
    DeviceState closed = DeviceState::Closed;
    if (!device_.compare_exchange_strong(closed, DeviceState::Opening)) return;
    if (!Guarded(false, [&] { return OpenOwnPort(); })) {
        retryDue_ = true;
        device_ = DeviceState::Closed;
        return;
    }
    device_ = DeviceState::Opened;
    Guarded([&] { StartFlashing(); });
}

bool FlashConsole::OpenOwnPort() {
    std::wstring openText;
    if (!FindPort(openText)) return false;
    if (Guarded(-1, [&] { return flasher_->OpenDevice(openText.c_str()); }) != 0) {
        if (turn_) turn_->Unclaim();
        platform::DebugLine(kConnectionErrorLine);
        return false;
    }
    deviceOpen_ = true;
    if (turn_) turn_->Opened();
    return true;
}

bool FlashConsole::FindPort(std::wstring& openText) {
    PortList list;
    int listed = Guarded(-1, [&] { return flasher_->GetPortInfo(&list); });
    if (listed != 0 || list.ports.empty()) {
        platform::DebugLine(deviceName_);
        platform::DebugLine(kPortInfoErrorLine);
        return false;
    }
    std::vector<std::wstring> ours;
    for (const FlashPort& port : list.ports) {
        if (port.deviceName == deviceName_) ours.push_back(port.openText);
    }
    switch (ours.empty() ? FlashPortClaims::Pick::NoFreePort : PickPort(ours, openText)) {
        case FlashPortClaims::Pick::Claimed: platform::DebugLine(deviceName_); return true;
        case FlashPortClaims::Pick::Ambiguous: platform::DebugLine(kAmbiguousPortLine); return false;
        case FlashPortClaims::Pick::NoFreePort: break;
    }
    platform::DebugLine(kPhoneNotFoundLine);
    return false;
}

FlashPortClaims::Pick FlashConsole::PickPort(const std::vector<std::wstring>& ours, std::wstring& openText) {
    if (turn_ && turn_->Held()) return turn_->ClaimPort(ours, openText);
    if (ours.size() > 1) return FlashPortClaims::Pick::Ambiguous;
    openText = ours.front();
    return FlashPortClaims::Pick::Claimed;
}

void FlashConsole::StartFlashing() {
    platform::DebugLine(kDownloadStartLine);
    Guarded([&] { calls_.CancelListenForUsb(this); });

    VarnFlashFiles files{};
    if (!FillFileSet(files)) {
        platform::DebugLine(kFileSetErrorLine);
        EndRun(false);
        return;
    }
    if (Guarded(-1, [&] { return flasher_->FlashDevice(&files, this); }) != 0) {
        platform::DebugLine(kDownloadErrorLine);
        CloseDevice();
        platform::DebugLine(kDownloadStoppedLine);
        completion_.Set();
    }
}

bool FlashConsole::FillFileSet(VarnFlashFiles& files) const {
    files.notRefurbish = refurbish_ ? 0 : 1;
    files.alwaysOne = 1;
    files.alwaysZero = 0;
    if (!files_ || files_->size() < kFlashedFileCount) return false;
    for (std::size_t i = 0; i < kFlashedFileCount; ++i) {
        const std::wstring& path = (*files_)[i];
        if (path.size() >= static_cast<std::size_t>(kFlashPathSize)) return false;
        FileSlot& slot = files.entries[kSlotOfFile[i]];
        std::wmemcpy(slot.path, path.c_str(), path.size() + 1);
        slot.inUse = 1;
    }
    files.entries[kSlotWithValues].value1 = kSlot3FirstValue;
    files.entries[kSlotWithValues].value2 = kSlot3SecondValue;
    return true;
}

void FlashConsole::OnStatus(int code) {
    CallbackScope scope(gate_);
    if (!scope.Entered()) return;
    std::wstring text;
    int overall = 0;
    {
        std::lock_guard<std::mutex> guard(statusLock_);
        statusText_.clear();
        percent_ = 0;
        ReadStatus(code, statusText_, percent_);
        overall = FlashOverallProgress(stage_, percent_);
        if (IsSweepCodeWithText(code)) statusText_ = kSweepText;
        if (percent_ == kFullPercent) ++stage_;
        text = statusText_;
    }
    // The end is signalled before this status's own report.
    if (code == kStatusFinished) EndRun(true);
    if (code == kStatusFailed) EndRun(false);
    Guarded([&] { Report(progress_, kActivityCodeGeneral, text, overall, overall); });
}

}  // namespace rvx
