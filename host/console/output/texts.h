#pragma once
// Text helpers: the module speaks wide text, the console UTF-8.
#include <string>
#include <vector>

namespace rvx::console {

// A module text as UTF-8; null is empty.
std::string Narrow(const wchar_t* text);
std::string Narrow(const std::wstring& text);
std::wstring Wide(const std::string& text);
// Line breaks inside a module text as blanks, for one-line display.
std::string OneLine(std::string text);
std::string Join(const std::vector<std::string>& items, const std::string& separator);
// The text inside the last brackets: "Orvel M10(QH-101)" gives "QH-101".
std::string LastBracketed(const std::string& text);
// Digits only, and at least one.
bool AllDigits(const std::string& text);

}  // namespace rvx::console
