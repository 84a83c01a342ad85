#pragma once
// What the module does when the flashing library will not let go of one of
// its listeners: cancel again a few times, and if it still holds on, never
// free the listener and keep the module's code loaded, since the library may
// call it at any time from then on.
#include <cstdint>
#include <functional>

#include "companions/usb_flash.h"

namespace rvx {

// A cancel is tried this many times, this far apart (module ms).
constexpr int kCancelAttempts = 3;
constexpr std::uint32_t kCancelRetryPauseMs = 100;

// True once `cancel` answered success (0); what it raises counts as a failure.
bool CancelWithRetries(const std::function<int()>& cancel);

// `listener` stays reachable and is never freed, the module pins its code and
// `keptLine` goes to the debug output (with a line of its own when the pin
// failed).
void KeepForGood(EventListener* listener, const wchar_t* keptLine);

}  // namespace rvx
