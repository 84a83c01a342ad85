#include "values/strings.h"

#include <cstring>
#include <new>

#include "values/text.h"

namespace rvx {

CPelmString::CPelmString(const wchar_t* text) : text_(TextOrEmpty(text)) {}

const wchar_t* CPelmString::GetText() { return text_.c_str(); }

void CPelmString::SetText(const wchar_t* text) { AssignText(text_, text); }

int CStringList::GetCount() { return items_.Count(); }

const wchar_t* CStringList::GetAt(unsigned int index) {
    CPelmString* item = items_.At(index);
    return item ? item->GetText() : nullptr;
}

void CStringList::Add(const wchar_t* text) { items_.Append(text); }

const char* CBinary::GetData() { return data_.get(); }

unsigned int CBinary::GetSize() { return size_; }

void CBinary::SetData(const char* data, unsigned int size) {
    // The new block is made before the old one goes, so SetData(GetData(),
    // GetSize()) copies from live memory. When memory runs out the binary
    // ends up empty, as for an empty block.
    std::unique_ptr<char[]> block;
    if (data != nullptr && size > 0) {
        block.reset(new (std::nothrow) char[size]);
        if (block) std::memcpy(block.get(), data, size);
    }
    data_ = std::move(block);
    size_ = data_ ? size : 0;
}

CSettingsFile::CSettingsFile(const wchar_t* name, const wchar_t* path)
    : name_(TextOrEmpty(name)), path_(TextOrEmpty(path)) {}

const wchar_t* CSettingsFile::GetName() { return name_.c_str(); }

void CSettingsFile::SetName(const wchar_t* text) { AssignText(name_, text); }

const wchar_t* CSettingsFile::GetPath() { return path_.c_str(); }

void CSettingsFile::SetPath(const wchar_t* text) { AssignText(path_, text); }

}  // namespace rvx
