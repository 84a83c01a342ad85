#include "module/core/locale_table.h"

#include "platform/platform.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

// Language and country come from the host's session: a separator, a drive
// colon or ".." would let them name a file outside the module folder.
bool IsPlainName(const std::wstring& name) {
    return name.find_first_of(L"/\\:") == std::wstring::npos && name.find(L"..") == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos;
}

}  // namespace

bool LoadLocaleFile(ConfigFile& table, const std::wstring& folder, const std::wstring& name) {
    try {
        if (folder.empty() || !IsPlainName(name)) return false;
        std::string path = platform::WideToUtf8(folder + kLocaleFilePrefix + name);
        ConfigFile loaded(path, L"=", L"#", kLocaleEndMarker);
        table = std::move(loaded);
        return true;
    } catch (...) {
        return false;
    }
}

bool LoadDefaultLocale(ConfigFile& table, const std::wstring& folder) {
    return LoadLocaleFile(table, folder, kDefaultLanguage);
}

int SelectLocale(ConfigFile& table, const std::wstring& folder, const std::wstring& language,
                 const std::wstring& country) {
    if (LoadLocaleFile(table, folder, language + L"_" + country)) return kResultSuccess;
    return LoadDefaultLocale(table, folder) ? kResultSuccess : kResultMissingArgument;
}

}  // namespace rvx
