// libFuzzer target: any bytes, as a file's bytes, load from memory (loadBytes)
// as the file of those bytes loads by path: the same answer, the same text.
// The same bytes, read as UTF-8 text and loaded with loadXML,
// give either an empty document or one that every reading operation of the
// layer walks without fault; saving it and loading the file back gives the
// same root element: the same nodes and attributes under it with the same
// values but for white space (see WithoutWhiteSpace). (Not the declaration: a UTF-16 file's is not kept on load. Not
// the same get_xml text: a document loaded without a declaration has no
// encoding, and libxml2 then writes an attribute's non-ASCII characters as
// character references. Only for the encodings the module's files use: a
// file saved in another, such as UTF-7, need not load again. Nor for a
// document with a document type: its entities, left unresolved, need not
// read back as they were.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

#include "formats/xml/dom.h"
#include "platform/platform.h"

namespace {

namespace platform = rvx::platform;
namespace xml = rvx::xml;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::wstring SavePath() {
    std::wstring folder = platform::TemporaryFolder();  // $TMPDIR first
    if (folder.empty()) folder = platform::CurrentDirectory();
    return platform::WithTrailingSeparator(folder) + L"xml_load_fuzz." + std::to_wstring(std::random_device{}()) +
           L".xml";
}

struct SaveFile {
    std::wstring path = SavePath();
    ~SaveFile() { platform::RemoveFile(path); }
};

// Reading operations may raise ComError on odd nodes; nothing else may escape.
void Walk(const xml::DomDocument& document) {
    xml::DomNodeList nodes = document.selectNodes("//node()");
    const std::int32_t count = nodes.get_length();
    for (std::int32_t i = 0; i < count && i < 64; ++i) {
        xml::DomNode node = nodes.get_item(i);
        Check(!node.isNull());
        try {
            node.get_nodeTypedValue();
            node.get_xml();
            if (xml::DomNamedNodeMap attributes = node.get_attributes()) attributes.getNamedItem("name");
        } catch (const xml::ComError&) {
        }
    }
    document.selectSingleNode("//Variant/VariantIdentification/ProductCode");
    document.selectNodes("VariantPackingList/Variant/FileList/File");
}

// A value without its white space. Like MSXML, the engine drops
// white-space-only text nodes; libxml2's rule for which are blank looks at
// the bytes around them, which a save may write differently, so an element's
// text (its descendants' together) can read back with other white space. And
// XML's end-of-line handling reads a CR written raw (in a comment, an
// instruction or a CDATA section, which cannot escape it) back as a LF.
std::wstring WithoutWhiteSpace(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') out += c;
    return out;
}

// The values of the root element's first nodes and attributes, in document
// order, without white space; blank ones left out (and not counted, so both
// documents give the same first values whatever blank nodes each holds).
constexpr std::size_t kValuesCompared = 64;

std::vector<std::wstring> Values(const xml::DomDocument& document) {
    std::vector<std::wstring> values;
    xml::DomNodeList nodes = document.selectNodes("/*/descendant-or-self::node() | //@*");
    for (std::int32_t i = 0; i < nodes.get_length() && values.size() < kValuesCompared; ++i) {
        try {
            const std::wstring value = WithoutWhiteSpace(nodes.get_item(i).get_nodeTypedValue());
            if (!value.empty()) values.push_back(value);
        } catch (const xml::ComError&) {
            values.push_back(L"\x1F no typed value \x1F");
        }
    }
    return values;
}

// Whether the declaration (if any) names an encoding the module's files use.
bool CommonEncoding(const xml::DomDocument& document) {
    xml::DomNode declaration = document.selectSingleNode("/processing-instruction('xml')");
    if (declaration.isNull()) return true;
    std::wstring data = declaration.get_nodeTypedValue();
    for (wchar_t& c : data) c = static_cast<wchar_t>(std::towlower(c));
    const std::size_t at = data.find(L"encoding");
    if (at == std::wstring::npos) return true;
    for (const wchar_t* name : {L"utf-8", L"utf-16", L"iso-8859-1", L"us-ascii", L"windows-1252"}) {
        const std::wstring quoted = name;
        if (data.find(L"'" + quoted + L"'", at) != std::wstring::npos ||
            data.find(L"\"" + quoted + L"\"", at) != std::wstring::npos)
            return true;
    }
    return false;
}

void CheckBytesLoadAsTheirFile(const std::string& bytes, const SaveFile& file) {
    if (!platform::WriteWholeFile(file.path, bytes.data(), bytes.size())) return;
    xml::DomDocument byPath, fromBytes;
    if (xml::CreateDocument(byPath) != xml::kS_OK || xml::CreateDocument(fromBytes) != xml::kS_OK) std::abort();
    const bool loaded = byPath.load(file.path);
    Check(fromBytes.loadBytes(bytes, file.path) == loaded);
    if (loaded) Check(fromBytes.get_xml() == byPath.get_xml());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SaveFile saved;
    CheckBytesLoadAsTheirFile(std::string(reinterpret_cast<const char*>(data), size), saved);
    xml::DomDocument document;
    if (xml::CreateDocument(document) != xml::kS_OK) std::abort();
    const std::wstring text = platform::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    const bool loaded = document.loadXML(text);
    Check(loaded == !document.get_documentElement().isNull());
    if (!loaded) {
        Check(document.selectNodes("//*").get_length() == 0);
        return 0;
    }
    Walk(document);
    Check(!document.get_xml().empty());
    try {
        document.save(saved.path);
    } catch (const xml::ComError&) {
        return 0;  // an encoding the engine cannot write
    }
    xml::DomDocument reloaded;
    xml::CreateDocument(reloaded);
    if (!CommonEncoding(document)) {
        if (reloaded.load(saved.path)) Walk(reloaded);
        return 0;
    }
    Check(reloaded.load(saved.path));
    Walk(reloaded);
    if (text.find(L"<!DOCTYPE") == std::wstring::npos) Check(Values(reloaded) == Values(document));
    return 0;
}
