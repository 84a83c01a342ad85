/*
 * Loads a whole file into an IBinary and writes one back through the platform layer, answering
 * false for a null binary or a failed read.
 */
#include "values/binary_file.h"

#include <new>
#include <vector>

#include "platform/platform.h"

namespace rvx {

bool ReadFileToBinary(IBinary* target, const std::wstring& path) {
    if (target == nullptr) return false;
    try {
        std::vector<char> buffer;
        if (!platform::ReadWholeFile(path, buffer)) return false;
        // Reached only once the whole file has been read, so a failed read leaves the target's old
        // bytes in place.
        target->SetData(buffer.data(), static_cast<unsigned int>(buffer.size()));
        return true;
    } catch (const std::bad_alloc&) {
        return false;  // a file too large to hold leaves the target as it was
    }
}

bool WriteBinaryToFile(IBinary* source, const std::wstring& path) {
    if (source == nullptr) return false;
    return platform::WriteWholeFile(path, source->GetData(), source->GetSize(), platform::FileMode::WriteText);
}

}  // namespace rvx
