#pragma once
// What the listener thread does: poll the phone scan, and on a change in the
// number of phones accept the new one or let the departed one go, keeping
// the registries and the host's alerts in step. A port is announced only
// when no known phone holds it and its link answers as a phone; a phone is
// let go only when its port left the mapping and its link no longer answers.
// Every wait ends early when `stop` is set.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "connections/companion_calls.h"
#include "connections/connection_alert.h"
#include "connections/connection_registry.h"
#include "connections/device_info_list.h"
#include "connections/model_usb_names.h"
#include "platform/platform.h"

namespace rvx {

class PhoneWatch {
public:
    PhoneWatch(ConnectionRegistry& registry, CompanionCalls& companions, AlertSource alerts,
               const platform::Signal& stop);
    PhoneWatch(const PhoneWatch&) = delete;
    PhoneWatch& operator=(const PhoneWatch&) = delete;

    // The thread body: returns once `stop` is set.
    void Run();

private:
    enum class Outcome { Settle, NextCycle, Stopped };

    class DetectHolder;
    // A mapped port whose link answered as a phone, still open.
    struct AnsweringPort {
        DeviceInfo record;
        std::string portName;  // narrow
        std::shared_ptr<OpenAdapter> adapter;
    };

    // Both false when told to stop.
    bool GuardedCycle(DetectHolder& detect);
    bool Cycle(DetectHolder& detect);
    Outcome Arrival();
    Outcome Departure(int dropped);
    // Lets go of each phone whose link an operation found failing and that
    // does not answer now; true when one went.
    bool DropDeadLinks();
    void LetGo(SlotLink link);

    int CountPhoneDevices(DetectHolder& detect, int known);
    // False, with the mapping left empty, when the port mapping could not be read.
    bool RefreshMapping();
    // The first port of the mapping no known phone holds whose link answers
    // as a phone; ports that do not are closed again.
    std::optional<AnsweringPort> FirstAnsweringPort(const std::string& connectionId);
    std::shared_ptr<OpenAdapter> OpenPhoneAdapter(int port, const std::string& connectionId);
    // True when the time has passed, false when told to stop.
    bool Wait(std::uint32_t ms) const;
    Outcome WaitThen(std::uint32_t ms, Outcome next) const;

    ConnectionRegistry& registry_;
    CompanionCalls& companions_;
    AlertSource alerts_;
    const platform::Signal& stop_;
    ModelUsbNames names_;
    DeviceInfoList mapping_;
};

}  // namespace rvx
