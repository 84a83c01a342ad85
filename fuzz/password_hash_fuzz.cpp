// libFuzzer target: the accepted password hash text of service_module.cfg.
// - Parse accepts exactly "pbkdf2-sha256:<1 to 8 digits, 1 to 10000000>:
//   <salt hex>:<key hex>" (a regular expression as the reference), and what
//   it accepts it writes back in one normal form that parses to itself;
// - a hash made of a password matches that password, after its text went
//   through Parse as well, and not another one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "deployment/password_hash.h"
#include "fuzz/fuzz_support.h"

namespace {

using rvx::PasswordHash;
using rvx::fuzz::Check;

constexpr std::size_t kMaxTextBytes = 96;
constexpr std::uint32_t kMaxIterations = 10000000;
constexpr std::uint32_t kMaxCheapIterations = 32;  // keeps key derivations quick

// The iterations of a text of the hash's form; none for any other text.
std::optional<std::uint32_t> ReferenceIterations(const std::wstring& text) {
    static const std::wregex form(L"pbkdf2-sha256:([0-9]{1,8}):(?:[0-9a-fA-F]{2})+:(?:[0-9a-fA-F]{2})+");
    std::wsmatch match;
    if (!std::regex_match(text, match, form)) return std::nullopt;
    const std::uint32_t iterations = static_cast<std::uint32_t>(std::stoul(match[1].str()));
    if (iterations < 1 || iterations > kMaxIterations) return std::nullopt;
    return iterations;
}

void CheckParse(const std::wstring& text) {
    const std::optional<PasswordHash> hash = PasswordHash::Parse(text);
    const std::optional<std::uint32_t> iterations = ReferenceIterations(text);
    Check(hash.has_value() == iterations.has_value());
    if (!hash) return;
    const std::wstring normal = hash->ToText();
    const std::optional<PasswordHash> again = PasswordHash::Parse(normal);
    Check(again && again->ToText() == normal);
    Check(ReferenceIterations(normal) == iterations);
    if (*iterations <= kMaxCheapIterations) Check(hash->Matches(L"any password") == again->Matches(L"any password"));
}

void CheckCreated(const std::wstring& password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations) {
    const std::optional<PasswordHash> created = PasswordHash::Create(password, salt, iterations);
    Check(created.has_value());
    Check(created->Matches(password) && !created->Matches(password + L"x"));
    if (salt.empty()) return;  // a salt the text form cannot carry
    const std::optional<PasswordHash> parsed = PasswordHash::Parse(created->ToText());
    Check(parsed && parsed->Matches(password) && !parsed->Matches(password + L"x"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    CheckParse(rvx::fuzz::ConsumeText(input, kMaxTextBytes));
    const std::uint32_t iterations = input.ConsumeIntegralInRange<std::uint32_t>(1, kMaxCheapIterations);
    const std::vector<std::uint8_t> salt = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 32));
    CheckCreated(rvx::fuzz::ConsumeTextWithoutZeros(input, 32), salt, iterations);
    return 0;
}
