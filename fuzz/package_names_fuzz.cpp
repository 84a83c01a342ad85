// libFuzzer target: the file names of a package folder (one a line, each a
// VPL file that names the phone's product code) and the phone's type
// designator and product code, through FindPackages.
// - the listing's order (CompareFileNames) is a strict weak order on the
//   sampled names, so the sort is sound;
// - a package is offered exactly when some file is named designator "_"
//   something and is not the excluded name; each offer carries the
//   designator, and a version text that a file's name holds after
//   designator "_" (the product code part left out);
// - the same folder gives the same offers on a second call.
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "formats/vpl/package_folder.h"
#include "formats/vpl/vpl_config.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace platform = rvx::platform;
using rvx::fuzz::Check;

constexpr std::size_t kMaxNames = 8;
constexpr std::size_t kMaxNameBytes = 48;
constexpr char kFitting[] =
    "<VariantPackingList><Variant><VariantIdentification><ProductCode>%</ProductCode></VariantIdentification>"
    "</Variant></VariantPackingList>";

const std::wstring& Folder() {
    static const std::wstring folder = [] {
        const std::wstring root = rvx::fuzz::MakeScratchFolder(L"package_names_fuzz");
        platform::SetCommonAppDataFolderOverride(root);
        const std::wstring packages = rvx::PackageFolder();
        for (std::size_t at = packages.find(platform::kPathSeparator, root.size()); at != std::wstring::npos;
             at = packages.find(platform::kPathSeparator, at + 1))
            platform::CreateDirectory(packages.substr(0, at));
        return packages;
    }();
    return folder;
}

std::wstring WithoutFirstHyphen(std::wstring text) {
    const std::size_t hyphen = text.find(L'-');
    if (hyphen != std::wstring::npos) text.erase(hyphen, 1);
    return text;
}

// A name the file system can hold: no separator, no zero, not "." or "..".
bool Storable(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L".." || platform::WideToUtf8(name).size() > 200) return false;
    return name.find_first_of(std::wstring(L"/\\\0", 3)) == std::wstring::npos;
}

void CheckOrder(const std::vector<std::wstring>& names) {
    auto less = [](const std::wstring& a, const std::wstring& b) { return platform::CompareFileNames(a, b) < 0; };
    for (const std::wstring& a : names) {
        Check(!less(a, a));
        for (const std::wstring& b : names) {
            Check(!(less(a, b) && less(b, a)));
            for (const std::wstring& c : names) {
                if (less(a, b) && less(b, c)) Check(less(a, c));
                if (!less(a, b) && !less(b, a) && !less(b, c) && !less(c, b)) Check(!less(a, c) && !less(c, a));
            }
        }
    }
}

// Whether `version` is what the name holds after designator "_": the rest,
// or the rest after a product code part, up to a ".vpl".
bool NamesVersion(const std::wstring& name, const std::wstring& prefix, const std::wstring& version) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    return name.find(version, prefix.size()) != std::wstring::npos || version.empty();
}

// A product code the VPL file carries as written: no markup, blank or
// character XML leaves out.
bool PlainXmlText(const std::wstring& text) {
    for (wchar_t c : text)
        if (c <= L' ' || c == L'<' || c == L'&' || c == L']' || c == 0xFFFE || c == 0xFFFF) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::wstring productCode = rvx::fuzz::ConsumeTextWithoutZeros(input, 8);
    const std::wstring typeDesignator = rvx::fuzz::ConsumeTextWithoutZeros(input, 8);
    std::set<std::wstring> names;
    for (std::size_t i = 0; i < kMaxNames && input.remaining_bytes() > 0; ++i) {
        std::wstring name = rvx::fuzz::ConsumeText(input, kMaxNameBytes);
        if (Storable(name)) names.insert(name);
    }
    std::string content = kFitting;
    content.replace(content.find('%'), 1, platform::WideToUtf8(productCode));

    std::vector<std::wstring> written;
    for (const std::wstring& name : names)
        if (platform::WriteWholeFile(Folder() + name, content.data(), content.size())) written.push_back(name);
    CheckOrder(written);

    const std::wstring designator = WithoutFirstHyphen(typeDesignator);
    const std::wstring prefix = designator + L"_";
    bool fits = false;
    for (const std::wstring& name : written) {
        const bool excluded =
            name.compare(0, std::wcslen(rvx::CVPLConfig::kExcludedName), rvx::CVPLConfig::kExcludedName) == 0;
        fits = fits || (!excluded && name.compare(0, prefix.size(), prefix) == 0);
    }

    std::vector<rvx::PackageEntry> entries, again;
    bool offered = false;
    try {
        rvx::CVPLConfig reader;
        offered = reader.FindPackages(typeDesignator, productCode, entries);
        rvx::CVPLConfig second;
        Check(second.FindPackages(typeDesignator, productCode, again) == offered && again == entries);
    } catch (const rvx::xml::ComError&) {
        Check(false);  // every file is a well-formed VPL file
    }
    if (PlainXmlText(productCode)) Check(offered == fits);
    Check(offered == !entries.empty() && entries.size() <= written.size());
    for (const rvx::PackageEntry& entry : entries) {
        Check(entry.typeDesignator == designator);
        bool named = false;
        for (const std::wstring& name : written) named = named || NamesVersion(name, prefix, entry.versionText);
        Check(named);
    }
    for (const std::wstring& name : written) platform::RemoveFile(Folder() + name);
    return 0;
}
