// Conversions that are the same on every system: UTF-8 (over UTF-16 or
// UTF-32 wide characters), ISO-8859-1, wildcard matching and the order of
// file names.
#include <utility>

#include "platform/common/wildcard.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendWide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(c);
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point that starts at text[i]; on UTF-16 a surrogate pair is joined
// and `i` moved onto its second half. A lone surrogate comes back as itself.
char32_t CodePointAt(std::wstring_view text, std::size_t& i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
        c &= 0xFFFF;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++i;
                return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            }
        }
    }
    return c;
}

bool IsUnicodeScalar(char32_t c) { return !IsSurrogate(c) && c <= 0x10FFFF; }

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = CodePointAt(text, i);
        AppendUtf8(out, IsUnicodeScalar(c) ? c : kReplacement);
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (c < kMinimum[length] || c > 0x10FFFF || IsSurrogate(c))) valid = false;
        if (!valid) {
            AppendWide(out, kReplacement);
            ++i;
            continue;
        }
        AppendWide(out, c);
        i += length;
    }
    return out;
}

std::wstring Latin1ToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (char b : bytes) out += static_cast<wchar_t>(static_cast<unsigned char>(b));
    return out;
}

std::optional<std::size_t> UnicodeCharacterCount(std::wstring_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++characters)
        if (!IsUnicodeScalar(CodePointAt(text, i))) return std::nullopt;
    return characters;
}

std::wstring AnsiBufferToWide(const char* buffer, std::size_t size) {
    if (buffer == nullptr) return {};
    std::size_t length = 0;
    while (length < size && buffer[length] != '\0') ++length;
    return AnsiToWide(std::string_view(buffer, length));
}

std::wstring WithTrailingSeparator(const std::wstring& folder) {
    if (folder.empty()) return folder;  // never the root
    if (folder.back() == kPathSeparator || folder.back() == L'/') return folder;
    return folder + kPathSeparator;
}

namespace {

// Capital letters of the scripts file names commonly use, with the step to
// their small letters; `alternating`: only every other one is a capital.
struct CaseRange {
    char32_t first, last;
    char32_t toSmall;
    bool alternating;
};
constexpr CaseRange kCaseRanges[] = {
    {0x41, 0x5A, 32, false},   {0xC0, 0xD6, 32, false},   {0xD8, 0xDE, 32, false},   {0x100, 0x12F, 1, true},
    {0x132, 0x137, 1, true},   {0x139, 0x148, 1, true},   {0x14A, 0x177, 1, true},   {0x179, 0x17E, 1, true},
    {0x391, 0x3A1, 32, false}, {0x3A3, 0x3AB, 32, false}, {0x400, 0x40F, 80, false}, {0x410, 0x42F, 32, false},
    {0x460, 0x481, 1, true},   {0x48A, 0x4BF, 1, true},
};

// Case folding as file names compare on Windows, for Latin, Greek and
// Cyrillic; towlower in the C locale knows only ASCII.
char32_t SmallLetter(wchar_t wide) {
    char32_t c = static_cast<char32_t>(wide);
    if constexpr (sizeof(wchar_t) == 2) c &= 0xFFFF;
    if (c == 0x178) return 0xFF;  // Y with diaeresis, the one capital far from its small letter
    for (const CaseRange& range : kCaseRanges)
        if (c >= range.first && c <= range.last && (!range.alternating || (c - range.first) % 2 == 0))
            return c + range.toSmall;
    return c;
}

// The capital of a small letter of the same table (the inverse of
// SmallLetter), as Windows' upcase table gives it for these scripts.
char32_t CapitalLetter(char32_t c) {
    if (c == 0xFF) return 0x178;
    for (const CaseRange& range : kCaseRanges) {
        if (c < range.first + range.toSmall) continue;
        char32_t capital = c - range.toSmall;
        if (capital <= range.last && (!range.alternating || (capital - range.first) % 2 == 0)) return capital;
    }
    return c;
}

// A wide text as UTF-16 code units, whatever the width of wchar_t: on POSIX
// (UTF-32) a character beyond the BMP gives its surrogate pair.
class Utf16Units {
public:
    explicit Utf16Units(std::wstring_view text) : text_(text) {}
    bool AtEnd() const { return pendingLow_ == 0 && next_ == text_.size(); }
    char16_t Next() {
        if (pendingLow_ != 0) return std::exchange(pendingLow_, char16_t{0});
        char32_t c = static_cast<char32_t>(text_[next_++]);
        if constexpr (sizeof(wchar_t) == 2) return static_cast<char16_t>(c & 0xFFFF);
        if (c > 0x10FFFF) return static_cast<char16_t>(kReplacement);
        if (c < 0x10000) return static_cast<char16_t>(c);
        c -= 0x10000;
        pendingLow_ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        return static_cast<char16_t>(0xD800 + (c >> 10));
    }

private:
    std::wstring_view text_;
    std::size_t next_ = 0;
    char16_t pendingLow_ = 0;
};

// Ordinal comparison of the UTF-16 code units, each first mapped by `unit`.
template <typename Map>
int CompareUnits(std::wstring_view a, std::wstring_view b, Map unit) {
    Utf16Units left(a), right(b);
    while (!left.AtEnd() && !right.AtEnd()) {
        char32_t l = unit(left.Next()), r = unit(right.Next());
        if (l != r) return l < r ? -1 : 1;
    }
    if (left.AtEnd() && right.AtEnd()) return 0;
    return left.AtEnd() ? -1 : 1;
}

bool PlainWildcardMatch(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || SmallLetter(pattern[p]) == SmallLetter(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

}  // namespace

bool WildcardMatch(std::wstring_view pattern, std::wstring_view name) {
    if (PlainWildcardMatch(pattern, name)) return true;
    // As on Windows, a final ".*" also matches no extension at all: "*.*" lists everything.
    constexpr std::wstring_view kAnyExtension = L".*";
    return pattern.size() >= kAnyExtension.size() &&
           pattern.substr(pattern.size() - kAnyExtension.size()) == kAnyExtension &&
           PlainWildcardMatch(pattern.substr(0, pattern.size() - kAnyExtension.size()), name);
}

int CompareFileNames(std::wstring_view a, std::wstring_view b) {
    int upper = CompareUnits(a, b, [](char16_t unit) { return CapitalLetter(unit); });
    if (upper != 0) return upper;
    // Only the case differs: still one order, so the listing is the same everywhere.
    return CompareUnits(a, b, [](char16_t unit) { return static_cast<char32_t>(unit); });
}

namespace {

// Each unit one above its mapped value, so the end of a part (0) comes
// before any unit, as a prefix does in CompareUnits.
template <typename Map>
void AppendUnits(std::u32string& key, std::wstring_view text, Map unit) {
    for (Utf16Units units(text); !units.AtEnd();) key += unit(units.Next()) + 1;
    key += U'\0';
}

}  // namespace

std::u32string FileNameOrderKey(std::wstring_view name) {
    std::u32string key;
    key.reserve(2 * name.size() + 2);
    AppendUnits(key, name, [](char16_t unit) { return CapitalLetter(unit); });
    AppendUnits(key, name, [](char16_t unit) { return static_cast<char32_t>(unit); });
    return key;
}

}  // namespace rvx::platform
