#include "formats/vpl/vpl_config.h"

#include <algorithm>

#include "formats/vpl/package_folder.h"
#include "platform/platform.h"

namespace rvx {
namespace {

constexpr const char* kProductCodePath = "//Variant/VariantIdentification/ProductCode";
constexpr const wchar_t* kVplExtension = L".vpl";

void Log(const wchar_t* line) { platform::DebugLine(line); }

// The type designator as package names carry it: its first hyphen removed.
std::wstring WithoutFirstHyphen(std::wstring text) {
    std::size_t hyphen = text.find(L'-');
    if (hyphen != std::wstring::npos) text.erase(hyphen, 1);
    return text;
}

// Text before the last underscore; all of it when there is none.
std::wstring BeforeLastUnderscore(const std::wstring& text) {
    std::size_t underscore = text.rfind(L'_');
    return underscore == std::wstring::npos ? text : text.substr(0, underscore);
}

std::wstring Slice(const std::wstring& text, std::size_t from, std::size_t to) {
    if (from >= text.size() || to <= from) return {};
    return text.substr(from, to - from);
}

}  // namespace

CVPLConfig::CVPLConfig() : CVPLConfig(xml::kClsidDomDocument40) {}

CVPLConfig::CVPLConfig(const xml::ClassId& documentClass) { xml::CreateDocument(document, documentClass); }

CVPLConfig::~CVPLConfig() {
    codes.reset();
    root.reset();
    document.reset();
}

int CVPLConfig::LoadVpl(const std::wstring& fileName, const std::wstring& productCode) {
    if (document.isNull()) {
        Log(L"[ServiceModule00006]No msxml dll");
        return 0;
    }
    if (!document.load(PackageFolder() + fileName)) {
        Log(L"[ServiceModule00006]Not Load File");
        return 0;
    }
    return GetFwFile(productCode);
}

int CVPLConfig::GetFwFile(const std::wstring& productCode) {
    root = document.get_documentElement();
    codes = root.selectNodes(kProductCodePath);
    const std::int32_t count = codes.get_length();
    for (std::int32_t i = 0; i < count; ++i) {
        if (codes.get_item(i).get_nodeTypedValue() == productCode) return 1;
    }
    return 0;
}

bool CVPLConfig::FindPackages(const std::wstring& typeDesignator, const std::wstring& productCode,
                              std::vector<PackageEntry>& entries) {
    const std::wstring designator = WithoutFirstHyphen(typeDesignator);
    std::vector<platform::DirectoryEntry> listing;
    if (!platform::TryListDirectory(PackageFolder(), L"*", listing)) {
        Log(L"[ServiceModule00006]Invalid Vpl File handle\n");
        return false;
    }
    // The offers and their merge follow the listing: one order on every system.
    std::sort(listing.begin(), listing.end(), [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) {
        return platform::CompareFileNames(a.name, b.name) < 0;
    });
    const std::wstring excluded = kExcludedName;
    for (const platform::DirectoryEntry& entry : listing) {
        if (entry.isDirectory) continue;
        std::wstring name = entry.name;
        const std::size_t u1 = name.find(L'_');
        const std::size_t u2 = u1 == std::wstring::npos ? std::wstring::npos : name.find(L'_', u1 + 1);
        if (name.compare(0, excluded.size(), excluded) == 0) continue;
        if (LoadVpl(name, productCode) != 1) continue;
        if (u1 == std::wstring::npos || name.compare(0, u1, designator) != 0 || u1 != designator.size()) continue;
        if (u2 != std::wstring::npos && Slice(name, u1 + 1, u2) == productCode) {
            name.erase(u1 + 1, u2 - u1);
        }
        std::size_t extension = name.rfind(kVplExtension);
        const std::size_t end = extension == std::wstring::npos ? name.size() : extension;
        // The positions stay those of the name as found.
        const std::size_t tailStart = u2 == std::wstring::npos ? 0 : u2 + 1;
        const std::wstring tail = Slice(name, tailStart, end);
        bool merged = false;
        for (PackageEntry& offered : entries) {
            if (BeforeLastUnderscore(offered.versionText) == tail) {
                offered.versionText = tail;
                merged = true;
            }
        }
        if (!merged) entries.push_back({Slice(name, u1 + 1, end), name.substr(0, u1)});
    }
    return !entries.empty();
}

}  // namespace rvx
