// libFuzzer target: a port mapping as the port mapping library fills it and
// the phones the listener holds.
// - PortNumberOf gives the value of the digits right after the first "COM",
//   the name's last character left out, or none when there are no such
//   digits or they do not fit an int (std::from_chars as the reference);
// - ReconcileMappingList keeps both lists' sizes and order, marks a phone
//   present exactly when its port is mapped (ANSI texts compared exactly),
//   blanks exactly the records whose ports a phone holds and leaves every
//   other record and every phone's names as they were.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connections/port_number.h"
#include "connections/reconcile_mapping.h"
#include "fuzz/fuzz_support.h"

namespace {

using rvx::fuzz::Check;

constexpr std::size_t kMaxRecords = 10;
constexpr std::size_t kMaxNameBytes = 24;
constexpr std::string_view kPrefix = "COM";

std::optional<int> ReferencePortNumber(std::string_view name) {
    const std::size_t at = name.find(kPrefix);
    if (at == std::string_view::npos || name.size() < at + kPrefix.size() + 1) return std::nullopt;
    const std::string_view digits = name.substr(at + kPrefix.size(), name.size() - 1 - at - kPrefix.size());
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc()) return std::nullopt;
    return value;
}

void CheckPortNumber(const std::string& name) {
    const std::optional<int> number = rvx::PortNumberOf(name);
    Check(number == ReferencePortNumber(name));
    if (number) Check(*number >= 0);
}

bool Mapped(const std::string& portName, const std::vector<rvx::DeviceInfo>& mapping) {
    for (const rvx::DeviceInfo& record : mapping)
        if (rvx::platform::WideToAnsi(record.portName) == portName) return true;
    return false;
}

bool Held(const std::wstring& portName, const std::vector<rvx::ConnectedPhone>& phones) {
    for (const rvx::ConnectedPhone& phone : phones)
        if (phone.portName == rvx::platform::WideToAnsi(portName)) return true;
    return false;
}

void CheckReconcile(const std::vector<rvx::DeviceInfo>& mapping, const std::vector<rvx::ConnectedPhone>& phones) {
    std::vector<rvx::DeviceInfo> reconciledMapping = mapping;
    std::vector<rvx::ConnectedPhone> reconciledPhones = phones;
    rvx::ReconcileMappingList(reconciledMapping, reconciledPhones);
    Check(reconciledMapping.size() == mapping.size() && reconciledPhones.size() == phones.size());
    for (std::size_t i = 0; i < phones.size(); ++i) {
        const rvx::ConnectedPhone& phone = reconciledPhones[i];
        Check(phone.connectionId == phones[i].connectionId && phone.portName == phones[i].portName &&
              phone.deviceName == phones[i].deviceName);
        Check(phone.present == (Mapped(phones[i].portName, mapping) ? 1 : 0));
    }
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        const rvx::DeviceInfo& record = reconciledMapping[i];
        if (Held(mapping[i].portName, phones)) {
            Check(record.portName.empty() && record.deviceName.empty());
        } else {
            Check(record.portName == mapping[i].portName && record.deviceName == mapping[i].deviceName);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    CheckPortNumber(input.ConsumeRandomLengthString(kMaxNameBytes));

    std::vector<rvx::DeviceInfo> mapping(input.ConsumeIntegralInRange<std::size_t>(0, kMaxRecords));
    for (rvx::DeviceInfo& record : mapping) {
        record.portName = rvx::fuzz::ConsumeText(input, kMaxNameBytes);
        record.deviceName = rvx::fuzz::ConsumeText(input, kMaxNameBytes);
        CheckPortNumber(rvx::platform::WideToAnsi(record.portName));
    }
    // A phone holds a mapped port (as the listener narrowed it) or one of its own.
    std::vector<rvx::ConnectedPhone> phones(input.ConsumeIntegralInRange<std::size_t>(0, kMaxRecords));
    for (std::size_t i = 0; i < phones.size(); ++i) {
        rvx::ConnectedPhone& phone = phones[i];
        phone.connectionId = "id" + std::to_string(i);
        const std::size_t pick = input.ConsumeIntegral<std::uint8_t>();
        phone.portName = pick < mapping.size() ? rvx::platform::WideToAnsi(mapping[pick].portName)
                                               : input.ConsumeRandomLengthString(kMaxNameBytes);
        phone.deviceName = input.ConsumeRandomLengthString(kMaxNameBytes);
        phone.present = input.ConsumeBool() ? 1 : 0;
    }
    CheckReconcile(mapping, phones);
    return 0;
}
