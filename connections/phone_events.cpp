// A phone arriving or leaving, as one listener cycle handles it.
#include <algorithm>

#include "connections/phone_watch.h"
#include "connections/phone_watch_timing.h"
#include "connections/port_number.h"
#include "platform/guarded.h"

namespace rvx {
namespace {

constexpr const wchar_t* kArrivalLine = L"[ServiceModule00006]CPhoneConnectedListener: New Phone Connected ";
constexpr const wchar_t* kPortOpenLine = L"[ServiceModule00006]CPhoneConnectedListener: Open Port Success ... ";
constexpr const wchar_t* kDepartureLine = L"[ServiceModule00006]CPhoneConnectedListener: One Phone Disconnected ";
constexpr int kConnectedState = 1;
constexpr int kDisconnectedState = 0;
constexpr int kCallFailed = -1;
constexpr int kCallSucceeded = 0;

}  // namespace

// A stale mapping is never used: it would hand a known phone's port to a
// new one.
bool PhoneWatch::RefreshMapping() {
    bool read = Guarded(kCallFailed, [&] { return companions_.GetMapingList(&mapping_); }) == kCallSucceeded;
    if (read)
        registry_.ReconcileMappingList(mapping_.Records());
    else
        mapping_.Clear();
    return read;
}

const DeviceInfo* PhoneWatch::FirstMappedPort() const {
    const auto& records = mapping_.Records();
    auto it = std::find_if(records.begin(), records.end(), [](const DeviceInfo& r) { return !r.portName.empty(); });
    return it == records.end() ? nullptr : &*it;
}

std::shared_ptr<OpenAdapter> PhoneWatch::OpenPhoneAdapter(int port, const std::string& connectionId) {
    DataAdapter* adapter = nullptr;
    if (Guarded(kCallFailed, [&] { return companions_.CreateDataAdapter(&adapter, port); }) != 0 || !adapter)
        return nullptr;
    if (Guarded(kCallFailed, [&] { return adapter->OpenPort(port, connectionId.c_str()); }) != 0) {
        Guarded(kCallFailed, [&] { return companions_.ReleaseDataAdapter(&adapter); });
        return nullptr;
    }
    try {
        return std::make_shared<OpenAdapter>(companions_, adapter);
    } catch (...) {
        OpenAdapter closing(companions_, adapter);  // closes and releases as it goes
        return nullptr;
    }
}

PhoneWatch::Outcome PhoneWatch::Arrival() {
    platform::DebugLine(kArrivalLine);
    if (!Wait(kArrivalSettleMs)) return Outcome::Stopped;
    // A failed read counts as an empty mapping: the phone is looked for again.
    if (!RefreshMapping() || mapping_.Records().empty()) return WaitThen(kCycleMs, Outcome::NextCycle);

    // A ninth phone, a port without a number or a mapping of known ports
    // only: nothing to accept; the next cycle looks again.
    std::optional<std::string> connectionId = registry_.LowestFreeConnectionId();
    const DeviceInfo* port = FirstMappedPort();
    if (!connectionId || !port) return Outcome::Settle;
    const DeviceInfo chosen = *port;
    const std::string portName = platform::WideToAnsi(chosen.portName);
    std::optional<int> portNumber = PortNumberOf(portName);
    if (!portNumber) return Outcome::Settle;

    std::shared_ptr<OpenAdapter> adapter = OpenPhoneAdapter(*portNumber, *connectionId);
    if (!adapter) return Outcome::Settle;
    platform::DebugLine(kPortOpenLine);

    const std::wstring widePortName = platform::AnsiToWide(portName);
    SendConnectionAlert(alerts_, platform::AnsiToWide(*connectionId), kConnectedState, widePortName);
    ConnectedPhone phone{*connectionId, portName, platform::WideToAnsi(chosen.deviceName), 1};
    registry_.AcceptPhone(phone, std::move(adapter), chosen.deviceName);
    return WaitThen(kCycleMs, Outcome::Settle);
}

PhoneWatch::Outcome PhoneWatch::Departure() {
    platform::DebugLine(kDepartureLine);
    // Without a mapping every phone would look absent: give the cycle up.
    if (!RefreshMapping()) return Outcome::Settle;
    std::optional<DepartedPhone> departed = registry_.TakeDepartedPhone();
    if (!departed) return Outcome::Settle;
    // Closes the port and releases the instance, unless a product still
    // holds a lease on it: then that happens when the product lets go.
    departed->adapter.reset();
    SendConnectionAlert(alerts_, platform::AnsiToWide(departed->phone.connectionId), kDisconnectedState, L"");
    registry_.FinishDeparture(departed->phone.connectionId);
    return Outcome::Settle;
}

}  // namespace rvx
