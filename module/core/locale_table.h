#pragma once
// Loading the locale files "locales.<language>[_<country>]" from the module
// folder into a manufacturer's locale table.
#include <string>

#include "formats/config_file.h"

namespace rvx {

constexpr wchar_t kLocaleFilePrefix[] = L"locales.";
constexpr wchar_t kDefaultLanguage[] = L"en";
constexpr wchar_t kLocaleEndMarker[] = L"EndConfigFile";

// Replaces `table` with the file folder + "locales." + name; on any failure
// the table keeps its content and false is returned. A name that could lead
// the path out of the folder is refused.
bool LoadLocaleFile(ConfigFile& table, const std::wstring& folder, const std::wstring& name);
bool LoadDefaultLocale(ConfigFile& table, const std::wstring& folder);
// The language-and-country file, else the default one: 0, or 101 when neither loads.
int SelectLocale(ConfigFile& table, const std::wstring& folder, const std::wstring& language,
                 const std::wstring& country);

}  // namespace rvx
