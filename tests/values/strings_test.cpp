/*
 * Tests the string, settings file and string list values. The first two go through the shared text
 * field checks and add tests of their constructors. For the list, a null from GetAt means that
 * there is no item, so an empty text has to come back as a non-null empty string. Further list
 * tests check order, copying and how long item pointers stay good.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/values/text_field_checks.h"
#include "values/strings.h"

namespace rvx {
namespace {

using testing::CheckTextFields;
using testing::TextFields;

TEST(CPelmString, TextField) {
    CheckTextFields<CPelmString>(TextFields<IString>{{"text", &IString::GetText, &IString::SetText}});
}

TEST(CPelmString, ConstructorCopiesAndTakesNullAsEmpty) {
    std::wstring source = L"Orvel";
    CPelmString copy(source.c_str());
    // Changes the source after construction, so a string that had only kept the pointer would no
    // longer read "Orvel".
    source.assign(L"changed");
    EXPECT_STREQ(copy.GetText(), L"Orvel");
    EXPECT_STREQ(CPelmString(nullptr).GetText(), L"");
}

TEST(CSettingsFile, TextFields) {
    CheckTextFields<CSettingsFile>(TextFields<ISettingsFile>{
        {"name", &ISettingsFile::GetName, &ISettingsFile::SetName},
        {"path", &ISettingsFile::GetPath, &ISettingsFile::SetPath},
    });
}

TEST(CSettingsFile, ConstructorTakesNameFirstThenPath) {
    // Both arguments have the same type, so only distinct texts can reveal a swapped name and
    // path.
    CSettingsFile file(L"Network settings", L"C:\\data\\net.cfg");
    EXPECT_STREQ(file.GetName(), L"Network settings");
    EXPECT_STREQ(file.GetPath(), L"C:\\data\\net.cfg");

    CSettingsFile nulls(nullptr, nullptr);
    EXPECT_STREQ(nulls.GetName(), L"");
    EXPECT_STREQ(nulls.GetPath(), L"");
}

TEST(CStringList, NewListIsEmpty) {
    CStringList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
}

TEST(CStringList, EmptyTextIsAnItemNotANull) {
    CStringList list;
    list.Add(L"");
    ASSERT_EQ(list.GetCount(), 1);
    ASSERT_NE(list.GetAt(0), nullptr);
    EXPECT_STREQ(list.GetAt(0), L"");
}

TEST(CStringList, NullTextAddsAnEmptyItem) {
    CStringList list;
    list.Add(nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list.GetAt(0), L"");
}

TEST(CStringList, KeepsOrderAndDuplicatesAndAnswersNullPastTheEnd) {
    CStringList list;
    for (const wchar_t* text : {L"one", L"two", L"one"}) list.Add(text);
    ASSERT_EQ(list.GetCount(), 3);

    struct Case {
        unsigned int index;
        const wchar_t* expected;  // null: no item
    };
    // With three items, index 2 is the last valid one. The last two indexes turn negative as
    // 32-bit signed integers and would pass a signed comparison with the count.
    const Case cases[] = {
        {0, L"one"},
        {1, L"two"},
        {2, L"one"},
        {3, nullptr},
        {4, nullptr},
        {0x7FFFFFFFu, nullptr},
        {0x80000000u, nullptr},
        {0xFFFFFFFFu, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const wchar_t* got = list.GetAt(c.index);
        if (c.expected == nullptr) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.expected);
        }
    }
}

TEST(CStringList, AddCopiesTheCallersText) {
    CStringList list;
    std::wstring text = L"before";
    list.Add(text.c_str());
    text.assign(L"after");
    EXPECT_STREQ(list.GetAt(0), L"before");
}

TEST(CStringList, ItemPointersSurviveLaterAdds) {
    // Items are separate objects: growing the list moves no text.
    CStringList list;
    list.Add(L"first");
    const wchar_t* first = list.GetAt(0);
    // A hundred further items force the list to grow, which would change the address of a text
    // stored directly in memory that moves.
    for (int i = 0; i < 100; ++i) list.Add(L"more");
    EXPECT_EQ(list.GetAt(0), first);
    EXPECT_STREQ(first, L"first");
}

}  // namespace
}  // namespace rvx
