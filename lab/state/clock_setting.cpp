/*
 * Reads one number from a settings file in the module's folder and falls back to normal speed when
 * it can't be used. The text goes through ValueOf, which isolates the value, and then through a
 * strict number and range check. Nothing is cached, so each call reads the file again.
 */
#include "lab/state/clock_setting.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace rvx::lab {
namespace {

constexpr const wchar_t* kSettingsFileName = L"service_module.cfg";
constexpr std::string_view kClockFactorKey = "test_clock_factor";
constexpr std::string_view kBlanks = " \t\r\n\v\f";
constexpr double kLowestSetting = 1;
constexpr double kHighestSetting = 1000;

std::string_view Trimmed(std::string_view text) {
    std::string_view::size_type first = text.find_first_not_of(kBlanks);
    // Without this exit, substr would throw for text that is all blanks.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The value of `key` in the module's key = value format ("#" starts a
// comment); the last line naming the key wins, as in the module's reader.
std::string ValueOf(std::string_view text, std::string_view key) {
    // For "test_clock_factor = 10 # fast" the result is "10". A later line with the key but no
    // value resets it to empty.
    std::string value;
    while (!text.empty()) {
        std::string_view::size_type end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = line.substr(0, line.find('#'));
        std::string_view::size_type equals = line.find('=');
        if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != key) continue;
        value = std::string(Trimmed(line.substr(equals + 1)));
    }
    return value;
}

}  // namespace

double ReadClockSetting() {
    std::vector<char> bytes;
    if (!platform::ReadWholeFile(platform::ModuleFolder() + kSettingsFileName, bytes)) return 1;
    std::string value = ValueOf(std::string_view(bytes.data(), bytes.size()), kClockFactorKey);
    char* end = nullptr;
    double factor = std::strtod(value.c_str(), &end);
    // The whole value must be a number: "10x" stops strtod at the x and is refused. NaN fails both
    // comparisons.
    bool usable = !value.empty() && *end == '\0' && factor >= kLowestSetting && factor <= kHighestSetting;
    return usable ? factor : 1;
}

}  // namespace rvx::lab
