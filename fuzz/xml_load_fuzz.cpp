// libFuzzer target: any bytes, read as UTF-8 text and loaded with loadXML,
// give either an empty document or one that every reading operation of the
// layer walks without fault; saving it and loading the file back gives the
// same document (its root element writes the same XML text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "formats/xml/dom.h"
#include "platform/platform.h"

namespace {

namespace platform = rvx::platform;
namespace xml = rvx::xml;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::wstring SavePath() {
    std::wstring folder = platform::EnvironmentVariable(L"TMPDIR");
    if (folder.empty()) folder = platform::CurrentDirectory();
    return platform::WithTrailingSeparator(folder) + L"xml_load_fuzz." + std::to_wstring(std::random_device{}()) + L".xml";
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SaveFile saved;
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
    Check(reloaded.load(saved.path));
    Walk(reloaded);
    Check(reloaded.get_documentElement().get_xml() == document.get_documentElement().get_xml());
    return 0;
}
