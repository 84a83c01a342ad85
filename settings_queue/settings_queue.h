#pragma once
// The module-wide queue of settings files for a later transfer, and the two
// firmware offer settings. Shared by every manufacturer object and the
// product operations on any host thread, so every access is locked or atomic.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rvx/values.h"

namespace rvx {

class CSettingsFile;

// The two firmware offer settings, set and read together: an offer made
// while the host changes them sees the old pair or the new one, never one
// value of each.
struct FirmwareFilter {
    int versionFilter;
    int downgradeEnabled;
};

struct QueuedSettingsFile {
    std::wstring name;
    std::wstring path;
};

class SettingsFileQueue {
public:
    static constexpr int kUnset = -1;

    SettingsFileQueue();
    ~SettingsFileQueue();
    SettingsFileQueue(const SettingsFileQueue&) = delete;
    SettingsFileQueue& operator=(const SettingsFileQueue&) = delete;

    // A copy of the file's name and path joins the queue; an empty path
    // clears it instead.
    void Queue(ISettingsFile& file);
    void Clear();
    // Copies of the queued entries, in queue order.
    std::vector<QueuedSettingsFile> Entries() const;
    std::size_t Size() const;

    void SetFirmwareFilter(int versionFilter, int downgradeEnabled);
    FirmwareFilter Filter() const;

private:
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<CSettingsFile>> entries_;
    mutable std::mutex filterLock_;
    FirmwareFilter filter_{kUnset, kUnset};
};

}  // namespace rvx
