// Whole-file helpers and the text-mode write, the same on every system.
#include "platform/platform.h"

namespace rvx::platform {

bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes) {
    File file = File::Open(path, FileMode::Read);
    if (!file.IsOpen()) return false;
    bytes.clear();
    char chunk[4096];
    for (std::size_t got; (got = file.Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    return true;
}

bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size, FileMode mode) {
    File file = File::Open(path, mode);
    return file.IsOpen() && file.Write(data, size);
}

std::vector<DirectoryEntry> ListDirectory(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<DirectoryEntry> entries;
    TryListDirectory(folder, pattern, entries);
    return entries;
}

}  // namespace rvx::platform
