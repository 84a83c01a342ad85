/*
 * Defines the activity keys and dialog keys as constant strings, with tables that give access by
 * position. The two dialog tables run parallel to each other and to the Dialog enum, and both
 * lookup functions go through KeyAt, which guards the index.
 */
#include "progress/keys.h"

namespace rvx {

const wchar_t kActivityKeyContactingPhone[] = L"ACTIVITY_CONTACTING_PHONE_STR";
const wchar_t kActivityKeyAccessingNetworkServer[] = L"ACTIVITY_ACCESSING_NETWORK_SERVER_STR";
const wchar_t kActivityKeyDownloadingFiles[] = L"ACTIVITY_DOWNLOADING_FILES_STR";
const wchar_t kActivityKeyErasingMemory[] = L"ACTIVITY_ERASING_PERMANENT_MEMORY_OR_FLASH_MEMORY_STR";
const wchar_t kActivityKeyProgrammingMemory[] = L"ACTIVITY_PROGRAMMING_PERMANENT_MEMORY_OR_FLASH_MEMORY_STR";
const wchar_t kActivityKeyBackingUpUserData[] = L"ACTIVITY_BACKING_UP_USER_DATA_STR";
const wchar_t kActivityKeyRestoringUserData[] = L"ACTIVITY_RESTORING_USER_DATA_STR";
const wchar_t kActivityKeyRefurbishingPhone[] = L"ACTIVITY_REFURBISHING_PHONE_STR";
const wchar_t kActivityKeyCustom1[] = L"ACTIVITY_CUSTOM1_STR";
const wchar_t kActivityKeyCustom2[] = L"ACTIVITY_CUSTOM2_STR";

// The entries point to the arrays above, so each key's spelling is kept in one place. A new key
// needs its own array, an entry here and a higher kActivityKeyCount; raising the count alone would
// leave a null pointer at the end.
const wchar_t* const kActivityKeys[kActivityKeyCount] = {
    kActivityKeyContactingPhone,   kActivityKeyAccessingNetworkServer, kActivityKeyDownloadingFiles,
    kActivityKeyErasingMemory,     kActivityKeyProgrammingMemory,      kActivityKeyBackingUpUserData,
    kActivityKeyRestoringUserData, kActivityKeyRefurbishingPhone,      kActivityKeyCustom1,
    kActivityKeyCustom2,
};

const wchar_t kCheckingPhoneStateText[] = L"Checking Phone State......";

// Position is the only link to Dialog: ProvideSpc is 6 and picks the seventh entry here and in the
// title table. Inserting or moving an enumerator means making the same change in both tables.
const wchar_t* const kDialogMessageKeys[kDialogCount] = {
    L"UI_TURN_ON_PHONE_DIALOG_MSG",
    L"UI_ENTER_PIN_DIALOG_MSG",
    L"UI_TURN_ON_PHONE_AND_ENTER_PIN_DIALOG_MSG",
    L"UI_TURN_OFF_PHONE_DIALOG_MSG",
    L"UI_TURN_OFF_AND_ON_PHONE_DIALOG_MSG",
    L"UI_TURN_OFF_AND_ON_PHONE_AND_ENTER_PIN_DIALOG_MSG",
    L"UI_PROVIDE_SPC_DIALOG_MSG",
    L"UI_SPC_INCORRECT_DIALOG_MSG",
    L"UI_USERDATA_BACKUP_PROBLEMS_DIALOG_MSG",
    L"UI_USERDATA_RESTORE_PROBLEMS_DIALOG_MSG",
    L"UI_UNKNOWN_PROBLEMS_DIALOG_MSG",
};

// The sixth title's double underscore is the key as the locale files spell it.
const wchar_t* const kDialogTitleKeys[kDialogCount] = {
    L"UI_TURN_ON_PHONE_DIALOG_TITLE",
    L"UI_ENTER_PIN_DIALOG_TITLE",
    L"UI_TURN_ON_PHONE_AND_ENTER_PIN_DIALOG_TITLE",
    L"UI_TURN_OFF_PHONE_DIALOG_TITLE",
    L"UI_TURN_OFF_AND_ON_PHONE_DIALOG_TITLE",
    L"UI__TURN_OFF_AND_ON_PHONE_AND_ENTER_PIN_DIALOG_TITLE",
    L"UI_PROVIDE_SPC_DIALOG_TITLE",
    L"UI_SPC_INCORRECT_DIALOG_TITLE",
    L"UI_USERDATA_BACKUP_PROBLEMS_DIALOG_TITLE",
    L"UI_USERDATA_RESTORE_PROBLEMS_DIALOG_TITLE",
    L"UI_UNKNOWN_PROBLEMS_DIALOG_TITLE",
};

namespace {

// Taking the table by reference to an array of kDialogCount makes the compiler reject one of
// another length. A Dialog made by a cast can hold any number, so 11 or more yields an empty
// string instead of a read past the end; callers never get null for an index out of range.
const wchar_t* KeyAt(const wchar_t* const (&table)[kDialogCount], Dialog dialog) {
    auto index = static_cast<std::size_t>(dialog);
    return index < kDialogCount ? table[index] : L"";
}

}  // namespace

const wchar_t* DialogMessageKey(Dialog dialog) { return KeyAt(kDialogMessageKeys, dialog); }

const wchar_t* DialogTitleKey(Dialog dialog) { return KeyAt(kDialogTitleKeys, dialog); }

}  // namespace rvx
