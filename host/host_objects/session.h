/*
 * Read-only views for the module of values that the host sets up. The proxy overrides share one
 * numbered Get, and the session embeds its proxy settings and lends out a pointer to them.
 * Host-side setters and accessors bypass the log, which therefore shows only what the module asked
 * for.
 */
#pragma once
// The host's session description and proxy settings, as handed to Initialize.
#include <string>

#include "host/host_objects/call_log.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostProxySettings final : public IProxySettings, public Logged {
public:
    static constexpr int kTextCount = 5;

    HostProxySettings() = default;
    // All five texts or none; SetProxyText fills in single ones after default construction.
    HostProxySettings(std::wstring t1, std::wstring t2, std::wstring t3, std::wstring t4, std::wstring t5)
        : texts_{std::move(t1), std::move(t2), std::move(t3), std::move(t4), std::move(t5)} {}

    const wchar_t* GetProxyText1() override { return Get(1); }
    const wchar_t* GetProxyText2() override { return Get(2); }
    const wchar_t* GetProxyText3() override { return Get(3); }
    const wchar_t* GetProxyText4() override { return Get(4); }
    const wchar_t* GetProxyText5() override { return Get(5); }

    // Text 1 to 5.
    void SetProxyText(int number, std::wstring text) { texts_[number - 1] = std::move(text); }
    // Takes the 1-based number unchecked, so 0 or 6 would reach outside the array.
    const std::wstring& ProxyText(int number) const { return texts_[number - 1]; }

private:
    const wchar_t* Get(int number);

    std::wstring texts_[kTextCount];
};

class HostSessionParameters final : public ISessionParameters, public Logged {
public:
    explicit HostSessionParameters(std::wstring country = {}, std::wstring language = {}, int number = 0)
        : country_(std::move(country)), language_(std::move(language)), number_(number) {}

    const wchar_t* GetCountry() override;
    const wchar_t* GetLanguage() override;
    int GetNumber() override;
    // The embedded proxy settings, or null after SetProxyMissing(true).
    IProxySettings* GetProxySettings() override;
    const wchar_t* GetExtraText1() override;
    const wchar_t* GetExtraText2() override;

    // Replacing a text ends the validity of pointers GetCountry returned earlier, so set values
    // before the module reads them. The same goes for the other text setters.
    void SetCountry(std::wstring text) { country_ = std::move(text); }
    void SetLanguage(std::wstring text) { language_ = std::move(text); }
    void SetNumber(int number) { number_ = number; }
    void SetExtraText1(std::wstring text) { extra1_ = std::move(text); }
    void SetExtraText2(std::wstring text) { extra2_ = std::move(text); }
    void SetProxyMissing(bool missing) { proxyMissing_ = missing; }
    // Reachable even while the proxy is marked missing, so it can be prepared first and shown
    // later with SetProxyMissing(false).
    HostProxySettings& Proxy() { return proxy_; }

private:
    std::wstring country_;
    std::wstring language_;
    // Has no default here; the constructor sets it, to 0 unless told otherwise.
    int number_;
    HostProxySettings proxy_;
    std::wstring extra1_;
    std::wstring extra2_;
    bool proxyMissing_ = false;
};

}  // namespace rvx::hostobj
