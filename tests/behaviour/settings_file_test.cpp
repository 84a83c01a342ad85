// Settings files through the extended interface: the queued transfer on a
// served phone, writing and reading one local file as UTF-8. (The firmware
// offer settings one object sets and another reads: firmware_offers_test.)
#include <memory>

#include "settings_queue/settings_queue.h"
#include "tests/behaviour/product_ext_fixture.h"

namespace rvx::behaviour {
namespace {

using hostobj::HostSettingsFile;
using hostobj::HostString;
using platform::test::ReadBytes;

// Gives each test a scratch folder and a served phone, and wraps the two file calls so that a test
// names just the file and the text.
class SettingsFileTest : public ProductExtTest {
protected:
    void SetUp() override {
        ProductExtTest::SetUp();
        folder_ = std::make_unique<moduletest::ScratchFolder>(L"settings");
        // Needs the extended object and the alert interface that the base SetUp has put in place.
        connection_ = Connect(1);
    }

    std::wstring PathOf(const std::wstring& name) const { return *folder_ / name; }
    int Write(const std::wstring& name, const std::wstring& text) {
        HostSettingsFile file(L"settings", PathOf(name));
        HostString content(text);
        return Ext().WriteSettingsFile(nullptr, connection_.c_str(), &file, &content);
    }
    int Read(const std::wstring& name, std::wstring& text) {
        HostSettingsFile file(L"settings", PathOf(name));
        // The text starts as "before", so a read that fails without touching it can be told from
        // one that empties it.
        HostString content(L"before");
        int result = Ext().ReadSettingsFile(nullptr, connection_.c_str(), &file, &content);
        text = content.Text();
        return result;
    }

    std::unique_ptr<moduletest::ScratchFolder> folder_;
    std::wstring connection_;
};

// The bytes are a std::string compared as a whole, so a stray terminator or byte-order mark would
// show up as a difference.
struct Encoded {
    const wchar_t* text;
    std::string bytes;
};

TEST_F(SettingsFileTest, TextIsWrittenAsUtf8WithCrLfAndReadBack) {
    const Encoded cases[] = {
        {L"\u00e9", "\xC3\xA9"},
        {L"one\ntwo", "one\r\ntwo"},
        {L"\U0001F600 smile", "\xF0\x9F\x98\x80 smile"},  // beyond the BMP: a surrogate pair on Windows
        {L"\u20ac\u0416\n", "\xE2\x82\xAC\xD0\x96\r\n"},
        {L"", ""},
    };
    for (const Encoded& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.text));
        // All cases write the same file. The last, empty one follows a longer text, so leftover
        // bytes would show if the file were not truncated.
        ASSERT_EQ(Write(L"s.xml", c.text), 0);
        EXPECT_EQ(ReadBytes(PathOf(L"s.xml")), c.bytes) << "no byte-order mark, no zero";
        std::wstring back;
        EXPECT_EQ(Read(L"s.xml", back), 0);
        std::wstring expected;
        // Line ends are converted on writing but not back on reading: "one\ntwo" is stored as
        // "one\r\ntwo" and read back with the \r still in it.
        for (const wchar_t* p = c.text; *p; ++p) expected += *p == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, *p);
        EXPECT_EQ(back, expected);
    }
    EXPECT_EQ(phone_lab::CallCount("GetPsnNumber"), 0) << "the phone is not asked";
}

TEST_F(SettingsFileTest, ANullTextFromTheHostIsAnEmptyFile) {
    // The old content makes the difference between an emptied file and an untouched one visible.
    ASSERT_TRUE(platform::test::WriteBytes(PathOf(L"s.xml"), "old content"));
    HostSettingsFile file(L"settings", PathOf(L"s.xml"));
    // HostString always holds some text, so a null from GetText needs an implementation of its
    // own.
    struct NullText final : IString {
        const wchar_t* GetText() override { return nullptr; }
        void SetText(const wchar_t*) override {}
    } text;
    EXPECT_EQ(Ext().WriteSettingsFile(nullptr, connection_.c_str(), &file, &text), 0);
    EXPECT_EQ(ReadBytes(PathOf(L"s.xml")), "");
}

// A place that cannot be written (a folder stands in for it: the tests run
// as root) or read gives 101, not a success.
TEST_F(SettingsFileTest, APathThatCannotBeOpenedIs101) {
    ASSERT_TRUE(platform::CreateDirectory(PathOf(L"folder.xml")));
    EXPECT_EQ(Write(L"folder.xml", L"text"), 101);
    // The parent folder does not exist, and writing does not create it.
    EXPECT_EQ(Write(L"missing" + std::wstring(1, platform::kPathSeparator) + L"s.xml", L"text"), 101);
    std::wstring back;
    EXPECT_EQ(Read(L"folder.xml", back), 101);
    // A failed read empties the host's text: the "before" that Read put there is gone.
    EXPECT_EQ(back, L"");
    EXPECT_EQ(Read(L"missing.xml", back), 101);
    EXPECT_EQ(back, L"");
    // An empty path is refused for both directions here, whereas QueueSettingsFile takes it as the
    // order to clear the queue.
    HostSettingsFile empty(L"n", L"");
    HostString text(L"t");
    EXPECT_EQ(Ext().WriteSettingsFile(nullptr, connection_.c_str(), &empty, &text), 101);
    EXPECT_EQ(Ext().ReadSettingsFile(nullptr, connection_.c_str(), &empty, &text), 101);
}

TEST_F(SettingsFileTest, AnEmptyFileReadsAsAnEmptyText) {
    ASSERT_TRUE(platform::test::WriteBytes(PathOf(L"empty.xml"), ""));
    std::wstring back;
    EXPECT_EQ(Read(L"empty.xml", back), 0);
    EXPECT_EQ(back, L"");
}

TEST_F(SettingsFileTest, NullArgumentsAre101) {
    HostSettingsFile file(L"n", PathOf(L"s.xml"));
    HostString text(L"t");
    EXPECT_EQ(Ext().WriteSettingsFile(nullptr, connection_.c_str(), nullptr, &text), 101);
    EXPECT_EQ(Ext().WriteSettingsFile(nullptr, connection_.c_str(), &file, nullptr), 101);
    EXPECT_FALSE(platform::FileExists(PathOf(L"s.xml"))) << "nothing written, nothing truncated";
    EXPECT_EQ(Ext().ReadSettingsFile(nullptr, connection_.c_str(), nullptr, &text), 101);
    // Even with no file named, the given text object is emptied; it held "t" until this call.
    EXPECT_EQ(text.Text(), L"");
    EXPECT_EQ(Ext().ReadSettingsFile(nullptr, connection_.c_str(), &file, nullptr), 101);
}

// Each bad sequence becomes U+FFFD; a zero byte ends the text.
TEST_F(SettingsFileTest, InvalidUtf8IsReplacedAndAZeroByteEndsTheText) {
    // In these cases every bad byte gets its own U+FFFD: the cut-off "\xE2\x82" gives two and
    // "\xF4\x90\x80\x80", beyond the last code point, gives four. The first literal is split
    // because a hex escape would swallow the "b" that follows it. The explicit length 5 keeps the
    // bytes after the zero in the file, where the reader has to stop at "ab".
    const std::pair<std::string, std::wstring> cases[] = {
        {"a\xFF"
         "b",
         L"a\uFFFDb"},
        {"\xC3", L"\uFFFD"},
        {"\xE2\x82", L"\uFFFD\uFFFD"},
        {"\xC0\xAF", L"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {std::string("ab\0cd", 5), L"ab"},
        {"\xEF\xBB\xBFx", L"\uFEFFx"},  // a byte-order mark is a character like any other
    };
    for (const auto& [bytes, text] : cases) {
        ASSERT_TRUE(platform::test::WriteBytes(PathOf(L"bad.xml"), bytes));
        std::wstring back;
        // Malformed input is no error: the result is 0 and the damage shows in the text alone.
        EXPECT_EQ(Read(L"bad.xml", back), 0);
        EXPECT_EQ(back, text) << platform::WideToUtf8(text);
    }
}

// The host's own file sits where the host said, relative paths included.
TEST_F(SettingsFileTest, ThePathIsOpenedAsGiven) {
    std::wstring before = platform::CurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(folder_->Path()));
    HostSettingsFile file(L"settings", L"relative.txt");
    HostString text(L"here");
    EXPECT_EQ(Ext().WriteSettingsFile(nullptr, connection_.c_str(), &file, &text), 0);
    // The directory belongs to the whole process, so it is put back before anything else is
    // checked. The write above is an EXPECT, so a failure there does not skip this.
    platform::SetCurrentDirectory(before);
    EXPECT_EQ(ReadBytes(PathOf(L"relative.txt")), "here");
}

// ---- the queued transfer ----------------------------------------------------

TEST_F(SettingsFileTest, AnEmptyQueueIs700OnAnyConnection) {
    HostString error(L"before");
    EXPECT_EQ(Ext().WriteQueuedSettingsFilesToPhone(nullptr, L"c", connection_.c_str(), &error), 700);
    // Unlike the 300 below, the 700 for an empty queue comes without an error text.
    EXPECT_EQ(error.Text(), L"before");
    // A settings file with an empty path clears the queue instead of being added to it, and doing
    // so twice is harmless.
    HostSettingsFile clear(L"n", L"");
    EXPECT_EQ(Ext().QueueSettingsFile(nullptr, nullptr, &clear), 0) << "clearing an empty queue";
    EXPECT_EQ(Ext().WriteQueuedSettingsFilesToPhone(nullptr, L"c", connection_.c_str(), nullptr), 700);
    EXPECT_EQ(host.Reports().Count(), 0u);
}

// The served connections are none of the two the transfer knows.
TEST_F(SettingsFileTest, QueuedFilesOnAServedPhoneAreNotFound) {
    HostSettingsFile files[] = {{L"a.xml", L"C:\\s\\"}, {L"b.xml", L"C:\\t\\"}};
    for (auto& file : files) ASSERT_EQ(Ext().QueueSettingsFile(nullptr, nullptr, &file), 0);
    HostString error;
    // With files queued, the transfer gets past the 700 and fails on the connection instead.
    EXPECT_EQ(Ext().WriteQueuedSettingsFilesToPhone(nullptr, L"c", connection_.c_str(), &error), 300);
    EXPECT_EQ(error.Text(), L"ePhoneNotFound");
    EXPECT_EQ(Ext().WriteQueuedSettingsFilesToPhone(nullptr, L"c", connection_.c_str(), nullptr), 300);
    EXPECT_EQ(host.Reports().Count(), 0u);
    // Read straight from the runtime's queue: two refused transfers have neither dropped nor
    // reordered the entries, so the host can try again.
    std::vector<QueuedSettingsFile> queued = ModuleRuntime::Instance().Queue().Entries();
    ASSERT_EQ(queued.size(), 2u) << "the queue is left as it was";
    EXPECT_EQ(queued[0].name, L"a.xml");
    EXPECT_EQ(queued[1].name, L"b.xml");
    // No phone: no product, whatever is queued.
    EXPECT_EQ(Ext().WriteQueuedSettingsFilesToPhone(nullptr, L"c", L"USB 72", &error), 302);
    // One clearing call removes both entries, and the same transfer that gave 300 is back to 700.
    HostSettingsFile clear(L"n", L"");
    EXPECT_EQ(Ext().QueueSettingsFile(nullptr, nullptr, &clear), 0);
    EXPECT_EQ(Ext().WriteQueuedSettingsFilesToPhone(nullptr, L"c", connection_.c_str(), &error), 700);
}

}  // namespace
}  // namespace rvx::behaviour
