// The FileVersion text of a binary's version resource. A source of its own:
// only programs that ask link version.dll's import.
#include <windows.h>

#include <vector>

#include "platform/platform.h"

namespace rvx::platform {
namespace {

// Laid over the resource's raw bytes, so the order and size of both fields must stay as they are.
struct Translation {
    WORD language;
    WORD codePage;
};

// The result points into block and is valid only as long as block is; null means the entry is
// missing or empty.
wchar_t* QueryText(std::vector<char>& block, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), name.c_str(), &value, &length) || length == 0) return nullptr;
    return static_cast<wchar_t*>(value);
}

}  // namespace

std::wstring FileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
    void* translations = nullptr;
    UINT length = 0;
    // The text is filed under a language and code page, so those are read first; the length check
    // ensures one whole pair is there.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translations, &length) ||
        length < sizeof(Translation))
        return {};
    const auto* first = static_cast<const Translation*>(translations);
    wchar_t name[64];
    // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\FileVersion. The result
    // has 36 characters, well within the buffer.
    swprintf(name, sizeof name / sizeof name[0], L"\\StringFileInfo\\%04x%04x\\FileVersion", first->language,
             first->codePage);
    const wchar_t* text = QueryText(block, name);
    // Copied here because block is freed on return.
    return text ? std::wstring(text) : std::wstring();
}

}  // namespace rvx::platform
