// The conversions hold with 2-byte (Windows) and 4-byte (Linux) wide characters.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

// Writes E9 as "E9 ", so that a failure shows bytes instead of unprintable text. The loop variable
// is unsigned because a negative char would index outside the digit table. Each byte takes exactly
// three characters, so comparing two results is the same as comparing the bytes.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
        out += ' ';
    }
    return out;
}

struct AnsiCase {
    std::wstring wide;
    std::string ansi;
};

// Both ways: the characters code page 1252 holds.
const AnsiCase kAnsiRoundTrips[] = {
    {L"", ""},
    {L"plain ASCII 0-9 ~", "plain ASCII 0-9 ~"},
    {L"\u00e9", "\xE9"},
    {L"\u20ac", "\x80"},
    {L"caf\u00e9 \u20ac5",
     "caf\xE9 \x80"
     "5"},
    {L"\u201cquoted\u201d \u2026", "\x93quoted\x94 \x85"},
    {L"\u0178\u00ff\u00a0", "\x9F\xFF\xA0"},
    {L"\u0081\u008d\u008f\u0090\u009d", "\x81\x8D\x8F\x90\x9D"},  // the five unassigned bytes
};

TEST(AnsiText, ConvertsTheCharactersOfTheCodePageBothWays) {
    for (const AnsiCase& c : kAnsiRoundTrips) {
        EXPECT_EQ(Hex(WideToAnsi(c.wide)), Hex(c.ansi)) << WideToUtf8(c.wide);
        EXPECT_EQ(AnsiToWide(c.ansi), c.wide) << Hex(c.ansi);
    }
}

TEST(AnsiText, ACharacterTheCodePageLacksBecomesAQuestionMark) {
    const AnsiCase cases[] = {
        {L"\u0416", "?"},        {L"a\u0416b", "a?b"}, {L"\u0100", "?"},  // no best-fit 'A'
        {L"\u221e", "?"},                                                 // nor '8'
        {L"\u4e2d\u6587", "??"},
    };
    for (const AnsiCase& c : cases) EXPECT_EQ(WideToAnsi(c.wide), c.ansi) << WideToUtf8(c.wide);
}

TEST(AnsiText, AnEmbeddedZeroIsKept) {
    // The lengths are given because a plain literal would end after the "a".
    EXPECT_EQ(WideToAnsi(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(AnsiToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(AnsiBufferToWide, StopsAtTheZeroOrTheSize) {
    const char buffer[] = {'a', '\xE9', '\0', 'x', 'y'};
    // The zero at index 2 ends the text, though the size covers all 5 bytes.
    EXPECT_EQ(AnsiBufferToWide(buffer, sizeof buffer), L"a\u00e9");
    const char unterminated[] = {'a', 'b', 'c'};
    // With no zero in reach, the size alone ends the text, and "c" must not be read.
    EXPECT_EQ(AnsiBufferToWide(unterminated, 2), L"ab");
    EXPECT_EQ(AnsiBufferToWide(unterminated, 0), L"");
    // Null gives an empty text even with a size that is not zero.
    EXPECT_EQ(AnsiBufferToWide(nullptr, 10), L"");
}

struct Utf8Case {
    std::wstring wide;
    std::string utf8;
};

TEST(Utf8Text, ConvertsBothWaysIncludingCharactersBeyondTheBasicPlane) {
    // U+1F600 is two wide characters on Windows and one on Linux, but both must give the same four
    // bytes.
    const Utf8Case cases[] = {
        {L"", ""},
        {L"ASCII", "ASCII"},
        {L"\u00e9", "\xC3\xA9"},
        {L"\u0416", "\xD0\x96"},
        {L"\u20ac", "\xE2\x82\xAC"},
        {L"\uffef", "\xEF\xBF\xAF"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair with 2-byte wide characters
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {L"a\u00e9\u20ac\U0001F600z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        {std::wstring(L"nul\0!", 5), std::string("nul\0!", 5)},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Hex(WideToUtf8(c.wide)), Hex(c.utf8));
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << Hex(c.utf8);
        EXPECT_EQ(Utf8ToWide(WideToUtf8(c.wide)), c.wide);
    }
}

TEST(Utf8Text, EachBrokenSequenceBecomesTheReplacementCharacter) {
    // A sequence cut short gives one replacement. Otherwise each byte that cannot belong to a
    // valid sequence gives its own: ED may only be followed by 80 to 9F, so A0 breaks it, and all
    // three bytes are replaced one by one. F4 likewise allows only 80 to 8F next.
    const Utf8Case cases[] = {
        {L"\ufffd", "\x80"},                                // a lone continuation byte
        {L"a\ufffd", "a\xC3"},                              // cut short
        {L"\ufffd\ufffd", "\xC0\xAF"},                      // overlong '/'
        {L"\ufffd\ufffd\ufffd", "\xED\xA0\x80"},            // an encoded surrogate
        {L"\ufffd\ufffd\ufffd\ufffd", "\xF4\x90\x80\x80"},  // beyond U+10FFFF
        {L"\ufffdx", "\xFFx"},
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << Hex(c.utf8);
}

TEST(Utf8Text, ALoneSurrogateBecomesTheReplacementCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(Hex(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800)))), Hex(replacement));
    // Only the broken unit is replaced; its neighbours stay.
    EXPECT_EQ(Hex(WideToUtf8(std::wstring{L'a', static_cast<wchar_t>(0xDC00), L'b'})), Hex("a" + replacement + "b"));
}

std::wstring Wide(std::initializer_list<std::uint32_t> units) {
    std::wstring text;
    for (std::uint32_t unit : units) text += static_cast<wchar_t>(unit);
    return text;
}

TEST(UnicodeCharacterCount, CountsCharactersAndRefusesWhatIsNotWellFormed) {
    // No value means the text is not well formed, which differs from a count of 0. In the last row
    // the second and third units do form a pair, but the first is left without its other half, and
    // that refuses the whole text.
    const struct {
        std::wstring text;
        std::optional<std::size_t> count;
    } cases[] = {
        {L"", 0},
        {L"pw\ufffd", 3},
        {L"a\U0001F600b", 3},  // a surrogate pair is one character
        {L"\U0010FFFF", 1},
        {std::wstring(L"a\0b", 3), 3},
        {Wide({'p', 'w', 0xD800}), std::nullopt},
        {Wide({'p', 'w', 0xDBFF}), std::nullopt},
        {Wide({0xDC00, 'x'}), std::nullopt},
        {Wide({0xDE00, 0xD83D}), std::nullopt},  // the halves of a pair in the wrong order
        {Wide({0xD83D, 0xD83D, 0xDE00}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UnicodeCharacterCount(c.text), c.count) << Hex(WideToUtf8(c.text));
}

#if !defined(_WIN32)
// Four-byte wide characters: a surrogate code point or a value beyond
// U+10FFFF is no character.
TEST(UnicodeCharacterCount, RefusesCodePointsNoCharacterHasOnUtf32) {
    for (std::uint32_t value : {0xD800u, 0xDFFFu, 0x110000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(UnicodeCharacterCount(Wide({'a', value})), std::nullopt) << value;
}
#endif

TEST(Latin1Text, EachByteBecomesTheCharacterOfTheSameValue) {
    std::string bytes;
    std::wstring expected;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
        // Taken from the int and not from the char, which may be negative from 80 up and would
        // widen to a different value.
        expected += static_cast<wchar_t>(b);
    }
    EXPECT_EQ(Latin1ToWide(bytes), expected);
    // Windows-1252 reads 80 as the euro sign, U+20AC; here it must stay U+0080.
    EXPECT_EQ(Latin1ToWide("\x80\x9F"), std::wstring({static_cast<wchar_t>(0x80), static_cast<wchar_t>(0x9F)}))
        << "not the Windows-1252 meanings";
}

TEST(WithTrailingSeparator, AddsOneOnlyWhenMissing) {
    const std::wstring sep(1, kPathSeparator);
    EXPECT_EQ(WithTrailingSeparator(L"dir"), L"dir" + sep);
    EXPECT_EQ(WithTrailingSeparator(L"dir" + sep), L"dir" + sep);
    // A slash counts as a separator whatever kPathSeparator is, so nothing is added.
    EXPECT_EQ(WithTrailingSeparator(L"dir/"), L"dir/");
    EXPECT_EQ(WithTrailingSeparator(L""), L"");  // never the root
}

}  // namespace
}  // namespace rvx::platform
