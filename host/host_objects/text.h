#pragma once
// Texts the module hands over are copied at once; a null text counts as empty.
#include <string>

namespace rvx::hostobj {

inline std::wstring CopyText(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace rvx::hostobj
