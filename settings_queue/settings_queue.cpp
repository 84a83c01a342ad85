/*
 * Holds copies of name and path pairs under one lock and the firmware pair under another, so
 * neither use waits for the other. Entries returns values, which stay valid after a later Clear.
 */
#include "settings_queue/settings_queue.h"

#include "values/strings.h"
#include "values/text.h"

namespace rvx {
// Defined here, where CSettingsFile is complete; the header only declares it, and destroying
// entries_ needs the full type.
SettingsFileQueue::SettingsFileQueue() = default;
SettingsFileQueue::~SettingsFileQueue() = default;

void SettingsFileQueue::Queue(ISettingsFile& file) {
    std::wstring path = TextOrEmpty(file.GetPath());
    if (path.empty()) {
        // Clear takes lock_ itself, so it must run before this function's guard: std::mutex cannot
        // be locked twice by one thread.
        Clear();
        return;
    }
    std::wstring name = TextOrEmpty(file.GetName());
    auto entry = std::make_unique<CSettingsFile>(name.c_str(), path.c_str());
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(entry));
}

void SettingsFileQueue::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
}

std::vector<QueuedSettingsFile> SettingsFileQueue::Entries() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<QueuedSettingsFile> copies;
    copies.reserve(entries_.size());
    for (const auto& entry : entries_) copies.push_back({entry->GetName(), entry->GetPath()});
    return copies;
}

std::size_t SettingsFileQueue::Size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}

void SettingsFileQueue::SetFirmwareFilter(int versionFilter, int downgradeEnabled) {
    std::lock_guard<std::mutex> guard(filterLock_);
    filter_ = FirmwareFilter{versionFilter, downgradeEnabled};
}

FirmwareFilter SettingsFileQueue::Filter() const {
    std::lock_guard<std::mutex> guard(filterLock_);
    return filter_;
}

}  // namespace rvx
