// Whole-file reading and writing over File, the same on every system.
#include "platform/platform.h"

namespace rvx::platform {

bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes) {
    File file = File::Open(path, FileMode::Read);
    return file.ReadAll(bytes);
}

bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size, FileMode mode) {
    File file = File::Open(path, mode);
    bool written = file.IsOpen() && file.Write(data, size);
    // Close comes first so that it runs even after a failed write and its own failure counts,
    // since buffered bytes may reach the file only then. For a file that never opened Close gives
    // true, and `written` makes the result false.
    return file.Close() && written;
}

std::vector<DirectoryEntry> ListDirectory(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<DirectoryEntry> entries;
    TryListDirectory(folder, pattern, entries);
    return entries;
}

}  // namespace rvx::platform
