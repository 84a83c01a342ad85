#pragma once
// The host side of the benchmarks: a connection list and an alert sink that
// do what a host does with what it gets (copy the texts), no more. The same
// objects serve as the floor, called directly with the same texts.
#include <array>
#include <cstddef>
#include <string>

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

}  // namespace rvx::bench
