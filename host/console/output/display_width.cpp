/*
 * Measures and cuts UTF-8 text by terminal columns instead of bytes. DisplayWidth and FitToColumns
 * step through the text with NextCodePoint, which reports at least one byte each time, and add up
 * CodePointWidth. That looks the code point up in two range tables by binary search, and whatever
 * is in neither takes one column.
 */
#include "host/console/output/display_width.h"

#include <algorithm>
#include <iterator>

namespace rvx::console {
namespace {

// Both ends belong to the range. The tables must stay sorted and free of overlaps, or the binary
// search misses entries.
struct Range {
    char32_t first;
    char32_t last;
};

// Combining marks and zero-width characters.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},   {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF},   {0x302A, 0x302D}, {0x3099, 0x309A}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters, and the emoji shown wide.
constexpr Range kDoubleWidth[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x3029},   {0x302E, 0x303E},   {0x3041, 0x3098},   {0x309B, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Stands in neither table, which is what makes a malformed byte one column wide.
constexpr char32_t kReplacement = 0xFFFD;

// Finds the first range ending at or after the code point, then checks that it has begun. 0x0301
// lands in 0x0300-0x036F; 0x0400 lands on 0x0483-0x0489, which starts later, so it is in none.
template <std::size_t N>
bool InRanges(const Range (&ranges)[N], char32_t codePoint) {
    const Range* end = std::end(ranges);
    const Range* at =
        std::lower_bound(std::begin(ranges), end, codePoint, [](const Range& r, char32_t c) { return r.last < c; });
    return at != end && at->first <= codePoint;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point starting at `at`, and how many bytes it takes; a malformed
// sequence is one replacement character of one byte.
char32_t NextCodePoint(const std::string& text, std::size_t at, std::size_t& length) {
    auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a character,
    // such as a stray continuation byte.
    length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Also catches a sequence cut off by the end of the text, before any byte past it is read.
    if (length == 0 || at + length > text.size()) {
        length = 1;
        return kReplacement;
    }
    if (length == 1) return lead;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. E4
    // B8 AD gives 0x4, 0x138, then 0x4E2D, a wide character.
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(byte)) {
            // Only the lead byte is consumed, so decoding resumes at the very next byte and a
            // valid character there is not lost.
            length = 1;
            return kReplacement;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return codePoint;
}

}  // namespace

int CodePointWidth(char32_t codePoint) {
    // Control characters take no column.
    if (codePoint == 0 || codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return 0;
    if (InRanges(kZeroWidth, codePoint)) return 0;
    return InRanges(kDoubleWidth, codePoint) ? 2 : 1;
}

std::size_t DisplayWidth(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length)
        width += static_cast<std::size_t>(CodePointWidth(NextCodePoint(text, at, length)));
    return width;
}

std::string FitToColumns(const std::string& text, std::size_t columns) {
    std::size_t width = 0;
    std::size_t at = 0;
    for (std::size_t length = 0; at < text.size(); at += length) {
        std::size_t next = width + static_cast<std::size_t>(CodePointWidth(NextCodePoint(text, at, length)));
        // Zero-width marks never exceed the limit, so they stay with the character before them. A
        // wide character is not split: with 2 columns, "a" followed by one is cut to "a".
        if (next > columns) break;
        width = next;
    }
    return text.substr(0, at);
}

}  // namespace rvx::console
