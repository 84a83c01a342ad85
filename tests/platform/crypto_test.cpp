/*
 * Checks the PBKDF2-HMAC-SHA256 key derivation against known keys, then its default length, empty
 * inputs and refusals. Salts go in as bytes and derived keys are compared as lowercase hex, so a
 * mismatch is readable in the test output. The iteration count and key length vary, since both
 * change how the key is built up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        // High half first: the byte 0x1f becomes "1f".
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

// Password and salt are std::string so that they can hold zero bytes; such vectors give their
// length explicitly, as a plain literal would end at the zero. SHA-256 yields 32 bytes a block, so
// a length of 40 takes 8 bytes from a second block and 16 cuts the first one short.
struct Vector {
    std::string password;
    std::string salt;
    std::uint32_t iterations;
    std::size_t length;
    const char* key;
};

// Published PBKDF2-HMAC-SHA256 vectors (RFC 7914 section 11 and the widely
// used RFC 6070-style set).
const Vector kVectors[] = {
    {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
    {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
    {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
    {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
     "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "89b69d0516f829893c696226650a8687"},
    {"passwd", "salt", 1, 64,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
};

TEST(Pbkdf2Sha256, MatchesPublishedVectors) {
    for (const Vector& v : kVectors) {
        std::vector<std::uint8_t> key;
        ASSERT_TRUE(Pbkdf2Sha256(v.password, Bytes(v.salt), v.iterations, key, v.length)) << v.password;
        EXPECT_EQ(Hex(key), v.key) << v.password << " / " << v.salt << " / " << v.iterations;
    }
}

TEST(Pbkdf2Sha256, TheDefaultLengthIs32Bytes) {
    std::vector<std::uint8_t> key;
    ASSERT_TRUE(Pbkdf2Sha256("password", Bytes("salt"), 1, key));
    // The first vector has the same inputs and asks for 32 bytes, so equal keys show what leaving
    // out the length means.
    EXPECT_EQ(Hex(key), kVectors[0].key);
}

TEST(Pbkdf2Sha256, TakesAnEmptyPasswordOrSalt) {
    const struct {
        std::string password, salt;
        const char* key;
    } cases[] = {
        {"", "salt", "f135c27993baf98773c5cdb40a5706ce6a345cde61b000a67858650cd6a324d7"},
        {"password", "", "c1256baca7814f092120090c85fee71c8c5e4551a4dc2b2e670b8fa41364b5cb"},
        {"", "", "f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> key;
        ASSERT_TRUE(Pbkdf2Sha256(c.password, Bytes(c.salt), 1, key)) << "'" << c.password << "' '" << c.salt << "'";
        EXPECT_EQ(Hex(key), c.key) << "'" << c.password << "' '" << c.salt << "'";
    }
}

TEST(Pbkdf2Sha256, RefusesZeroIterationsAndAnEmptyKey) {
    // Starts out filled, so that the check below shows a refused call emptying the key instead of
    // leaving old bytes in it.
    std::vector<std::uint8_t> key{1, 2, 3};
    EXPECT_FALSE(Pbkdf2Sha256("password", Bytes("salt"), 0, key));
    EXPECT_TRUE(key.empty());
    EXPECT_FALSE(Pbkdf2Sha256("password", Bytes("salt"), 1, key, 0));
}

}  // namespace
}  // namespace rvx::platform
