#pragma once
// A thread-safe list of records with a bounded wait for it to grow. Waits run
// in module time (the platform clock), so a sped-up clock shortens them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace rvx::hostobj {

class RecordingBase {
public:
    RecordingBase() = default;
    RecordingBase(const RecordingBase&) = delete;
    RecordingBase& operator=(const RecordingBase&) = delete;

protected:
    // Wakes every waiter; the caller holds lock_.
    void WakeWaiters();
    // True once `done` (called with lock_ held) holds, false after `moduleMs`.
    bool WaitUntil(const std::function<bool()>& done, std::uint32_t moduleMs) const;

    mutable std::mutex lock_;

private:
    // Each waiter has its own signal, so one waiter's reset never swallows
    // another's wake-up.
    mutable std::vector<platform::Signal*> waiters_;
};

template <typename T>
class Recording : public RecordingBase {
public:
    void Add(T item) {
        std::lock_guard<std::mutex> guard(lock_);
        items_.push_back(std::move(item));
        WakeWaiters();
    }
    std::vector<T> Items() const {
        std::lock_guard<std::mutex> guard(lock_);
        return items_;
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> guard(lock_);
        return items_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        items_.clear();
    }
    // True when at least `count` records are there within `moduleMs`.
    bool WaitForCount(std::size_t count, std::uint32_t moduleMs) const {
        return WaitUntil([&] { return items_.size() >= count; }, moduleMs);
    }
    // True when `match` holds for at least `count` records within `moduleMs`.
    bool WaitForMatches(const std::function<bool(const T&)>& match, std::size_t count, std::uint32_t moduleMs) const {
        return WaitUntil([&] { return CountLocked(match) >= count; }, moduleMs);
    }
    std::size_t CountMatching(const std::function<bool(const T&)>& match) const {
        std::lock_guard<std::mutex> guard(lock_);
        return CountLocked(match);
    }

private:
    std::size_t CountLocked(const std::function<bool(const T&)>& match) const {
        std::size_t n = 0;
        for (const T& item : items_) n += match(item) ? 1 : 0;
        return n;
    }

    std::vector<T> items_;
};

}  // namespace rvx::hostobj
