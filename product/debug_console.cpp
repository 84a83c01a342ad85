/*
 * Copies the library's events to the debug output while at least one user has entered; the count
 * and the subscription change under one lock, so the first Enter subscribes, the last Leave
 * cancels, and each Leave must match an earlier Enter.
 */
#include "product/debug_console.h"

#include <string>

#include "platform/guarded.h"
#include "platform/platform.h"

namespace rvx {
namespace {

constexpr const wchar_t* kEventPrefixes[] = {
    L"\r\nEventListener::EUsbConnected", L"\r\nEventListener::EMessage", L"\r\nEventListener::EDebug",
    L"\r\nEventListener::EError",        L"\r\nEventListener::EDeviceDebug",
};
constexpr int kEventKindCount = static_cast<int>(sizeof kEventPrefixes / sizeof kEventPrefixes[0]);
constexpr wchar_t kListenLine[] = L"[ServiceModule00006] ListenMessages !";

}  // namespace

void DebugConsole::OnStatus(int) {}

void DebugConsole::OnEvent(int kind, const wchar_t* text) {
    // The kind is the index into the prefix table: 3 picks the EError prefix, 5 is dropped.
    if (kind < 0 || kind >= kEventKindCount) return;
    Guarded([&] { platform::DebugLine(std::wstring(kEventPrefixes[kind]) + (text ? text : L"")); });
}

void SharedDebugConsole::Enter() {
    std::lock_guard<std::mutex> guard(lock_);
    if (users_ == 0) {
        platform::DebugLine(kListenLine);
        Guarded([&] { calls_.ListenMessages(&console_); });
    }
    // Counted whatever ListenMessages returned, so the matching Leave still balances.
    ++users_;
}

void SharedDebugConsole::Leave() {
    std::lock_guard<std::mutex> guard(lock_);
    --users_;
    if (users_ < 1) Guarded([&] { calls_.CancelListenMessages(&console_); });
}

int SharedDebugConsole::Users() const {
    std::lock_guard<std::mutex> guard(lock_);
    return users_;
}

}  // namespace rvx
