// The model catalogue objects and the connection list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test_host/test_host.h"

namespace rvx::hostobj {
namespace {

using Texts = std::vector<std::wstring>;

// FailAfter counts entries handed out, not calls. With a limit of 2, the third and fourth calls
// return null but are still logged, so the size stays 2 while the log holds four AddModel calls.
TEST(HostModelList, AddModelFailsOnceTheLimitIsReached) {
    HostModelList list;
    list.FailAfter(2);
    IModelList& module = list;
    IModelEntry* first = module.AddModel();
    IModelEntry* second = module.AddModel();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(module.AddModel(), nullptr);
    EXPECT_EQ(module.AddModel(), nullptr);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.At(1), second);
    EXPECT_EQ(list.Calls().CountOf(L"AddModel"), 4u);
}

// Zero is a real limit here, not a way of saying "no limit": the very first call already returns
// null and no entry is stored.
TEST(HostModelList, FailAfterZeroGivesNoEntryAtAll) {
    HostModelList list;
    list.FailAfter(0);
    EXPECT_EQ(static_cast<IModelList&>(list).AddModel(), nullptr);
    EXPECT_EQ(list.Size(), 0u);
}

TEST(HostModelEntry, EachEntryKeepsItsOwnDevicesFlagsNameAndImage) {
    HostModelList list;
    IModelEntry* a = static_cast<IModelList&>(list).AddModel();
    IModelEntry* b = static_cast<IModelList&>(list).AddModel();
    // Built from single characters, so there is no terminating NUL and the array is exactly the 4
    // bytes passed to SetModelImage below.
    const char png[] = {'\x89', 'P', 'N', 'G'};

    a->GetConnectionDevices()->Add(L"LC-201");
    a->GetFunctionSupport()->SetSupportFlag2(1);
    a->SetModelName(L"Orvel M10(QH-101)");
    a->SetModelImage(png, 4);
    b->SetModelImage(nullptr, 0);

    HostModelEntry& first = *list.At(0);
    EXPECT_EQ(first.ConnectionDevices().Items(), (Texts{L"LC-201"}));
    EXPECT_EQ(first.Functions().Flag(2), 1);
    EXPECT_EQ(first.ModelName(), L"Orvel M10(QH-101)");
    EXPECT_EQ(first.Image(), std::vector<char>(png, png + 4));
    // The entry logs the getter calls made on it, but not Add or SetSupportFlag2, which are made
    // on the objects those getters return. Image pointers are logged as <ptr>, so the expected
    // text does not depend on an address.
    EXPECT_EQ(first.Calls().Texts(), (Texts{L"GetConnectionDevices()", L"GetFunctionSupport()",
                                            L"SetModelName(Orvel M10(QH-101))", L"SetModelImage(<ptr>, 4)"}));

    HostModelEntry& second = *list.At(1);
    EXPECT_TRUE(second.ConnectionDevices().Items().empty());
    // Flag 2 was set through the first entry only. A function support object shared between
    // entries would show that call here.
    EXPECT_EQ(second.Functions().Calls().Count(), 0u);
    EXPECT_TRUE(second.Image().empty());
    EXPECT_EQ(second.Calls().Texts(), (Texts{L"SetModelImage(<null>, 0)"}));
}

TEST(HostModelEntry, ANegativeImageSizeLeavesTheImageEmpty) {
    HostModelEntry entry;
    const char byte = 'x';
    // The size is signed. Turned into an unsigned length, -1 would become a huge copy from a
    // one-byte buffer; the image must stay empty while the log keeps the raw -1.
    static_cast<IModelEntry&>(entry).SetModelImage(&byte, -1);
    EXPECT_TRUE(entry.Image().empty());
    EXPECT_EQ(entry.Calls().Texts(), (Texts{L"SetModelImage(<ptr>, -1)"}));
}

TEST(HostModelInfo, ReadsBackTheDisplayNameAndKeepsTheImage) {
    HostModelInfo info;
    IModelInfo& module = info;
    module.SetDisplayName(L"SamplePhoneModel1 (PH-1)");
    EXPECT_STREQ(module.GetDisplayName(), L"SamplePhoneModel1 (PH-1)");
    module.GetConnectionDevices()->Add(L"PH-1 ConnectionDevice1");
    module.GetFunctionSupport()->SetSupportFlag5(1);
    const char zero = 0;
    module.SetImage(&zero, 1);

    EXPECT_EQ(info.ConnectionDevices().Items(), (Texts{L"PH-1 ConnectionDevice1"}));
    EXPECT_EQ(info.Functions().Flag(5), 1);
    // The image is copied by length, so a single zero byte counts as content. The braces matter:
    // they make a vector of one zero element, where parentheses would make an empty one.
    EXPECT_EQ(info.Image(), std::vector<char>{0});
    EXPECT_EQ(info.Calls().Operations(), (Texts{L"SetDisplayName", L"GetDisplayName", L"GetConnectionDevices",
                                                L"GetFunctionSupport", L"SetImage"}));
}

TEST(ConnectionListRecorder, RecordsConnectionsInOrderWithCopiedTexts) {
    testhost::ConnectionListRecorder list;
    IDeviceConnectionList& module = list;
    std::wstring id = L"USB 65";
    module.AddConnection(id.c_str(), 1, L"COM7");
    // Reassigning the string after the call means a recorder that had kept the pointer could no
    // longer report "USB 65".
    id = L"changed";
    module.AddConnection(L"USB 66", 0, nullptr);

    const std::vector<testhost::ConnectionRecord> records = list.Connections().Items();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, L"USB 65");
    EXPECT_EQ(records[0].state, 1);
    EXPECT_EQ(records[0].name, L"COM7");
    // A null name is stored as empty text, so only the call log, with its <null>, can tell it from
    // a name that really was empty.
    EXPECT_EQ(records[1].name, L"");
    EXPECT_EQ(list.Calls().Texts(), (Texts{L"AddConnection(USB 65, 1, COM7)", L"AddConnection(USB 66, 0, <null>)"}));
}

}  // namespace
}  // namespace rvx::hostobj
