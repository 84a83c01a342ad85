#pragma once
// Small text helpers for the lab's keys and values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvx::lab {

std::string_view Trim(std::string_view text);
std::string LowerAscii(std::string_view text);
// A whole decimal number with an optional sign, blanks around it allowed.
std::optional<int> ParseInteger(std::string_view text);
// At least one number, separated by commas.
std::optional<std::vector<int>> ParseIntegerList(std::string_view text);
// "11, 0"; "0" for an empty list.
std::string FormatIntegerList(const std::vector<int>& values);
// "41 42 ff" or "4142FF": two hex digits a byte, blanks between allowed.
std::optional<std::string> ParseHexBytes(std::string_view text);
// "41 42 FF".
std::string FormatHexBytes(std::string_view bytes);
// "A | B": the texts between the bars, each without its surrounding blanks;
// a text without a bar is the one text, as given.
std::vector<std::string> SplitTextList(std::string_view text);

}  // namespace rvx::lab
