/*
 * Turns the settings file into a ModuleSettings value, and separately puts part of that value in
 * force. Load starts from the defaults and overwrites a field when its key is present and usable,
 * so one refused number costs only its own setting. Exceptions raised while reading end inside
 * Load. Apply then passes the platform settings and the package folder on.
 */
#include "deployment/module_settings.h"

#include <cwchar>

#include "formats/config_file.h"
#include "formats/vpl/package_folder.h"
#include "platform/platform.h"

namespace rvx {
namespace {

constexpr wchar_t kUserNameKey[] = L"accepted_user_name";
constexpr wchar_t kPasswordHashKey[] = L"accepted_password_hash";
constexpr wchar_t kFlashWaitKey[] = L"flash_wait_seconds";
constexpr wchar_t kDebugToStderrKey[] = L"debug_to_stderr";
constexpr wchar_t kClockFactorKey[] = L"test_clock_factor";
constexpr wchar_t kPackageFolderKey[] = L"package_folder";
constexpr wchar_t kDebugLogFileKey[] = L"debug_log_file";
constexpr wchar_t kListenerStopBoundKey[] = L"test_listener_stop_bound_ms";
// Equal to the built-in 15 s, so the key can shorten the wait but not lengthen it.
constexpr double kLongestListenerStopBoundMs = 15000;

void Warn(const std::wstring& what) { platform::DebugLine(L"[ServiceModule00006]service_module.cfg: " + what); }

// The whole text must be one number, so "10s" is refused; on failure value keeps what it held.
template <typename Number>
bool ParseNumber(const std::wstring& text, Number& value, double lowest, double highest) {
    wchar_t* end = nullptr;
    double parsed = std::wcstod(text.c_str(), &end);
    // Written as "not inside the range" because wcstod also reads "nan", which fails both
    // comparisons and is refused this way.
    if (text.empty() || end == text.c_str() || *end != L'\0' || !(parsed >= lowest && parsed <= highest)) return false;
    // An integer target drops the fraction: 2.5 becomes 2. The bounds passed in must fit Number,
    // or this cast would be undefined.
    value = static_cast<Number>(parsed);
    return true;
}

// True when the key is present and its value is a number in range.
template <typename Number>
bool ReadNumber(const ConfigFile& file, const wchar_t* key, Number& value, double lowest, double highest) {
    std::wstring text;
    // A missing key is normal and stays silent; a value that is there but refused is logged.
    if (!file.TryRead(key, text)) return false;
    if (ParseNumber(text, value, lowest, highest)) return true;
    Warn(std::wstring(L"ignored ") + key + L" = " + text);
    return false;
}

// Either slash in front is enough, so UNC paths count as absolute too.
bool IsAbsolute(const std::wstring& path) {
    if (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) return true;
    return path.size() >= 2 && path[1] == L':';  // a drive letter
}

// A path of the file, taken from the module's own folder when relative;
// unset when the key is missing or empty.
std::optional<std::wstring> ReadPath(const ConfigFile& file, const wchar_t* key, const std::wstring& folder) {
    std::wstring text;
    if (!file.TryRead(key, text) || text.empty()) return std::nullopt;
    return IsAbsolute(text) ? text : platform::WithTrailingSeparator(folder) + text;
}

}  // namespace

ModuleSettings ModuleSettings::Load(const std::wstring& folder) {
    ModuleSettings settings;
    if (folder.empty()) return settings;  // no module folder: nothing to read, defaults hold
    try {
        ConfigFile file(platform::WideToUtf8(platform::WithTrailingSeparator(folder) + kFileName));
        std::wstring text;
        if (file.TryRead(kUserNameKey, text)) settings.acceptedUserName = text;
        // A key with an empty value still counts as present: Parse refuses it and the flag is set.
        // The flag is needed because acceptedPassword is unset both here and when the key is
        // missing.
        if (file.TryRead(kPasswordHashKey, text)) {
            settings.acceptedPassword = PasswordHash::Parse(text);
            settings.passwordSettingInvalid = !settings.acceptedPassword;
            if (settings.passwordSettingInvalid) Warn(L"unreadable accepted_password_hash: no password is accepted");
        }
        ReadNumber(file, kFlashWaitKey, settings.flashWaitSeconds, 1, 86400);
        // Read into a local so that the optional stays unset unless the file gives a usable value;
        // an explicit 0 is still passed on by Apply.
        int debug = 0;
        if (ReadNumber(file, kDebugToStderrKey, debug, 0, 1)) settings.debugToStderr = debug != 0;
        double factor = 1;
        if (ReadNumber(file, kClockFactorKey, factor, 1, 1000)) settings.clockFactor = factor;
        std::uint32_t bound = 0;
        if (ReadNumber(file, kListenerStopBoundKey, bound, 1, kLongestListenerStopBoundMs))
            settings.listenerStopBoundMs = bound;
        settings.packageFolder = ReadPath(file, kPackageFolderKey, folder);
        settings.debugLogFile = ReadPath(file, kDebugLogFileKey, folder);
    } catch (const ConfigFile::file_not_found&) {
        // No file: every default stands.
    } catch (...) {
        Warn(L"could not be read; defaults apply");
    }
    return settings;
}

// The debug sink is set first, so a warning about the log file already follows that setting.
void ModuleSettings::Apply() const {
    if (debugToStderr) platform::SetDebugToStderr(*debugToStderr);
    if (debugLogFile && !platform::OpenDebugLogFile(*debugLogFile))
        Warn(L"debug_log_file could not be opened: " + *debugLogFile);
    if (clockFactor) platform::SetClockFactor(*clockFactor);
    if (packageFolder) SetConfiguredPackageFolder(*packageFolder);
}

}  // namespace rvx
