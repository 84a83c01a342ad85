/*
 * Implements the firmware, update and partial-backup values as text and number holders plus two
 * lists that build their own items. Incoming text passes through TextOrEmpty in the constructors
 * and AssignText in the setters, so the objects keep copies and a null pointer becomes an empty
 * text. Text getters lend pointers into those copies, which setting the same text again can
 * invalidate. Returned items and lists are borrowed too, and callers must not delete them.
 */
#include "values/firmware.h"

#include "values/text.h"

namespace rvx {

// A failed text copy throws here, unlike in the setters. When a list builds the item,
// OwnedList::Append catches the exception and returns null.
CFirmwareVersion::CFirmwareVersion(const wchar_t* id, const wchar_t* name, const wchar_t* variant,
                                   const wchar_t* description)
    : id_(TextOrEmpty(id)),
      name_(TextOrEmpty(name)),
      variant_(TextOrEmpty(variant)),
      description_(TextOrEmpty(description)) {}

const wchar_t* CFirmwareVersion::GetId() { return id_.c_str(); }
const wchar_t* CFirmwareVersion::GetName() { return name_.c_str(); }
const wchar_t* CFirmwareVersion::GetVariant() { return variant_.c_str(); }
const wchar_t* CFirmwareVersion::GetDescription() { return description_.c_str(); }
void CFirmwareVersion::SetId(const wchar_t* text) { AssignText(id_, text); }
void CFirmwareVersion::SetName(const wchar_t* text) { AssignText(name_, text); }
void CFirmwareVersion::SetVariant(const wchar_t* text) { AssignText(variant_, text); }
void CFirmwareVersion::SetDescription(const wchar_t* text) { AssignText(description_, text); }

int CFirmwareVersionList::GetCount() { return items_.Count(); }

// With two items, indexes 0 and 1 give an item and 2 gives null. An item pointer survives later
// additions, because the list's storage moves only the owning pointers.
IFirmwareVersion* CFirmwareVersionList::GetAt(unsigned int index) { return items_.At(index); }

IFirmwareVersion* CFirmwareVersionList::Add(const wchar_t* id, const wchar_t* name, const wchar_t* variant,
                                            const wchar_t* description) {
    // The item is complete before the list grows, so a failure at either step leaves the count
    // unchanged and gives null.
    return items_.Append(id, name, variant, description);
}

// Both getters return the one embedded list, so a version added through either shows up in both.
IFirmwareVersionList* CUpdateInformation::GetFirmwareVersionList() { return &versions_; }
IFirmwareVersionList* CUpdateInformation::GetFirmwareVersionListAgain() { return &versions_; }
void CUpdateInformation::SetUpdateText(const wchar_t* text) { AssignText(text_, text); }
void CUpdateInformation::SetFirmwareUpdateRecommended(int value) { firmwareUpdateRecommended_ = value; }
void CUpdateInformation::SetHighLevelUpdateSupported(int value) { highLevelUpdateSupported_ = value; }

CPartialBackupOption::CPartialBackupOption(const wchar_t* label, int value, const wchar_t* detail)
    : label_(TextOrEmpty(label)), value_(value), detail_(TextOrEmpty(detail)) {}

const wchar_t* CPartialBackupOption::GetLabel() { return label_.c_str(); }
int CPartialBackupOption::GetValue() { return value_; }
const wchar_t* CPartialBackupOption::GetDetail() { return detail_.c_str(); }
void CPartialBackupOption::SetLabel(const wchar_t* text) { AssignText(label_, text); }
void CPartialBackupOption::SetValue(int value) { value_ = value; }
void CPartialBackupOption::SetDetail(const wchar_t* text) { AssignText(detail_, text); }

int CPartialBackupOptionList::GetCount() { return items_.Count(); }

IPartialBackupOption* CPartialBackupOptionList::GetAt(unsigned int index) { return items_.At(index); }

// A null result means nothing was added, so check it before calling setters on the new option.
IPartialBackupOption* CPartialBackupOptionList::Add(const wchar_t* label, int value, const wchar_t* detail) {
    return items_.Append(label, value, detail);
}

}  // namespace rvx
