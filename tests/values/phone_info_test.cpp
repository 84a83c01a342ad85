/*
 * Tests the phone identifier, the six support flags and the phone information object that brings
 * them together with an image, a firmware version and backup options. Tables of member pointers
 * let one loop or one shared check cover accessors of the same shape. The phone information tests
 * often write through the pointer from one getter and read through its paired getter, which shows
 * that both reach the same member. The remaining tests check that two objects stay independent and
 * that the image holds its own bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/values/text_field_checks.h"
#include "values/phone_info.h"

namespace rvx {
namespace {

using testing::CheckTextFields;
using testing::TextFields;

TEST(CPhoneIdentifier, TextFields) {
    CheckTextFields<CPhoneIdentifier>(TextFields<IPhoneIdentifier>{
        {"id1", &IPhoneIdentifier::GetId1, &IPhoneIdentifier::SetId1},
        {"id2", &IPhoneIdentifier::GetId2, &IPhoneIdentifier::SetId2},
        {"id3", &IPhoneIdentifier::GetId3, &IPhoneIdentifier::SetId3},
    });
}

// ---- Function support ----------------------------------------------------

struct Flag {
    void (IFunctionSupport::*set)(int);
    int (IFunctionSupport::*get)();
};
// Index n holds the accessors of flag n + 1, so index 2 is SupportFlag3. Failure messages add 1 to
// turn the index back into the flag's number.
const std::array<Flag, 6> kFlags = {{
    {&IFunctionSupport::SetSupportFlag1, &IFunctionSupport::GetSupportFlag1},
    {&IFunctionSupport::SetSupportFlag2, &IFunctionSupport::GetSupportFlag2},
    {&IFunctionSupport::SetSupportFlag3, &IFunctionSupport::GetSupportFlag3},
    {&IFunctionSupport::SetSupportFlag4, &IFunctionSupport::GetSupportFlag4},
    {&IFunctionSupport::SetSupportFlag5, &IFunctionSupport::GetSupportFlag5},
    {&IFunctionSupport::SetSupportFlag6, &IFunctionSupport::GetSupportFlag6},
}};

// The parentheses around the member pointer expression are required, because a call binds more
// tightly than the .* operator.
int Get(IFunctionSupport& support, std::size_t flag) { return (support.*kFlags[flag].get)(); }
void Set(IFunctionSupport& support, std::size_t flag, int value) { (support.*kFlags[flag].set)(value); }

TEST(CFunctionSupport, NewFlagsAreZero) {
    CFunctionSupport support;
    for (std::size_t flag = 0; flag < kFlags.size(); ++flag) EXPECT_EQ(Get(support, flag), 0) << "flag " << flag + 1;
}

TEST(CFunctionSupport, EachFlagKeepsItsOwnValueUnchanged) {
    // One distinct value per flag. Storing a flag as a bool would turn -1 and 42 into 1, and the
    // two large values are the ends of the 32-bit int range. The lowest is written as a
    // subtraction because 2147483648 does not fit an int.
    const int values[] = {1, 0, -1, 2147483647, -2147483647 - 1, 42};
    CFunctionSupport support;
    // All six are set before the first read, so if two flags shared storage, the earlier one would
    // show the later one's value.
    for (std::size_t flag = 0; flag < kFlags.size(); ++flag) Set(support, flag, values[flag]);
    for (std::size_t flag = 0; flag < kFlags.size(); ++flag)
        EXPECT_EQ(Get(support, flag), values[flag]) << "flag " << flag + 1;
}

TEST(CFunctionSupport, ClearingOneFlagLeavesTheOthers) {
    CFunctionSupport support;
    for (std::size_t flag = 0; flag < kFlags.size(); ++flag) Set(support, flag, 1);
    // Flag 3 sits at index 2, the one index where the loop below expects 0 instead of 1.
    support.SetSupportFlag3(0);
    for (std::size_t flag = 0; flag < kFlags.size(); ++flag)
        EXPECT_EQ(Get(support, flag), flag == 2 ? 0 : 1) << "flag " << flag + 1;
}

// ---- Phone information ---------------------------------------------------

const TextFields<IPhoneInformation> kInformationTexts = {
    {"hardware id", &IPhoneInformation::GetHardwareId, &IPhoneInformation::SetHardwareId},
    {"phone model", &IPhoneInformation::GetPhoneModel, &IPhoneInformation::SetPhoneModel},
    {"imei", &IPhoneInformation::GetImei, &IPhoneInformation::SetImei},
};

TEST(CPhoneInformation, TextFields) { CheckTextFields<CPhoneInformation>(kInformationTexts); }

TEST(CPhoneInformation, NewObjectIsEmpty) {
    CPhoneInformation info;
    // The interface has to be named: deduction would get CPhoneInformation from the object and
    // IPhoneInformation from the table, and the call would not compile.
    testing::ExpectAllEmpty<IPhoneInformation>(info, kInformationTexts);
    EXPECT_EQ(info.GetImage()->GetSize(), 0u);
    EXPECT_EQ(info.GetImage()->GetData(), nullptr);
    EXPECT_EQ(info.GetBackupOptions()->GetCount(), 0);
    EXPECT_EQ(info.GetBackupOptions()->GetAt(0), nullptr);
    EXPECT_STREQ(info.GetPhoneIdentifier()->GetId1(), L"");
    EXPECT_STREQ(info.GetFirmwareVersion()->GetId(), L"");
    EXPECT_EQ(info.GetFunctionSupport()->GetSupportFlag1(), 0);
}

TEST(CPhoneInformation, PairedPositionsGiveTheSamePointer) {
    CPhoneInformation info;
    // The pointers are held as const void* so that four unrelated interface types fit in one
    // table. Only addresses are compared.
    struct Pair {
        const char* name;
        const void* first;
        const void* second;
    };
    const Pair pairs[] = {
        {"identifier", info.GetPhoneIdentifier(), info.GetPhoneIdentifierAgain()},
        {"firmware version", info.GetFirmwareVersion(), info.GetFirmwareVersionAgain()},
        {"backup options", info.GetBackupOptions(), info.GetBackupOptionsAgain()},
        {"function support", info.GetFunctionSupport(), info.GetFunctionSupportAgain()},
    };
    for (const Pair& pair : pairs) {
        // Without this check, two null pointers would count as a matching pair.
        EXPECT_NE(pair.first, nullptr) << pair.name;
        EXPECT_EQ(pair.first, pair.second) << pair.name;
    }
}

TEST(CPhoneInformation, IdentifierIsTheEmbeddedOne) {
    CPhoneInformation info;
    info.GetPhoneIdentifier()->SetId1(L"356938035643809");
    EXPECT_STREQ(info.GetPhoneIdentifier()->GetId1(), L"356938035643809");
    EXPECT_STREQ(info.GetPhoneIdentifierAgain()->GetId1(), L"356938035643809");
    // Only the first id was set, so the second must still be empty.
    EXPECT_STREQ(info.GetPhoneIdentifier()->GetId2(), L"");
}

TEST(CPhoneInformation, MembersKeepChangesMadeThroughTheirPointers) {
    CPhoneInformation info;
    // Each change goes in through one getter of a pair and is read back through the other, so a
    // getter that returned a temporary copy would lose it.
    info.GetFirmwareVersionAgain()->SetId(L"FwID1");
    info.GetBackupOptions()->Add(L"Contacts", 1, L"");
    info.GetFunctionSupportAgain()->SetSupportFlag6(1);
    EXPECT_STREQ(info.GetFirmwareVersion()->GetId(), L"FwID1");
    EXPECT_EQ(info.GetBackupOptionsAgain()->GetCount(), 1);
    EXPECT_EQ(info.GetFunctionSupport()->GetSupportFlag6(), 1);
}

TEST(CPhoneInformation, TwoObjectsShareNothing) {
    CPhoneInformation first;
    CPhoneInformation second;
    EXPECT_NE(first.GetPhoneIdentifier(), second.GetPhoneIdentifier());
    EXPECT_NE(first.GetImage(), second.GetImage());
    // Different addresses alone do not rule out shared storage behind them, so a write to the
    // first object must also leave the second empty.
    first.GetPhoneIdentifier()->SetId1(L"one");
    first.SetPhoneModel(L"Orvel M10(QH-101)");
    EXPECT_STREQ(second.GetPhoneIdentifier()->GetId1(), L"");
    EXPECT_STREQ(second.GetPhoneModel(), L"");
}

TEST(CPhoneInformation, SetImageCopiesAndReturnsTheImage) {
    CPhoneInformation info;
    // A single zero byte tells a copy by length from a copy that stops at a terminator, which
    // would end up with no bytes.
    const char zero = '\0';
    IBinary* image = info.SetImage(&zero, 1);
    ASSERT_EQ(image, info.GetImage());
    ASSERT_EQ(image->GetSize(), 1u);
    ASSERT_NE(image->GetData(), nullptr);
    EXPECT_NE(image->GetData(), &zero);
    EXPECT_EQ(image->GetData()[0], '\0');

    // Emptying the image still returns the same object, so a pointer taken earlier remains usable.
    // Its size drops from 1 to 0 and its data becomes null.
    EXPECT_EQ(info.SetImage(nullptr, 0), image);
    EXPECT_EQ(info.GetImage()->GetSize(), 0u);
    EXPECT_EQ(info.GetImage()->GetData(), nullptr);
}

}  // namespace
}  // namespace rvx
