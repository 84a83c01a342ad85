#pragma once
// RAII owners for the COM engine: an interface reference, a BSTR, a VARIANT.
#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "formats/xml/com_error.h"

namespace rvx::xml::com {

// Owns one reference to an interface.
template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr& other) noexcept : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // Releases what it holds and hands out the slot for an out parameter.
    T** put() noexcept {
        reset();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    // Gives up ownership of the reference to the caller.
    T* detach() noexcept { return std::exchange(p_, nullptr); }
    void reset() noexcept {
        if (p_) std::exchange(p_, nullptr)->Release();
    }

private:
    T* p_ = nullptr;
};

// Owns a BSTR.
class UniqueBstr {
public:
    UniqueBstr() noexcept = default;
    // Raises ComError(E_OUTOFMEMORY) when the string cannot be allocated.
    explicit UniqueBstr(const std::wstring& text) : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
        if (!b_) throw ComError(kE_OUTOFMEMORY);
    }
    ~UniqueBstr() { reset(); }
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;

    BSTR get() const noexcept { return b_; }
    BSTR* put() noexcept {
        reset();
        return &b_;
    }
    BSTR release() noexcept { return std::exchange(b_, nullptr); }
    void reset() noexcept {
        if (b_) SysFreeString(std::exchange(b_, nullptr));
    }
    std::wstring text() const { return b_ ? std::wstring(b_, SysStringLen(b_)) : std::wstring(); }

private:
    BSTR b_ = nullptr;
};

// Owns a VARIANT; cleared when it goes.
class UniqueVariant {
public:
    UniqueVariant() noexcept { VariantInit(&v_); }
    ~UniqueVariant() { VariantClear(&v_); }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;

    // A variant of string type holding a copy of `text`.
    static void MakeString(UniqueVariant& variant, const std::wstring& text) {
        UniqueBstr copy(text);
        variant.reset();
        V_VT(&variant.v_) = VT_BSTR;
        V_BSTR(&variant.v_) = copy.release();
    }

    // A variant holding a copy of `bytes` as an array of bytes (VT_ARRAY | VT_UI1).
    static void MakeBytes(UniqueVariant& variant, std::string_view bytes) {
        variant.reset();
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
        if (!array) throw ComError(kE_OUTOFMEMORY);
        V_VT(&variant.v_) = VT_ARRAY | VT_UI1;
        V_ARRAY(&variant.v_) = array;  // the variant owns it from here
        void* data = nullptr;
        HRESULT hr = SafeArrayAccessData(array, &data);
        if (FAILED(hr)) throw ComError(hr);
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(array);
    }

    VARIANT& get() noexcept { return v_; }
    VARIANT* put() noexcept {
        reset();
        return &v_;
    }
    void reset() noexcept {
        VariantClear(&v_);
        VariantInit(&v_);
    }

private:
    VARIANT v_;
};

}  // namespace rvx::xml::com
