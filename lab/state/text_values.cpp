/*
 * Parses and formats the short texts that keys carry: whole numbers, comma lists, hex bytes and
 * texts separated by bars. The number and hex parsers give nothing for malformed input instead of
 * a partial result, so a caller can refuse a value before it changes anything. Lists of numbers
 * rest on ParseInteger, which trims, so blanks around each number are accepted.
 */
#include "lab/state/text_values.h"

#include <cstdlib>
#include <limits>

namespace rvx::lab {
namespace {
constexpr std::string_view kBlanks = " \t";
constexpr char kTextListBar = '|';
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<int> HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}
}  // namespace

std::string_view Trim(std::string_view text) {
    std::string_view::size_type first = text.find_first_not_of(kBlanks);
    // For a text of blanks alone, substr from npos would throw.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::optional<int> ParseInteger(std::string_view text) {
    text = Trim(text);
    std::string_view digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    // Ten digits hold the largest int and keep strtoll far from overflow. Leading zeros count, so
    // eleven digits are refused whatever their value.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    for (char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
    }
    // The copy supplies the terminating zero strtoll needs, which a view does not promise.
    long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<std::vector<int>> ParseIntegerList(std::string_view text) {
    std::vector<int> values;
    while (true) {
        std::string_view::size_type comma = text.find(',');
        // Without a comma this takes the whole rest. Each piece must be a number, so "", "1," and
        // "1,,2" are refused.
        std::optional<int> value = ParseInteger(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) return values;
        text.remove_prefix(comma + 1);
    }
}

std::string FormatIntegerList(const std::vector<int>& values) {
    if (values.empty()) return "0";
    std::string text;
    for (int value : values) {
        if (!text.empty()) text += ", ";
        text += std::to_string(value);
    }
    return text;
}

std::optional<std::string> ParseHexBytes(std::string_view text) {
    constexpr int kNone = -1;
    std::string bytes;
    int high = kNone;  // the first digit of a byte read so far
    for (char c : text) {
        // Blanks may stand between bytes but not inside one: "41 42" and "4142" pass, "4 1" does
        // not.
        if (kBlanks.find(c) != std::string_view::npos && high == kNone) continue;
        std::optional<int> digit = HexDigit(c);
        if (!digit) return std::nullopt;
        if (high == kNone) {
            high = *digit;
            continue;
        }
        bytes += static_cast<char>(high * 16 + *digit);
        high = kNone;
    }
    // A single digit is left over, as in "414".
    if (high != kNone) return std::nullopt;
    return bytes;
}

std::string FormatHexBytes(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        // A plain char may be negative, which would index outside the digit table.
        auto byte = static_cast<unsigned char>(c);
        if (!text.empty()) text += ' ';
        text += kHexDigits[byte / 16];
        text += kHexDigits[byte % 16];
    }
    return text;
}

std::vector<std::string> SplitTextList(std::string_view text) {
    // Without a bar the text keeps its outer blanks; with one, each piece is trimmed, and "A |"
    // gives "A" and an empty text.
    if (text.find(kTextListBar) == std::string_view::npos) return {std::string(text)};
    std::vector<std::string> texts;
    while (true) {
        std::string_view::size_type bar = text.find(kTextListBar);
        texts.emplace_back(Trim(text.substr(0, bar)));
        if (bar == std::string_view::npos) return texts;
        text.remove_prefix(bar + 1);
    }
}

}  // namespace rvx::lab
