#pragma once
// The accepted password is stored only as a salted PBKDF2-HMAC-SHA256 hash:
// "pbkdf2-sha256:<iterations>:<salt hex>:<key hex>".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rvx {

class PasswordHash {
public:
    static constexpr std::uint32_t kDefaultIterations = 100000;

    static std::optional<PasswordHash> Parse(const std::wstring& text);
    // A new hash of `password` with the given salt.
    static std::optional<PasswordHash> Create(const std::wstring& password, std::vector<std::uint8_t> salt,
                                              std::uint32_t iterations = kDefaultIterations);

    // Compares in constant time over the key length.
    bool Matches(const std::wstring& password) const;
    std::wstring ToText() const;

private:
    std::uint32_t iterations_ = 0;
    std::vector<std::uint8_t> salt_;
    std::vector<std::uint8_t> key_;
};

}  // namespace rvx
