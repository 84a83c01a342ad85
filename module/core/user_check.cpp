#include "module/core/user_check.h"

#include "rvx/result_codes.h"

namespace rvx {
namespace {

bool PasswordAccepted(const ModuleSettings& settings, const std::wstring& password) {
    if (settings.passwordSettingInvalid) return false;
    if (!settings.acceptedPassword) return password.empty();
    return settings.acceptedPassword->Matches(password);
}

}  // namespace

int CheckUser(const ModuleSettings& settings, const wchar_t* userName, const wchar_t* password) {
    if (userName == nullptr || password == nullptr) return kResultUserRefused;
    // An empty name passes like the accepted one; the password still decides.
    if (*userName != L'\0' && userName != settings.acceptedUserName) return kResultUserRefused;
    if (!PasswordAccepted(settings, password)) return kResultUserRefused;
    return kResultSuccess;
}

}  // namespace rvx
