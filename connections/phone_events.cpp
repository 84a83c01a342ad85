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

// A link answers as a phone when it gives a model name. Called through the
// adapter's own lock, so it never cuts into an operation's call.
bool LinkAnswers(const OpenAdapter* adapter) {
    if (!adapter || !adapter->Get()) return false;
    char name[kModelNameBufferSize] = {};
    int result = Guarded(kCallFailed, [&] {
        return adapter->Call([&](DataAdapter& link) { return link.GetModelName(name, kModelNameBufferSize); });
    });
    return result == kCallSucceeded && name[0] != '\0';
}

}  // namespace

// A stale mapping is never used: it would hand a known phone's port to a
// new one. The list is emptied first, so a library that answers without
// filling it leaves no earlier records behind.
bool PhoneWatch::RefreshMapping() {
    mapping_.Clear();
    bool read = Guarded(kCallFailed, [&] { return companions_.GetMapingList(&mapping_); }) == kCallSucceeded;
    if (read)
        registry_.ReconcileMappingList(mapping_.Records());
    else
        mapping_.Clear();
    return read;
}

std::optional<PhoneWatch::AnsweringPort> PhoneWatch::FirstAnsweringPort(const std::string& connectionId) {
    for (const DeviceInfo& record : mapping_.Records()) {
        if (record.portName.empty()) continue;  // a known phone's port, blanked
        std::string portName = platform::WideToAnsi(record.portName);
        std::optional<int> portNumber = PortNumberOf(portName);
        if (!portNumber) continue;
        std::shared_ptr<OpenAdapter> adapter = OpenPhoneAdapter(*portNumber, connectionId);
        // A port that does not answer as a phone (another make's serial
        // device) is closed again as `adapter` goes.
        if (adapter && LinkAnswers(adapter.get()))
            return AnsweringPort{record, std::move(portName), std::move(adapter)};
    }
    return std::nullopt;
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

    // A ninth phone, or no port that is free and answers (the new phone's
    // port not mapped yet): nothing to accept; the next cycle looks again.
    std::optional<std::string> connectionId = registry_.LowestFreeConnectionId();
    if (!connectionId) return Outcome::Settle;
    std::optional<AnsweringPort> port = FirstAnsweringPort(*connectionId);
    if (!port) return Outcome::Settle;
    platform::DebugLine(kPortOpenLine);

    // Recorded before the host hears of it, so a host that reads the phone
    // from inside its alert finds it.
    ConnectedPhone phone{*connectionId, port->portName, platform::WideToAnsi(port->record.deviceName), 1};
    if (registry_.AcceptPhone(phone, std::move(port->adapter), port->record.deviceName))
        SendConnectionAlert(alerts_, platform::AnsiToWide(*connectionId), kConnectedState,
                            platform::AnsiToWide(port->portName));
    return WaitThen(kCycleMs, Outcome::Settle);
}

// Only a phone whose port left the mapping and whose link no longer answers
// has gone; one whose port was missing from one read but still answers is
// there. When more such phones than the count lost remain, or none, the
// module cannot tell which left: it waits for the next cycle.
PhoneWatch::Outcome PhoneWatch::Departure(int dropped) {
    platform::DebugLine(kDepartureLine);
    // A failed read tells nothing about presence: give the cycle up.
    if (!RefreshMapping()) return Outcome::Settle;
    std::vector<SlotLink> gone;
    for (SlotLink& link : registry_.AbsentPhoneLinks())
        if (!LinkAnswers(link.adapter.get())) gone.push_back(std::move(link));
    if (gone.empty() || gone.size() > static_cast<std::size_t>(dropped)) return Outcome::Settle;
    LetGo(std::move(gone.front()));
    return Outcome::Settle;
}

bool PhoneWatch::DropDeadLinks() {
    bool dropped = false;
    for (SlotLink& link : registry_.SuspectLinks()) {
        // One failed read on a live link (a fault, a busy phone) is no departure.
        if (LinkAnswers(link.adapter.get())) {
            registry_.ClearLinkSuspect(link);
            continue;
        }
        platform::DebugLine(kDepartureLine);
        LetGo(std::move(link));
        dropped = true;
    }
    return dropped;
}

void PhoneWatch::LetGo(SlotLink link) {
    std::optional<DepartedPhone> departed = registry_.TakePhone(link);
    link.adapter.reset();
    if (!departed) return;
    // Closes the port and releases the instance, unless a product still
    // holds a lease on it: then that happens when the product lets go.
    departed->adapter.reset();
    SendConnectionAlert(alerts_, platform::AnsiToWide(departed->phone.connectionId), kDisconnectedState, L"");
    registry_.FinishDeparture(departed->phone.connectionId);
}

}  // namespace rvx
