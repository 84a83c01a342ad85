#pragma once
// Terminal columns of UTF-8 text, as wcwidth counts them: East Asian wide
// and fullwidth characters take two, combining marks and zero-width
// characters none, everything else one. Our own table, no locale needed.
#include <cstddef>
#include <string>

namespace rvx::console {

// Columns the code point takes: 0, 1 or 2.
int CodePointWidth(char32_t codePoint);
// Columns the UTF-8 text takes; a malformed byte counts as one column.
std::size_t DisplayWidth(const std::string& text);
// The longest start of `text` that fits in `columns`, cut between characters.
std::string FitToColumns(const std::string& text, std::size_t columns);

}  // namespace rvx::console
