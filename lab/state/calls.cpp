/*
 * Maps call codes to names and back, sorts codes into groups by range, and decides whether an
 * injected fault answers a call. CallDesk::Enter joins the parts: it feeds the counters, then asks
 * two fault tables in turn. Nothing here locks, so callers must serialise access, as the flashing
 * calls do by taking the lab lock first.
 */
#include "lab/state/calls.h"

#include <algorithm>
#include <array>

namespace rvx::lab {
namespace {

// Indexed by the enum value, so the order must follow PhoneLabCall. A name too few still compiles
// and leaves an empty entry at the end.
constexpr std::array<std::string_view, PHONE_LAB_CALL_COUNT> kCallNames = {
    "CreateDataAdapter",
    "ReleaseDataAdapter",
    "OpenPort",
    "ClosePort",
    "GetModelName",
    "GetTypeDesignator",
    "GetCPC",
    "GetIMEINumber",
    "GetHWID",
    "GetSWVersion",
    "GetPsnNumber",
    "GetSelfTestResult",
    "GetHardwareTest",
    "RestartPhone",
    "GetLastErrorText",
    "CreatePhoneDetect",
    "ReleasePhoneDetect",
    "GetDeviceList",
    "GetMapingList",
    "CreateVarnUsbFlash",
    "ReleaseVarnUsbFlash",
    "ListenMessages",
    "CancelListenMessages",
    "ListenForUsb",
    "CancelListenForUsb",
    "GetPortInfo",
    "OpenDevice",
    "FlashDevice",
    "CloseDevice",
};

bool Matches(const Fault& fault, Call call, int phone) {
    return fault.call == call && (fault.phone == kAnyPhone || fault.phone == phone);
}

}  // namespace

std::string_view CallName(Call call) {
    return call >= 0 && call < PHONE_LAB_CALL_COUNT ? kCallNames[call] : std::string_view();
}

std::optional<Call> CallByName(std::string_view name) {
    auto found = std::find(kCallNames.begin(), kCallNames.end(), name);
    if (found == kCallNames.end()) return std::nullopt;
    return static_cast<Call>(found - kCallNames.begin());
}

// Relies on the text reads being adjacent in the enum; a code inserted between them would count as
// one.
bool HandsOutText(Call call) {
    return (call >= PHONE_LAB_GET_MODEL_NAME && call <= PHONE_LAB_GET_PSN_NUMBER) ||
           call == PHONE_LAB_GET_LAST_ERROR_TEXT;
}

bool GoesOverTheLink(Call call) { return call >= PHONE_LAB_GET_MODEL_NAME && call <= PHONE_LAB_GET_LAST_ERROR_TEXT; }

// With remaining 2, the first call leaves 1 and the second erases the entry. The result is copied
// first because erasing invalidates the iterator.
std::optional<int> FaultTable::Take(Call call, int phone) {
    auto found =
        std::find_if(faults_.begin(), faults_.end(), [&](const Fault& fault) { return Matches(fault, call, phone); });
    if (found == faults_.end()) return std::nullopt;
    int result = found->result;
    if (found->remaining != kAlways && --found->remaining <= 0) faults_.erase(found);
    return result;
}

int CallCounters::Get(Call call, int phone) const {
    int total = 0;
    for (const auto& [key, count] : counts_) {
        if (key.first == call && (phone == kAnyPhone || key.second == phone)) total += count;
    }
    return total;
}

// Counting comes first so that faulted calls are counted too. A hit in the API table leaves the
// file's faults unspent.
std::optional<int> CallDesk::Enter(Call call, int phone) {
    counters_.Count(call, phone);
    if (std::optional<int> result = apiFaults_.Take(call, phone)) return result;
    return fileFaults_.Take(call, phone);
}

void CallDesk::ReplaceFileFaults(const std::vector<Fault>& faults) {
    fileFaults_.Clear();
    for (const Fault& fault : faults) fileFaults_.Add(fault);
}

void CallDesk::Clear() {
    apiFaults_.Clear();
    fileFaults_.Clear();
    counters_.Clear();
}

}  // namespace rvx::lab
