#include "product/flashing/kept_listeners.h"

#include <mutex>
#include <vector>

#include "platform/common/no_destructor.h"
#include "platform/guarded.h"
#include "platform/platform.h"

namespace rvx {
namespace {

constexpr int kFlashOk = 0;
constexpr wchar_t kNotPinnedLine[] = L"[ServiceModule00006]The module could not keep itself loaded";

// Listeners left to the flashing library: never freed, and still reachable,
// so a leak check does not take them for lost.
struct KeptListeners {
    std::mutex lock;
    std::vector<EventListener*> listeners;
};

void KeepReachable(EventListener* listener) {
    static platform::NoDestructor<KeptListeners> kept;
    std::lock_guard<std::mutex> guard(kept->lock);
    kept->listeners.push_back(listener);  // should this fail, the listener is still never freed
}

}  // namespace

bool CancelWithRetries(const std::function<int()>& cancel) {
    for (int attempt = 1; attempt <= kCancelAttempts; ++attempt) {
        if (attempt > 1) platform::SleepMs(kCancelRetryPauseMs);
        if (Guarded(false, [&] { return cancel() == kFlashOk; })) return true;
    }
    return false;
}

void KeepForGood(EventListener* listener, const wchar_t* keptLine) {
    Guarded([&] { KeepReachable(listener); });
    bool pinned = platform::KeepThisBinaryLoaded();
    Guarded([&] {
        platform::DebugLine(keptLine);
        if (!pinned) platform::DebugLine(kNotPinnedLine);
    });
}

}  // namespace rvx
