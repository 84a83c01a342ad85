#pragma once
// The host side of the benchmarks: a connection list, an alert sink and a
// phone information that do what a host does with what they get (copy the
// texts and bytes), no more. The same objects serve as the floor, called
// directly with the same texts.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "rvx/host.h"

namespace rvx::bench {

struct CopiedConnection {
    std::wstring id;
    int state = 0;
    std::wstring name;
};

constexpr std::size_t kSlots = 8;

class CopyingConnectionList final : public IDeviceConnectionList {
public:
    void Placeholder1() override {}
    void Placeholder2() override {}
    void AddConnection(const wchar_t* id, int state, const wchar_t* name) override {
        CopiedConnection& slot = slots_[next_++ % kSlots];
        slot.id = id;
        slot.state = state;
        slot.name = name;
    }
    const CopiedConnection& Slot(std::size_t index) const { return slots_[index % kSlots]; }

private:
    std::array<CopiedConnection, kSlots> slots_;
    std::size_t next_ = 0;
};

class CopyingAlertSink final : public IConnectionAlert {
public:
    void OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) override {
        CopiedConnection& slot = slots_[next_++ % kSlots];
        text_ = text;
        slot.id = connection->GetConnectionId();
        slot.state = connection->GetConnectionState();
        slot.name = connection->GetConnectionName();
    }

private:
    std::wstring text_;
    std::array<CopiedConnection, kSlots> slots_;
    std::size_t next_ = 0;
};

// A connection as the floor hands it to the sink: fixed texts.
class FixedConnection final : public IDeviceConnection {
public:
    FixedConnection(const wchar_t* id, int state, const wchar_t* name) : id_(id), state_(state), name_(name) {}
    const wchar_t* GetConnectionId() override { return id_; }
    int GetConnectionState() override { return state_; }
    const wchar_t* GetConnectionName() override { return name_; }

private:
    const wchar_t* id_;
    int state_;
    const wchar_t* name_;
};

// A null text is kept as an empty one.
inline void CopyText(std::wstring& to, const wchar_t* text) {
    if (text)
        to = text;
    else
        to.clear();
}

class CopyingString final : public IString {
public:
    const wchar_t* GetText() override { return text_.c_str(); }
    void SetText(const wchar_t* text) override { CopyText(text_, text); }

private:
    std::wstring text_;
};

class CopyingPhoneIdentifier final : public IPhoneIdentifier {
public:
    const wchar_t* GetId1() override { return ids_[0].c_str(); }
    const wchar_t* GetId2() override { return ids_[1].c_str(); }
    const wchar_t* GetId3() override { return ids_[2].c_str(); }
    void SetId1(const wchar_t* text) override { CopyText(ids_[0], text); }
    void SetId2(const wchar_t* text) override { CopyText(ids_[1], text); }
    void SetId3(const wchar_t* text) override { CopyText(ids_[2], text); }

private:
    std::array<std::wstring, 3> ids_;
};

class CopyingFirmwareVersion final : public IFirmwareVersion {
public:
    const wchar_t* GetId() override { return id_.c_str(); }
    const wchar_t* GetName() override { return name_.c_str(); }
    const wchar_t* GetVariant() override { return variant_.c_str(); }
    const wchar_t* GetDescription() override { return description_.c_str(); }
    void SetId(const wchar_t* text) override { CopyText(id_, text); }
    void SetName(const wchar_t* text) override { CopyText(name_, text); }
    void SetVariant(const wchar_t* text) override { CopyText(variant_, text); }
    void SetDescription(const wchar_t* text) override { CopyText(description_, text); }

private:
    std::wstring id_, name_, variant_, description_;
};

class CopyingFunctionSupport final : public IFunctionSupport {
public:
    void SetSupportFlag1(int value) override { flags_[0] = value; }
    void SetSupportFlag2(int value) override { flags_[1] = value; }
    void SetSupportFlag3(int value) override { flags_[2] = value; }
    void SetSupportFlag4(int value) override { flags_[3] = value; }
    void SetSupportFlag5(int value) override { flags_[4] = value; }
    void SetSupportFlag6(int value) override { flags_[5] = value; }
    int GetSupportFlag1() override { return flags_[0]; }
    int GetSupportFlag2() override { return flags_[1]; }
    int GetSupportFlag3() override { return flags_[2]; }
    int GetSupportFlag4() override { return flags_[3]; }
    int GetSupportFlag5() override { return flags_[4]; }
    int GetSupportFlag6() override { return flags_[5]; }

private:
    std::array<int, 6> flags_{};
};

class CopyingBinary final : public IBinary {
public:
    const char* GetData() override { return bytes_.data(); }
    unsigned int GetSize() override { return static_cast<unsigned int>(bytes_.size()); }
    void SetData(const char* data, unsigned int size) override {
        if (data)
            bytes_.assign(data, data + size);
        else
            bytes_.clear();
    }

private:
    std::vector<char> bytes_;
};

// GetPhoneInfo's object: its parts are its own, as a host's are.
class CopyingPhoneInformation final : public IPhoneInformation {
public:
    IPhoneIdentifier* GetPhoneIdentifier() override { return &identifier_; }
    IPhoneIdentifier* GetPhoneIdentifierAgain() override { return &identifier_; }
    IFirmwareVersion* GetFirmwareVersion() override { return &firmware_; }
    IFirmwareVersion* GetFirmwareVersionAgain() override { return &firmware_; }
    void SetHardwareId(const wchar_t* text) override { CopyText(hardwareId_, text); }
    const wchar_t* GetHardwareId() override { return hardwareId_.c_str(); }
    void SetPhoneModel(const wchar_t* text) override { CopyText(model_, text); }
    const wchar_t* GetPhoneModel() override { return model_.c_str(); }
    void SetImei(const wchar_t* text) override { CopyText(imei_, text); }
    const wchar_t* GetImei() override { return imei_.c_str(); }
    // The benchmarks' operations read no backup options.
    IPartialBackupOptionList* GetBackupOptions() override { return nullptr; }
    IPartialBackupOptionList* GetBackupOptionsAgain() override { return nullptr; }
    IFunctionSupport* GetFunctionSupport() override { return &functions_; }
    IFunctionSupport* GetFunctionSupportAgain() override { return &functions_; }
    IBinary* SetImage(const char* data, unsigned int size) override {
        image_.SetData(data, size);
        return &image_;
    }
    IBinary* GetImage() override { return &image_; }

private:
    CopyingPhoneIdentifier identifier_;
    CopyingFirmwareVersion firmware_;
    CopyingFunctionSupport functions_;
    CopyingBinary image_;
    std::wstring hardwareId_, model_, imei_;
};

}  // namespace rvx::bench
