#pragma once
// Puts a file call table in use that records every path opened and makes
// chosen calls fail, over the system's own calls. One per test at a time.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_calls.h"

namespace rvx::platform::test {

class FileCallFaults {
public:
    enum class Call { Open, Read, Write, Close, Remove };

    // The comma expression publishes this instance before the table goes into use, so the first
    // call through the table already finds it.
    FileCallFaults() : installed_((active_ = this, Table())) {}
    ~FileCallFaults() { active_ = nullptr; }
    FileCallFaults(const FileCallFaults&) = delete;
    FileCallFaults& operator=(const FileCallFaults&) = delete;

    // Every call of this kind from now on fails.
    void Fail(Call call) { failing_[Index(call)] = true; }
    std::vector<std::wstring> OpenedPaths() const {
        std::lock_guard<std::mutex> guard(lock_);
        return opened_;
    }
    // Bytes handed back by reads so far.
    std::size_t BytesRead() const { return bytesRead_.load(); }

private:
    static std::size_t Index(Call call) { return static_cast<std::size_t>(call); }
    static bool Failing(Call call) {
        FileCallFaults* active = active_.load();
        return active && active->failing_[Index(call)];
    }
    static const FileCalls& System() { return SystemFileCalls(); }

    static void* Open(const std::wstring& path, const char* mode) {
        Record(path);
        return Failing(Call::Open) ? nullptr : System().open(path, mode);
    }
    static std::size_t Read(void* file, void* buffer, std::size_t size) {
        if (Failing(Call::Read)) return 0;
        std::size_t got = System().read(file, buffer, size);
        if (FileCallFaults* active = active_.load()) active->bytesRead_ += got;
        return got;
    }
    static bool ReadFailed(void* file) { return Failing(Call::Read) || System().readFailed(file); }
    static std::size_t Write(void* file, const void* data, std::size_t size) {
        return Failing(Call::Write) ? 0 : System().write(file, data, size);
    }
    static bool Flush(void* file) { return !Failing(Call::Write) && System().flush(file); }
    static bool Close(void* file) {
        bool closed = System().close(file);  // the handle goes either way
        return closed && !Failing(Call::Close);
    }
    static bool Remove(const std::wstring& path) { return !Failing(Call::Remove) && System().remove(path); }

    // FileMode::ReadDirect's calls fail and count alike.
    static void* OpenDirect(const std::wstring& path) {
        Record(path);
        return Failing(Call::Open) ? nullptr : System().openDirect(path);
    }
    static std::size_t ReadDirect(void* file, void* buffer, std::size_t size, bool& failed) {
        if (Failing(Call::Read)) {
            failed = true;
            return 0;
        }
        std::size_t got = System().readDirect(file, buffer, size, failed);
        if (FileCallFaults* active = active_.load()) active->bytesRead_ += got;
        return got;
    }
    static bool CloseDirect(void* file) {
        bool closed = System().closeDirect(file);
        return closed && !Failing(Call::Close);
    }

    static void Record(const std::wstring& path) {
        if (FileCallFaults* active = active_.load()) {
            std::lock_guard<std::mutex> guard(active->lock_);
            active->opened_.push_back(path);
        }
    }

    static FileCalls Table() {
        return FileCalls{&Open,  &Read,   &ReadFailed, &Write,      &Flush,
                         &Close, &Remove, &OpenDirect, &ReadDirect, &CloseDirect};
    }

    static inline std::atomic<FileCallFaults*> active_{nullptr};
    mutable std::mutex lock_;
    std::vector<std::wstring> opened_;
    // One flag per Call enumerator, indexed by its value: a sixth enumerator needs a larger array.
    std::atomic<bool> failing_[5] = {};
    std::atomic<std::size_t> bytesRead_{0};
    // Declared last, so the lock, list and flags exist before the table is installed and outlive
    // it.
    ScopedFileCalls installed_;
};

}  // namespace rvx::platform::test
