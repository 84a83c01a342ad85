/*
 * Asks and steers the phone lab through the function table that Lab() returns. The queries go
 * through Field or check LabLoaded themselves, so before loading they give empty strings, zero or
 * false. UseLabFile and SetLabClock call the table directly and need a successful LoadLab first.
 * Phones are found by trying each number from 1 up to the fixed limit, which leaves 0 free to mean
 * no phone.
 */
#include "host/console/runtime/lab_control.h"

#include "host/console/runtime/lab_library.h"
#include "platform/platform.h"

namespace rvx::console {
namespace {

// Lab phone numbers the console looks at for packages.
constexpr int kHighestPhoneLooked = 64;
constexpr int kFieldSize = 256;

// An unloaded lab and any result other than PHONE_LAB_OK both give an empty string, so callers
// cannot tell a missing phone from an unset key.
std::wstring Field(int phone, const char* key) {
    char buffer[kFieldSize] = {};
    if (!LabLoaded() || Lab().getField(phone, key, buffer, kFieldSize) != PHONE_LAB_OK) return {};
    return platform::Utf8ToWide(buffer);
}

}  // namespace

bool UseLabFile(const std::wstring& path, std::string& error) {
    std::string shown = platform::WideToUtf8(path);
    if (!platform::FileExists(path)) {
        error = "lab file not found: " + shown;
        return false;
    }
    // The report count is compared before and after the call, because a malformed file shows as a
    // new report. With 2 reports before and 3 after, the file is refused whatever `result` says.
    int reportsBefore = Lab().labFileReportCount();
    int result = Lab().useLabFile(shown.c_str());
    if (Lab().labFileReportCount() > reportsBefore) {
        error = "the lab file " + shown + " is malformed (the lab's report is above)";
        return false;
    }
    if (result != PHONE_LAB_OK) {
        error = "the lab refused the lab file " + shown + " (lab result " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

void SetLabClock(double factor) { Lab().setClockFactor(factor); }

std::vector<phone_lab::PackagePhone> LabPhones() {
    std::vector<phone_lab::PackagePhone> phones;
    for (int phone = 1; phone <= kHighestPhoneLooked; ++phone) {
        std::wstring designator = Field(phone, "type_designator");
        std::wstring cpc = Field(phone, "cpc");
        // A phone needs both values to be listed; one with only a designator is skipped.
        if (!designator.empty() && !cpc.empty()) phones.push_back({designator, cpc});
    }
    return phones;
}

// The count runs for the whole process, so a session subtracts the value it read before its
// listener started.
int DetectionRounds() { return LabLoaded() ? Lab().callCount("GetDeviceList", PHONE_LAB_ANY_PHONE) : 0; }

std::size_t PluggedLabPhones() {
    std::size_t plugged = 0;
    for (int phone = 1; phone <= kHighestPhoneLooked; ++phone)
        if (Field(phone, "present") == L"1" && Field(phone, "mapped") == L"1") ++plugged;
    return plugged;
}

// The lowest matching phone number wins.
int LabPhoneOnConnection(const std::string& connectionId) {
    for (int phone = 1; phone <= kHighestPhoneLooked; ++phone)
        if (platform::WideToUtf8(Field(phone, "connection")) == connectionId) return phone;
    return 0;
}

std::string LabPhoneModel(const std::string& connectionId) {
    int phone = LabPhoneOnConnection(connectionId);
    return phone == 0 ? std::string() : platform::WideToUtf8(Field(phone, "model"));
}

bool SetLabPhoneField(int phone, const std::string& key, const std::string& value) {
    return LabLoaded() && Lab().setField(phone, key.c_str(), value.c_str()) == PHONE_LAB_OK;
}

}  // namespace rvx::console
