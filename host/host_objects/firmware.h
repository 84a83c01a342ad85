/*
 * Two module-facing objects, each with its own call log. A version keeps its texts in one array
 * indexed by Field, and its overrides only choose the index. The list builds versions from four
 * texts, owns them and lends out raw pointers.
 */
#pragma once
// The host's firmware version and firmware version list.
#include <cstddef>
#include <memory>
#include <string>

#include "host/host_objects/call_log.h"
#include "host/host_objects/owned_list.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostFirmwareVersion final : public IFirmwareVersion, public Logged {
public:
    HostFirmwareVersion(std::wstring id = {}, std::wstring name = {}, std::wstring variant = {},
                        std::wstring description = {})
        : fields_{std::move(id), std::move(name), std::move(variant), std::move(description)} {}

    const wchar_t* GetId() override { return Get(kId); }
    const wchar_t* GetName() override { return Get(kName); }
    const wchar_t* GetVariant() override { return Get(kVariant); }
    const wchar_t* GetDescription() override { return Get(kDescription); }
    void SetId(const wchar_t* text) override { Set(kId, text); }
    void SetName(const wchar_t* text) override { Set(kName, text); }
    void SetVariant(const wchar_t* text) override { Set(kVariant, text); }
    void SetDescription(const wchar_t* text) override { Set(kDescription, text); }

    // These accessors bypass Get, so a test can check the stored text without adding to the log.
    const std::wstring& Id() const { return fields_[kId]; }
    const std::wstring& Name() const { return fields_[kName]; }
    const std::wstring& Variant() const { return fields_[kVariant]; }
    const std::wstring& Description() const { return fields_[kDescription]; }

private:
    // kFieldCount must stay last because it sizes fields_; the constructor's initializer order and
    // kFieldNames follow this order too.
    enum Field { kId, kName, kVariant, kDescription, kFieldCount };
    const wchar_t* Get(Field field);
    void Set(Field field, const wchar_t* text);

    std::wstring fields_[kFieldCount];
};

class HostFirmwareVersionList final : public IFirmwareVersionList, public Logged {
public:
    int GetCount() override;
    IFirmwareVersion* GetAt(unsigned int index) override;
    IFirmwareVersion* Add(const wchar_t* id, const wchar_t* name, const wchar_t* variant,
                          const wchar_t* description) override;

    std::size_t Size() const { return items_.Size(); }
    // Returns the concrete type without logging, and null past the end.
    HostFirmwareVersion* At(std::size_t index) const { return items_.At(index); }

private:
    // Holds each version by unique_ptr, so pointers already lent out stay valid when a later Add
    // grows the list.
    OwnedList<HostFirmwareVersion> items_;
};

}  // namespace rvx::hostobj
