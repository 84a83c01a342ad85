/*
 * Module-side getters for session and proxy values; each logs its call, then returns the stored
 * value.
 */
#include "host/host_objects/session.h"

namespace rvx::hostobj {

const wchar_t* HostProxySettings::Get(int number) {
    Log(L"GetProxyText" + std::to_wstring(number));
    // Text 1 is at index 0; the number must be 1 to 5.
    return texts_[number - 1].c_str();
}

const wchar_t* HostSessionParameters::GetCountry() {
    Log(L"GetCountry");
    return country_.c_str();
}

const wchar_t* HostSessionParameters::GetLanguage() {
    Log(L"GetLanguage");
    return language_.c_str();
}

int HostSessionParameters::GetNumber() {
    Log(L"GetNumber");
    return number_;
}

IProxySettings* HostSessionParameters::GetProxySettings() {
    Log(L"GetProxySettings");
    // Logged before the choice, so a test sees that the module asked even when it gets null.
    return proxyMissing_ ? nullptr : &proxy_;
}

const wchar_t* HostSessionParameters::GetExtraText1() {
    Log(L"GetExtraText1");
    return extra1_.c_str();
}

const wchar_t* HostSessionParameters::GetExtraText2() {
    Log(L"GetExtraText2");
    return extra2_.c_str();
}

}  // namespace rvx::hostobj
