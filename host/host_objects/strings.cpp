/*
 * Logs each call before serving it from, or copying it into, storage the object owns.
 */
#include "host/host_objects/strings.h"

#include "host/host_objects/text.h"

namespace rvx::hostobj {

const wchar_t* HostString::GetText() {
    Log(L"GetText");
    return text_.c_str();
}

void HostString::SetText(const wchar_t* text) {
    Log(L"SetText", text);
    text_ = CopyText(text);
}

int HostStringList::GetCount() {
    Log(L"GetCount");
    return static_cast<int>(items_.size());
}

const wchar_t* HostStringList::GetAt(unsigned int index) {
    Log(L"GetAt", index);
    // The index is unsigned, so a -1 arrives as a huge value and this one comparison turns it away
    // too.
    return index < items_.size() ? items_[index].c_str() : nullptr;
}

void HostStringList::Add(const wchar_t* text) {
    Log(L"Add", text);
    items_.push_back(CopyText(text));
}

}  // namespace rvx::hostobj
