#include "platform/platform.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/common/module_folder.h"
#include "platform/common/native_file.h"
#include "platform/win32/handle.h"

// The API's own names, not the system's A/W macros.
#undef CreateDirectory
#undef SetCurrentDirectory

namespace rvx::platform {
namespace {

// The classic path limit the module's own paths live within.
constexpr DWORD kPathChars = MAX_PATH;

std::wstring FolderOfModule(HMODULE module) {
    wchar_t path[kPathChars] = {};
    DWORD length = GetModuleFileNameW(module, path, kPathChars);
    if (length == 0 || length >= kPathChars) return {};  // failed or cut short
    PathRemoveFileSpecW(path);
    PathAddBackslashW(path);
    return path;
}

// Calls that report the length they need (with the terminator) when the
// buffer is too small, and the length written (without it) otherwise.
template <typename Query>
std::wstring GrowingQuery(Query query) {
    std::wstring text;
    for (DWORD capacity = 0;;) {
        DWORD length = query(text.empty() ? nullptr : text.data(), capacity);
        if (length == 0) return {};
        if (length < capacity) {
            text.resize(length);
            return text;
        }
        capacity = length;  // too small, or changed meanwhile: once more
        text.assign(capacity, L'\0');
    }
}

}  // namespace

std::wstring FolderOfThisBinary() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&FolderOfThisBinary), &self))
        return {};
    return FolderOfModule(self);
}

std::wstring SystemHostExecutableFolder() { return FolderOfModule(nullptr); }

std::wstring SystemTemporaryFolder() {
    return WithTrailingSeparator(
        GrowingQuery([](wchar_t* buffer, DWORD capacity) { return GetTempPathW(capacity, buffer); }));
}

std::wstring SystemCommonAppDataFolder() {
    wchar_t path[kPathChars] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_APPDATA, FALSE)) return {};
    std::wstring folder = path;
    if (folder.size() > 3 && folder.back() == kPathSeparator) folder.pop_back();  // "C:\" stays a root
    return folder;
}

std::wstring CurrentDirectory() {
    return GrowingQuery([](wchar_t* buffer, DWORD capacity) { return GetCurrentDirectoryW(capacity, buffer); });
}

bool SetCurrentDirectory(const std::wstring& folder) { return SetCurrentDirectoryW(folder.c_str()) != 0; }

bool TryListDirectory(const std::wstring& folder, const std::wstring& pattern, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    std::wstring query = WithTrailingSeparator(folder) + pattern;
    WIN32_FIND_DATAW found{};
    win32::FindHandle search(FindFirstFileW(query.c_str(), &found));
    // A pattern that matches nothing in a folder that is there is an empty listing.
    if (!search) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::int64_t size = (static_cast<std::int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entries.push_back({std::move(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, size});
    } while (FindNextFileW(search.get(), &found));
    return true;
}

bool RemoveEmptyDirectory(const std::wstring& folder) { return RemoveDirectoryW(folder.c_str()) != 0; }

bool CreateDirectory(const std::wstring& folder) {
    if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder inherits the user's temporary folder's access, which is the
// user's own; the create fails on a name that exists, so it is never
// someone else's folder.
std::wstring CreateUniqueFolder(const std::wstring& parent, const std::wstring& prefix) {
    constexpr int kAttempts = 100;
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        wchar_t ending[16];
        swprintf(ending, sizeof ending / sizeof ending[0], L"%08x", static_cast<unsigned>(random() ^ GetTickCount()));
        std::wstring folder = WithTrailingSeparator(parent) + prefix + ending;
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::int64_t FileChangeStamp(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    std::int64_t written =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    std::int64_t size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return written ^ (size << 40);
}

std::int64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring EnvironmentVariable(const std::wstring& name) {
    return GrowingQuery(
        [&name](wchar_t* buffer, DWORD capacity) { return GetEnvironmentVariableW(name.c_str(), buffer, capacity); });
}

void* OpenNativeFile(const std::wstring& path, const char* mode) {
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
}

bool RemoveNativeFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

// A folder does not open: CreateFileW opens one only when asked for backup semantics.
void* OpenDirectNativeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

std::size_t ReadDirectNativeFile(void* file, void* buffer, std::size_t size, bool& failed) {
    constexpr std::size_t kMaxReadBytes = std::size_t(1) << 30;  // within a DWORD
    std::size_t got = 0;
    while (got < size) {
        const DWORD asked = static_cast<DWORD>((std::min)(size - got, kMaxReadBytes));
        DWORD read = 0;
        if (!ReadFile(static_cast<HANDLE>(file), static_cast<char*>(buffer) + got, asked, &read, nullptr)) {
            failed = true;
            break;
        }
        if (read == 0) break;
        got += read;
    }
    return got;
}

bool CloseDirectNativeFile(void* file) { return CloseHandle(static_cast<HANDLE>(file)) != 0; }

}  // namespace rvx::platform
