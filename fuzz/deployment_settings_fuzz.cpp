// libFuzzer target: any bytes as service_module.cfg beside the module.
// ModuleSettings::Load takes each key the file names (the same reader as the
// reference) or keeps its default:
// - the numbers stay in their ranges whatever the text; a whole number in
//   range is taken as written, anything else keeps the default;
// - the user name is the file's when named; the password hash is what
//   PasswordHash::Parse makes of the text, and an unreadable one refuses
//   every password; the package folder is the text, taken from the module's
//   folder when relative.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "deployment/module_settings.h"
#include "formats/config_file.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace platform = rvx::platform;
using rvx::ModuleSettings;
using rvx::fuzz::Check;

// The whole number `text` writes in the usual way ("12", not "012" or "1e1").
std::optional<long long> PlainInteger(const std::wstring& text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return std::nullopt;
    const long long value = std::stoll(text);
    if (std::to_wstring(value) != text) return std::nullopt;
    return value;
}

std::optional<std::wstring> Value(const rvx::ConfigFile& file, const wchar_t* key) {
    std::wstring value;
    if (!file.TryRead(key, value)) return std::nullopt;
    return value;
}

// A number setting: `effective` is what the module uses, `set` whether the
// file's text was taken. A plain number in range is taken as written; any
// other text leaves the default or a value in range.
template <typename Number>
void CheckNumber(const std::optional<std::wstring>& text, Number effective, bool set, Number defaultValue,
                 long long lowest, long long highest) {
    if (set) Check(text && effective >= lowest && effective <= highest);
    if (!set) Check(effective == defaultValue);
    if (!text) return;
    const std::optional<long long> plain = PlainInteger(*text);
    if (plain && *plain >= lowest && *plain <= highest)
        Check(effective == static_cast<Number>(*plain) && (set || effective == defaultValue));
}

void CheckSettings(const ModuleSettings& settings, const rvx::ConfigFile& file, const std::wstring& folder) {
    const ModuleSettings defaults;
    CheckNumber(Value(file, L"flash_wait_seconds"), settings.flashWaitSeconds,
                settings.flashWaitSeconds != defaults.flashWaitSeconds, defaults.flashWaitSeconds, 1, 86400);
    CheckNumber(Value(file, L"debug_to_stderr"), settings.debugToStderr.value_or(false) ? 1 : 0,
                settings.debugToStderr.has_value(), 0, 0, 1);
    CheckNumber(Value(file, L"test_clock_factor"), settings.clockFactor.value_or(1.0), settings.clockFactor.has_value(),
                1.0, 1, 1000);
    if (Value(file, L"debug_to_stderr") == L"1") Check(settings.debugToStderr == true);
    if (Value(file, L"debug_to_stderr") == L"0") Check(settings.debugToStderr == false);
    if (Value(file, L"test_clock_factor") == L"1") Check(settings.clockFactor == 1.0);

    const std::optional<std::wstring> user = Value(file, L"accepted_user_name");
    Check(settings.acceptedUserName == (user ? *user : defaults.acceptedUserName));

    const std::optional<std::wstring> hash = Value(file, L"accepted_password_hash");
    const std::optional<rvx::PasswordHash> parsed = hash ? rvx::PasswordHash::Parse(*hash) : std::nullopt;
    Check(settings.acceptedPassword.has_value() == parsed.has_value());
    if (parsed) Check(settings.acceptedPassword->ToText() == parsed->ToText());
    Check(settings.passwordSettingInvalid == (hash && !parsed));

    const std::optional<std::wstring> packages = Value(file, L"package_folder");
    Check(settings.packageFolder.has_value() == (packages && !packages->empty()));
    if (settings.packageFolder) {
        const std::wstring& text = *packages;
        const bool absolute = text[0] == L'/' || text[0] == L'\\' || (text.size() >= 2 && text[1] == L':');
        Check(*settings.packageFolder == (absolute ? text : folder + text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::wstring folder = rvx::fuzz::MakeScratchFolder(L"deployment_settings_fuzz");
    const std::wstring path = folder + ModuleSettings::kFileName;
    Check(platform::WriteWholeFile(path, data, size));
    const ModuleSettings settings = ModuleSettings::Load(folder);
    try {
        CheckSettings(settings, rvx::ConfigFile(platform::WideToUtf8(path)), folder);
    } catch (const rvx::ConfigFile::file_not_found&) {
        Check(false);  // it was just written
    }
    return 0;
}
