#pragma once
#include <string_view>

namespace rvx::platform {
// '*' and '?' wildcards, case-insensitive, as the Windows file listing matches.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view name);
}  // namespace rvx::platform
