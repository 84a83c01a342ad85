/*
 * Text and text-list objects that own their contents: setters copy texts in, while getters lend
 * pointers into that storage.
 */
#pragma once
// The host's own text and text-list objects.
#include <string>
#include <vector>

#include "host/host_objects/call_log.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostString final : public IString, public Logged {
public:
    explicit HostString(std::wstring text = {}) : text_(std::move(text)) {}

    // The pointer is borrowed: it stays good only until the next SetText or the end of the object.
    const wchar_t* GetText() override;
    void SetText(const wchar_t* text) override;

    const std::wstring& Text() const { return text_; }

private:
    std::wstring text_;
};

class HostStringList final : public IStringList, public Logged {
public:
    explicit HostStringList(std::vector<std::wstring> items = {}) : items_(std::move(items)) {}

    int GetCount() override;
    const wchar_t* GetAt(unsigned int index) override;
    void Add(const wchar_t* text) override;

    // Refers to the live list, so a later Add shows through it.
    const std::vector<std::wstring>& Items() const { return items_; }

private:
    std::vector<std::wstring> items_;
};

}  // namespace rvx::hostobj
