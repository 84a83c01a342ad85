#include "module/core/user_check.h"

#include "platform/platform.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

// A lone surrogate would reach the hash as U+FFFD, so texts that differ
// only there would pass alike: such a text is refused whole.
bool CheckableText(const wchar_t* text) {
    std::optional<std::size_t> characters = platform::UnicodeCharacterCount(text);
    return characters && *characters <= kMaxUserTextCharacters;
}

bool PasswordAccepted(const ModuleSettings& settings, const std::wstring& password) {
    if (settings.passwordSettingInvalid) return false;
    if (!settings.acceptedPassword) return password.empty();
    return settings.acceptedPassword->Matches(password);
}

}  // namespace

int CheckUser(const ModuleSettings& settings, const wchar_t* userName, const wchar_t* password) {
    if (userName == nullptr || password == nullptr) return kResultUserRefused;
    if (!CheckableText(userName) || !CheckableText(password)) return kResultUserRefused;
    // An empty name passes like the accepted one; the password still decides.
    if (*userName != L'\0' && userName != settings.acceptedUserName) return kResultUserRefused;
    if (!PasswordAccepted(settings, password)) return kResultUserRefused;
    return kResultSuccess;
}

}  // namespace rvx
