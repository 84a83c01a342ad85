#include "values/binary_file.h"

#include <cstddef>
#include <new>
#include <vector>

#include "platform/platform.h"

namespace rvx {
namespace {

constexpr std::size_t kReadChunkBytes = 1024;

// Appends chunks until a read gives nothing (end of file or read error).
void ReadAll(platform::File& file, std::vector<char>& buffer) {
    char chunk[kReadChunkBytes];
    while (std::size_t got = file.Read(chunk, sizeof chunk)) buffer.insert(buffer.end(), chunk, chunk + got);
}

}  // namespace

void ReadFileToBinary(IBinary* target, const std::wstring& path) {
    if (target == nullptr) return;
    try {
        platform::File file = platform::File::Open(path, platform::FileMode::Read);
        if (!file.IsOpen()) return;
        std::vector<char> buffer;
        ReadAll(file, buffer);
        file.Close();
        target->SetData(buffer.data(), static_cast<unsigned int>(buffer.size()));
    } catch (const std::bad_alloc&) {
        // A file too large to hold leaves the target as it was.
    }
}

void WriteBinaryToFile(IBinary* source, const std::wstring& path) {
    if (source == nullptr) return;
    platform::File file = platform::File::Open(path, platform::FileMode::WriteText);
    if (!file.IsOpen()) return;
    file.Write(source->GetData(), source->GetSize());
}

}  // namespace rvx
