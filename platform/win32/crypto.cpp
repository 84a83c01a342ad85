/*
 * Derives a key from a password and salt with the Windows CNG library, as PBKDF2 over
 * HMAC-SHA-256. Sizes are checked first, then a provider is opened for the one call and closed by
 * its owner on every return path. The caller's key is filled only after the derivation succeeded.
 */
#include "platform/platform.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>

#include "platform/win32/handle.h"

namespace rvx::platform {
namespace {

// Tells UniqueHandle which value means no handle and how to close a provider.
struct AlgorithmTraits {
    using Type = BCRYPT_ALG_HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type handle) { return handle != nullptr; }
    static void Close(Type handle) { BCryptCloseAlgorithmProvider(handle, 0); }
};
using Algorithm = win32::UniqueHandle<AlgorithmTraits>;

// ULONG has 32 bits on Windows, also where size_t has 64; the casts below would cut a larger size.
bool FitsUlong(std::size_t size) { return size <= ULONG_MAX; }

// BCrypt takes non-const input buffers that it only reads.
PUCHAR Bytes(const void* data) { return static_cast<PUCHAR>(const_cast<void*>(data)); }

}  // namespace

bool Pbkdf2Sha256(std::string_view password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                  std::vector<std::uint8_t>& key, std::size_t keyLength) {
    // Emptied before the salt and password are read, so neither may lie in the same vector.
    key.clear();
    if (iterations == 0 || keyLength == 0 || !FitsUlong(password.size()) || !FitsUlong(salt.size()) ||
        !FitsUlong(keyLength))
        return false;
    Algorithm hmac;
    // The HMAC flag is required: BCryptDeriveKeyPBKDF2 needs a provider that computes a keyed
    // hash, not a plain SHA-256.
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(hmac.put(), BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    std::vector<std::uint8_t> derived(keyLength);
    NTSTATUS status = BCryptDeriveKeyPBKDF2(hmac.get(), Bytes(password.data()), static_cast<ULONG>(password.size()),
                                            Bytes(salt.data()), static_cast<ULONG>(salt.size()), iterations,
                                            derived.data(), static_cast<ULONG>(keyLength), 0);
    if (!BCRYPT_SUCCESS(status)) return false;
    key = std::move(derived);
    return true;
}

}  // namespace rvx::platform
