/*
 * Byte block behind the module-facing calls: GetData, GetSize and SetData each log themselves,
 * while Assign replaces the bytes silently and does the copying for SetData too.
 */
#include "host/host_objects/binary.h"

#include "host/host_objects/bytes.h"

namespace rvx::hostobj {

const char* HostBinary::GetData() {
    Log(L"GetData");
    return bytes_.empty() ? nullptr : bytes_.data();
}

unsigned int HostBinary::GetSize() {
    Log(L"GetSize");
    return static_cast<unsigned int>(bytes_.size());
}

void HostBinary::SetData(const char* data, unsigned int size) {
    Log(L"SetData", static_cast<const void*>(data), size);
    Assign(data, size);
}

void HostBinary::Assign(const char* data, unsigned int size) { bytes_ = CopyBytes(data, size); }

}  // namespace rvx::hostobj
