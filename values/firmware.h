/*
 * Declares value classes that implement the host-facing interfaces with storage of their own.
 * Single values hold their texts as std::wstring members, the two lists hold items through
 * OwnedList, and the update object embeds a version list. Adding to a list passes the raw
 * arguments on to the item's constructor, which copies the texts. Pointers handed out stay tied to
 * the object that gave them, so that object must outlive their use.
 */
#pragma once
// Firmware versions, the update information the module hands the host, and
// the options of a partial backup. Lists own their items.
#include <string>

#include "rvx/values.h"
#include "values/owned_list.h"

namespace rvx {

class CFirmwareVersion final : public IFirmwareVersion {
public:
    // Starts with four empty texts, which lets another object embed a version and fill it later
    // through the setters.
    CFirmwareVersion() = default;
    // All four parameters have the same type, so swapping two of them still compiles. The order
    // must match CFirmwareVersionList::Add, which passes its arguments on by position.
    CFirmwareVersion(const wchar_t* id, const wchar_t* name, const wchar_t* variant, const wchar_t* description);

    const wchar_t* GetId() override;
    const wchar_t* GetName() override;
    const wchar_t* GetVariant() override;
    const wchar_t* GetDescription() override;
    void SetId(const wchar_t* text) override;
    void SetName(const wchar_t* text) override;
    void SetVariant(const wchar_t* text) override;
    void SetDescription(const wchar_t* text) override;

private:
    std::wstring id_;
    std::wstring name_;
    std::wstring variant_;
    std::wstring description_;
};

// Cannot be copied, since its items sit in unique_ptr; share it by pointer instead. There is no
// removal, so an item lasts as long as the list.
class CFirmwareVersionList final : public IFirmwareVersionList {
public:
    CFirmwareVersionList() = default;

    int GetCount() override;
    IFirmwareVersion* GetAt(unsigned int index) override;
    IFirmwareVersion* Add(const wchar_t* id, const wchar_t* name, const wchar_t* variant,
                          const wchar_t* description) override;

private:
    OwnedList<CFirmwareVersion> items_;
};

// The interface has setters only; the const readers serve the module's own
// code and its tests.
class CUpdateInformation final : public IUpdateInformation {
public:
    CUpdateInformation() = default;

    IFirmwareVersionList* GetFirmwareVersionList() override;
    IFirmwareVersionList* GetFirmwareVersionListAgain() override;
    void SetUpdateText(const wchar_t* text) override;
    void SetFirmwareUpdateRecommended(int value) override;
    void SetHighLevelUpdateSupported(int value) override;

    // Gives a reference to the live member, not a snapshot: a later SetUpdateText changes what the
    // caller sees.
    const std::wstring& UpdateText() const { return text_; }
    int FirmwareUpdateRecommended() const { return firmwareUpdateRecommended_; }
    int HighLevelUpdateSupported() const { return highLevelUpdateSupported_; }

private:
    // Embedded, so the pointer from GetFirmwareVersionList is never null and ends with this
    // object. It also makes the whole update object non-copyable.
    CFirmwareVersionList versions_;
    std::wstring text_;
    // Stays 0 until set, and the setter stores any int unchanged, so a value of 2 reads back as 2.
    int firmwareUpdateRecommended_ = 0;
    int highLevelUpdateSupported_ = 0;
};

class CPartialBackupOption final : public IPartialBackupOption {
public:
    // The only way to build an option from parts, as there is no default constructor; the list's
    // Add supplies all three.
    CPartialBackupOption(const wchar_t* label, int value, const wchar_t* detail);

    const wchar_t* GetLabel() override;
    int GetValue() override;
    const wchar_t* GetDetail() override;
    void SetLabel(const wchar_t* text) override;
    void SetValue(int value) override;
    void SetDetail(const wchar_t* text) override;

private:
    std::wstring label_;
    int value_ = 0;
    std::wstring detail_;
};

class CPartialBackupOptionList final : public IPartialBackupOptionList {
public:
    CPartialBackupOptionList() = default;

    int GetCount() override;
    IPartialBackupOption* GetAt(unsigned int index) override;
    IPartialBackupOption* Add(const wchar_t* label, int value, const wchar_t* detail) override;

private:
    // Owns each option separately on the heap, so growth does not move the options themselves.
    OwnedList<CPartialBackupOption> items_;
};

}  // namespace rvx
