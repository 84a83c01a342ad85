/*
 * Converts text between the module's wide strings and UTF-8 through the platform layer, and adds
 * small helpers that keep no state and look at single bytes.
 */
#include "host/console/output/texts.h"

#include <algorithm>
#include <cctype>

#include "platform/platform.h"

namespace rvx::console {

std::string Narrow(const wchar_t* text) { return text ? platform::WideToUtf8(text) : std::string(); }
std::string Narrow(const std::wstring& text) { return platform::WideToUtf8(text); }
std::wstring Wide(const std::string& text) { return platform::Utf8ToWide(text); }

std::string OneLine(std::string text) {
    std::string line;
    // A carriage return is dropped and a line feed becomes a blank, so "a\r\nb\n" ends as "a b"
    // once the trailing blanks are cut; leading blanks stay.
    for (char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    auto end = line.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

std::string Join(const std::vector<std::string>& items, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) joined += (i ? separator : std::string()) + items[i];
    return joined;
}

std::string LastBracketed(const std::string& text) {
    auto close = text.rfind(')');
    if (close == std::string::npos) return {};
    auto open = text.rfind('(', close);
    return open == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

bool AllDigits(const std::string& text) {
    // The cast matters for UTF-8 bytes above 127: isdigit is undefined for a negative char.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace rvx::console
