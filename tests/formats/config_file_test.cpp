/*
 * Checks how ConfigFile turns the bytes of a file into an ordered table of wide keys and values,
 * under a separator, comment mark and end marker chosen by the caller. Two lists of cases, one in
 * locale-file syntax and one in other syntaxes, each drive a parameterised test that writes the
 * text to disk, reads it through the constructor and compares the entries. The remaining tests
 * cover lookups, errors, copies, paths outside ASCII, and large or random input, where sizes and
 * general rules take the place of an expected table. Input files are written through TempFiles,
 * which must be alive while the ConfigFile is built.
 */
#include "formats/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scratch_folder.h"

namespace rvx {
namespace {

using Table = ConfigFile::Table;
namespace platform = rvx::platform;

// The end marker of locale files. Reading stops at the first line that holds it outside a comment,
// wherever in the line it stands, and that line is dropped too.
const std::wstring kLocaleEndMarker = L"EndConfigFile";

// Test files in a scratch folder of the running case, removed with it when
// the test ends.
class TempFiles {
public:
    // ASSERT_TRUE cannot be used here: it returns from the function on failure, which a
    // constructor does not allow.
    TempFiles() { EXPECT_TRUE(scratch_.Created()); }

    // A path of this case that no file has yet.
    std::wstring PathOf(const std::wstring& name) const { return scratch_ / name; }

    // A folder (created) of this case, ending with a separator.
    std::wstring Subfolder(const std::wstring& name) const {
        std::wstring folder = PathOf(name) + platform::kPathSeparator;
        platform::CreateDirectory(folder);
        return folder;
    }

    // Writes `bytes` as they are; gives the UTF-8 path.
    std::string Write(const std::string& bytes, const std::wstring& name = L"test.cfg") {
        // Two files of one test need different names, because the default name is the same for
        // each call.
        return WriteAt(PathOf(name), bytes);
    }
    std::string WriteAt(const std::wstring& path, const std::string& bytes) {
        // The length is passed along with the data, so NUL bytes in a text do not cut the file
        // short.
        EXPECT_TRUE(platform::WriteWholeFile(path, bytes.data(), bytes.size())) << platform::WideToUtf8(path);
        return platform::WideToUtf8(path);
    }

private:
    platform::test::ScratchFolder scratch_;
};

// Shows wide texts with their control characters visible in failures.
std::string Visible(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\n') {
            out += "\\n";
        } else if (c == L'\r') {
            out += "\\r";
        } else if (c < 0x20 || c > 0x7E) {
            // The number in the braces is decimal: é, U+00E9, shows as \x{233}.
            out += "\\x{" + std::to_string(static_cast<unsigned long>(c)) + "}";
        } else {
            // Only 0x20 to 0x7E get this far, so narrowing to char loses nothing.
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The brackets make blanks at the ends of a key or value visible: one entry shows as { [k]=[v] }
// and an empty table as { }.
std::string Visible(const Table& table) {
    std::string out = "{";
    for (const auto& [key, value] : table) out += " [" + Visible(key) + "]=[" + Visible(value) + "]";
    return out + " }";
}

// ---- The reading rules, on locale-file syntax -----------------------------

struct ReadCase {
    // Becomes part of the test's name, so it has to be unique in its list and made of letters and
    // digits only.
    const char* name;
    std::string text;
    // Each byte of the file becomes one character of the same code, with no UTF-8 decoding: é
    // stored as C3 A9 is expected as the two characters U+00C3 U+00A9.
    Table expected;
};

// Building a std::string from a bare literal stops at the first NUL. With the size given, "a\0b =
// c\0d\n" keeps all its 10 bytes.
std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

// Comments are cut first, so a separator or end marker behind "#" has no effect. A value then runs
// on over the next lines until a blank line, a line with a separator, or the end marker. Trimming
// comes last and touches only the ends of the whole value: "k = first\n  second\nthird\n" keeps
// the two blanks before "second". A line left empty by its comment adds nothing and does not stop
// the value, whereas a truly blank one does; text before the first entry is ignored.
const ReadCase kReadCases[] = {
    {"SpacedSeparator", "A = 1\n", {{L"A", L"1"}}},
    {"TightSeparator", "A=1\n", {{L"A", L"1"}}},
    {"InnerSpacesKept", " A B = x y \n", {{L"A B", L"x y"}}},
    {"OnlyFirstSeparatorSplits", "k = a=b\n", {{L"k", L"a=b"}}},
    {"CommentCut", "k = text # note\n", {{L"k", L"text"}}},
    {"CommentOnlyValueIsEmpty", "k = # note\n", {{L"k", L""}}},
    {"EmptyValue", "k =\n", {{L"k", L""}}},
    {"EmptyKey", "=x\n", {{L"", L"x"}}},
    {"EmptyFile", "", {}},
    {"LinesWithoutSeparatorIgnored", "just text\n# comment\n\n   \nk = v\nmore text", {{L"k", L"v\nmore text"}}},
    {"ContinuationKeepsLeadingSpaces", "k = first\n  second\nthird\n", {{L"k", L"first\n  second\nthird"}}},
    {"ContinuationCutAtComment", "k = first\nsecond # note\n", {{L"k", L"first\nsecond"}}},
    {"BlankLineStopsContinuation", "k = first\n\n  second\n", {{L"k", L"first"}}},
    {"WhitespaceLineStopsContinuation", "k = first\n \t\f\v \n  second\n", {{L"k", L"first"}}},
    {"SeparatorStopsContinuation", "a = 1\nmore\nb = 2\n", {{L"a", L"1\nmore"}, {L"b", L"2"}}},
    {"CommentOnlyLineInsideContinuation", "k = first\n# note\nsecond\n", {{L"k", L"first\nsecond"}}},
    // The spaces before the comment bring no line feed of their own, but they stay.
    {"IndentedCommentInsideContinuation", "k = first\n   # note\nsecond\n", {{L"k", L"first   \nsecond"}}},
    {"CommentedSeparatorDoesNotStopContinuation", "k = first\n# x = y\nsecond\n", {{L"k", L"first\nsecond"}}},
    {"EndMarkerLineEndsFile", "a = 1\nEndConfigFile\nb = 2\n", {{L"a", L"1"}}},
    {"EndMarkerInsideLineEndsFile", "a = 1\nsee EndConfigFile here\nb = 2\n", {{L"a", L"1"}}},
    {"EndMarkerOnEntryLineDropsIt", "a = 1\nb = 2 EndConfigFile\nc = 3\n", {{L"a", L"1"}}},
    {"EndMarkerEndsContinuation", "k = first\nsecond\nEndConfigFile\nthird\nb = 2\n", {{L"k", L"first\nsecond"}}},
    {"CommentedEndMarkerIgnored", "a = 1\n# EndConfigFile\nb = 2\n", {{L"a", L"1"}, {L"b", L"2"}}},
    {"CommentedEndMarkerInsideContinuation", "k = first\n# EndConfigFile\nsecond\n", {{L"k", L"first\nsecond"}}},
    {"EndMarkerIsCaseSensitive", "a = 1\nendconfigfile\n", {{L"a", L"1\nendconfigfile"}}},
    {"NoFinalLineFeed", "a = 1\nb = 2", {{L"a", L"1"}, {L"b", L"2"}}},
    {"NoFinalLineFeedInContinuation", "k = first\nsecond", {{L"k", L"first\nsecond"}}},
    {"LaterValueWins", "k = 1\nk = 2\n", {{L"k", L"2"}}},
    {"LaterValueWinsAfterTrim", "k = 1\n  k\t= 2\n", {{L"k", L"2"}}},
    {"SixWhitespaceCharactersTrimmed", "\t\v\f k \t = \f v \v\r\n", {{L"k", L"v"}}},
    {"NoBreakSpaceIsNotWhitespace", "k = \xA0v\xA0\n", {{L"k", L"\u00A0v\u00A0"}}},
    {"Utf8BytesBecomeOneCharacterEach", "caf\xC3\xA9 = \xD0\x96\n", {{L"caf\u00C3\u00A9", L"\u00D0\u0096"}}},
    {"ByteOrderMarkNotRecognised", "\xEF\xBB\xBFk = v\n", {{L"\u00EF\u00BB\u00BFk", L"v"}}},
    {"NulBytesKept", Bytes("a\0b = c\0d\n", 10), {{std::wstring(L"a\0b", 3), std::wstring(L"c\0d", 3)}}},
    {"CrLfLines", "a = 1\r\nb = 2\r\n", {{L"a", L"1"}, {L"b", L"2"}}},
    {"CrLfBlankLineStopsContinuation", "k = first\r\n\r\n  second\r\n", {{L"k", L"first"}}},
    // Only the ends are trimmed: a continued value keeps its inner carriage returns.
    {"CrLfContinuationKeepsInnerCr", "k = first\r\nsecond\r\n", {{L"k", L"first\r\nsecond"}}},
    {"CrAloneIsNoLineEnd", "a = 1\rb = 2\n", {{L"a", L"1\rb = 2"}}},
};

// Test names show the case's name instead of its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ConfigFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ConfigFileRead, YieldsTable) {
    const ReadCase& c = GetParam();
    TempFiles files;
    ConfigFile config(files.Write(c.text), L"=", L"#", kLocaleEndMarker);
    // Both tables are shown through Visible, since many cases differ only in control characters or
    // blanks.
    EXPECT_EQ(config.Entries(), c.expected)
        << "got " << Visible(config.Entries()) << "\nwanted " << Visible(c.expected);
}

// Names each test after its case, as in Cases/ConfigFileRead.YieldsTable/EmptyKey, so a single
// case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigFileRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// ---- Other separators, comments and end markers ---------------------------

struct SyntaxCase {
    const char* name;
    std::wstring separator;
    std::wstring comment;
    std::wstring endMarker;
    std::string text;
    Table expected;
};

// LongSeparator shows the rules together: "//" cuts the first line to "1 ", "b=2" has no ":=" and
// so continues that value, and END stops the reading before c. The result is "1 \nb=2", whose
// inner blank stays because only the ends are trimmed. In PartialSeparatorIsText the single "="
// splits nothing, and as no entry has begun yet, that line is ignored. The separator § is matched
// against the single byte A7, in keeping with one character per byte.
const SyntaxCase kSyntaxCases[] = {
    {"NoEndMarkerReadsAll",
     L"=",
     L"#",
     L"",
     "a = 1\nEndConfigFile\nb = 2\n",
     {{L"a", L"1\nEndConfigFile"}, {L"b", L"2"}}},
    {"ColonAndSemicolon", L":", L";", L"", "a: x = y ; note\nb : 2\n", {{L"a", L"x = y"}, {L"b", L"2"}}},
    {"LongSeparator", L":=", L"//", L"END", "a := 1 // c\nb=2\nEND\nc := 3\n", {{L"a", L"1 \nb=2"}}},
    {"PartialSeparatorIsText", L"==", L"#", L"", "a = 1\nb == 2\n", {{L"b", L"2"}}},
    {"EmptyCommentCutsNothing", L"=", L"", L"", "a = 1 # x\n", {{L"a", L"1 # x"}}},
    {"EmptySeparatorMatchesNothing", L"", L"#", L"", "a = 1\nb\n", {}},
    {"WideSeparatorFromHighByte", L"\u00A7", L"#", L"", "a \xA7 1\n", {{L"a", L"1"}}},
};

// GoogleTest finds this through the type of its argument, so it has to stay in the namespace of
// SyntaxCase.
void PrintTo(const SyntaxCase& c, std::ostream* out) { *out << c.name; }

class ConfigFileSyntax : public testing::TestWithParam<SyntaxCase> {};

TEST_P(ConfigFileSyntax, YieldsTable) {
    const SyntaxCase& c = GetParam();
    TempFiles files;
    ConfigFile config(files.Write(c.text), c.separator, c.comment, c.endMarker);
    EXPECT_EQ(config.Entries(), c.expected)
        << "got " << Visible(config.Entries()) << "\nwanted " << Visible(c.expected);
    // The syntax is reported exactly as it was passed in, whatever the file contained.
    EXPECT_EQ(config.Separator(), c.separator);
    EXPECT_EQ(config.Comment(), c.comment);
    EXPECT_EQ(config.EndMarker(), c.endMarker);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigFileSyntax, testing::ValuesIn(kSyntaxCases),
                         [](const testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.name); });

// ---- Table, lookups and errors --------------------------------------------

TEST(ConfigFile, DefaultIsEmptyWithStandardSyntax) {
    ConfigFile config;
    EXPECT_EQ(config.Separator(), L"=");
    EXPECT_EQ(config.Comment(), L"#");
    EXPECT_EQ(config.EndMarker(), L"");
    EXPECT_EQ(config.Size(), 0u);
    // An empty table answers each lookup with the key itself, so texts pass through untranslated
    // when no file was loaded.
    EXPECT_EQ(config.GetOrKey(L"Checking Phone State......"), L"Checking Phone State......");
}

TEST(ConfigFile, KeysOrderedByCharacterCode) {
    TempFiles files;
    ConfigFile config(files.Write("b = 1\na = 2\nB = 3\n_ = 4\n\xE9 = 5\n"));
    std::vector<std::wstring> keys;
    for (const auto& entry : config.Entries()) keys.push_back(entry.first);
    // Plain order of character codes, not a language's sorting: B is 42 in hexadecimal, _ is 5F, a
    // is 61, b is 62 and é is E9. The order of the lines in the file plays no part.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"B", L"_", L"a", L"b", L"\u00E9"}));
}

TEST(ConfigFile, MissingFileRaisesWithItsName) {
    TempFiles files;
    const std::string name = platform::WideToUtf8(files.PathOf(L"locales.xx"));
    try {
        // The file is opened in the constructor, so a missing one is reported here and not at the
        // first lookup. The exception is caught by hand because its contents are checked as well
        // as its type.
        ConfigFile config(name, L"=", L"#", kLocaleEndMarker);
        FAIL() << "no exception";
    } catch (const ConfigFile::file_not_found& error) {
        EXPECT_EQ(error.fileName(), name);
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos);
    }
}

// The explicit std::string picks the constructor that takes a file name. Empty braces would pick
// the default one, which opens no file and raises nothing.
TEST(ConfigFile, EmptyFileNameRaises) { EXPECT_THROW(ConfigFile{std::string()}, ConfigFile::file_not_found); }

TEST(ConfigFile, ReadGivesValueOrRaisesWithKey) {
    TempFiles files;
    ConfigFile config(files.Write("ACTIVITY_BACKING_UP_USER_DATA_STR = Sauvegarde\n"));
    EXPECT_EQ(config.Read(L"ACTIVITY_BACKING_UP_USER_DATA_STR"), L"Sauvegarde");
    try {
        config.Read(L"Missing \u00E9");
        FAIL() << "no exception";
    } catch (const ConfigFile::key_not_found& error) {
        // The error carries the wide key unchanged, so a character outside ASCII survives in it.
        EXPECT_EQ(error.key(), L"Missing \u00E9");
    }
    // Keys are matched exactly, untrimmed and case-sensitive.
    EXPECT_THROW(config.Read(L" ACTIVITY_BACKING_UP_USER_DATA_STR"), ConfigFile::key_not_found);
    EXPECT_THROW(config.Read(L"activity_backing_up_user_data_str"), ConfigFile::key_not_found);
}

TEST(ConfigFile, GetOrKeyFallsBackToKey) {
    TempFiles files;
    ConfigFile config(files.Write("Checking Phone State...... = Etat du telephone\nempty =\n"));
    EXPECT_EQ(config.GetOrKey(L"Checking Phone State......"), L"Etat du telephone");
    EXPECT_EQ(config.GetOrKey(L"Unknown text"), L"Unknown text");
    // The empty key is not in this table either, so falling back to the key gives an empty text.
    EXPECT_EQ(config.GetOrKey(L""), L"");
    // A present but empty value is a value, not a miss.
    EXPECT_EQ(config.GetOrKey(L"empty"), L"");
}

TEST(ConfigFile, TryReadReportsPresence) {
    TempFiles files;
    ConfigFile config(files.Write("k = v\n"));
    // Set beforehand to show that a miss leaves the caller's value alone; a caller can therefore
    // put a default in it before the call.
    std::wstring value = L"untouched";
    EXPECT_FALSE(config.TryRead(L"x", value));
    EXPECT_EQ(value, L"untouched");
    EXPECT_TRUE(config.TryRead(L"k", value));
    EXPECT_EQ(value, L"v");
}

TEST(ConfigFile, CopyAssignmentReplacesEverything) {
    TempFiles files;
    // The two tables share one key and differ in comment mark and end marker, so a merge, or a
    // copy of the entries alone, would show.
    const ConfigFile fresh(files.Write("new = 1\nshared = fresh\n", L"fresh.cfg"), L"=", L";", L"STOP");
    ConfigFile table(files.Write("old = 1\nshared = stale\n", L"old.cfg"), L"=", L"#", kLocaleEndMarker);

    table = fresh;
    EXPECT_EQ(table.Entries(), (Table{{L"new", L"1"}, {L"shared", L"fresh"}}));
    EXPECT_EQ(table.Separator(), L"=");
    EXPECT_EQ(table.Comment(), L";");
    EXPECT_EQ(table.EndMarker(), L"STOP");
    // Getting the key back proves that "old" is no longer an entry: assignment replaces the table
    // and does not add to it.
    EXPECT_EQ(table.GetOrKey(L"old"), L"old");
    EXPECT_EQ(fresh.Size(), 2u);

    // Assigning a default table also brings back the standard syntax, not just an empty set of
    // entries.
    table = ConfigFile();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Comment(), L"#");
    EXPECT_EQ(table.EndMarker(), L"");
}

TEST(ConfigFile, CopyIsIndependent) {
    TempFiles files;
    ConfigFile original(files.Write("k = v\n"));
    ConfigFile copy(original);
    // Emptying the copy must not reach the original, as it would if both shared one table.
    copy = ConfigFile();
    EXPECT_EQ(original.Read(L"k"), L"v");
    ConfigFile& self = original;
    // Assignment to itself: one that cleared its target before copying would lose the entry here.
    original = self;
    EXPECT_EQ(original.Read(L"k"), L"v");
}

// ---- Paths with characters outside ASCII ----------------------------------

TEST(ConfigFile, OpensFileInNonAsciiFolders) {
    TempFiles files;
    const std::wstring outer = files.Subfolder(L"Zhe_\u0416");
    // Subfolder() ends its result with a separator, so the next name can be appended directly.
    const std::wstring inner = outer + L"caf\u00E9" + platform::kPathSeparator;
    ASSERT_TRUE(platform::CreateDirectory(inner));
    const std::string path = files.WriteAt(inner + L"locales.fr_FR", "k = valeur\n");
    // The UTF-8 form of the path, as the callers hand it over.
    EXPECT_NE(path.find("Zhe_\xD0\x96"), std::string::npos);
    // Ж is D0 96 and é is C3 A9 in UTF-8. Paths are decoded as UTF-8, unlike the contents of the
    // file, where each byte is a character.
    EXPECT_NE(path.find("caf\xC3\xA9"), std::string::npos);

    ConfigFile config(path, L"=", L"#", kLocaleEndMarker);
    EXPECT_EQ(config.Read(L"k"), L"valeur");
}

TEST(ConfigFile, MissingFileInNonAsciiFolderRaisesWithUtf8Name) {
    TempFiles files;
    const std::string name = platform::WideToUtf8(files.Subfolder(L"caf\u00E9")) + "locales.\xC3\xA9t\xC3\xA9";
    try {
        ConfigFile config(name);
        FAIL() << "no exception";
    } catch (const ConfigFile::file_not_found& error) {
        // The name has to come back byte for byte as it was passed, even if it was converted on
        // the way to opening the file.
        EXPECT_EQ(error.fileName(), name);
    }
}

// ---- Robustness -------------------------------------------------------------

// What every table read from any input holds.
void ExpectWellFormed(const ConfigFile& config) {
    // Checks what follows from the reading rules for input that has no expected table. It needs a
    // separator and a comment mark that are not empty: an empty text is found at position 0 of any
    // string, so the checks below would fail for each entry.
    const std::wstring whitespace = ConfigFile::kWhitespace;
    auto trimmed = [&](const std::wstring& text) {
        // An empty text counts as trimmed. Testing for it first also keeps front() and back() from
        // being called on an empty string, which is undefined.
        return text.empty() || (whitespace.find(text.front()) == std::wstring::npos &&
                                whitespace.find(text.back()) == std::wstring::npos);
    };
    for (const auto& [key, value] : config.Entries()) {
        EXPECT_TRUE(trimmed(key)) << Visible(key);
        EXPECT_TRUE(trimmed(value)) << Visible(value);
        // A line is split at its first separator, so a key can hold none. Values are not checked
        // for separators or line feeds, as "k = a=b" and continued values rightly contain them.
        EXPECT_EQ(key.find(config.Separator()), std::wstring::npos) << Visible(key);
        EXPECT_EQ(key.find(L'\n'), std::wstring::npos) << Visible(key);
        EXPECT_EQ(key.find(config.Comment()), std::wstring::npos) << Visible(key);
        EXPECT_EQ(value.find(config.Comment()), std::wstring::npos) << Visible(value);
        // Without this condition an empty end marker would be found in each value and fail the
        // check.
        if (!config.EndMarker().empty()) {
            EXPECT_EQ(value.find(config.EndMarker()), std::wstring::npos) << Visible(value);
        }
    }
}

TEST(ConfigFileRobustness, ManyEntries) {
    constexpr int kEntries = 200000;
    std::string text;
    for (int i = 0; i < kEntries; ++i) text += "key" + std::to_string(i) + " = value " + std::to_string(i) + "\n";
    TempFiles files;
    ConfigFile config(files.Write(text));
    // The keys are all different, so the table must have as many entries as there are lines.
    EXPECT_EQ(config.Size(), static_cast<std::size_t>(kEntries));
    EXPECT_EQ(config.Read(L"key0"), L"value 0");
    EXPECT_EQ(config.Read(L"key199999"), L"value 199999");
}

TEST(ConfigFileRobustness, VeryLongLines) {
    const std::string longValue(3 * 1024 * 1024 + 17, 'v');
    const std::string longKey(200000, 'k');
    TempFiles files;
    ConfigFile config(files.Write(longKey + " = " + longValue + "\nshort = 1\n" + std::string(1 << 20, 'x')));
    // Latin1ToWide widens one byte to one character, as the reader does, so the key built here
    // equals the one in the table.
    EXPECT_EQ(config.Read(platform::Latin1ToWide(longKey)).size(), longValue.size());
    // The last line has no separator: it continues the value before it.
    EXPECT_EQ(config.Read(L"short").size(), 2u + (1u << 20));
}

TEST(ConfigFileRobustness, LongContinuation) {
    constexpr std::size_t kLines = 100000;
    std::string text = "k = start\n";
    for (std::size_t i = 0; i < kLines; ++i) text += "more\n# note\n";
    TempFiles files;
    ConfigFile config(files.Write(text));
    const std::wstring value = config.Read(L"k");
    // "start" gives 5 characters and each "more" adds 5, its line feed and 4 letters: 500005 in
    // all. The comment lines between them add nothing.
    EXPECT_EQ(value.size(), 5u + kLines * 5u);
    // One line feed for each "more". A comment line that left its own behind would double the
    // count.
    EXPECT_EQ(std::count(value.begin(), value.end(), L'\n'), static_cast<std::ptrdiff_t>(kLines));
}

TEST(ConfigFileRobustness, BinaryGarbage) {
    // The fixed seed makes a failure repeatable with the same standard library; another library
    // may draw other numbers from uniform_int_distribution.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    TempFiles files;
    for (int round = 0; round < 8; ++round) {
        std::string text(256 * 1024, '\0');
        // Make the syntax characters common so entries and values do form.
        for (char& c : text) {
            const int b = byte(random);
            // Of 256 values, 16 become "=", 12 a line feed, 6 "#" and 6 a blank; those from 40 up
            // stay as they are. A line feed thus comes about every 21 bytes, and plenty of lines
            // hold a separator.
            c = b < 16 ? '=' : b < 28 ? '\n' : b < 34 ? '#' : b < 40 ? ' ' : static_cast<char>(b);
        }
        ConfigFile config(files.Write(text, L"garbage" + std::to_wstring(round) + L".cfg"), L"=", L"#",
                          kLocaleEndMarker);
        // With no entries the loop in ExpectWellFormed would check nothing and pass.
        EXPECT_GT(config.Size(), 0u);
        ExpectWellFormed(config);
    }
}

TEST(ConfigFileRobustness, OnlyNulBytes) {
    TempFiles files;
    ConfigFile config(files.Write(std::string(100000, '\0')));
    // NUL is neither a line end nor a separator, so the file is a single line of 100000 characters
    // that begins no entry and is ignored.
    EXPECT_EQ(config.Size(), 0u);
}

}  // namespace
}  // namespace rvx
