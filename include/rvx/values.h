/*
 * Small value objects that carry texts, numbers and bytes across the module boundary using only
 * pointers and plain integers, so neither side depends on the other's library types. Larger
 * objects such as IPhoneInformation hand out inner objects, which the caller then reads or fills
 * in place. A call is bound to a table position, so a mismatch shows up as the wrong function
 * running, not as a link error. Adding a virtual destructor would also add table entries, and
 * overloading a name is risky because some compilers group overloads together.
 */
#pragma once
// Value interfaces both sides implement and call by table position. The order
// of the operations is the contract; never reorder or add.
#include "rvx/abi.h"

// Also serves as an output argument: the caller passes an empty object and the other side calls
// SetText on it.
class IString {
public:
    virtual const wchar_t* GetText() = 0;
    virtual void SetText(const wchar_t* text) = 0;
};

class IStringList {
public:
    // The count is signed but GetAt takes an unsigned index, so loops need a cast.
    virtual int GetCount() = 0;
    virtual const wchar_t* GetAt(unsigned int index) = 0;
    virtual void Add(const wchar_t* text) = 0;
};

// The size travels beside the pointer, so the data may contain zero bytes and must not be read as
// a terminated string.
class IBinary {
public:
    virtual const char* GetData() = 0;
    virtual unsigned int GetSize() = 0;
    virtual void SetData(const char* data, unsigned int size) = 0;
};

// Getters and setters alternate here, while IPhoneIdentifier lists its getters first: the fourth
// position is SetPath here and SetId1 there.
class ISettingsFile {
public:
    virtual const wchar_t* GetName() = 0;
    virtual void SetName(const wchar_t* text) = 0;
    virtual const wchar_t* GetPath() = 0;
    virtual void SetPath(const wchar_t* text) = 0;
};

class IPhoneIdentifier {
public:
    virtual const wchar_t* GetId1() = 0;
    virtual const wchar_t* GetId2() = 0;
    virtual const wchar_t* GetId3() = 0;
    virtual void SetId1(const wchar_t* text) = 0;
    virtual void SetId2(const wchar_t* text) = 0;
    virtual void SetId3(const wchar_t* text) = 0;
};

// Setters come first, so SetSupportFlag1 is at position 1 and GetSupportFlag1 at position 7.
class IFunctionSupport {
public:
    virtual void SetSupportFlag1(int value) = 0;
    virtual void SetSupportFlag2(int value) = 0;
    virtual void SetSupportFlag3(int value) = 0;
    virtual void SetSupportFlag4(int value) = 0;
    virtual void SetSupportFlag5(int value) = 0;
    virtual void SetSupportFlag6(int value) = 0;
    virtual int GetSupportFlag1() = 0;
    virtual int GetSupportFlag2() = 0;
    virtual int GetSupportFlag3() = 0;
    virtual int GetSupportFlag4() = 0;
    virtual int GetSupportFlag5() = 0;
    virtual int GetSupportFlag6() = 0;
};

class IFirmwareVersion {
public:
    virtual const wchar_t* GetId() = 0;
    virtual const wchar_t* GetName() = 0;
    virtual const wchar_t* GetVariant() = 0;
    virtual const wchar_t* GetDescription() = 0;
    virtual void SetId(const wchar_t* text) = 0;
    virtual void SetName(const wchar_t* text) = 0;
    virtual void SetVariant(const wchar_t* text) = 0;
    virtual void SetDescription(const wchar_t* text) = 0;
};

class IFirmwareVersionList {
public:
    virtual int GetCount() = 0;
    virtual IFirmwareVersion* GetAt(unsigned int index) = 0;
    // Returns the new entry, unlike IStringList::Add, so the caller can go on changing it through
    // its setters.
    virtual IFirmwareVersion* Add(const wchar_t* id, const wchar_t* name, const wchar_t* variant,
                                  const wchar_t* description) = 0;
};

class IUpdateInformation {
public:
    virtual IFirmwareVersionList* GetFirmwareVersionList() = 0;
    // A position of its own even where it gives the same list; without it SetUpdateText would move
    // from third to second.
    virtual IFirmwareVersionList* GetFirmwareVersionListAgain() = 0;
    virtual void SetUpdateText(const wchar_t* text) = 0;
    virtual void SetFirmwareUpdateRecommended(int value) = 0;
    virtual void SetHighLevelUpdateSupported(int value) = 0;
};

class IPartialBackupOption {
public:
    virtual const wchar_t* GetLabel() = 0;
    virtual int GetValue() = 0;
    virtual const wchar_t* GetDetail() = 0;
    virtual void SetLabel(const wchar_t* text) = 0;
    virtual void SetValue(int value) = 0;
    virtual void SetDetail(const wchar_t* text) = 0;
};

class IPartialBackupOptionList {
public:
    virtual int GetCount() = 0;
    virtual IPartialBackupOption* GetAt(unsigned int index) = 0;
    virtual IPartialBackupOption* Add(const wchar_t* label, int value, const wchar_t* detail) = 0;
};

// In the text pairs the setter comes before the getter, the reverse of IString: SetHardwareId is
// fifth and GetHardwareId sixth.
class IPhoneInformation {
public:
    virtual IPhoneIdentifier* GetPhoneIdentifier() = 0;
    virtual IPhoneIdentifier* GetPhoneIdentifierAgain() = 0;
    virtual IFirmwareVersion* GetFirmwareVersion() = 0;
    virtual IFirmwareVersion* GetFirmwareVersionAgain() = 0;
    virtual void SetHardwareId(const wchar_t* text) = 0;
    virtual const wchar_t* GetHardwareId() = 0;
    virtual void SetPhoneModel(const wchar_t* text) = 0;
    virtual const wchar_t* GetPhoneModel() = 0;
    virtual void SetImei(const wchar_t* text) = 0;
    virtual const wchar_t* GetImei() = 0;
    virtual IPartialBackupOptionList* GetBackupOptions() = 0;
    virtual IPartialBackupOptionList* GetBackupOptionsAgain() = 0;
    virtual IFunctionSupport* GetFunctionSupport() = 0;
    virtual IFunctionSupport* GetFunctionSupportAgain() = 0;
    // Unlike the other setters it returns an object, so its return type must not be changed to
    // void.
    virtual IBinary* SetImage(const char* data, unsigned int size) = 0;
    virtual IBinary* GetImage() = 0;
};

// Getters only: the receiver can read these settings but not change them through this interface.
class IProxySettings {
public:
    virtual const wchar_t* GetProxyText1() = 0;
    virtual const wchar_t* GetProxyText2() = 0;
    virtual const wchar_t* GetProxyText3() = 0;
    virtual const wchar_t* GetProxyText4() = 0;
    virtual const wchar_t* GetProxyText5() = 0;
};

class ISessionParameters {
public:
    virtual const wchar_t* GetCountry() = 0;
    virtual const wchar_t* GetLanguage() = 0;
    virtual int GetNumber() = 0;
    // Leads to a second object, while the other values are read directly from this one.
    virtual IProxySettings* GetProxySettings() = 0;
    virtual const wchar_t* GetExtraText1() = 0;
    virtual const wchar_t* GetExtraText2() = 0;
};
