/*
 * Shares one debug console among all runs in their flashing phase. The console is made at the
 * first Enter and, after a successful cancel, used again by the next subscription. After a failed
 * cancel it is retired and given up, which leaves console_ null so that a later Enter builds
 * another. All of this happens under lock_, so a run that enters during a cancel waits for its
 * outcome.
 */
#include "product/flashing/debug_console.h"

#include <string>
#include <vector>

#include "platform/guarded.h"
#include "platform/platform.h"
#include "product/flashing/kept_listeners.h"

namespace rvx {
namespace {

constexpr const wchar_t* kEventPrefixes[] = {
    L"\r\nEventListener::EUsbConnected", L"\r\nEventListener::EMessage",     L"\r\nEventListener::EDebug",
    L"\r\nEventListener::EError",        L"\r\nEventListener::EDeviceDebug",
};
constexpr int kEventKindCount = static_cast<int>(sizeof kEventPrefixes / sizeof kEventPrefixes[0]);
constexpr wchar_t kListenLine[] = L"[ServiceModule00006] ListenMessages !";
constexpr wchar_t kKeptLine[] =
    L"[ServiceModule00006]The flashing library did not cancel the debug console's messages; the console and the "
    L"module's code are kept for good";
}  // namespace

void DebugConsole::OnStatus(int) {}

void DebugConsole::OnEvent(int kind, const wchar_t* text) {
    // The flag is atomic because the library may be calling while Retire runs.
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
    // A null console_ means Enter never got one made, so there is nothing to cancel.
    if (users_ < 1 && console_ && !Cancel()) KeepForGood();
}

int SharedDebugConsole::Users() const {
    std::lock_guard<std::mutex> guard(lock_);
    return users_;
}

// Needs lock_ held and console_ set, as Leave ensures; the lock stays held through the retries.
bool SharedDebugConsole::Cancel() {
    return CancelWithRetries([&] { return calls_.CancelListenMessages(console_.get()); });
}

// The library may call the console, and so the module's code, at any time
// from now on, even after the module was unloaded.
void SharedDebugConsole::KeepForGood() {
    // Ownership is dropped first, so console_ can never free an object the library may still call.
    DebugConsole* console = console_.release();
    console->Retire();
    rvx::KeepForGood(console, kKeptLine);
}

}  // namespace rvx
