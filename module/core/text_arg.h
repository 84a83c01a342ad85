#pragma once
// Host texts arrive as zero-terminated pointers; a null one counts as empty.
#include <string>

namespace rvx {
inline std::wstring TextArg(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }
}  // namespace rvx
