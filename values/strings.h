#pragma once
// The module's own text, text list, byte block and settings-file values.
// Returned pointers point into the object and stay valid until the next
// setter call on it, or its destruction.
#include <memory>
#include <string>

#include "rvx/values.h"
#include "values/owned_list.h"

namespace rvx {

class CPelmString final : public IString {
public:
    CPelmString() = default;
    explicit CPelmString(const wchar_t* text);

    const wchar_t* GetText() override;
    void SetText(const wchar_t* text) override;

private:
    std::wstring text_;
};

class CStringList final : public IStringList {
public:
    CStringList() = default;

    int GetCount() override;
    const wchar_t* GetAt(unsigned int index) override;
    void Add(const wchar_t* text) override;

private:
    OwnedList<CPelmString> items_;
};

// Exactly `size` bytes, no terminating zero: readers bound the block by
// GetSize. GetData is null exactly when the size is 0.
class CBinary final : public IBinary {
public:
    CBinary() = default;

    const char* GetData() override;
    unsigned int GetSize() override;
    void SetData(const char* data, unsigned int size) override;

private:
    std::unique_ptr<char[]> data_;
    unsigned int size_ = 0;
};

class CSettingsFile final : public ISettingsFile {
public:
    CSettingsFile() = default;
    CSettingsFile(const wchar_t* name, const wchar_t* path);

    const wchar_t* GetName() override;
    void SetName(const wchar_t* text) override;
    const wchar_t* GetPath() override;
    void SetPath(const wchar_t* text) override;

private:
    std::wstring name_;
    std::wstring path_;
};

}  // namespace rvx
