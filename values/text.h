#pragma once
// Texts handed in by either side are copied; a null pointer counts as an
// empty text, so a careless caller never crashes the module.
#include <string>

namespace rvx {

inline std::wstring TextOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// Used by every interface setter: nothing may escape an operation, so a
// failed copy leaves the field empty rather than throwing.
inline void AssignText(std::wstring& field, const wchar_t* text) noexcept {
    try {
        field.assign(text ? text : L"");
    } catch (...) {
        field.clear();
    }
}

}  // namespace rvx
