/*
 * Picks one firmware version from an offered list, builds the package file name that belongs to
 * it, and turns file names listed in a package into paths under a folder. The functions keep no
 * state and do not touch the disk. The phone update first chooses the version, then builds the
 * name, and later passes each listed file through FlashFilePath.
 */
#include "product/package_choice.h"

#include "platform/platform.h"
#include "values/text.h"

namespace rvx {
namespace {

constexpr wchar_t kPackageExtension[] = L".vpl";
constexpr wchar_t kParentFolder[] = L"..";

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Only the first hyphen goes: AB-12-C with version 1.0 gives AB12-C_1.0.vpl.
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
        if (!version) continue;
        const std::wstring description = TextOrEmpty(version->GetDescription());
        // An exact match of id or description wins at once, even over an earlier entry that merely
        // contains the text.
        if (TextOrEmpty(version->GetId()) == firmwareId || description == firmwareId)
            return static_cast<std::size_t>(i);
        // Keeps the first containing description as a fallback. An empty firmwareId is contained
        // in any description.
        if (!contained && description.find(firmwareId) != std::wstring::npos) contained = static_cast<std::size_t>(i);
    }
    return contained;
}

std::wstring PackageFileName(const std::wstring& typeDesignator, const std::wstring& versionName) {
    return WithoutFirstHyphen(typeDesignator) + L"_" + versionName + kPackageExtension;
}

std::wstring PackageFileNameWithProductCode(const std::wstring& typeDesignator, const std::wstring& productCode,
                                            const std::wstring& versionName) {
    return WithoutFirstHyphen(typeDesignator) + L"_" + productCode + L"_" + versionName + kPackageExtension;
}

std::optional<std::wstring> FlashFilePath(const std::wstring& folder, const std::wstring& name) {
    if (name.empty() || IsSeparator(name.front()) || name.find(L':') != std::wstring::npos) return std::nullopt;
    std::wstring relative;
    std::size_t start = 0;
    // With <= the empty part after a trailing separator is still visited; compare and append
    // accept a start equal to the size.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        // Whole parts are compared, so a..b passes while a/../b is refused.
        if (name.compare(start, end - start, kParentFolder) == 0) return std::nullopt;
        relative.append(name, start, end - start);
        if (end < name.size()) relative.push_back(platform::kPathSeparator);
        start = end + 1;
    }
    return folder + relative;
}

}  // namespace rvx
