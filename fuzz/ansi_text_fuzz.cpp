// libFuzzer target: ANSI text from the companions and back (Windows-1252 on
// POSIX, the code page the Windows build sees under the test locale).
// - AnsiBufferToWide reads up to the first zero byte or the buffer's end,
//   nothing past it, one character a byte, no zero character;
// - every byte string comes back from AnsiToWide then WideToAnsi unchanged
//   (the code page maps all 256 bytes, the five undefined ones to C1);
// - WideToAnsi gives one byte a character: the character's own byte when the
//   code page has it, else '?'.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

namespace platform = rvx::platform;
using rvx::fuzz::Check;

// Every character of the code page with its byte, from AnsiToWide itself.
const std::map<wchar_t, char>& CodePage() {
    static const std::map<wchar_t, char> table = [] {
        std::map<wchar_t, char> characters;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::wstring wide = platform::AnsiToWide(byte);
            Check(wide.size() == 1);
            Check(characters.emplace(wide[0], byte[0]).second);  // no two bytes share a character
        }
        return characters;
    }();
    return table;
}

void CheckBuffer(const std::string& bytes, std::size_t size) {
    // The companion's buffer holds exactly `size` bytes; the sanitizer sees any read past it.
    std::vector<char> buffer(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    const std::wstring text = platform::AnsiBufferToWide(buffer.empty() ? nullptr : buffer.data(), size);
    const std::size_t length = std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin();
    Check(text == platform::AnsiToWide(std::string(buffer.data(), length)));
    Check(text.size() == length && text.find(L'\0') == std::wstring::npos);
}

void CheckWideToAnsi(const std::wstring& text) {
    const std::string ansi = platform::WideToAnsi(text);
    Check(ansi.size() == text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto found = CodePage().find(text[i]);
        Check(ansi[i] == (found == CodePage().end() ? '?' : found->second));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(platform::WideToAnsi(platform::AnsiToWide(bytes)) == bytes);
    for (std::size_t cut : {size, size / 2, size > 0 ? size - 1 : 0}) CheckBuffer(bytes, cut);

    // The same bytes as wide characters, two at a time, and as UTF-8.
    std::wstring wide;
    for (std::size_t i = 0; i + 1 < size; i += 2) wide += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    CheckWideToAnsi(wide);
    CheckWideToAnsi(platform::Utf8ToWide(bytes));
    return 0;
}
