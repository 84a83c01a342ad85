#pragma once
// ComError: the one failure the XML layer raises. It carries the failing
// HRESULT and, when the failing object gave one, the text of its error
// information (IErrorInfo on the COM engine, the parser's message on libxml2).
#include <cstdint>
#include <exception>
#include <string>

namespace rvx::xml {

using HResult = std::int32_t;

// The HRESULTs the layer itself produces, by their Windows values.
constexpr HResult kS_OK = 0;
constexpr HResult kS_FALSE = 1;
constexpr HResult kE_POINTER = static_cast<HResult>(0x80004003u);
constexpr HResult kE_OUTOFMEMORY = static_cast<HResult>(0x8007000Eu);
constexpr HResult kE_INVALIDARG = static_cast<HResult>(0x80070057u);
constexpr HResult kE_FAIL = static_cast<HResult>(0x80004005u);
constexpr HResult kE_NOINTERFACE = static_cast<HResult>(0x80004002u);
constexpr HResult kREGDB_E_CLASSNOTREG = static_cast<HResult>(0x80040154u);
constexpr HResult kRPC_E_CHANGED_MODE = static_cast<HResult>(0x80010106u);

constexpr bool Failed(HResult hr) { return hr < 0; }
constexpr bool Succeeded(HResult hr) { return hr >= 0; }

// A Win32 error code as an HRESULT: 0x80070000 plus the low 16 bits when the
// code is positive, the code itself otherwise.
constexpr HResult HResultFromWin32(std::int32_t code) {
    return code > 0 ? static_cast<HResult>(0x80070000u | (static_cast<std::uint32_t>(code) & 0xFFFFu)) : code;
}

class ComError : public std::exception {
public:
    explicit ComError(HResult hr, std::wstring description = {}, bool hasErrorInfo = false);

    HResult hr() const noexcept { return hr_; }
    // Whether the failing object gave error information.
    bool hasErrorInfo() const noexcept { return hasErrorInfo_; }
    // Its description; empty when there was none.
    const std::wstring& description() const noexcept { return description_; }
    // "XML error 0x80004005: <description>" in UTF-8.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    HResult hr_;
    bool hasErrorInfo_;
    std::wstring description_;
    std::string message_;
};

}  // namespace rvx::xml
