#include "formats/vpl/vpl_config.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/vpl/package_folder.h"
#include "platform/platform.h"

namespace rvx {
namespace {

constexpr const char* kProductCodePath = "//Variant/VariantIdentification/ProductCode";
constexpr const wchar_t* kVplExtension = L".vpl";
// VPL files are a few kilobytes; a larger file (a flash image beside them) is
// not handed to the XML engine at all.
constexpr std::int64_t kMaxVplFileBytes = std::int64_t(16) << 20;
// Enough for the longest opening looked at: three zero bytes and a mark.
constexpr std::size_t kOpeningBytes = 6;

void Log(const wchar_t* line) { platform::DebugLine(line); }

// The type designator as package names carry it: its first hyphen removed.
std::wstring WithoutFirstHyphen(std::wstring text) {
    std::size_t hyphen = text.find(L'-');
    if (hyphen != std::wstring::npos) text.erase(hyphen, 1);
    return text;
}

// Whether `bytes` can open an XML document in an encoding the engines find
// without a declaration: after at most three zero bytes (UTF-16 and UTF-32
// big-endian), a byte-order mark, white space or '<'.
bool OpensLikeADocument(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size && at < 3 && bytes[at] == 0) ++at;
    const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        return size - at >= mark.size() && std::equal(mark.begin(), mark.end(), bytes + at);
    };
    if (startsWith({0xEF, 0xBB, 0xBF}) || startsWith({0xFE, 0xFF}) || startsWith({0xFF, 0xFE})) return true;
    if (at == size) return false;
    const unsigned char first = bytes[at];
    return first == '<' || first == ' ' || first == '\t' || first == '\r' || first == '\n';
}

// A file this small is read whole at once; a larger one is looked at first.
// VPL files are a few kilobytes.
constexpr std::size_t kReadAtOnceBytes = std::size_t(64) << 10;

// The bytes of a file that may be a VPL document, read once, straight from
// the system, for the XML engine to load: a file that is missing, empty,
// larger than any VPL file or whose first bytes cannot open a document is
// not loadable, and a large one of those (a flash image) is not read further.
// `listedSize` is the size the folder's listing gave.
bool ReadVplCandidate(const std::wstring& path, std::int64_t listedSize, std::vector<char>& bytes) {
    if (listedSize <= 0 || listedSize > kMaxVplFileBytes) return false;
    platform::File file = platform::File::Open(path, platform::FileMode::ReadDirect);
    const std::size_t toTheEnd = static_cast<std::size_t>(listedSize) + 1;  // one byte more shows the end
    bytes.resize(toTheEnd <= kReadAtOnceBytes ? toTheEnd : kOpeningBytes);
    std::size_t got = file.Read(bytes.data(), bytes.size());
    if (!OpensLikeADocument(reinterpret_cast<const unsigned char*>(bytes.data()), std::min(got, kOpeningBytes)))
        return false;
    // Read on to the end, past the listed size when the file grew since, within the bound.
    while (got == bytes.size() && !file.ReadFailed()) {
        if (got > static_cast<std::size_t>(kMaxVplFileBytes)) return false;
        bytes.resize(got < toTheEnd ? toTheEnd : static_cast<std::size_t>(kMaxVplFileBytes) + 1);
        got += file.Read(bytes.data() + got, bytes.size() - got);
    }
    bytes.resize(got);
    return !file.ReadFailed();
}

// The offers and their merge follow the listing: one order on every system.
// Each name's key is made once; a comparison of names would make it each time.
void SortByFileName(std::vector<platform::DirectoryEntry>& listing) {
    std::vector<std::pair<std::u32string, std::size_t>> order;
    order.reserve(listing.size());
    for (std::size_t i = 0; i < listing.size(); ++i) order.emplace_back(platform::FileNameOrderKey(listing[i].name), i);
    std::sort(order.begin(), order.end());
    std::vector<platform::DirectoryEntry> sorted;
    sorted.reserve(listing.size());
    for (const auto& entry : order) sorted.push_back(std::move(listing[entry.second]));
    listing = std::move(sorted);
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

// The entries by the text the merge compares (each version text up to its
// last underscore), so a file's merge touches only the entries it changes and
// the scan stays linear in the folder. An entry whose text has no underscore
// is its own key and never changes again ("settled"); the others take the
// tail as their text when they merge and move to the tail's key. A text only
// ever loses its last part, so each entry moves at most once per underscore.
class MergeIndex {
public:
    explicit MergeIndex(std::vector<PackageEntry>& entries) : entries_(entries) {
        for (std::size_t i = 0; i < entries_.size(); ++i) Place(i);
    }

    // Every entry whose text up to its last underscore equals `tail` takes
    // `tail` as its text; whether there was any.
    bool Merge(const std::wstring& tail) {
        auto found = byKey_.find(tail);
        if (found == byKey_.end() || found->second.Empty()) return false;
        std::vector<std::size_t> moving = std::move(found->second.unsettled);
        found->second.unsettled.clear();
        for (std::size_t i : moving) {
            entries_[i].versionText = tail;
            Place(i);
        }
        return true;
    }

    void Append(PackageEntry entry) {
        entries_.push_back(std::move(entry));
        Place(entries_.size() - 1);
    }

private:
    struct Bucket {
        std::vector<std::size_t> unsettled;  // texts longer than the key
        std::size_t settled = 0;             // texts equal to the key
        bool Empty() const { return unsettled.empty() && settled == 0; }
    };

    void Place(std::size_t index) {
        const std::wstring& text = entries_[index].versionText;
        Bucket& bucket = byKey_[BeforeLastUnderscore(text)];
        if (text.find(L'_') == std::wstring::npos) {
            ++bucket.settled;
        } else {
            bucket.unsettled.push_back(index);
        }
    }

    std::vector<PackageEntry>& entries_;
    std::unordered_map<std::wstring, Bucket> byKey_;
};

}  // namespace

CVPLConfig::CVPLConfig() : CVPLConfig(xml::kClsidDomDocument40) {}

CVPLConfig::CVPLConfig(const xml::ClassId& documentClass) { xml::CreateDocument(document, documentClass); }

CVPLConfig::~CVPLConfig() {
    codes.reset();
    root.reset();
    document.reset();
}

int CVPLConfig::LoadVpl(const std::wstring& fileName, const std::wstring& productCode) {
    return LoadListedVpl(fileName, platform::FileSize(PackageFolder() + fileName), productCode);
}

int CVPLConfig::LoadListedVpl(const std::wstring& fileName, std::int64_t listedSize, const std::wstring& productCode) {
    if (document.isNull()) {
        Log(L"[ServiceModule00006]No msxml dll");
        return 0;
    }
    const std::wstring path = PackageFolder() + fileName;
    std::vector<char> bytes;
    if (!ReadVplCandidate(path, listedSize, bytes)) {
        // As a failed load does, the refusal leaves the document empty.
        document.loadXML(L"");
        Log(L"[ServiceModule00006]Not Load File");
        return 0;
    }
    if (!document.loadBytes(std::string_view(bytes.data(), bytes.size()), path)) {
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
    SortByFileName(listing);
    const std::wstring excluded = kExcludedName;
    MergeIndex merge(entries);
    for (const platform::DirectoryEntry& entry : listing) {
        if (entry.isDirectory) continue;
        std::wstring name = entry.name;
        const std::size_t u1 = name.find(L'_');
        const std::size_t u2 = u1 == std::wstring::npos ? std::wstring::npos : name.find(L'_', u1 + 1);
        if (name.compare(0, excluded.size(), excluded) == 0) continue;
        if (LoadListedVpl(name, entry.size, productCode) != 1) continue;
        if (u1 == std::wstring::npos || name.compare(0, u1, designator) != 0 || u1 != designator.size()) continue;
        if (u2 != std::wstring::npos && Slice(name, u1 + 1, u2) == productCode) {
            name.erase(u1 + 1, u2 - u1);
        }
        std::size_t extension = name.rfind(kVplExtension);
        const std::size_t end = extension == std::wstring::npos ? name.size() : extension;
        // The positions stay those of the name as found.
        const std::size_t tailStart = u2 == std::wstring::npos ? 0 : u2 + 1;
        const std::wstring tail = Slice(name, tailStart, end);
        if (!merge.Merge(tail)) merge.Append({Slice(name, u1 + 1, end), name.substr(0, u1)});
    }
    return !entries.empty();
}

}  // namespace rvx
