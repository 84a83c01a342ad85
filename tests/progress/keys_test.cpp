/*
 * Pins the activity codes, text keys and dialog keys that accompany progress reports and user
 * requests, by comparing them with literals written out here. Table order matters as much as
 * spelling, since entries are reached by index and a dialog's enum value is its index. The tests
 * therefore check the tables first by content, then check that the named constants and lookup
 * functions lead to the same entries.
 */
#include "progress/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rvx {
namespace {

// The numbers are written out so that renumbering a constant fails here, even if all code using
// its name still compiles.
TEST(ProgressKeys, ActivityCodes) {
    EXPECT_EQ(kActivityCodeGeneral, 1);
    EXPECT_EQ(kActivityCodeBackingUpUserData, 303);
    EXPECT_EQ(kActivityCodeRestoringUserData, 304);
}

TEST(ProgressKeys, ActivityKeysInTableOrder) {
    // Sized by the table's own count: with a smaller count these ten strings no longer compile,
    // and a larger one leaves null entries to be filled in.
    const wchar_t* expected[kActivityKeyCount] = {
        L"ACTIVITY_CONTACTING_PHONE_STR",
        L"ACTIVITY_ACCESSING_NETWORK_SERVER_STR",
        L"ACTIVITY_DOWNLOADING_FILES_STR",
        L"ACTIVITY_ERASING_PERMANENT_MEMORY_OR_FLASH_MEMORY_STR",
        L"ACTIVITY_PROGRAMMING_PERMANENT_MEMORY_OR_FLASH_MEMORY_STR",
        L"ACTIVITY_BACKING_UP_USER_DATA_STR",
        L"ACTIVITY_RESTORING_USER_DATA_STR",
        L"ACTIVITY_REFURBISHING_PHONE_STR",
        L"ACTIVITY_CUSTOM1_STR",
        L"ACTIVITY_CUSTOM2_STR",
    };
    for (std::size_t i = 0; i < kActivityKeyCount; ++i) {
        // The conversion to std::wstring makes this a comparison of characters; two bare pointers
        // would be compared by address.
        EXPECT_EQ(std::wstring(kActivityKeys[i]), expected[i]) << "entry " << i;
    }
}

TEST(ProgressKeys, NamedActivityKeysAreTheTableEntries) {
    const wchar_t* named[kActivityKeyCount] = {
        kActivityKeyContactingPhone,   kActivityKeyAccessingNetworkServer, kActivityKeyDownloadingFiles,
        kActivityKeyErasingMemory,     kActivityKeyProgrammingMemory,      kActivityKeyBackingUpUserData,
        kActivityKeyRestoringUserData, kActivityKeyRefurbishingPhone,      kActivityKeyCustom1,
        kActivityKeyCustom2,
    };
    for (std::size_t i = 0; i < kActivityKeyCount; ++i) {
        // Here the addresses are compared on purpose: each named key must be the table's entry
        // itself, not a second string with equal text.
        EXPECT_EQ(kActivityKeys[i], named[i]) << "entry " << i;
    }
}

TEST(ProgressKeys, CheckingPhoneStateText) {
    // The six dots are part of the expected text.
    EXPECT_EQ(std::wstring(kCheckingPhoneStateText), L"Checking Phone State......");
}

struct DialogCase {
    Dialog dialog;
    const wchar_t* message;
    const wchar_t* title;
};

// Listed in enum order, because the test below uses the position in this array as the index into
// both key tables. A new dialog needs its row at the place of its enum value.
const DialogCase kDialogs[] = {
    {Dialog::TurnOnPhone, L"UI_TURN_ON_PHONE_DIALOG_MSG", L"UI_TURN_ON_PHONE_DIALOG_TITLE"},
    {Dialog::EnterPin, L"UI_ENTER_PIN_DIALOG_MSG", L"UI_ENTER_PIN_DIALOG_TITLE"},
    {Dialog::TurnOnPhoneAndEnterPin, L"UI_TURN_ON_PHONE_AND_ENTER_PIN_DIALOG_MSG",
     L"UI_TURN_ON_PHONE_AND_ENTER_PIN_DIALOG_TITLE"},
    {Dialog::TurnOffPhone, L"UI_TURN_OFF_PHONE_DIALOG_MSG", L"UI_TURN_OFF_PHONE_DIALOG_TITLE"},
    {Dialog::TurnOffAndOnPhone, L"UI_TURN_OFF_AND_ON_PHONE_DIALOG_MSG", L"UI_TURN_OFF_AND_ON_PHONE_DIALOG_TITLE"},
    // Two underscores after "UI" in this title only.
    {Dialog::TurnOffAndOnPhoneAndEnterPin, L"UI_TURN_OFF_AND_ON_PHONE_AND_ENTER_PIN_DIALOG_MSG",
     L"UI__TURN_OFF_AND_ON_PHONE_AND_ENTER_PIN_DIALOG_TITLE"},
    {Dialog::ProvideSpc, L"UI_PROVIDE_SPC_DIALOG_MSG", L"UI_PROVIDE_SPC_DIALOG_TITLE"},
    {Dialog::SpcIncorrect, L"UI_SPC_INCORRECT_DIALOG_MSG", L"UI_SPC_INCORRECT_DIALOG_TITLE"},
    {Dialog::UserDataBackupProblems, L"UI_USERDATA_BACKUP_PROBLEMS_DIALOG_MSG",
     L"UI_USERDATA_BACKUP_PROBLEMS_DIALOG_TITLE"},
    {Dialog::UserDataRestoreProblems, L"UI_USERDATA_RESTORE_PROBLEMS_DIALOG_MSG",
     L"UI_USERDATA_RESTORE_PROBLEMS_DIALOG_TITLE"},
    {Dialog::UnknownProblems, L"UI_UNKNOWN_PROBLEMS_DIALOG_MSG", L"UI_UNKNOWN_PROBLEMS_DIALOG_TITLE"},
};

TEST(ProgressKeys, DialogKeysInTableOrder) {
    // The array takes its size from its rows, so a dialog added without a row here stops the build
    // instead of going untested.
    static_assert(sizeof(kDialogs) / sizeof(kDialogs[0]) == kDialogCount, "one case per dialog");
    for (std::size_t i = 0; i < kDialogCount; ++i) {
        const DialogCase& c = kDialogs[i];
        // Ties enum value to position: Dialog::EnterPin, the second row, must be 1. Without this
        // the lookups by enum and by index could disagree.
        EXPECT_EQ(static_cast<std::size_t>(c.dialog), i);
        EXPECT_EQ(std::wstring(kDialogMessageKeys[i]), c.message) << "entry " << i;
        EXPECT_EQ(std::wstring(kDialogTitleKeys[i]), c.title) << "entry " << i;
        // The lookup must return the table's own pointer, whose text was checked just above.
        EXPECT_EQ(DialogMessageKey(c.dialog), kDialogMessageKeys[i]);
        EXPECT_EQ(DialogTitleKey(c.dialog), kDialogTitleKeys[i]);
    }
}

TEST(ProgressKeys, DialogOutsideTheTableGivesAnEmptyKey) {
    // Values run from 0 to kDialogCount - 1, so this is the first one outside. The lookups must
    // return a real empty string for it, as a std::wstring cannot be built from a null pointer.
    auto beyond = static_cast<Dialog>(kDialogCount);
    EXPECT_EQ(std::wstring(DialogMessageKey(beyond)), L"");
    EXPECT_EQ(std::wstring(DialogTitleKey(beyond)), L"");
}

}  // namespace
}  // namespace rvx
