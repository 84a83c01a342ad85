/*
 * Declares an option holding a label, a number and a detail text, and a list that owns such
 * options. Each class has two ways in: the interface overrides, which log every call, and const
 * accessors, which do not.
 */
#pragma once
// The host's partial backup option and option list.
#include <cstddef>
#include <string>

#include "host/host_objects/call_log.h"
#include "host/host_objects/owned_list.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostPartialBackupOption final : public IPartialBackupOption, public Logged {
public:
    // Every argument has a default, so an option can start empty with value 0 and be filled
    // through the setters. The strings are taken by value and moved into the fields.
    HostPartialBackupOption(std::wstring label = {}, int value = 0, std::wstring detail = {})
        : label_(std::move(label)), value_(value), detail_(std::move(detail)) {}

    const wchar_t* GetLabel() override;
    int GetValue() override;
    const wchar_t* GetDetail() override;
    void SetLabel(const wchar_t* text) override;
    void SetValue(int value) override;
    void SetDetail(const wchar_t* text) override;

    // Reading through these three adds nothing to the call log, unlike GetLabel, GetValue and
    // GetDetail.
    const std::wstring& Label() const { return label_; }
    int Value() const { return value_; }
    const std::wstring& Detail() const { return detail_; }

private:
    std::wstring label_;
    int value_;
    std::wstring detail_;
};

class HostPartialBackupOptionList final : public IPartialBackupOptionList, public Logged {
public:
    int GetCount() override;
    IPartialBackupOption* GetAt(unsigned int index) override;
    IPartialBackupOption* Add(const wchar_t* label, int value, const wchar_t* detail) override;

    std::size_t Size() const { return items_.Size(); }
    // Returns the concrete type, which gives access to the unlogged accessors; GetAt returns only
    // the interface.
    HostPartialBackupOption* At(std::size_t index) const { return items_.At(index); }

private:
    OwnedList<HostPartialBackupOption> items_;
};

}  // namespace rvx::hostobj
