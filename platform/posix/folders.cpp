#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/common/module_folder.h"
#include "platform/common/native_file.h"
#include "platform/common/wildcard.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {

std::string Narrow(const std::wstring& path) { return WideToUtf8(path); }

// Keeps the slash: "/opt/a/x.so" gives "/opt/a/". A name without a slash gives ".".
std::wstring FolderOf(const std::string& file) {
    std::string::size_type slash = file.rfind('/');
    return Utf8ToWide(slash == std::string::npos ? std::string(".") : file.substr(0, slash + 1));
}

// A descriptor travels as a pointer one above it, so descriptor 0 is not null.
void* HandleOf(int descriptor) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor) + 1); }
int DescriptorOf(void* file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file) - 1); }

}  // namespace

// Looks up which loaded binary holds this function's own address, so code in a shared library gets
// that library's folder, not the program's. Links are resolved; if that fails, the loader's own
// name for the file is used.
std::wstring FolderOfThisBinary() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FolderOfThisBinary), &info) == 0 || info.dli_fname == nullptr) return {};
    char resolved[PATH_MAX];
    const char* path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    return FolderOf(path);
}

std::wstring SystemHostExecutableFolder() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    // readlink writes no terminator, so the length it returned marks the end.
    return FolderOf(std::string(path, static_cast<std::size_t>(length)));
}

// An unset or empty variable gives /var/lib. "/srv/data//" becomes "/srv/data", while "/" stays
// the root.
std::wstring SystemCommonAppDataFolder() {
    const char* configured = std::getenv("RVX_COMMON_APPDATA");
    std::wstring folder = Utf8ToWide(configured && *configured ? configured : "/var/lib");
    while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    return folder;
}

std::wstring SystemTemporaryFolder() {
    const char* configured = std::getenv("TMPDIR");
    return WithTrailingSeparator(Utf8ToWide(configured && *configured ? configured : "/tmp"));
}

std::wstring CurrentDirectory() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? Utf8ToWide(path) : std::wstring();
}

bool SetCurrentDirectory(const std::wstring& folder) { return chdir(Narrow(folder).c_str()) == 0; }

bool TryListDirectory(const std::wstring& folder, const std::wstring& pattern, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(Narrow(folder).c_str()), closedir);
    if (!dir) return false;
    // Each entry is looked up in the open folder, not by its whole path again.
    const int folderDescriptor = dirfd(dir.get());
    while (dirent* item = readdir(dir.get())) {
        std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        std::wstring wideName = Utf8ToWide(name);
        if (!WildcardMatch(pattern, wideName)) continue;
        struct stat info {};
        const bool found = fstatat(folderDescriptor, name.c_str(), &info, 0) == 0;
        entries.push_back({wideName, found && S_ISDIR(info.st_mode), found ? std::int64_t{info.st_size} : -1});
    }
    return true;
}

bool CreateDirectory(const std::wstring& folder) {
    std::string path = Narrow(folder);
    if (mkdir(path.c_str(), 0755) == 0) return true;
    struct stat info {};
    // errno must be tested before stat, which can overwrite it.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);  // not over a file
}

std::wstring CreateUniqueFolder(const std::wstring& parent, const std::wstring& prefix) {
    std::string pattern = Narrow(WithTrailingSeparator(parent) + prefix) + "XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable, terminated copy. It creates the
    // folder with access for the owner alone.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    return mkdtemp(path.data()) ? Utf8ToWide(path.data()) : std::wstring();
}

bool FileExists(const std::wstring& path) {
    struct stat info {};
    return stat(Narrow(path).c_str(), &info) == 0;
}

std::int64_t FileChangeStamp(const std::wstring& path) {
    struct stat info {};
    if (stat(Narrow(path).c_str(), &info) != 0) return -1;
    // Nanoseconds of the last write, mixed with the size in the high bits: a size of 3 flips bits
    // 40 and 41. Stamps can be compared for equality but have no order.
    return (static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec) ^
           (static_cast<std::int64_t>(info.st_size) << 40);
}

std::int64_t FileSize(const std::wstring& path) {
    struct stat info {};
    if (stat(Narrow(path).c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

// An unset variable and an empty one give the same empty string.
std::wstring EnvironmentVariable(const std::wstring& name) {
    const char* value = std::getenv(Narrow(name).c_str());
    return value ? Utf8ToWide(value) : std::wstring();
}

bool RemoveEmptyDirectory(const std::wstring& folder) { return rmdir(Narrow(folder).c_str()) == 0; }

// fopen opens a folder for reading on POSIX; Windows refuses, and so does this.
void* OpenNativeFile(const std::wstring& path, const char* mode) {
    std::FILE* file = std::fopen(Narrow(path).c_str(), mode);
    struct stat info {};
    // Asks the opened file itself, not the path, which may name something else by now.
    if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

bool RemoveNativeFile(const std::wstring& path) { return unlink(Narrow(path).c_str()) == 0; }

void* OpenDirectNativeFile(const std::wstring& path) {
    const int descriptor = open(Narrow(path).c_str(), O_RDONLY | O_CLOEXEC);
    return descriptor < 0 ? nullptr : HandleOf(descriptor);
}

std::size_t ReadDirectNativeFile(void* file, void* buffer, std::size_t size, bool& failed) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t count = read(DescriptorOf(file), static_cast<char*>(buffer) + got, size - got);
        if (count > 0) {
            got += static_cast<std::size_t>(count);
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            failed = true;
            break;
        }
    }
    return got;
}

bool CloseDirectNativeFile(void* file) { return close(DescriptorOf(file)) == 0; }

}  // namespace rvx::platform
