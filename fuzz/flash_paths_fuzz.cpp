// libFuzzer target: a package's flash file list (its XML, or, when it does
// not load, one name a line) and the names the package choice builds.
// - FlashFilePath accepts a name only as the folder followed by the name,
//   each separator the platform's, and then the path stays inside the folder
//   however Windows resolves it (no absolute start, no colon, no part that
//   climbs out) and no part names a device (the full list of Windows device
//   names as the reference); whether it accepts does not depend on the folder;
// - IsReservedDeviceName holds for a device name in any case, with an
//   extension, trailing dots or blanks;
// - IsPackageFolderFileName is FlashFilePath's verdict for names without
//   separators, and the package names the choice builds from any designator
//   and version are confined when it accepts them;
// - ChooseFirmwareVersion picks the first exact id or description, else the
//   first description that contains the id.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/xml/dom.h"
#include "fuzz/fuzz_support.h"
#include "product/rules/package_choice.h"
#include "values/firmware.h"

namespace {

namespace platform = rvx::platform;
namespace xml = rvx::xml;
using rvx::fuzz::Check;

constexpr char kFlashFilesPath[] = "VariantPackingList/Variant/FileList/File";
constexpr char kFileNamePath[] = "Name";
constexpr std::size_t kMaxNames = 32;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::vector<std::wstring> Parts(const std::wstring& name) {
    std::vector<std::wstring> parts(1);
    for (wchar_t c : name) {
        if (IsSeparator(c))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Every name Windows opens as a device, upper case.
const std::set<std::wstring>& DeviceNames() {
    static const std::set<std::wstring> names = [] {
        std::set<std::wstring> all = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
        for (const wchar_t* stem : {L"COM", L"LPT"}) {
            for (wchar_t digit : std::wstring(L"0123456789\u00b9\u00b2\u00b3"))
                all.insert(stem + std::wstring(1, digit));
        }
        return all;
    }();
    return names;
}

// The part as Windows looks it up among the devices.
std::wstring LookupName(const std::wstring& part) {
    std::wstring name = part.substr(0, part.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return name;
}

// How deep under the folder Windows ends up, part by part; negative once it
// has left the folder. Trailing dots and blanks go, so "...", ". ." climb.
int LowestDepth(const std::wstring& name) {
    int depth = 0, lowest = 0;
    for (const std::wstring& part : Parts(name)) {
        if (part.find_first_not_of(L". ") == std::wstring::npos) {
            if (std::count(part.begin(), part.end(), L'.') >= 2) --depth;
        } else {
            ++depth;
        }
        lowest = std::min(lowest, depth);
    }
    return lowest;
}

std::wstring WithPlatformSeparators(std::wstring name) {
    for (wchar_t& c : name)
        if (IsSeparator(c)) c = platform::kPathSeparator;
    return name;
}

void CheckDeviceNameVariants(const std::wstring& part) {
    if (!rvx::IsReservedDeviceName(part)) return;
    std::wstring swapped = part;
    for (wchar_t& c : swapped) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - 32);
        else if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c + 32);
    }
    for (const std::wstring& variant : {swapped, part + L".txt", part + L".", part + L" ", part + L" .x"})
        Check(rvx::IsReservedDeviceName(variant));
}

void CheckFlashFileName(const std::wstring& name) {
    const std::wstring folder = std::wstring(L"F") + platform::kPathSeparator;
    const std::optional<std::wstring> path = rvx::FlashFilePath(folder, name);
    Check(path.has_value() == rvx::FlashFilePath(L"", name).has_value());
    bool separatorFree = true;
    for (wchar_t c : name) separatorFree = separatorFree && !IsSeparator(c);
    Check(rvx::IsPackageFolderFileName(name) == (path.has_value() && separatorFree));
    for (const std::wstring& part : Parts(name)) CheckDeviceNameVariants(part);
    if (!path) return;
    Check(*path == folder + WithPlatformSeparators(name));
    Check(!name.empty() && !IsSeparator(name[0]) && name.find(L':') == std::wstring::npos);
    Check(LowestDepth(name) >= 0);
    for (const std::wstring& part : Parts(name)) {
        Check(DeviceNames().count(LookupName(part)) == 0);
        Check(!rvx::IsReservedDeviceName(part));
    }
}

// The names of the list: the XML's File/Name texts, or one a line.
std::vector<std::wstring> ListedNames(const std::string& bytes) {
    std::vector<std::wstring> names;
    const std::wstring text = platform::Utf8ToWide(bytes);
    xml::DomDocument document;
    if (xml::CreateDocument(document) == xml::kS_OK && document.loadXML(text)) {
        try {
            xml::DomNodeList nodes = document.selectNodes(kFlashFilesPath);
            for (std::int32_t i = 0; i < nodes.get_length() && names.size() < kMaxNames; ++i) {
                xml::DomNode nameNode = nodes.get_item(i).selectSingleNode(kFileNamePath);
                if (!nameNode.isNull()) names.push_back(nameNode.get_nodeTypedValue());
            }
        } catch (const xml::ComError&) {
            // A node the engine cannot read lists nothing more.
        }
        return names;
    }
    std::wstring line;
    for (wchar_t c : text) {
        if (c != L'\n') {
            line += c;
        } else if (names.size() < kMaxNames) {
            names.push_back(line);
            line.clear();
        }
    }
    names.push_back(line);
    return names;
}

void CheckPackageNames(const std::vector<std::wstring>& texts) {
    for (std::size_t i = 0; i + 2 < texts.size(); ++i) {
        for (const std::wstring& name : {rvx::PackageFileName(texts[i], texts[i + 1]),
                                         rvx::PackageFileNameWithProductCode(texts[i], texts[i + 1], texts[i + 2])}) {
            if (!rvx::IsPackageFolderFileName(name)) continue;
            Check(LowestDepth(name) >= 0 && name.find(L':') == std::wstring::npos);
            Check(DeviceNames().count(LookupName(name)) == 0);
        }
    }
}

void CheckChoice(const std::vector<std::wstring>& texts) {
    if (texts.empty()) return;
    const std::wstring& id = texts.front();
    rvx::CFirmwareVersionList versions;
    for (std::size_t i = 1; i + 1 < texts.size(); i += 2)
        versions.Add(texts[i].c_str(), texts[i].c_str(), L"C", texts[i + 1].c_str());
    std::optional<std::size_t> exact, contained;
    for (std::size_t i = 0; i < static_cast<std::size_t>(versions.GetCount()); ++i) {
        const std::wstring versionId = versions.GetAt(static_cast<unsigned int>(i))->GetId();
        const std::wstring description = versions.GetAt(static_cast<unsigned int>(i))->GetDescription();
        if (!exact && (versionId == id || description == id)) exact = i;
        if (!contained && description.find(id) != std::wstring::npos) contained = i;
    }
    Check(rvx::ChooseFirmwareVersion(&versions, id) == (exact ? exact : contained));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::wstring> names = ListedNames(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::wstring& name : names) CheckFlashFileName(name);
    CheckPackageNames(names);
    CheckChoice(names);
    return 0;
}
