#pragma once
// The module's own copies of the host's session and proxy settings. The host's
// objects are never kept: their values are copied at once (CopyHostSession).
#include <string>

#include "rvx/values.h"

namespace rvx {

class CProxySettings final : public IProxySettings {
public:
    CProxySettings() = default;
    CProxySettings(const wchar_t* text1, const wchar_t* text2, const wchar_t* text3, const wchar_t* text4,
                   const wchar_t* text5);

    const wchar_t* GetProxyText1() override;
    const wchar_t* GetProxyText2() override;
    const wchar_t* GetProxyText3() override;
    const wchar_t* GetProxyText4() override;
    const wchar_t* GetProxyText5() override;

private:
    std::wstring proxyText1_;
    std::wstring proxyText2_;
    std::wstring proxyText3_;
    std::wstring proxyText4_;
    std::wstring proxyText5_;
};

// Copying copies every field, the five proxy texts included; GetProxySettings
// always gives this object's own embedded copy.
class CSessionParameters final : public ISessionParameters {
public:
    CSessionParameters() = default;
    CSessionParameters(const wchar_t* country, const wchar_t* language, int number, const CProxySettings& proxy,
                       const wchar_t* extraText1, const wchar_t* extraText2);

    const wchar_t* GetCountry() override;
    const wchar_t* GetLanguage() override;
    int GetNumber() override;
    IProxySettings* GetProxySettings() override;
    const wchar_t* GetExtraText1() override;
    const wchar_t* GetExtraText2() override;

private:
    std::wstring country_;
    std::wstring language_;
    int number_ = 0;
    CProxySettings proxySettings_;
    std::wstring extraText1_;
    std::wstring extraText2_;
};

// Replaces every field of `target` with the host session's values. A host
// session without proxy settings gives empty proxy texts; null texts count
// as empty. False, with `target` unchanged, when `host` is null or the copy
// failed part way.
bool CopyHostSession(ISessionParameters* host, CSessionParameters& target);

}  // namespace rvx
