/*
 * Implements the option and its list as the module calls them through the interfaces. Each method
 * logs its name and arguments before it acts, so the log also shows calls in their order.
 */
#include "host/host_objects/backup_options.h"

#include "host/host_objects/text.h"

namespace rvx::hostobj {

const wchar_t* HostPartialBackupOption::GetLabel() {
    Log(L"GetLabel");
    // The pointer is into the option's own string: it holds until SetLabel changes the label or
    // the option is destroyed.
    return label_.c_str();
}

int HostPartialBackupOption::GetValue() {
    Log(L"GetValue");
    return value_;
}

const wchar_t* HostPartialBackupOption::GetDetail() {
    Log(L"GetDetail");
    return detail_.c_str();
}

void HostPartialBackupOption::SetLabel(const wchar_t* text) {
    Log(L"SetLabel", text);
    // Keeps a copy, so the caller's buffer need not outlive the call.
    label_ = CopyText(text);
}

void HostPartialBackupOption::SetValue(int value) {
    Log(L"SetValue", value);
    value_ = value;
}

void HostPartialBackupOption::SetDetail(const wchar_t* text) {
    Log(L"SetDetail", text);
    detail_ = CopyText(text);
}

int HostPartialBackupOptionList::GetCount() {
    Log(L"GetCount");
    return items_.Count();
}

IPartialBackupOption* HostPartialBackupOptionList::GetAt(unsigned int index) {
    Log(L"GetAt", index);
    return items_.At(index);
}

IPartialBackupOption* HostPartialBackupOptionList::Add(const wchar_t* label, int value, const wchar_t* detail) {
    Log(L"Add", label, value, detail);
    // The list takes ownership of the new option through the unique_ptr; the caller gets a plain
    // pointer and must not delete it.
    return items_.Append(std::make_unique<HostPartialBackupOption>(CopyText(label), value, CopyText(detail)));
}

}  // namespace rvx::hostobj
