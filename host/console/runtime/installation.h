#pragma once
// A folder as a host installs the module in it: the module, the maker's
// companion libraries it imports, its locale files, pictures, definitions
// and service_module.cfg. The console only reads it: the module is loaded
// from there and nothing is written into it but what the module writes.
#include <cstdint>
#include <string>

namespace rvx::console {

struct Installation {
    std::wstring folder;               // with a trailing separator; empty when not installed mode
    std::wstring moduleFile;           // the module in it
    int clockFactor = 1;               // its test_clock_factor: how fast the module's waits run
    std::wstring debugLogFile;         // its debug_log_file, absolute; empty when it names none
    std::uintmax_t debugLogStart = 0;  // that file's size before the module was loaded
};

// The companion libraries the module imports, by base name.
constexpr const wchar_t* kModuleCompanions[] = {L"PhoneAdapter", L"PhoneScan", L"PortMapping", L"UsbFlasher"};

// Checks that `folder` holds the module and every companion it imports, and
// reads the settings the console's waits depend on; false with what is
// missing in `error`.
bool InspectInstallation(const std::wstring& folder, Installation& installation, std::string& error);

// The value of `key` in a service_module.cfg text; empty when absent.
std::string SettingValue(const std::string& settings, const std::string& key);

}  // namespace rvx::console

namespace rvx::console {

class ConnectionAlerts;

// Without the lab's counters: waits until the listener's first look is due
// (its 10 s start, module time at `clockFactor`) and then until no alert came
// for a few of its rounds; false when interrupted or out of bounds.
bool WaitUntilListenerQuiet(const ConnectionAlerts& alerts, int clockFactor);

}  // namespace rvx::console
