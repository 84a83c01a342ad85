/*
 * Examines a folder in which the module is already installed, and later waits until the module's
 * listener has reported the slots it finds. InspectInstallation checks the files and reads the
 * clock factor and log file from the settings; that factor is what WaitUntilListenerQuiet needs to
 * turn module time into real time. Nothing in the installation is written.
 */
#include "host/console/runtime/installation.h"

#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "host/console/runtime/connection_slots.h"
#include "host/console/runtime/interrupts.h"
#include "platform/platform.h"
#include "rvx/exports.h"

namespace rvx::console {
namespace {

constexpr wchar_t kSettingsFile[] = L"service_module.cfg";
constexpr int kHighestClockFactor = 1000;
// The listener's first look comes after 10 s and an arrival's 2 s settle,
// module time; quiet for longer than a settle and a round after that means
// it found them all.
constexpr int kListenerStartModuleMs = 12000;
constexpr int kQuietModuleMs = 4000;
constexpr int kListenerBoundModuleMs = 60000;
constexpr int kSlackRealMs = 10000;
constexpr int kPollRealMs = 20;

std::string Shown(const std::wstring& path) { return platform::WideToUtf8(path); }

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // A character that is not blank was found above, so the search from the end finds one too.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The module's clock factor as it reads it: a whole number 1 to 1000, else 1.
int ClockFactor(const std::string& value) {
    try {
        std::size_t used = 0;
        int factor = std::stoi(value, &used);
        // The whole text must be used up: stoi reads "25x" as 25 but uses two of three characters,
        // so the result is 1. "0" and "1001" also give 1, as does an empty value, for which stoi
        // throws.
        if (used == value.size() && factor >= 1 && factor <= kHighestClockFactor) return factor;
    } catch (const std::exception&) {
    }
    return 1;
}

std::wstring FromFolder(const std::wstring& folder, const std::string& path) {
    std::filesystem::path given(platform::Utf8ToWide(path));
    // A relative path counts from the installation, not from the current folder; `folder` must end
    // with a separator.
    return given.is_absolute() ? given.wstring() : folder + given.wstring();
}

void ReadSettings(Installation& installation) {
    std::vector<char> bytes;
    // Settings that cannot be read are no error: the installation keeps its default values.
    if (!platform::ReadWholeFile(installation.folder + kSettingsFile, bytes)) return;
    std::string settings(bytes.begin(), bytes.end());
    installation.clockFactor = ClockFactor(SettingValue(settings, "test_clock_factor"));
    std::string log = SettingValue(settings, "debug_log_file");
    if (log.empty()) return;
    installation.debugLogFile = FromFolder(installation.folder, log);
    std::error_code missing;
    std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(installation.debugLogFile), missing);
    // The log's size at this moment marks where earlier content ends; a log that does not exist
    // yet starts at 0.
    installation.debugLogStart = missing ? 0 : size;
}

}  // namespace

std::string SettingValue(const std::string& settings, const std::string& key) {
    std::istringstream lines(settings);
    std::string value;
    for (std::string line; std::getline(lines, line);) {
        // The comment is cut off first, so a value cannot contain '#'. The first '=' splits the
        // line, so "a = b=c" gives "b=c" for key "a".
        std::string text = Trimmed(line.substr(0, line.find('#')));
        auto equals = text.find('=');
        // There is no early exit, so the last line with the key wins, even if its value is empty.
        // A missing key gives an empty result as well.
        if (equals != std::string::npos && Trimmed(text.substr(0, equals)) == key)
            value = Trimmed(text.substr(equals + 1));
    }
    return value;
}

bool InspectInstallation(const std::wstring& folder, Installation& installation, std::string& error) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(std::filesystem::path(folder), ignored)) {
        error = "installation folder not found: " + Shown(folder);
        return false;
    }
    // Everything is collected in a local object, so the caller's installation is unchanged when a
    // check fails.
    Installation found;
    found.folder = platform::WithTrailingSeparator(folder);
    found.moduleFile = found.folder + kModuleFileName;
    if (!platform::FileExists(found.moduleFile)) {
        error = "the installation " + Shown(found.folder) + " has no module: " + Shown(kModuleFileName) + " is missing";
        return false;
    }
    for (const wchar_t* companion : kModuleCompanions) {
        std::wstring file = platform::SharedLibrary::FileName(companion);
        if (!platform::FileExists(found.folder + file)) {
            error = "the installation " + Shown(found.folder) + " lacks the companion library " + Shown(file) +
                    ", which the module imports";
            return false;
        }
    }
    ReadSettings(found);
    installation = found;
    return true;
}

bool WaitUntilListenerQuiet(const ConnectionAlerts& alerts, int clockFactor) {
    // Keeps the divisions below from dividing by zero or giving negative times.
    const int factor = clockFactor < 1 ? 1 : clockFactor;
    const int startRealMs = kListenerStartModuleMs / factor;
    // Poll and slack are real time and are not scaled. Factor 10 gives a start of 1200 ms, a quiet
    // time of 420 ms and a bound of 16000 ms.
    const int quietRealMs = kQuietModuleMs / factor + kPollRealMs;
    const int boundRealMs = kListenerBoundModuleMs / factor + kSlackRealMs;
    std::size_t seen = alerts.Count();
    int quietFor = 0;
    for (int waited = 0; waited < boundRealMs; waited += kPollRealMs) {
        // An interrupt and reaching the bound both return false, so the result does not tell them
        // apart.
        if (Interrupts::Instance().WaitFor(kPollRealMs)) return false;
        std::size_t now = alerts.Count();
        // Each new alert restarts the quiet time. It also accumulates during the start phase, so
        // with no alerts at all the wait succeeds as soon as the start time has passed.
        quietFor = now == seen ? quietFor + kPollRealMs : 0;
        seen = now;
        if (waited >= startRealMs && quietFor >= quietRealMs) return true;
    }
    return false;
}

}  // namespace rvx::console
