#include <openssl/evp.h>

#include "platform/platform.h"

namespace rvx::platform {

bool Pbkdf2Sha256(std::string_view password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                  std::vector<std::uint8_t>& key, std::size_t keyLength) {
    key.assign(keyLength, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                             static_cast<int>(keyLength), key.data()) == 1;
}

}  // namespace rvx::platform
