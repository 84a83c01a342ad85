/*
 * Tests the module's session and proxy values, and CopyHostSession, which fills them from objects
 * the host implements. A Values record describes one full set of contents: Host turns it into a
 * live host session, and ExpectHolds compares a CSessionParameters with it. Most copy tests
 * therefore run from a record through Host and CopyHostSession and back to a record. Address
 * comparisons add that the copy shares no storage with its source.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "values/session.h"

namespace rvx {
namespace {

// The host's own session objects, with texts of their own.
class HostProxy final : public IProxySettings {
public:
    std::array<std::wstring, 5> texts;
    // The pointer stays good only while this object lives and the text is not changed, which is
    // why the copy tests check for separate storage.
    const wchar_t* GetProxyText1() override { return texts[0].c_str(); }
    const wchar_t* GetProxyText2() override { return texts[1].c_str(); }
    const wchar_t* GetProxyText3() override { return texts[2].c_str(); }
    const wchar_t* GetProxyText4() override { return texts[3].c_str(); }
    const wchar_t* GetProxyText5() override { return texts[4].c_str(); }
};

class HostSession final : public ISessionParameters {
public:
    std::wstring country, language, extra1, extra2;
    int number = 0;
    // Not owned. Host points it at its own proxy member, and one test resets it to null to act as
    // a host without proxy settings.
    IProxySettings* proxy = nullptr;
    bool nullTexts = false;  // a careless host

    const wchar_t* GetCountry() override { return Text(country); }
    const wchar_t* GetLanguage() override { return Text(language); }
    int GetNumber() override { return number; }
    IProxySettings* GetProxySettings() override { return proxy; }
    const wchar_t* GetExtraText1() override { return Text(extra1); }
    const wchar_t* GetExtraText2() override { return Text(extra2); }

private:
    // The country, language and both extra texts pass through here, so nullTexts turns those four
    // null at once. The number and the proxy's texts are unaffected.
    const wchar_t* Text(const std::wstring& text) const { return nullTexts ? nullptr : text.c_str(); }
};

using ProxyTexts = std::array<std::wstring, 5>;

// Copies the texts into strings so that == compares contents instead of addresses. No getter may
// return null here, since a std::wstring cannot be built from a null pointer.
ProxyTexts TextsOf(IProxySettings& proxy) {
    return {proxy.GetProxyText1(), proxy.GetProxyText2(), proxy.GetProxyText3(), proxy.GetProxyText4(),
            proxy.GetProxyText5()};
}

// Filled by brace lists in member order, so reordering the members means reordering each
// initializer as well.
struct Values {
    std::wstring country, language;
    int number;
    ProxyTexts proxy;
    std::wstring extra1, extra2;
};

// No text occurs twice within a record or in both records, so a swapped field or a leftover from
// an earlier copy shows up.
const Values kFirst = {L"US", L"en", 7, {L"proxy.example", L"8080", L"user", L"secret", L"*.local"}, L"x1", L"x2"};
const Values kSecond = {L"DE", L"de", -3, {L"other", L"3128", L"admin", L"pw", L"intranet"}, L"y1", L"y2"};

void ExpectHolds(CSessionParameters& session, const Values& v) {
    EXPECT_STREQ(session.GetCountry(), v.country.c_str());
    EXPECT_STREQ(session.GetLanguage(), v.language.c_str());
    EXPECT_EQ(session.GetNumber(), v.number);
    // Stops this helper before the dereference below. The calling test still runs on, because
    // ASSERT macros return only from the function they are in.
    ASSERT_NE(session.GetProxySettings(), nullptr);
    EXPECT_EQ(TextsOf(*session.GetProxySettings()), v.proxy);
    EXPECT_STREQ(session.GetExtraText1(), v.extra1.c_str());
    EXPECT_STREQ(session.GetExtraText2(), v.extra2.c_str());
}

// The empty braces give five empty proxy texts.
const Values kEmpty = {L"", L"", 0, {}, L"", L""};

// A host session and its proxy, filled from `v`.
struct Host {
    HostProxy proxy;
    HostSession session;

    explicit Host(const Values& v) {
        proxy.texts = v.proxy;
        session.country = v.country;
        session.language = v.language;
        session.number = v.number;
        session.extra1 = v.extra1;
        session.extra2 = v.extra2;
        // Points into this same Host, so the Host must outlive each use of its session, and a
        // copied Host would still refer to the proxy of the one it was copied from.
        session.proxy = &proxy;
    }
};

TEST(CSessionParameters, NewSessionIsEmpty) {
    CSessionParameters session;
    ExpectHolds(session, kEmpty);
}

TEST(CProxySettings, ConstructorCopiesInOrderAndTakesNullAsEmpty) {
    CProxySettings proxy(L"1", L"2", nullptr, L"4", L"5");
    EXPECT_EQ(TextsOf(proxy), (ProxyTexts{L"1", L"2", L"", L"4", L"5"}));
}

TEST(CSessionParameters, AssignmentCopiesEveryFieldAndKeepsItsOwnProxy) {
    CSessionParameters source(L"US", L"en", 7, CProxySettings(L"a", L"b", L"c", L"d", L"e"), L"x1", L"x2");
    CSessionParameters target(L"DE", L"de", 1, CProxySettings(), nullptr, nullptr);
    target = source;
    ExpectHolds(target, {L"US", L"en", 7, {L"a", L"b", L"c", L"d", L"e"}, L"x1", L"x2"});
    // Equal contents at different addresses: the target has to keep its own embedded proxy and not
    // adopt the source's.
    EXPECT_NE(target.GetProxySettings(), source.GetProxySettings());
    EXPECT_NE(target.GetCountry(), source.GetCountry());
}

TEST(CopyHostSession, CopiesEveryValueIntoTheModulesOwnObjects) {
    Host host(kFirst);
    CSessionParameters copy;
    ASSERT_TRUE(CopyHostSession(&host.session, copy));
    ExpectHolds(copy, kFirst);
    EXPECT_NE(copy.GetProxySettings(), &host.proxy);
    EXPECT_NE(copy.GetCountry(), host.session.GetCountry());
}

TEST(CopyHostSession, CopyOutlivesTheHostsTexts) {
    CSessionParameters copy;
    {
        // The host and all its strings are destroyed at the end of this block, before the copy is
        // compared.
        Host host(kFirst);
        ASSERT_TRUE(CopyHostSession(&host.session, copy));
    }
    ExpectHolds(copy, kFirst);
}

TEST(CopyHostSession, SecondCopyReplacesEverything) {
    Host first(kFirst);
    Host second(kSecond);
    CSessionParameters copy;
    ASSERT_TRUE(CopyHostSession(&first.session, copy));
    // Taken between the two copies, to show that the second one refills the embedded proxy in
    // place.
    IProxySettings* proxyAddress = copy.GetProxySettings();
    ASSERT_TRUE(CopyHostSession(&second.session, copy));
    ExpectHolds(copy, kSecond);
    EXPECT_EQ(copy.GetProxySettings(), proxyAddress);  // still the embedded copy
}

TEST(CopyHostSession, OddHostsGiveEmptyTexts) {
    struct Case {
        const char* name;
        Values host;
        // Applied after the host is filled and before the copy. With the proxy removed, kFirst
        // should give five empty proxy texts but keep its number 7; with null texts, 7 and the
        // proxy texts both stay.
        void (*spoil)(Host&);
        Values expected;
    };
    const Case cases[] = {
        {"empty texts", kEmpty, [](Host&) {}, kEmpty},
        {"no proxy settings",
         kFirst,
         [](Host& h) { h.session.proxy = nullptr; },
         {kFirst.country, kFirst.language, kFirst.number, {}, kFirst.extra1, kFirst.extra2}},
        {"null texts",
         kFirst,
         [](Host& h) { h.session.nullTexts = true; },
         {L"", L"", kFirst.number, kFirst.proxy, L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.host);
        c.spoil(host);
        // Starts from old contents, since in a fresh session a field that the copy skipped would
        // already be empty and pass unnoticed.
        CSessionParameters copy(L"old", L"old", 99, CProxySettings(L"o", L"o", L"o", L"o", L"o"), L"old", L"old");
        ASSERT_TRUE(CopyHostSession(&host.session, copy));
        ExpectHolds(copy, c.expected);
    }
}

TEST(CopyHostSession, NullHostLeavesTargetUnchanged) {
    CSessionParameters copy(L"US", L"en", 7, CProxySettings(L"a", L"b", L"c", L"d", L"e"), L"x1", L"x2");
    // A null host is refused before the target is touched, so all values set above must still be
    // there.
    EXPECT_FALSE(CopyHostSession(nullptr, copy));
    ExpectHolds(copy, {L"US", L"en", 7, {L"a", L"b", L"c", L"d", L"e"}, L"x1", L"x2"});
}

}  // namespace
}  // namespace rvx
