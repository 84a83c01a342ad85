/*
 * Tests the firmware version, partial backup option and update information values, along with the
 * two lists that hold such items. One field table feeds both the shared text checks and the
 * null-argument check on the version constructor. The list tests add three items, read them back
 * by index, then probe indexes past the end. Each test builds its own objects, and only constant
 * tables are shared between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/values/text_field_checks.h"
#include "values/firmware.h"

namespace rvx {
namespace {

using testing::CheckTextFields;
using testing::TextFields;

// The name labels failures and also becomes part of the sample text, as in "value of id", so names
// must differ for the read-back check to notice two fields sharing storage.
const TextFields<IFirmwareVersion> kVersionFields = {
    {"id", &IFirmwareVersion::GetId, &IFirmwareVersion::SetId},
    {"name", &IFirmwareVersion::GetName, &IFirmwareVersion::SetName},
    {"variant", &IFirmwareVersion::GetVariant, &IFirmwareVersion::SetVariant},
    {"description", &IFirmwareVersion::GetDescription, &IFirmwareVersion::SetDescription},
};

TEST(CFirmwareVersion, TextFields) { CheckTextFields<CFirmwareVersion>(kVersionFields); }

TEST(CFirmwareVersion, ConstructorTakesFieldsInOrder) {
    // All four parameters accept the same type, so a swapped pair would still compile. Four
    // different texts make such a swap visible.
    CFirmwareVersion version(L"FwID1", L"Sample Firmware v.1.0 US", L"US", L"Dummy firmware for developers");
    EXPECT_STREQ(version.GetId(), L"FwID1");
    EXPECT_STREQ(version.GetName(), L"Sample Firmware v.1.0 US");
    EXPECT_STREQ(version.GetVariant(), L"US");
    EXPECT_STREQ(version.GetDescription(), L"Dummy firmware for developers");

    CFirmwareVersion nulls(nullptr, nullptr, nullptr, nullptr);
    testing::ExpectAllEmpty<IFirmwareVersion>(nulls, kVersionFields);
}

TEST(CPartialBackupOption, TextFieldsAndValue) {
    // Uses the overload that takes a factory. The factory passes a null label and detail, so the
    // new-object check also covers null constructor arguments.
    CheckTextFields<CPartialBackupOption>(
        TextFields<IPartialBackupOption>{
            {"label", &IPartialBackupOption::GetLabel, &IPartialBackupOption::SetLabel},
            {"detail", &IPartialBackupOption::GetDetail, &IPartialBackupOption::SetDetail},
        },
        [] { return CPartialBackupOption(nullptr, 0, nullptr); });

    CPartialBackupOption option(L"Contacts", 4, L"names and numbers");
    EXPECT_STREQ(option.GetLabel(), L"Contacts");
    EXPECT_EQ(option.GetValue(), 4);
    EXPECT_STREQ(option.GetDetail(), L"names and numbers");
    // A negative number shows that the value keeps its sign.
    option.SetValue(-7);
    EXPECT_EQ(option.GetValue(), -7);
}

// Both lists index the same way; each case fills a list with three items
// and reads every index of interest.
constexpr unsigned int kMinusOne = static_cast<unsigned int>(-1);
// For a list of three, 3 is the first index without an item. 0x80000000 and kMinusOne become
// negative when read as 32-bit signed integers, so a bounds check done in signed arithmetic would
// wrongly find them below the count.
const unsigned int kPastTheEnd[] = {3u, 4u, 0x80000000u, kMinusOne};

TEST(CFirmwareVersionList, NewListIsEmpty) {
    CFirmwareVersionList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(kMinusOne), nullptr);
}

TEST(CFirmwareVersionList, ItemsComeBackInOrderAddedAndNullPastTheEnd) {
    CFirmwareVersionList list;
    const wchar_t* ids[] = {L"FwID1", L"FwID2", L"FwID3"};
    IFirmwareVersion* added[3] = {};
    for (int i = 0; i < 3; ++i) added[i] = list.Add(ids[i], L"name", L"US", L"text");
    ASSERT_EQ(list.GetCount(), 3);
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(list.GetAt(i), nullptr);
        // Compares addresses, not contents: GetAt must hand out the very object Add returned, and
        // later adds must not have moved it.
        EXPECT_EQ(list.GetAt(i), added[i]);
        EXPECT_STREQ(list.GetAt(i)->GetId(), ids[i]);
    }
    for (unsigned int index : kPastTheEnd) EXPECT_EQ(list.GetAt(index), nullptr) << index;
}

TEST(CFirmwareVersionList, AddCopiesEveryField) {
    CFirmwareVersionList list;
    // The null description takes the place of a fourth text, and must read back as empty, not as
    // null.
    IFirmwareVersion* version = list.Add(L"FwID2", L"Sample Firmware v.2.0 EU", L"EU", nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version->GetId(), L"FwID2");
    EXPECT_STREQ(version->GetName(), L"Sample Firmware v.2.0 EU");
    EXPECT_STREQ(version->GetVariant(), L"EU");
    EXPECT_STREQ(version->GetDescription(), L"");
}

TEST(CPartialBackupOptionList, ItemsComeBackInOrderAddedAndNullPastTheEnd) {
    CPartialBackupOptionList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    for (int value = 0; value < 3; ++value) {
        IPartialBackupOption* option = list.Add(L"label", value, L"detail");
        ASSERT_NE(option, nullptr);
    }
    ASSERT_EQ(list.GetCount(), 3);
    for (unsigned int i = 0; i < 3; ++i) {
        ASSERT_NE(list.GetAt(i), nullptr) << i;
        // Values 0, 1 and 2 were added in that order, so each value equals the index it should be
        // found at.
        EXPECT_EQ(list.GetAt(i)->GetValue(), static_cast<int>(i));
    }
    for (unsigned int index : kPastTheEnd) EXPECT_EQ(list.GetAt(index), nullptr) << index;
}

TEST(CUpdateInformation, BothListPositionsGiveTheSameList) {
    CUpdateInformation info;
    IFirmwareVersionList* first = info.GetFirmwareVersionList();
    IFirmwareVersionList* second = info.GetFirmwareVersionListAgain();
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->GetCount(), 0);

    // One item goes in through each pointer. A count of 2, and reading each item through the other
    // getter, can then only come from one shared list.
    first->Add(L"FwID1", L"one", L"US", L"");
    second->Add(L"FwID2", L"two", L"US", L"");
    ASSERT_EQ(info.GetFirmwareVersionListAgain()->GetCount(), 2);
    EXPECT_STREQ(info.GetFirmwareVersionListAgain()->GetAt(0)->GetId(), L"FwID1");
    EXPECT_STREQ(info.GetFirmwareVersionList()->GetAt(1)->GetId(), L"FwID2");
}

TEST(CUpdateInformation, StoresTextAndFlags) {
    CUpdateInformation info;
    EXPECT_EQ(info.UpdateText(), L"");
    EXPECT_EQ(info.FirmwareUpdateRecommended(), 0);
    EXPECT_EQ(info.HighLevelUpdateSupported(), 0);

    info.SetUpdateText(L"An update is available");
    // 3 instead of 1 shows that the number is stored as given and not reduced to 0 or 1.
    info.SetFirmwareUpdateRecommended(3);
    info.SetHighLevelUpdateSupported(1);
    EXPECT_EQ(info.UpdateText(), L"An update is available");
    EXPECT_EQ(info.FirmwareUpdateRecommended(), 3);
    EXPECT_EQ(info.HighLevelUpdateSupported(), 1);

    // Null follows a real text here, so the empty result proves that the old text was cleared.
    info.SetUpdateText(nullptr);
    EXPECT_EQ(info.UpdateText(), L"");
}

}  // namespace
}  // namespace rvx
