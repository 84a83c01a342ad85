/*
 * Derives a key from a password and salt with OpenSSL's PBKDF2 over HMAC-SHA-256, working in a
 * local buffer that reaches the caller only on success.
 */
#include <openssl/evp.h>

#include <climits>

#include "platform/platform.h"

namespace rvx::platform {
namespace {
// OpenSSL takes lengths as int; a larger size would not survive the casts below.
bool FitsInt(std::size_t size) { return size <= INT_MAX; }
}  // namespace

bool Pbkdf2Sha256(std::string_view password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                  std::vector<std::uint8_t>& key, std::size_t keyLength) {
    // Cleared first, so a refused or failed call leaves key empty.
    key.clear();
    if (iterations == 0 || iterations > INT_MAX || keyLength == 0 || !FitsInt(password.size()) ||
        !FitsInt(salt.size()) || !FitsInt(keyLength))
        return false;
    std::vector<std::uint8_t> derived(keyLength);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(keyLength), derived.data()) != 1)
        return false;
    key = std::move(derived);
    return true;
}

}  // namespace rvx::platform
