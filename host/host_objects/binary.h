#pragma once
// The host's own block of bytes.
#include <string>
#include <vector>

#include "host/host_objects/call_log.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostBinary final : public IBinary, public Logged {
public:
    explicit HostBinary(std::vector<char> bytes = {}) : bytes_(std::move(bytes)) {}

    const char* GetData() override;  // null when empty
    unsigned int GetSize() override;
    void SetData(const char* data, unsigned int size) override;

    const std::vector<char>& Bytes() const { return bytes_; }
    std::string BytesAsString() const { return std::string(bytes_.begin(), bytes_.end()); }
    // Replaces the bytes without logging: the host's own filling.
    void Assign(const char* data, unsigned int size);

private:
    std::vector<char> bytes_;
};

}  // namespace rvx::hostobj
