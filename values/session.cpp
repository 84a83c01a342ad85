/*
 * Implements the module's proxy and session values and the copy that fills them from a host
 * session. CopyHostSession reads the proxy first, then the session fields, builds a complete local
 * session and moves it into the target. The constructors turn null texts into empty ones and may
 * throw; the function catches that and reports false.
 */
#include "values/session.h"

#include <utility>

#include "values/text.h"

namespace rvx {

CProxySettings::CProxySettings(const wchar_t* text1, const wchar_t* text2, const wchar_t* text3, const wchar_t* text4,
                               const wchar_t* text5)
    : proxyText1_(TextOrEmpty(text1)),
      proxyText2_(TextOrEmpty(text2)),
      proxyText3_(TextOrEmpty(text3)),
      proxyText4_(TextOrEmpty(text4)),
      proxyText5_(TextOrEmpty(text5)) {}

const wchar_t* CProxySettings::GetProxyText1() { return proxyText1_.c_str(); }
const wchar_t* CProxySettings::GetProxyText2() { return proxyText2_.c_str(); }
const wchar_t* CProxySettings::GetProxyText3() { return proxyText3_.c_str(); }
const wchar_t* CProxySettings::GetProxyText4() { return proxyText4_.c_str(); }
const wchar_t* CProxySettings::GetProxyText5() { return proxyText5_.c_str(); }

// Takes the proxy by reference but stores a full copy, so the caller's object may go away
// afterwards.
CSessionParameters::CSessionParameters(const wchar_t* country, const wchar_t* language, int number,
                                       const CProxySettings& proxy, const wchar_t* extraText1,
                                       const wchar_t* extraText2)
    : country_(TextOrEmpty(country)),
      language_(TextOrEmpty(language)),
      number_(number),
      proxySettings_(proxy),
      extraText1_(TextOrEmpty(extraText1)),
      extraText2_(TextOrEmpty(extraText2)) {}

const wchar_t* CSessionParameters::GetCountry() { return country_.c_str(); }
const wchar_t* CSessionParameters::GetLanguage() { return language_.c_str(); }
int CSessionParameters::GetNumber() { return number_; }
// The address stays the same when CopyHostSession refills this object, but the texts behind it
// change.
IProxySettings* CSessionParameters::GetProxySettings() { return &proxySettings_; }
const wchar_t* CSessionParameters::GetExtraText1() { return extraText1_.c_str(); }
const wchar_t* CSessionParameters::GetExtraText2() { return extraText2_.c_str(); }

namespace {

// All five getters run before any text is copied, so each returned pointer must remain valid while
// the others are fetched.
CProxySettings CopyProxy(IProxySettings* proxy) {
    // Default settings carry five empty texts, so a host without a proxy clears the texts from an
    // earlier copy.
    if (proxy == nullptr) return CProxySettings();
    return CProxySettings(proxy->GetProxyText1(), proxy->GetProxyText2(), proxy->GetProxyText3(),
                          proxy->GetProxyText4(), proxy->GetProxyText5());
}

}  // namespace

// On success, text pointers taken earlier from the target must be fetched again, since its strings
// are replaced.
bool CopyHostSession(ISessionParameters* host, CSessionParameters& target) {
    if (host == nullptr) return false;
    try {
        // Inside the try block because copying the texts can run out of memory.
        CProxySettings proxy = CopyProxy(host->GetProxySettings());
        CSessionParameters copy(host->GetCountry(), host->GetLanguage(), host->GetNumber(), proxy,
                                host->GetExtraText1(), host->GetExtraText2());
        // Built whole first, then moved in: a failure above leaves `target` untouched.
        target = std::move(copy);
        return true;
    } catch (...) {
        // Nothing may throw past this point to the caller, so the cause is dropped and only the
        // failure is reported.
        return false;
    }
}

}  // namespace rvx
