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

}  // namespace rvx::lab
