// File over the file call table, opened in binary mode on every system; the
// text-mode line-feed translation is done here so both behave alike.
#include <utility>

#include "platform/file_calls.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {

constexpr std::size_t kReadChunkBytes = 4096;
constexpr char kCarriageReturnLineFeed[] = "\r\n";

const char* OpenModeOf(FileMode mode) {
    switch (mode) {
        case FileMode::Read: return "rb";
        case FileMode::Append: return "ab";
        // Write and WriteText both open as "wb"; the CR LF translation happens later, in
        // File::Write.
        default: return "wb";
    }
}

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), mode_(other.mode_), readFailed_(other.readFailed_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed first, as its handle would otherwise be lost; the
        // self-move check above keeps this from closing the very file being moved.
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        mode_ = other.mode_;
        readFailed_ = other.readFailed_;
    }
    return *this;
}

File File::Open(const std::wstring& path, FileMode mode) {
    File file;
    file.mode_ = mode;
    const FileCalls& calls = CurrentFileCalls();
    file.handle_ = mode == FileMode::ReadDirect ? calls.openDirect(path) : calls.open(path, OpenModeOf(mode));
    return file;
}

File File::OpenUtf8(const std::string& path, FileMode mode) { return Open(Utf8ToWide(path), mode); }

bool File::IsReadMode() const { return mode_ == FileMode::Read || mode_ == FileMode::ReadDirect; }

std::size_t File::Read(void* buffer, std::size_t size) {
    if (!handle_ || !IsReadMode() || size == 0 || readFailed_) return 0;
    const FileCalls& calls = CurrentFileCalls();
    if (mode_ == FileMode::ReadDirect) return calls.readDirect(handle_, buffer, size, readFailed_);
    std::size_t got = calls.read(handle_, buffer, size);
    if (got < size && calls.readFailed(handle_)) readFailed_ = true;
    return got;
}

bool File::ReadAll(std::vector<char>& bytes) {
    bytes.clear();
    char chunk[kReadChunkBytes];
    while (std::size_t got = Read(chunk, sizeof chunk)) bytes.insert(bytes.end(), chunk, chunk + got);
    return IsOpen() && !readFailed_;
}

bool File::WriteAll(const void* data, std::size_t size) {
    return CurrentFileCalls().write(handle_, data, size) == size;
}

bool File::Write(const void* data, std::size_t size) {
    if (!handle_ || IsReadMode()) return false;
    if (size == 0) return true;
    if (data == nullptr) return false;
    if (mode_ != FileMode::WriteText) return WriteAll(data, size);
    const char* bytes = static_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != '\n') continue;
        if (!WriteAll(bytes + start, i - start) || !WriteAll(kCarriageReturnLineFeed, 2)) return false;
        start = i + 1;
    }
    return WriteAll(bytes + start, size - start);
}

bool File::Flush() {
    if (!handle_ || IsReadMode()) return false;
    return CurrentFileCalls().flush(handle_);
}

bool File::Close() {
    if (!handle_) return true;
    const FileCalls& calls = CurrentFileCalls();
    void* handle = std::exchange(handle_, nullptr);
    return mode_ == FileMode::ReadDirect ? calls.closeDirect(handle) : calls.close(handle);
}

bool RemoveFile(const std::wstring& path) { return CurrentFileCalls().remove(path); }

}  // namespace rvx::platform
