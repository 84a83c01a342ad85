#pragma once
// The file system calls every File goes through, in one table, so that tests
// can make any of them fail (the seam SQLite's VFS keeps). Each backend fills
// the system table; nothing else in the module calls the C runtime's file
// functions.
#include <cstddef>
#include <string>

namespace rvx::platform {

struct FileCalls {
    // The open file, or null (a folder never opens as a file).
    void* (*open)(const std::wstring& path, const char* mode);
    // Bytes read; fewer than asked at the end of the file or on an error.
    std::size_t (*read)(void* file, void* buffer, std::size_t size);
    // Whether the last short read was an error rather than the end.
    bool (*readFailed)(void* file);
    std::size_t (*write)(void* file, const void* data, std::size_t size);
    // Hands the file's buffered bytes to the system; false when that failed.
    bool (*flush)(void* file);
    // True when everything written reached the file and the file is closed.
    bool (*close)(void* file);
    bool (*remove)(const std::wstring& path);
    // FileMode::ReadDirect: the system's own file, no stream between.
    void* (*openDirect)(const std::wstring& path);
    // Bytes read, as many as asked unless the end came first or a read
    // failed, which sets `failed`.
    std::size_t (*readDirect)(void* file, void* buffer, std::size_t size, bool& failed);
    bool (*closeDirect)(void* file);
};

// The backend's own table.
const FileCalls& SystemFileCalls();
// The table in use.
const FileCalls& CurrentFileCalls();

// Puts `calls` in use while it lives, then the previous table back (tests;
// set up before the code under test runs, not while files are open).
class ScopedFileCalls {
public:
    explicit ScopedFileCalls(const FileCalls& calls);
    ~ScopedFileCalls();
    ScopedFileCalls(const ScopedFileCalls&) = delete;
    ScopedFileCalls& operator=(const ScopedFileCalls&) = delete;

private:
    FileCalls calls_;
    const FileCalls* previous_;
};

}  // namespace rvx::platform
