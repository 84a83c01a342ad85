// The listener's polling cycle; arrival and departure are in phone_events.cpp.
#include "connections/phone_watch.h"

#include <array>

#include "connections/phone_watch_timing.h"
#include "platform/guarded.h"

namespace rvx {

// The scan instance of one run of the thread, released when the run ends.
class PhoneWatch::DetectHolder {
public:
    explicit DetectHolder(CompanionCalls& companions) : companions_(companions) {}
    ~DetectHolder() {
        if (detect_) Guarded([&] { companions_.ReleasePhoneDetect(detect_); });
    }
    DetectHolder(const DetectHolder&) = delete;
    DetectHolder& operator=(const DetectHolder&) = delete;

    // Created on first use, and again later if the library gave none.
    PhoneDetect* Get() {
        if (!detect_) detect_ = Guarded<PhoneDetect*>(nullptr, [&] { return companions_.CreatePhoneDetect(); });
        return detect_;
    }

private:
    CompanionCalls& companions_;
    PhoneDetect* detect_ = nullptr;
};

PhoneWatch::PhoneWatch(ConnectionRegistry& registry, CompanionCalls& companions, AlertSource alerts,
                       const platform::Signal& stop)
    : registry_(registry), companions_(companions), alerts_(std::move(alerts)), stop_(stop) {}

void PhoneWatch::Run() {
    registry_.ResetListenerPause();
    if (!Wait(kInitialWaitMs)) return;
    DetectHolder detect(companions_);
    while (!stop_.IsSet() && GuardedCycle(detect)) {
    }
}

bool PhoneWatch::GuardedCycle(DetectHolder& detect) {
    try {
        return Cycle(detect);
    } catch (...) {
        return Wait(kCycleMs);  // a cycle that failed counts as a quiet one
    }
}

// A quiet cycle is one look at the registries, one scan and a wait.
bool PhoneWatch::Cycle(DetectHolder& detect) {
    CycleState state = registry_.CurrentCycleState();
    if (state.listenerPauseCount != 0) return Wait(kPausedCycleMs);
    // A dead link's phone is let go; the scan then counts it as new and the
    // next cycle opens its link afresh.
    if (state.suspectLinks && DropDeadLinks()) return Wait(kCycleMs);
    int known = state.suspectLinks ? registry_.KnownPhoneCount() : state.knownPhoneCount;
    int count = CountPhoneDevices(detect, known);
    if (count == known) return Wait(kCycleMs);
    Outcome outcome = count > known ? Arrival() : Departure(known - count);
    if (outcome == Outcome::Stopped) return false;
    return outcome == Outcome::NextCycle || Wait(kCycleMs);
}

int PhoneWatch::CountPhoneDevices(DetectHolder& detect, int known) {
    PhoneDetect* scan = detect.Get();
    if (!scan) return known;
    // A scan that leaves the count alone reports no change.
    int count = known;
    std::array<char, kScanDetailSize> detail{};
    Guarded(-1, [&] { return scan->GetDeviceList(names_.Pointers(), &count, detail.data(), kScanDetailSize); });
    return count;
}

bool PhoneWatch::Wait(std::uint32_t ms) const { return !stop_.WaitFor(ms); }

PhoneWatch::Outcome PhoneWatch::WaitThen(std::uint32_t ms, Outcome next) const {
    return Wait(ms) ? next : Outcome::Stopped;
}

}  // namespace rvx
