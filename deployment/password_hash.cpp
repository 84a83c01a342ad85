/*
 * Converts a password hash between its text form and its iteration count, salt and key, and checks
 * passwords against it. Parse accepts the text whole or not at all. Create derives a key from a
 * password, and Matches repeats that derivation with the stored salt and count, then compares the
 * results.
 */
#include "deployment/password_hash.h"

#include <cwctype>

#include "platform/platform.h"

namespace rvx {
namespace {

constexpr wchar_t kScheme[] = L"pbkdf2-sha256";
constexpr std::uint32_t kMaxIterations = 10000000;  // bounds the work a settings file can ask for

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    c = static_cast<wchar_t>(std::towlower(c));
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

std::optional<std::vector<std::uint8_t>> ParseHex(const std::wstring& text) {
    // Refusing empty text means a parsed salt or key has at least one byte.
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Two digits make one byte: "a3" is 10 * 16 + 3 = 163.
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::wstring ToHex(const std::vector<std::uint8_t>& bytes) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

// Empty fields are kept, so a doubled or trailing colon raises the count and Parse refuses the
// text; "a::b" gives three fields.
std::vector<std::wstring> SplitFields(const std::wstring& text) {
    std::vector<std::wstring> fields(1);
    for (wchar_t c : text) {
        if (c == L':')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::optional<std::uint32_t> ParseIterations(const std::wstring& text) {
    // Eight digits are enough for kMaxIterations and reach at most 99999999, so the sum below
    // cannot wrap in 32 bits.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    if (value == 0 || value > kMaxIterations) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PasswordHash> PasswordHash::Parse(const std::wstring& text) {
    std::vector<std::wstring> fields = SplitFields(text);
    if (fields.size() != 4 || fields[0] != kScheme) return std::nullopt;
    auto iterations = ParseIterations(fields[1]);
    auto salt = ParseHex(fields[2]);
    auto key = ParseHex(fields[3]);
    if (!iterations || !salt || !key) return std::nullopt;
    PasswordHash hash;
    hash.iterations_ = *iterations;
    hash.salt_ = std::move(*salt);
    hash.key_ = std::move(*key);
    return hash;
}

// Salt and iterations are not checked here. With an empty salt, zero iterations or more than
// kMaxIterations, ToText would give a text that Parse refuses.
std::optional<PasswordHash> PasswordHash::Create(const std::wstring& password, std::vector<std::uint8_t> salt,
                                                 std::uint32_t iterations) {
    PasswordHash hash;
    hash.iterations_ = iterations;
    hash.salt_ = std::move(salt);
    if (!platform::Pbkdf2Sha256(platform::WideToUtf8(password), hash.salt_, iterations, hash.key_)) return std::nullopt;
    return hash;
}

bool PasswordHash::Matches(const std::wstring& password) const {
    std::vector<std::uint8_t> derived;
    // The derivation is asked for as many bytes as the stored key has, so keys of other lengths
    // can be checked too. A hash without a key matches nothing.
    if (key_.empty() ||
        !platform::Pbkdf2Sha256(platform::WideToUtf8(password), salt_, iterations_, derived, key_.size()))
        return false;
    // Differing bits are gathered over the whole key without an early exit, so the loop's length
    // does not tell where the first mismatch is.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < key_.size(); ++i) difference |= derived[i] ^ key_[i];
    return difference == 0;
}

std::wstring PasswordHash::ToText() const {
    return std::wstring(kScheme) + L":" + std::to_wstring(iterations_) + L":" + ToHex(salt_) + L":" + ToHex(key_);
}

}  // namespace rvx
