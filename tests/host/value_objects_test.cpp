// The host's value objects keep what they are given and log every call.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "host/test_host/test_host.h"

namespace rvx::hostobj {
namespace {

using Texts = std::vector<std::wstring>;

// The module's calls go through the interface reference, whose methods are logged. The exact log
// comparison comes before the last GetText, because that read adds a fourth entry.
TEST(CallLog, RecordsOperationsWithArgumentsInOrder) {
    HostString value(L"start");
    IString& module = value;
    module.SetText(L"abc");
    EXPECT_STREQ(module.GetText(), L"abc");
    // A null text is stored as empty but logged as <null>, so only the log still tells that null
    // was passed.
    module.SetText(nullptr);

    EXPECT_EQ(value.Calls().Texts(), (Texts{L"SetText(abc)", L"GetText()", L"SetText(<null>)"}));
    // CountOf takes the operation name alone, so SetText(abc) and SetText(<null>) both count and
    // give 2.
    EXPECT_EQ(value.Calls().CountOf(L"SetText"), 2u);
    ASSERT_NE(module.GetText(), nullptr);
    EXPECT_EQ(value.Text(), L"");
}

// The results are dropped because only the effect on the logs matters. The outer object and its
// embedded identifier keep separate logs, so both are checked.
TEST(CallLog, ReadsThroughTheHostSideDoNotLog) {
    HostPhoneInformation info;
    info.Identifier().Id1();
    info.Image().Bytes();
    info.Functions().Flag(1);
    EXPECT_EQ(info.Calls().Count(), 0u);
    EXPECT_EQ(info.Identifier().Calls().Count(), 0u);
}

// Placeholder positions are never called by the module; each one logs, so a
// test can assert that.
struct PlaceholderObjects {
    testhost::TestHostCallback callback;
    testhost::ConnectionListRecorder connections;
    HostModelList models;
    HostModelEntry entry;
    HostModelInfo modelInfo;
};

// Each row pairs one call with the log it must show up in and the text expected there.
TEST(CallLog, EveryPlaceholderLogsItsCall) {
    // Must outlive the rows: their lambdas capture it by reference and their log members refer
    // into its objects.
    PlaceholderObjects o;
    struct Case {
        const char* name;
        std::function<void()> call;
        // A reference, not a copy, so that the count taken after the call sees the new entry.
        const CallLog& log;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"callback 1", [&] { static_cast<IHostCallback&>(o.callback).Placeholder1(); }, o.callback.Calls(),
         L"Placeholder1()"},
        {"connections 1", [&] { static_cast<IDeviceConnectionList&>(o.connections).Placeholder1(); },
         o.connections.Calls(), L"Placeholder1()"},
        {"connections 2", [&] { static_cast<IDeviceConnectionList&>(o.connections).Placeholder2(); },
         o.connections.Calls(), L"Placeholder2()"},
        {"models 1", [&] { static_cast<IModelList&>(o.models).Placeholder1(); }, o.models.Calls(), L"Placeholder1()"},
        {"models 2", [&] { static_cast<IModelList&>(o.models).Placeholder2(); }, o.models.Calls(), L"Placeholder2()"},
        {"entry 1", [&] { static_cast<IModelEntry&>(o.entry).Placeholder1(); }, o.entry.Calls(), L"Placeholder1()"},
        {"entry 3", [&] { static_cast<IModelEntry&>(o.entry).Placeholder3(); }, o.entry.Calls(), L"Placeholder3()"},
        {"entry 5", [&] { static_cast<IModelEntry&>(o.entry).Placeholder5(); }, o.entry.Calls(), L"Placeholder5()"},
        {"entry 6", [&] { static_cast<IModelEntry&>(o.entry).Placeholder6(); }, o.entry.Calls(), L"Placeholder6()"},
        {"model info 4", [&] { static_cast<IModelInfo&>(o.modelInfo).Placeholder4(); }, o.modelInfo.Calls(),
         L"Placeholder4()"},
        {"model info 6", [&] { static_cast<IModelInfo&>(o.modelInfo).Placeholder6(); }, o.modelInfo.Calls(),
         L"Placeholder6()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share objects, so logs carry over from one row to the next and only the growth is
        // compared. The row "entry 6" starts with 3 entries and must end with 4.
        const std::size_t before = c.log.Count();
        c.call();
        // Stops here if nothing was logged, since back() on an empty vector is undefined.
        ASSERT_EQ(c.log.Count(), before + 1);
        EXPECT_EQ(c.log.Texts().back(), c.expected);
    }
}

TEST(HostStringList, GetAtIsBoundedAndAnEmptyTextIsNotNull) {
    HostStringList list;
    IStringList& module = list;
    EXPECT_EQ(module.GetCount(), 0);
    // Index 0 is already past the end of an empty list and gives null.
    EXPECT_EQ(module.GetAt(0), nullptr);
    module.Add(L"");
    module.Add(L"second");
    // A null text still takes a place in the list and reads back as empty text.
    module.Add(nullptr);
    ASSERT_EQ(module.GetCount(), 3);
    // Null is the answer for an index out of range, so a stored empty text must come back as a
    // real pointer or callers could not tell the two apart.
    ASSERT_NE(module.GetAt(0), nullptr);
    EXPECT_STREQ(module.GetAt(0), L"");
    EXPECT_STREQ(module.GetAt(1), L"second");
    EXPECT_STREQ(module.GetAt(2), L"");
    EXPECT_EQ(module.GetAt(3), nullptr);
    // The largest index would turn into -1 if the bounds check were done on a signed int, and
    // would then pass as smaller than the count.
    EXPECT_EQ(module.GetAt(UINT_MAX), nullptr);
    // Index 4, because GetCount(), GetAt(0) and two Add calls were logged before it.
    EXPECT_EQ(list.Calls().Texts()[4], L"Add(<null>)");
    EXPECT_EQ(list.Calls().Texts().back(), L"GetAt(4294967295)");
}

TEST(HostBinary, SetDataCopiesOrEmpties) {
    // There is no terminating zero, so the copy has to go by the given size.
    const char abc[] = {'a', 'b', 'c'};
    struct Case {
        const char* data;
        unsigned int size;
        std::string expected;
        const wchar_t* logged;
    };
    // The rows cover a plain copy, a valid pointer with size 0, and a null pointer with a size of
    // 5. The last two must both leave the object empty, while the log keeps the arguments as
    // passed.
    const Case cases[] = {
        {abc, 3, "abc", L"SetData(<ptr>, 3)"},
        {abc, 0, "", L"SetData(<ptr>, 0)"},
        {nullptr, 5, "", L"SetData(<null>, 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // Starts with other bytes, so a SetData that appended or did nothing would show.
        HostBinary binary({'o', 'l', 'd'});
        IBinary& module = binary;
        module.SetData(c.data, c.size);
        EXPECT_EQ(binary.BytesAsString(), c.expected);
        EXPECT_EQ(module.GetSize(), c.expected.size());
        // Empty content is handed out as a null pointer, so the two conditions must agree in each
        // row.
        EXPECT_EQ(module.GetData() == nullptr, c.expected.empty());
        // Takes the front entry, because the reads above come after SetData.
        EXPECT_EQ(binary.Calls().Texts().front(), c.logged);
    }
}

TEST(HostSettingsFile, KeepsNameAndPath) {
    HostSettingsFile file(L"Ringtones", L"/tmp/a.cfg");
    ISettingsFile& module = file;
    EXPECT_STREQ(module.GetName(), L"Ringtones");
    module.SetPath(L"/tmp/b.cfg");
    EXPECT_STREQ(module.GetPath(), L"/tmp/b.cfg");
    // Operations lists the names without their arguments, in call order.
    EXPECT_EQ(file.Calls().Operations(), (Texts{L"GetName", L"SetPath", L"GetPath"}));
}

TEST(HostPhoneIdentifier, ScriptedId1GivesOneResultPerReadThenTheStoredText) {
    HostPhoneIdentifier id(L"stored", L"two", L"three");
    // Queues two answers for GetId1 alone; the stored text stays behind them and GetId2 is not
    // affected.
    id.ScriptId1({L"A", L"B"});
    IPhoneIdentifier& module = id;
    // Held across the next read on purpose: each scripted text needs storage that a later read
    // does not overwrite.
    const wchar_t* first = module.GetId1();
    EXPECT_STREQ(module.GetId1(), L"B");
    EXPECT_STREQ(first, L"A");  // still valid after the next read
    // The third read finds the script used up and falls back to the constructor's text.
    EXPECT_STREQ(module.GetId1(), L"stored");
    EXPECT_STREQ(module.GetId2(), L"two");
    module.SetId3(L"x");
    EXPECT_EQ(id.Id3(), L"x");
    EXPECT_EQ(id.Calls().CountOf(L"GetId1"), 3u);
    EXPECT_EQ(id.Calls().Texts().back(), L"SetId3(x)");
}

TEST(HostFunctionSupport, EachFlagIsItsOwnAndUntouchedFlagsKeepTheirStart) {
    // The argument is the start value of all six flags. With -1, an untouched flag differs from
    // one set to 0 or 1.
    HostFunctionSupport flags(-1);
    IFunctionSupport& module = flags;
    module.SetSupportFlag3(1);
    module.SetSupportFlag3(0);
    module.SetSupportFlag6(1);
    EXPECT_EQ(module.GetSupportFlag3(), 0);
    // Flags are numbered from 1, so flags 3 and 6 land at indexes 2 and 5.
    EXPECT_EQ(flags.Flags(), (std::array<int, 6>{-1, -1, 0, -1, -1, 1}));
    // The log keeps both writes to flag 3, although only the last one is left in the value.
    EXPECT_EQ(flags.Calls().Texts(),
              (Texts{L"SetSupportFlag3(1)", L"SetSupportFlag3(0)", L"SetSupportFlag6(1)", L"GetSupportFlag3()"}));
}

TEST(HostFirmwareVersionList, ItemsComeBackInOrderAndOutOfRangeIsNull) {
    HostFirmwareVersionList list;
    IFirmwareVersionList& module = list;
    EXPECT_EQ(module.GetAt(0), nullptr);
    for (const wchar_t* id : {L"Fw1", L"Fw2", L"Fw3"}) module.Add(id, L"name", L"US", L"text");
    ASSERT_EQ(module.GetCount(), 3);
    EXPECT_STREQ(module.GetAt(2)->GetId(), L"Fw3");
    EXPECT_EQ(module.GetAt(3), nullptr);
    // The cast wraps -1 to the largest unsigned value, which must count as out of range.
    EXPECT_EQ(module.GetAt(static_cast<unsigned int>(-1)), nullptr);
    EXPECT_EQ(list.At(0)->Variant(), L"US");
    // Index 1, because the GetAt(0) on the empty list was logged first.
    EXPECT_EQ(list.Calls().Texts()[1], L"Add(Fw1, name, US, text)");
}

TEST(HostPartialBackupOptionList, AddsOwnedOptions) {
    HostPartialBackupOptionList list;
    IPartialBackupOptionList& module = list;
    // Add returns the list's own entry, so a change made through this pointer is seen by the host
    // through At(0).
    IPartialBackupOption* option = module.Add(L"Contacts", 4, L"all");
    ASSERT_EQ(option, module.GetAt(0));
    option->SetValue(5);
    EXPECT_EQ(list.At(0)->Value(), 5);
    // The option has a log of its own, and its start value of 4 does not appear there as a
    // SetValue.
    EXPECT_EQ(list.At(0)->Calls().Texts(), (Texts{L"SetValue(5)"}));
    EXPECT_EQ(module.GetAt(1), nullptr);
}

TEST(HostUpdateInformation, BothListPositionsShareOneListAndSettersAreRecorded) {
    HostUpdateInformation update;
    IUpdateInformation& module = update;
    IFirmwareVersionList* first = module.GetFirmwareVersionList();
    ASSERT_EQ(first, module.GetFirmwareVersionListAgain());
    // Added through one getter's pointer and counted through the other's, which only works if both
    // lead to the same list.
    first->Add(L"FwID1", L"v1", L"US", L"dummy");
    EXPECT_EQ(module.GetFirmwareVersionListAgain()->GetCount(), 1);
    module.SetUpdateText(L"new firmware");
    module.SetFirmwareUpdateRecommended(3);
    module.SetHighLevelUpdateSupported(0);
    EXPECT_EQ(update.UpdateText(), L"new firmware");
    EXPECT_EQ(update.FirmwareUpdateRecommended(), 3);
    // The Add is absent because it was made on the list and not on this object.
    // GetFirmwareVersionListAgain appears twice: once for the pointer comparison and once for the
    // count.
    EXPECT_EQ(update.Calls().Texts(), (Texts{L"GetFirmwareVersionList()", L"GetFirmwareVersionListAgain()",
                                             L"GetFirmwareVersionListAgain()", L"SetUpdateText(new firmware)",
                                             L"SetFirmwareUpdateRecommended(3)", L"SetHighLevelUpdateSupported(0)"}));
}

TEST(HostPhoneInformation, MembersAreEmbeddedAndDuplicatedGettersAgree) {
    HostPhoneInformation info;
    IPhoneInformation& module = info;
    EXPECT_STREQ(module.GetImei(), L"");
    EXPECT_EQ(module.GetImage()->GetSize(), 0u);
    EXPECT_EQ(module.GetPhoneIdentifier(), module.GetPhoneIdentifierAgain());
    EXPECT_EQ(module.GetFirmwareVersion(), module.GetFirmwareVersionAgain());
    EXPECT_EQ(module.GetBackupOptions(), module.GetBackupOptionsAgain());
    EXPECT_EQ(module.GetFunctionSupport(), module.GetFunctionSupportAgain());
    // The getter hands out the embedded object itself, so host and module look at the same state.
    EXPECT_EQ(module.GetPhoneIdentifier(), static_cast<IPhoneIdentifier*>(&info.Identifier()));

    module.GetPhoneIdentifier()->SetId1(L"490154203237518");
    EXPECT_STREQ(module.GetPhoneIdentifierAgain()->GetId1(), L"490154203237518");
    module.SetPhoneModel(L"Orvel M10(QH-101)");
    EXPECT_EQ(info.PhoneModel(), L"Orvel M10(QH-101)");
}

TEST(HostPhoneInformation, SetImageFillsTheEmbeddedImageWithoutLoggingOnIt) {
    HostPhoneInformation info;
    IPhoneInformation& module = info;
    // A single zero byte counts as content; a length found by looking for a terminator would be 0.
    const char zero = 0;
    IBinary* image = module.SetImage(&zero, 1);
    ASSERT_EQ(image, module.GetImage());
    EXPECT_EQ(info.Image().Bytes(), std::vector<char>{0});
    // The bytes reach the image without a SetData entry, so its log holds just the calls made on
    // the image itself.
    EXPECT_EQ(info.Image().Calls().Count(), 0u);
    EXPECT_EQ(info.Calls().Texts().front(), L"SetImage(<ptr>, 1)");
}

TEST(HostSessionParameters, GivesItsValuesAndCanWithholdTheProxy) {
    HostSessionParameters session(L"US", L"en", 7);
    session.SetExtraText2(L"extra");
    session.Proxy().SetProxyText(5, L"proxy:8080");
    ISessionParameters& module = session;
    EXPECT_STREQ(module.GetCountry(), L"US");
    EXPECT_STREQ(module.GetLanguage(), L"en");
    EXPECT_EQ(module.GetNumber(), 7);
    // A text that was never set reads as empty and not as null.
    EXPECT_STREQ(module.GetExtraText1(), L"");
    EXPECT_STREQ(module.GetExtraText2(), L"extra");
    ASSERT_EQ(module.GetProxySettings(), static_cast<IProxySettings*>(&session.Proxy()));
    EXPECT_STREQ(module.GetProxySettings()->GetProxyText5(), L"proxy:8080");
    // The host's SetProxyText left no entry; the module's read did.
    EXPECT_EQ(session.Proxy().Calls().Texts(), (Texts{L"GetProxyText5()"}));

    session.SetProxyMissing(true);
    EXPECT_EQ(module.GetProxySettings(), nullptr);
    // Two reads gave the proxy and one gave null; the withheld answer is logged like the others.
    EXPECT_EQ(session.Calls().CountOf(L"GetProxySettings"), 3u);
}

}  // namespace
}  // namespace rvx::hostobj
