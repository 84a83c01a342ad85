/*
 * Serves a slot's state and name to readers without a lock, while renames take turns and publish
 * each finished text through an atomic pointer.
 */
#include "connections/device_connection.h"

#include "values/text.h"

namespace rvx {

CDeviceConnection::CDeviceConnection(const wchar_t* id, int state, const wchar_t* name)
    : id_(TextOrEmpty(id)), state_(state) {
    names_[newest_] = TextOrEmpty(name);
    name_.store(names_[newest_].c_str());
}

const wchar_t* CDeviceConnection::GetConnectionId() { return id_.c_str(); }

int CDeviceConnection::GetConnectionState() { return state_.load(); }

const wchar_t* CDeviceConnection::GetConnectionName() { return name_.load(std::memory_order_acquire); }

void CDeviceConnection::SetConnectionState(int state) { state_.store(state); }

void CDeviceConnection::SetConnectionName(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(renameLock_);
    if (names_[newest_] == name) return;
    // Slot 7 is followed by slot 0, so a name already handed out stays readable through seven
    // further changes; the eighth overwrites it.
    std::size_t next = (newest_ + 1) % kKeptNames;
    names_[next] = name;
    newest_ = next;
    name_.store(names_[next].c_str(), std::memory_order_release);
}

}  // namespace rvx
