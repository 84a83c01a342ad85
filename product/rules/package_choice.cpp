/*
 * Decides which offered version an id means, what the package file of a version is called, and
 * whether a file name taken from a package stays inside its folder. FlashFilePath is the centre of
 * the path rules: it splits a name at either separator, tests each part for a parent folder or a
 * device, and rebuilds the path with the platform's separator. IsPackageFolderFileName reuses it
 * with an empty folder and adds the ban on separators. Only strings are examined; no file is
 * opened.
 */
#include "product/rules/package_choice.h"

#include <algorithm>

#include "platform/platform.h"
#include "values/text.h"

namespace rvx {
namespace {

constexpr wchar_t kPackageExtension[] = L".vpl";
constexpr std::ptrdiff_t kParentFolderDots = 2;  // ".."

constexpr const wchar_t* kDeviceNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
constexpr const wchar_t* kNumberedDevices[] = {L"COM", L"LPT"};
constexpr wchar_t kSuperscriptDigits[] = {L'\u00b9', L'\u00b2', L'\u00b3'};

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Plain ASCII mapping, so the device comparison does not depend on the process locale.
wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool IsDeviceDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return true;
    for (wchar_t superscript : kSuperscriptDigits)
        if (c == superscript) return true;
    return false;
}

// "..", and what Windows makes of dots and blanks only ("...", ".. "):
// the folder above, never a name in this one.
bool IsParentFolderPart(const std::wstring& part) {
    if (part.find_first_not_of(L". ") != std::wstring::npos) return false;
    // A single "." and an empty part, as in "a//b", hold fewer than two dots and pass; ". ." holds
    // two and is refused.
    return std::count(part.begin(), part.end(), L'.') >= kParentFolderDots;
}

// The part as Windows looks it up among the devices: the text before the
// first dot (so trailing dots and any extension go), its trailing blanks
// gone, upper-cased.
std::wstring DeviceLookupName(const std::wstring& part) {
    // Without a dot, find gives npos and substr keeps the whole part. "aux.tar.gz" becomes "aux",
    // then "AUX".
    std::wstring name = part.substr(0, part.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name) c = AsciiUpper(c);
    return name;
}

// Later hyphens stay: "QH-10-2" becomes "QH10-2".
std::wstring WithoutFirstHyphen(std::wstring text) {
    std::size_t hyphen = text.find(L'-');
    if (hyphen != std::wstring::npos) text.erase(hyphen, 1);
    return text;
}

}  // namespace

std::optional<std::size_t> ChooseFirmwareVersion(IFirmwareVersionList* versions, const std::wstring& firmwareId) {
    if (!versions) return std::nullopt;
    const int count = versions->GetCount();
    std::optional<std::size_t> contained;
    for (int i = 0; i < count; ++i) {
        IFirmwareVersion* version = versions->GetAt(static_cast<unsigned int>(i));
        // A null entry is skipped but still counts, so the returned index is the position in the
        // host's own list.
        if (!version) continue;
        const std::wstring description = TextOrEmpty(version->GetDescription());
        if (TextOrEmpty(version->GetId()) == firmwareId || description == firmwareId)
            return static_cast<std::size_t>(i);
        // A partial match is only remembered, since an exact match further down the list must
        // still win over it.
        if (!contained && description.find(firmwareId) != std::wstring::npos) contained = static_cast<std::size_t>(i);
    }
    return contained;
}

std::wstring PackageFileName(const std::wstring& typeDesignator, const std::wstring& versionName) {
    // For example "QH-101" and "1.04" give "QH101_1.04.vpl".
    return WithoutFirstHyphen(typeDesignator) + L"_" + versionName + kPackageExtension;
}

std::wstring PackageFileNameWithProductCode(const std::wstring& typeDesignator, const std::wstring& productCode,
                                            const std::wstring& versionName) {
    return WithoutFirstHyphen(typeDesignator) + L"_" + productCode + L"_" + versionName + kPackageExtension;
}

bool IsReservedDeviceName(const std::wstring& part) {
    const std::wstring name = DeviceLookupName(part);
    for (const wchar_t* device : kDeviceNames)
        if (name == device) return true;
    for (const wchar_t* prefix : kNumberedDevices) {
        const std::wstring stem = prefix;
        // The length must be the stem plus exactly one character, so "COM1" is a device but "COM"
        // and "COM10" are not.
        if (name.size() == stem.size() + 1 && name.compare(0, stem.size(), stem) == 0 && IsDeviceDigit(name.back()))
            return true;
    }
    return false;
}

std::optional<std::wstring> FlashFilePath(const std::wstring& folder, const std::wstring& name) {
    if (name.empty() || IsSeparator(name.front()) || name.find(L':') != std::wstring::npos) return std::nullopt;
    std::wstring relative;
    std::size_t start = 0;
    // The bound includes size(), so a name ending in a separator still gets its last, empty part
    // examined; start then becomes size() + 1 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::wstring part = name.substr(start, end - start);
        if (IsParentFolderPart(part) || IsReservedDeviceName(part)) return std::nullopt;
        relative.append(name, start, end - start);
        if (end < name.size()) relative.push_back(platform::kPathSeparator);
        start = end + 1;
    }
    // The folder is prepended as it is, so the caller must pass it with its trailing separator.
    return folder + relative;
}

bool IsPackageFolderFileName(const std::wstring& name) {
    for (wchar_t c : name)
        if (IsSeparator(c)) return false;
    return FlashFilePath(std::wstring(), name).has_value();
}

}  // namespace rvx
