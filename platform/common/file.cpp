// File over the C runtime's FILE, opened in binary mode on every system;
// the text-mode line-feed translation is done here so both behave alike.
#include <cstdio>
#include <utility>

#include "platform/common/native_file.h"
#include "platform/platform.h"

namespace rvx::platform {

File::~File() { Close(); }

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), mode_(other.mode_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        mode_ = other.mode_;
    }
    return *this;
}

File File::Open(const std::wstring& path, FileMode mode) {
    File file;
    file.mode_ = mode;
    file.handle_ = OpenNativeFile(path, mode == FileMode::Read ? "rb" : "wb");
    return file;
}

File File::OpenUtf8(const std::string& path, FileMode mode) { return Open(Utf8ToWide(path), mode); }

std::size_t File::Read(void* buffer, std::size_t size) {
    if (!handle_ || mode_ != FileMode::Read || size == 0) return 0;
    return std::fread(buffer, 1, size, static_cast<std::FILE*>(handle_));
}

bool File::Write(const void* data, std::size_t size) {
    if (!handle_ || mode_ == FileMode::Read) return false;
    if (size == 0) return true;
    if (data == nullptr) return false;
    auto* out = static_cast<std::FILE*>(handle_);
    if (mode_ == FileMode::Write) return std::fwrite(data, 1, size, out) == size;
    const char* bytes = static_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != '\n') continue;
        if (std::fwrite(bytes + start, 1, i - start, out) != i - start || std::fwrite("\r\n", 1, 2, out) != 2)
            return false;
        start = i + 1;
    }
    return std::fwrite(bytes + start, 1, size - start, out) == size - start;
}

void File::Close() {
    if (handle_) std::fclose(static_cast<std::FILE*>(std::exchange(handle_, nullptr)));
}

}  // namespace rvx::platform
