#pragma once
// Texts progress reports carry and the dialog keys kept beside them. The
// activity keys and kCheckingPhoneStateText are looked up in the locale
// table; the dialog keys are defined only, nothing raises those dialogs.
#include <cstddef>

namespace rvx {

// ---- Activity codes (the first value of a report) ----------------------

constexpr int kActivityCodeGeneral = 1;
constexpr int kActivityCodeBackingUpUserData = 303;
constexpr int kActivityCodeRestoringUserData = 304;

// ---- Activity keys ---------------------------------------------------------

extern const wchar_t kActivityKeyContactingPhone[];
extern const wchar_t kActivityKeyAccessingNetworkServer[];
extern const wchar_t kActivityKeyDownloadingFiles[];
extern const wchar_t kActivityKeyErasingMemory[];
extern const wchar_t kActivityKeyProgrammingMemory[];
extern const wchar_t kActivityKeyBackingUpUserData[];  // with kActivityCodeBackingUpUserData
extern const wchar_t kActivityKeyRestoringUserData[];  // with kActivityCodeRestoringUserData
extern const wchar_t kActivityKeyRefurbishingPhone[];
extern const wchar_t kActivityKeyCustom1[];
extern const wchar_t kActivityKeyCustom2[];

constexpr std::size_t kActivityKeyCount = 10;
// Every activity key, in the table's order.
extern const wchar_t* const kActivityKeys[kActivityKeyCount];

// The one report text besides the activity keys that is looked up.
extern const wchar_t kCheckingPhoneStateText[];

// ---- Dialog keys -------------------------------------------------------------

// Index into the two dialog tables, in their order.
enum class Dialog : std::size_t {
    TurnOnPhone,
    EnterPin,
    TurnOnPhoneAndEnterPin,
    TurnOffPhone,
    TurnOffAndOnPhone,
    TurnOffAndOnPhoneAndEnterPin,
    ProvideSpc,
    SpcIncorrect,
    UserDataBackupProblems,
    UserDataRestoreProblems,
    UnknownProblems,
};

constexpr std::size_t kDialogCount = 11;
extern const wchar_t* const kDialogMessageKeys[kDialogCount];
extern const wchar_t* const kDialogTitleKeys[kDialogCount];

const wchar_t* DialogMessageKey(Dialog dialog);
const wchar_t* DialogTitleKey(Dialog dialog);

}  // namespace rvx
