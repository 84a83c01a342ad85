// The ANSI code page on POSIX is Windows-1252, as the Windows build sees it
// under the pinned test locale.
#include "platform/platform.h"

namespace rvx::platform {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined bytes.
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

wchar_t ByteToWide(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return static_cast<wchar_t>(b);
    char16_t mapped = kHighControls[b - 0x80];
    return mapped ? static_cast<wchar_t>(mapped)
                  : static_cast<wchar_t>(b);  // undefined bytes map to C1, as Windows does
}

char WideToByte(wchar_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == static_cast<char32_t>(c) || (kHighControls[i] == 0 && c == 0x80 + i))
            return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string WideToAnsi(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out += WideToByte(text[i]);
    return out;
}

std::wstring AnsiToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (char b : text) out += ByteToWide(static_cast<unsigned char>(b));
    return out;
}

}  // namespace rvx::platform
