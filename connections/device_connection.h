#pragma once
// One connection slot as the host sees it: id, state (0 disconnected,
// 1 connected) and the port name of the phone on it.
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "rvx/host.h"

namespace rvx {

class CDeviceConnection final : public IDeviceConnection {
public:
    // Null texts count as empty.
    CDeviceConnection(const wchar_t* id, int state, const wchar_t* name);
    CDeviceConnection(const CDeviceConnection&) = delete;
    CDeviceConnection& operator=(const CDeviceConnection&) = delete;

    const wchar_t* GetConnectionId() override;
    int GetConnectionState() override;
    const wchar_t* GetConnectionName() override;

    void SetConnectionState(int state);
    void SetConnectionName(const std::wstring& name);

private:
    // The listener renames an entry while a host thread may hold the text it
    // got a moment ago; earlier names stay in place for a few more renames so
    // that pointer stays readable.
    static constexpr std::size_t kKeptNames = 8;

    const std::wstring id_;
    std::atomic<int> state_;
    std::mutex renameLock_;
    std::array<std::wstring, kKeptNames> names_;
    std::size_t newest_ = 0;
    std::atomic<const wchar_t*> name_;
};

}  // namespace rvx
