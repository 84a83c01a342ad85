#pragma once
// One simulated phone and the keys its fields are set by (shared by the
// control API and the lab file).
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rvx::lab {

// Outcomes of one test or of the restart, in call order; the last repeats.
class OutcomeList {
public:
    OutcomeList() = default;
    explicit OutcomeList(std::vector<int> values) : values_(std::move(values)) {}
    int Take();
    const std::vector<int>& Values() const { return values_; }
    // Keeps the place reached in `earlier` when both list the same outcomes.
    void ContinueFrom(const OutcomeList& earlier);

private:
    std::vector<int> values_;  // empty: always 0
    std::size_t next_ = 0;
};

struct Phone {
    std::wstring model;
    std::wstring typeDesignator;
    std::wstring cpc;
    std::wstring imei;
    std::wstring hwid;
    std::wstring swVersion;
    std::wstring psn;
    std::wstring usbName;
    int port = 0;
    std::optional<std::wstring> portName;  // unset: made from the port number
    std::wstring deviceName;
    bool present = false;
    bool mapped = true;
    OutcomeList restart;
    std::wstring restartError;
    std::map<int, OutcomeList> selfTests;
    std::map<int, OutcomeList> hardwareTests;

    // Set by the lab, not by keys.
    unsigned long attachment = 0;  // which arrival the phone is in; links of older ones are lost
    std::wstring connection;       // connection id of the adapter open on it

    std::wstring PortName() const;
};

// A phone numbered `number` with the defaults of `model` (UTF-8), detached.
Phone MakePhone(int number, const std::string& model);

// Sets one field from its key and UTF-8 text; an error text on failure.
std::string SetField(Phone& phone, const std::string& key, const std::string& value);
// The field's UTF-8 text into `value`; an error text on failure.
std::string GetField(const Phone& phone, const std::string& key, std::string& value);

// The keys `model` and `present` play a part of their own in the lab file.
constexpr const char* kModelKey = "model";
constexpr const char* kPresentKey = "present";

}  // namespace rvx::lab
