#include "product/flashing/debug_console.h"

#include <string>
#include <vector>

#include "platform/common/no_destructor.h"
#include "platform/guarded.h"
#include "platform/platform.h"

namespace rvx {
namespace {

constexpr const wchar_t* kEventPrefixes[] = {
    L"\r\nEventListener::EUsbConnected", L"\r\nEventListener::EMessage",     L"\r\nEventListener::EDebug",
    L"\r\nEventListener::EError",        L"\r\nEventListener::EDeviceDebug",
};
constexpr int kEventKindCount = static_cast<int>(sizeof kEventPrefixes / sizeof kEventPrefixes[0]);
constexpr wchar_t kListenLine[] = L"[ServiceModule00006] ListenMessages !";
constexpr int kFlashOk = 0;
constexpr wchar_t kKeptLine[] =
    L"[ServiceModule00006]The flashing library did not cancel the debug console's messages; the console and the "
    L"module's code are kept for good";
constexpr wchar_t kNotPinnedLine[] = L"[ServiceModule00006]The module could not keep itself loaded";

// Consoles left to the flashing library: never freed, and still reachable,
// so a leak check does not take them for lost.
struct KeptConsoles {
    std::mutex lock;
    std::vector<DebugConsole*> consoles;
};

void KeepReachable(DebugConsole* console) {
    static platform::NoDestructor<KeptConsoles> kept;
    std::lock_guard<std::mutex> guard(kept->lock);
    kept->consoles.push_back(console);  // should this fail, the console is still never freed
}

}  // namespace

void DebugConsole::OnStatus(int) {}

void DebugConsole::OnEvent(int kind, const wchar_t* text) {
    if (retired_.load() || kind < 0 || kind >= kEventKindCount) return;
    Guarded([&] { platform::DebugLine(std::wstring(kEventPrefixes[kind]) + (text ? text : L"")); });
}

SharedDebugConsole::SharedDebugConsole(FlashCalls& calls) : calls_(calls) {}

SharedDebugConsole::~SharedDebugConsole() = default;

void SharedDebugConsole::Enter() {
    std::lock_guard<std::mutex> guard(lock_);
    if (users_ == 0) {
        platform::DebugLine(kListenLine);
        Guarded([&] {
            if (!console_) console_ = std::make_unique<DebugConsole>();
            calls_.ListenMessages(console_.get());
        });
    }
    ++users_;
}

void SharedDebugConsole::Leave() {
    std::lock_guard<std::mutex> guard(lock_);
    --users_;
    if (users_ < 1 && console_ && !Cancel()) KeepForGood();
}

int SharedDebugConsole::Users() const {
    std::lock_guard<std::mutex> guard(lock_);
    return users_;
}

bool SharedDebugConsole::Cancel() {
    for (int attempt = 1; attempt <= kCancelAttempts; ++attempt) {
        if (attempt > 1) platform::SleepMs(kCancelRetryPauseMs);
        if (Guarded(false, [&] { return calls_.CancelListenMessages(console_.get()) == kFlashOk; })) return true;
    }
    return false;
}

// The library may call the console, and so the module's code, at any time
// from now on, even after the module was unloaded.
void SharedDebugConsole::KeepForGood() {
    DebugConsole* console = console_.release();
    console->Retire();
    Guarded([&] { KeepReachable(console); });
    bool pinned = platform::KeepThisBinaryLoaded();
    Guarded([&] {
        platform::DebugLine(kKeptLine);
        if (!pinned) platform::DebugLine(kNotPinnedLine);
    });
}

}  // namespace rvx
