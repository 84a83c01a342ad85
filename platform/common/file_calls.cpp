#include "platform/file_calls.h"

#include <atomic>
#include <cstdio>

#include "platform/common/native_file.h"

namespace rvx::platform {
namespace {

std::FILE* Stream(void* file) { return static_cast<std::FILE*>(file); }

std::size_t ReadStream(void* file, void* buffer, std::size_t size) { return std::fread(buffer, 1, size, Stream(file)); }
bool StreamFailed(void* file) { return std::ferror(Stream(file)) != 0; }
std::size_t WriteStream(void* file, const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, Stream(file));
}
bool FlushStream(void* file) { return std::fflush(Stream(file)) == 0; }
bool CloseStream(void* file) { return std::fclose(Stream(file)) == 0; }

const FileCalls kSystemCalls{&OpenNativeFile,       &ReadStream,           &StreamFailed,     &WriteStream,
                             &FlushStream,          &CloseStream,          &RemoveNativeFile, &OpenDirectNativeFile,
                             &ReadDirectNativeFile, &CloseDirectNativeFile};

std::atomic<const FileCalls*> current{&kSystemCalls};

}  // namespace

const FileCalls& SystemFileCalls() { return kSystemCalls; }
const FileCalls& CurrentFileCalls() { return *current.load(std::memory_order_acquire); }

// The table is copied before its address is published, so the caller's own may go. Nested scopes
// must end in reverse order, as each restores the table it found.
ScopedFileCalls::ScopedFileCalls(const FileCalls& calls)
    : calls_(calls), previous_(current.exchange(&calls_, std::memory_order_acq_rel)) {}

ScopedFileCalls::~ScopedFileCalls() { current.store(previous_, std::memory_order_release); }

}  // namespace rvx::platform
