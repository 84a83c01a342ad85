// The XML layer's contract, run against the engine of the build: libxml2
// natively, the COM DOM under Wine.
#include "formats/xml/dom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scratch_folder.h"

namespace rvx::xml {
namespace {

namespace platform = rvx::platform;
using platform::test::ReadBytes;
using platform::test::ScratchFolder;

// Gives each test an initialised COM scope, an empty document and a scratch folder on disk. The
// tests drive the DOM through these: they load text, bytes or files into document_, or build a
// tree in a second document from Fresh(), then check what selections, saved bytes and raised
// HRESULTs show. Failures arrive in two ways, as a false result from the load calls or as a
// ComError, which RaisedBy turns back into a code that can be compared.
class XmlDom : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so the tests can use document_ and folder_
        // without checking them again.
        ASSERT_TRUE(com_.initialized());
        ASSERT_EQ(CreateDocument(document_), kS_OK);
        ASSERT_FALSE(document_.isNull());
        ASSERT_TRUE(folder_.Created());
    }

    // Used where a result must not depend on what document_ held before, above all when a saved
    // file is read back. The check is an EXPECT because the ASSERT macros return without a value
    // and so do not compile in a function that returns one.
    DomDocument Fresh() {
        DomDocument document;
        EXPECT_EQ(CreateDocument(document), kS_OK);
        return document;
    }

    // Loads `bytes` through a file, as the VPL reader does.
    bool LoadBytes(const std::string& bytes) {
        // Each call overwrites the same input.xml, so a test can load several inputs in turn; the
        // last one written is the one that stays on disk.
        folder_.Write(L"input.xml", bytes);
        return document_.load(folder_ / L"input.xml");
    }

    // Needs a document with a root: after a failed load get_documentElement gives a null handle,
    // and reading a value through that raises kE_POINTER.
    std::wstring RootText() { return document_.get_documentElement().get_nodeTypedValue(); }

    // The order of these members matters. They are destroyed in reverse, so document_ lets go of
    // its engine object while com_ still keeps COM initialised on this thread.
    ComScope com_;
    DomDocument document_;
    ScratchFolder folder_;
};

// Runs the operation and gives the HRESULT of the ComError it raised, or kS_OK when it returned
// normally. What the operation returns is dropped, so a load that gives false also counts as kS_OK
// here. Exceptions of other types pass through and fail the test.
HResult RaisedBy(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ComError& error) {
        return error.hr();
    }
    return kS_OK;
}

// ---- creation ---------------------------------------------------------------------

TEST_F(XmlDom, ClassThatIsNotRegisteredLeavesTheHandleNull) {
    const ClassId missing = {0x0BADC1A5, 0x5E11, 0x4D0C, {0x9A, 0x61, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
    // document_ holds a live document from SetUp at this point, so the null check below shows that
    // a failed creation also clears a handle that was in use.
    HResult hr = CreateDocument(document_, missing);
    EXPECT_TRUE(Failed(hr));
    EXPECT_EQ(hr, kREGDB_E_CLASSNOTREG);
    EXPECT_TRUE(document_.isNull());
    EXPECT_EQ(RaisedBy([&] { document_.load(L"x.xml"); }), kE_POINTER);
}

TEST_F(XmlDom, ComScopeNestsOnOneThread) {
    // The fixture's com_ has already initialised this thread, so this is the second scope on it.
    // COM reports a repeated initialisation as kS_FALSE, which is a success code, hence the two
    // accepted results.
    ComScope inner;
    EXPECT_TRUE(inner.initialized());
    EXPECT_TRUE(inner.result() == kS_OK || inner.result() == kS_FALSE);
}

// ---- null handles -------------------------------------------------------------------

TEST_F(XmlDom, EveryOperationThroughANullHandleRaisesEPointer) {
    // Default-constructed handles are null. Being const, they also show that the operations listed
    // below can be called on a const handle.
    const DomDocument document;
    const DomNode node;
    const DomElement element;
    const DomAttribute attribute;
    const DomNodeList list;
    const DomNamedNodeMap map;
    // A real attribute as the argument leaves the receiver as the only null handle in the
    // appendChild and setAttributeNode cases, so kE_POINTER can come from nothing else.
    const DomAttribute real = document_.createAttribute("a");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"load", [&] { document.load(L"x.xml"); }},
        {"loadXML", [&] { document.loadXML(L"<a/>"); }},
        {"save", [&] { document.save(folder_ / L"x.xml"); }},
        {"get_documentElement", [&] { document.get_documentElement(); }},
        {"createProcessingInstruction", [&] { document.createProcessingInstruction("xml", "version='1.0'"); }},
        {"createElement", [&] { document.createElement("a"); }},
        {"createAttribute", [&] { document.createAttribute("a"); }},
        {"appendChild", [&] { node.appendChild(real); }},
        {"selectNodes", [&] { node.selectNodes("//a"); }},
        {"selectSingleNode", [&] { node.selectSingleNode("//a"); }},
        {"put_text", [&] { node.put_text(L"t"); }},
        {"get_nodeTypedValue", [&] { node.get_nodeTypedValue(); }},
        {"get_attributes", [&] { node.get_attributes(); }},
        {"get_xml", [&] { node.get_xml(); }},
        {"setAttributeNode", [&] { element.setAttributeNode(real); }},
        {"get_value", [&] { attribute.get_value(); }},
        {"put_value", [&] { attribute.put_value(L"v"); }},
        {"get_length", [&] { list.get_length(); }},
        {"get_item", [&] { list.get_item(0); }},
        {"getNamedItem", [&] { map.getNamedItem("a"); }},
    };
    // The name is streamed into the message because the failing expression reads the same for
    // every case.
    for (const auto& [name, operation] : cases) EXPECT_EQ(RaisedBy(operation), kE_POINTER) << name;
}

TEST_F(XmlDom, SelectionsThatMatchNothingRaiseNothing) {
    ASSERT_TRUE(document_.loadXML(L"<a><b>1</b></a>"));
    // No match is not an error: a single selection gives a null node and a list selection gives a
    // list of length 0. The error comes only when the null node is used, as the next check shows.
    DomNode none = document_.selectSingleNode("/a/missing");
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(RaisedBy([&] { none.get_nodeTypedValue(); }), kE_POINTER);
    EXPECT_EQ(document_.selectNodes("//missing").get_length(), 0);
    DomNodeList list = document_.selectNodes("//b");
    ASSERT_EQ(list.get_length(), 1);
    // The list holds one node at index 0, so index 1 is the first position past its end.
    EXPECT_TRUE(list.get_item(1).isNull());
    EXPECT_TRUE(document_.get_documentElement().get_attributes().getNamedItem("missing").isNull());
}

// Lists of several lengths, so that a read past the end finds more than one
// kind of neighbour.
TEST_F(XmlDom, AnIndexOutsideTheListGivesANullNode) {
    // The text grows by one element per round and is kept without its closing tag, which is added
    // only for the load. At length 2 it is "<a><b>0</b><b>1</b>", so the list has two nodes and
    // the text of each is its own index.
    std::wstring text = L"<a>";
    for (std::int32_t length = 0; length <= 9; ++length) {
        ASSERT_TRUE(document_.loadXML(text + L"</a>"));
        DomNodeList list = document_.selectNodes("/a/b");
        ASSERT_EQ(list.get_length(), length);
        // Covers the first two positions past the end, negative indexes and both extremes of the
        // type. For length 3 the indexes are 3, 4, -1, -4 and the two limits; a lookup that
        // counted from the end, or overflowed while computing an offset, would show here.
        for (std::int32_t index : {length, length + 1, -1, -length - 1, INT32_MIN, INT32_MAX}) {
            DomNode node;
            // The node starts out null, so the null check alone would also pass if get_item
            // raised. Comparing the code with kS_OK rules that out.
            EXPECT_EQ(RaisedBy([&] { node = list.get_item(index); }), kS_OK) << index << " of " << length;
            EXPECT_TRUE(node.isNull()) << index << " of " << length;
        }
        // The last valid index must still work, which shows that the bounds check is not off by
        // one. An empty list has no such index.
        if (length > 0) {
            EXPECT_EQ(list.get_item(length - 1).get_nodeTypedValue(), std::to_wstring(length - 1));
        }
        text += L"<b>" + std::to_wstring(length) + L"</b>";
    }
}

TEST_F(XmlDom, FailingCallRaisesItsHResult) {
    ASSERT_TRUE(document_.loadXML(L"<a/>"));
    // The expression has an unclosed predicate, so the XPath engine cannot compile it. Any failure
    // code is accepted here, while the save into a folder that does not exist must give exactly
    // kE_FAIL.
    HResult hr = RaisedBy([&] { document_.selectNodes("//[unclosed"); });
    EXPECT_TRUE(Failed(hr));
    EXPECT_EQ(RaisedBy([&] { document_.save(folder_ / L"no-such-folder/out.xml"); }), kE_FAIL);
}

// ---- loading -----------------------------------------------------------------------

TEST_F(XmlDom, LoadOfWhatIsNotADocumentGivesFalseAndAnEmptyDocument) {
    folder_.Write(L"good.xml", "<a><b>1</b></a>");
    // The two loadBytes cases pass the path of a good file along with bad bytes. They must still
    // fail, which shows that the bytes decide the result and the file at that path is not read in
    // their place.
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"missing file", [&] { return document_.load(folder_ / L"missing.xml"); }},
        {"a folder", [&] { return document_.load(folder_.Path()); }},
        {"empty file", [&] { return LoadBytes(""); }},
        {"truncated", [&] { return LoadBytes("<a><b>1</b>"); }},
        {"not XML", [&] { return LoadBytes("\x89PNG\r\n\x1a\n binary"); }},
        {"two roots", [&] { return LoadBytes("<a/><b/>"); }},
        {"empty text", [&] { return document_.loadXML(L""); }},
        {"no bytes", [&] { return document_.loadBytes("", folder_ / L"good.xml"); }},
        {"truncated bytes", [&] { return document_.loadBytes("<a><b>1</b>", folder_ / L"good.xml"); }},
        {"malformed text", [&] { return document_.loadXML(L"<a><b></a>"); }},
    };
    for (const auto& [name, load] : cases) {
        // Every case starts from a loaded document with one b element. Without this the checks
        // below would pass on a document that was empty anyway; with it they show that a failed
        // load discards the old content.
        ASSERT_TRUE(document_.load(folder_ / L"good.xml"));
        EXPECT_FALSE(load()) << name;
        EXPECT_TRUE(document_.get_documentElement().isNull()) << name;
        EXPECT_EQ(document_.selectNodes("//b").get_length(), 0) << name;
    }
}

TEST_F(XmlDom, HandlesOutliveALoadThatReplacesTheDocument) {
    ASSERT_TRUE(document_.loadXML(L"<a><b>first</b></a>"));
    // This handle points into the tree that the next load replaces. It must keep that tree
    // readable, while new selections on document_ see only the new one.
    DomNode first = document_.selectSingleNode("/a/b");
    ASSERT_TRUE(document_.loadXML(L"<c/>"));
    EXPECT_EQ(first.get_nodeTypedValue(), L"first");
    EXPECT_EQ(document_.selectNodes("//b").get_length(), 0);
}

// Each selection searches its own node's document, whichever the document
// loaded since (libxml2 hands its XPath context on from load to load).
TEST_F(XmlDom, SelectionsAfterALoadSearchTheirOwnDocument) {
    ASSERT_TRUE(document_.loadXML(L"<a><b>1</b><b>2</b></a>"));
    // Keeps a node of the first document across the next load. Its selections must go on finding
    // the values 1 and 2, while those on document_ find 3.
    DomElement earlier = document_.get_documentElement();
    EXPECT_EQ(earlier.selectSingleNode("b[2]").get_nodeTypedValue(), L"2");
    ASSERT_TRUE(document_.loadXML(L"<c><b>3</b></c>"));
    EXPECT_EQ(document_.selectSingleNode("//b[last()]").get_nodeTypedValue(), L"3");
    EXPECT_EQ(document_.selectSingleNode("/c/b[position() = 1]").get_nodeTypedValue(), L"3");
    EXPECT_EQ(earlier.selectNodes("b").get_length(), 2);
    // An absolute path starts at the root of the tree the node belongs to. The result is therefore
    // 2, the last b of the first document, and not the 3 of the one loaded since.
    EXPECT_EQ(earlier.selectSingleNode("//b[last()]").get_nodeTypedValue(), L"2");
}

TEST_F(XmlDom, FileOfEitherEncodingLoads) {
    // The same word is stored as one byte E9 in Latin-1 and as the two bytes C3 A9 in UTF-8. The
    // three loads find the encoding from the declaration, from a byte order mark with a
    // declaration, and from neither, where XML takes UTF-8. A hex escape in a literal runs on over
    // any hex digits after it, so the character that follows one must not be such a digit.
    ASSERT_TRUE(LoadBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>"));
    EXPECT_EQ(RootText(), L"caf\u00E9");
    ASSERT_TRUE(LoadBytes("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>caf\xC3\xA9</a>"));
    EXPECT_EQ(RootText(), L"caf\u00E9");
    ASSERT_TRUE(LoadBytes("<a>caf\xC3\xA9</a>"));
    EXPECT_EQ(RootText(), L"caf\u00E9");
}

// UTF-16 of a text within the BMP, in either byte order, after its mark.
std::string Utf16WithMark(const std::wstring& text, bool bigEndian) {
    // The mark is the character U+FEFF written in the chosen byte order, from which a parser can
    // tell how to read the rest.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        // Splits the character into its two bytes. The euro sign U+20AC gives high 20 and low AC,
        // written as 20 AC in big-endian and AC 20 in little-endian order. Where wchar_t has 32
        // bits, anything above U+FFFF would lose its upper bits, which is why the text must stay
        // within the BMP.
        const char high = static_cast<char>((c >> 8) & 0xFF), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The VPL reader loads the bytes it read: the engine must find their encoding
// as its load by path does, and give the same document.
TEST_F(XmlDom, BytesLoadAsTheFileOfThoseBytesDoes) {
    // The declaration names UTF-16 without a byte order, so the same text serves both orders and
    // the mark alone tells them apart.
    const std::wstring utf16 = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>caf\u00E9 \u20AC</a>";
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* text;  // the root's text; null when it does not load
    } cases[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>caf\xC3\xA9 \xE2\x82\xAC</a>", L"caf\u00E9 \u20AC"},
        {"UTF-8 undeclared", "<a>caf\xC3\xA9</a>", L"caf\u00E9"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a>caf\xC3\xA9</a>", L"caf\u00E9"},
        {"UTF-16 little-endian", Utf16WithMark(utf16, false), L"caf\u00E9 \u20AC"},
        {"UTF-16 big-endian", Utf16WithMark(utf16, true), L"caf\u00E9 \u20AC"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", L"caf\u00E9"},
        {"malformed", "<a>caf\xC3\xA9", nullptr},
    };
    for (const auto& c : cases) {
        folder_.Write(L"input.xml", c.bytes);
        const std::wstring path = folder_ / L"input.xml";
        // The expected text doubles as the expected result of the load: a null pointer means that
        // the load must give false.
        ASSERT_EQ(document_.load(path), c.text != nullptr) << c.name;
        // Taken for the malformed case too, so get_xml has to work on the empty document left by a
        // failed load, and both ways of loading must leave the same text.
        const std::wstring byPath = document_.get_xml();
        // A new document for the bytes, so nothing left over from the load by path can make the
        // two texts agree.
        DomDocument fromBytes = Fresh();
        ASSERT_EQ(fromBytes.loadBytes(c.bytes, path), c.text != nullptr) << c.name;
        EXPECT_EQ(fromBytes.get_xml(), byPath) << c.name;
        if (c.text) {
            EXPECT_EQ(fromBytes.get_documentElement().get_nodeTypedValue(), c.text) << c.name;
        }
    }
}

// ---- reading -------------------------------------------------------------------------

TEST_F(XmlDom, TypedValueIsTheElementText) {
    ASSERT_TRUE(document_.loadXML(L"<a><b>  x  y </b><c/><d>1<e>2</e>3</d><f><![CDATA[ <x> ]]></f><g>a&amp;b</g></a>"));
    // The expected values show the rules. Blanks at the ends of plain text are dropped and those
    // inside are kept, blanks inside a CDATA section stay, an empty element gives an empty string,
    // and the text of descendants is joined in document order: 1, 2 and 3 in d give 123.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"/a/b", L"x  y"}, {"/a/c", L""}, {"/a/d", L"123"}, {"/a/f", L" <x> "}, {"/a/g", L"a&b"},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(document_.selectSingleNode(path).get_nodeTypedValue(), text) << path;
}

TEST_F(XmlDom, TheSelectionFormsTheModuleUses) {
    ASSERT_TRUE(document_.loadXML(
        L"<VariantPackingList><Variant><VariantIdentification><ProductCode>0571234</ProductCode></"
        L"VariantIdentification>"
        L"<FileList><File><Name>one.bin</Name></File><File><Name>two.bin</Name><Size>9</Size></File></FileList></"
        L"Variant>"
        L"<Variant><VariantIdentification><ProductCode>0575678</ProductCode></VariantIdentification></Variant>"
        L"</VariantPackingList>"));
    // A path without a leading slash is taken relative to the node it is called on, here the
    // document itself, so it starts with the root's name. The second Variant has no FileList, so
    // both files come from the first.
    DomNodeList files = document_.selectNodes("VariantPackingList/Variant/FileList/File");
    ASSERT_EQ(files.get_length(), 2);
    // Relative to the File node: each file must give its own Name and not the first one in the
    // document.
    EXPECT_EQ(files.get_item(0).selectSingleNode("Name").get_nodeTypedValue(), L"one.bin");
    EXPECT_EQ(files.get_item(1).selectSingleNode("Name").get_nodeTypedValue(), L"two.bin");
    // The leading // searches the whole document even though the call is made on an element. The
    // codes are compared as text, so the leading zero must survive.
    DomNodeList codes = document_.get_documentElement().selectNodes("//Variant/VariantIdentification/ProductCode");
    ASSERT_EQ(codes.get_length(), 2);
    EXPECT_EQ(codes.get_item(1).get_nodeTypedValue(), L"0575678");

    ASSERT_TRUE(document_.loadXML(L"<xml><test name=\"vibra\" kind='1'/><other/><test name=\"speaker\"/></xml>"));
    DomNodeList tests = document_.selectNodes("/xml/test");
    ASSERT_EQ(tests.get_length(), 2);
    // Index 1 is the speaker element, as the other element between the two tests does not match
    // the path. It has no kind attribute, so that lookup gives a null handle and does not pick up
    // the one of its neighbour.
    DomNamedNodeMap attributes = tests.get_item(1).get_attributes();
    EXPECT_EQ(attributes.getNamedItem("name").get_value(), L"speaker");
    EXPECT_TRUE(attributes.getNamedItem("kind").isNull());
    EXPECT_EQ(tests.get_item(0).get_attributes().getNamedItem("kind").get_value(), L"1");
}

TEST_F(XmlDom, ElementNamesMatchExactly) {
    ASSERT_TRUE(document_.loadXML(L"<A><productcode>1</productcode><ProductCode>2</ProductCode></A>"));
    EXPECT_EQ(document_.selectNodes("//ProductCode").get_length(), 1);
    EXPECT_EQ(document_.selectNodes("//PRODUCTCODE").get_length(), 0);
}

// ---- building and saving --------------------------------------------------------------

DomElement BuildResult(DomDocument& document, const char* encoding) {
    // Builds a declaration in the given encoding and a Result root with a name attribute and one
    // Item child. The declaration is appended first because XML allows it only at the very start
    // of a document. The attribute value holds an ampersand and angle brackets, so a save has to
    // escape them for a reload to give the same value.
    document.appendChild(
        document.createProcessingInstruction("xml", std::string("version='1.0' encoding='") + encoding + "'"));
    DomElement root = document.createElement("Result");
    document.appendChild(root);
    DomAttribute name = document.createAttribute("name");
    name.put_value(L"Caf\u00E9 & <test>");
    root.setAttributeNode(name);
    DomElement item = document.createElement("Item");
    item.put_text(L"caf\u00E9");
    root.appendChild(item);
    // The root is already part of the document; it is returned so that a test can go on changing
    // it.
    return root;
}

TEST_F(XmlDom, SaveWritesTheEncodingTheDeclarationNames) {
    const struct {
        const char* encoding;
        std::string cafe;
    } cases[] = {{"utf-8", "caf\xC3\xA9"}, {"ISO-8859-1", "caf\xE9"}};
    for (const auto& c : cases) {
        DomDocument document = Fresh();
        BuildResult(document, c.encoding);
        const std::wstring path = folder_ / L"saved.xml";
        document.save(path);
        const std::string bytes = ReadBytes(path);
        const std::string declaration = std::string("<?xml version='1.0' encoding='") + c.encoding + "'?>";
        // rfind with position 0 can match only at the start, so this checks that the file begins
        // with the declaration, with its single quotes as given.
        EXPECT_EQ(bytes.rfind(declaration, 0), 0u) << c.encoding << ": " << bytes;
        // Looks for the raw bytes of the word. A file that names one encoding but is written in
        // the other would fail here.
        EXPECT_NE(bytes.find("<Item>" + c.cafe + "</Item>"), std::string::npos) << c.encoding << ": " << bytes;

        DomDocument reloaded = Fresh();
        ASSERT_TRUE(reloaded.load(path)) << c.encoding;
        EXPECT_EQ(reloaded.selectSingleNode("/Result/Item").get_nodeTypedValue(), L"caf\u00E9") << c.encoding;
        EXPECT_EQ(reloaded.get_documentElement().get_attributes().getNamedItem("name").get_value(),
                  L"Caf\u00E9 & <test>")
            << c.encoding;
    }
}

// The declaration may break its lines around the "=": the file is still
// written in the encoding it names (found by fuzzing).
TEST_F(XmlDom, ADeclarationWithLineBreaksAroundItsEqualsSignIsSavedInItsEncoding) {
    // A reader of the declaration that expects the equals sign right after the word encoding would
    // miss the name and fall back to another encoding.
    document_.appendChild(document_.createProcessingInstruction("xml", "version='1.0' encoding\r\n=\n'ISO-8859-1'"));
    DomElement root = document_.createElement("Result");
    document_.appendChild(root);
    DomElement item = document_.createElement("Item");
    item.put_text(L"caf\u00E9");
    root.appendChild(item);
    const std::wstring path = folder_ / L"saved.xml";
    document_.save(path);
    // One byte E9 before the closing tag is possible only in the Latin-1 form; UTF-8 would have
    // put C3 A9 there.
    EXPECT_NE(ReadBytes(path).find("<Item>caf\xE9</Item>"), std::string::npos) << ReadBytes(path);
    DomDocument reloaded = Fresh();
    ASSERT_TRUE(reloaded.load(path));
    EXPECT_EQ(reloaded.selectSingleNode("/Result/Item").get_nodeTypedValue(), L"caf\u00E9");
}

// The line feed between top-level nodes is written in the file's encoding:
// as one bare byte it split the UTF-16 characters after it (found by fuzzing).
TEST_F(XmlDom, DocumentDeclaredUtf16SavesAFileThatLoadsBack) {
    BuildResult(document_, "UTF-16");
    const std::wstring path = folder_ / L"saved.xml";
    document_.save(path);
    DomDocument reloaded = Fresh();
    ASSERT_TRUE(reloaded.load(path)) << ReadBytes(path).size() << " bytes";
    EXPECT_EQ(reloaded.selectSingleNode("/Result/Item").get_nodeTypedValue(), L"caf\u00E9");
    EXPECT_EQ(reloaded.get_documentElement().get_attributes().getNamedItem("name").get_value(), L"Caf\u00E9 & <test>");
}

TEST_F(XmlDom, SaveReplacesAnExistingFile) {
    // The old content is longer than the new document. If the save overwrote the file without
    // cutting it to length, the remaining x characters would follow the root and the load would
    // fail.
    folder_.Write(L"out.xml", std::string(5000, 'x'));
    BuildResult(document_, "utf-8");
    document_.save(folder_ / L"out.xml");
    DomDocument reloaded = Fresh();
    EXPECT_TRUE(reloaded.load(folder_ / L"out.xml"));
}

TEST_F(XmlDom, WholeDocumentText) {
    DomElement root = document_.createElement("Root");
    document_.appendChild(document_.createProcessingInstruction("xml", "version='1.0' encoding='utf-8'"));
    // The order of the appendChild calls sets the order in the document. The root was created
    // before the declaration, but that has no effect on the output.
    document_.appendChild(root);
    DomElement child = document_.createElement("Child");
    child.put_text(L"1 < 2");
    root.appendChild(child);
    // Pins the layout of get_xml: a CRLF after the declaration and after the root, a tab for each
    // level of nesting, and an element that holds only text kept on one line. The less-than sign
    // comes out escaped, and the copy below turns it back into plain text.
    EXPECT_EQ(document_.get_xml(),
              L"<?xml version='1.0' encoding='utf-8'?>\r\n<Root>\r\n\t<Child>1 &lt; 2</Child>\r\n</Root>\r\n");
    DomDocument copy = Fresh();
    ASSERT_TRUE(copy.loadXML(document_.get_xml()));
    EXPECT_EQ(copy.selectSingleNode("/Root/Child").get_nodeTypedValue(), L"1 < 2");
}

TEST_F(XmlDom, AttributesAndTextAreReplaced) {
    DomElement root = BuildResult(document_, "utf-8");
    // An element can hold only one attribute of a given name, so setting this one replaces the
    // attribute that BuildResult added.
    DomAttribute second = document_.createAttribute("name");
    second.put_value(L"second");
    // Wine's DOM hands back no replaced attribute; libxml2 gives the old one.
    DomAttribute replaced = root.setAttributeNode(second);
    if (!replaced.isNull()) {
        EXPECT_EQ(replaced.get_value(), L"Caf\u00E9 & <test>");
    }
    EXPECT_EQ(root.get_attributes().getNamedItem("name").get_value(), L"second");
    // The handle from the map refers to the attribute in the tree, not to a copy, so the new value
    // shows up when the name is looked up again.
    root.get_attributes().getNamedItem("name").put_value(L"third");
    EXPECT_EQ(root.get_attributes().getNamedItem("name").get_value(), L"third");

    {
        // The inner block ends the life of this handle before root.put_text below removes the Item
        // it points to.
        DomNode item = document_.selectSingleNode("/Result/Item");
        item.put_text(L"new");
        EXPECT_EQ(item.get_nodeTypedValue(), L"new");
    }
    // Wine's DOM frees the children that put_text replaces, handles or not, so
    // none is held here. The libxml2 engine keeps them alive for their handles.
    root.put_text(L"only text");
    EXPECT_EQ(root.get_nodeTypedValue(), L"only text");
    // put_text replaces all content of the element, child elements included, so the Item is gone
    // from the tree.
    EXPECT_EQ(document_.selectNodes("/Result/Item").get_length(), 0);
}

#if !defined(_WIN32)
// libxml2 engine only: Wine's DOM frees these nodes under their handles.
TEST_F(XmlDom, HandlesOfReplacedChildrenStayUsable) {
    DomElement root = BuildResult(document_, "utf-8");
    DomNode item = document_.selectSingleNode("/Result/Item");
    root.put_text(L"only text");
    // The node is out of the tree by now, yet its handle still gives the old text, and the node
    // can be put back in as a child.
    EXPECT_EQ(item.get_nodeTypedValue(), L"caf\u00E9");
    root.appendChild(item);
    EXPECT_EQ(document_.selectNodes("/Result/Item").get_length(), 1);
}
#endif

// Host calls on several threads each build, save and read their own documents.
TEST_F(XmlDom, DocumentsOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Each thread counts its successes in an element of its own, so no lock is needed, and the
    // vector is read only after all threads have been joined.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // thread runs. The captured this pointer is used only for the path of the scratch folder.
        threads.emplace_back([this, t, &good] {
            // COM is initialised per thread, so the fixture's scope does not cover this one. It is
            // declared before the documents and therefore outlives them.
            ComScope com;
            for (int round = 0; round < 20; ++round) {
                DomDocument document;
                if (CreateDocument(document) != kS_OK) return;
                BuildResult(document, t % 2 ? "utf-8" : "ISO-8859-1");
                // One file name per thread, so the threads never write to each other's files. Odd
                // threads save UTF-8 and even ones Latin-1, which puts both encodings in use at
                // the same time.
                const std::wstring path = folder_ / (L"thread" + std::to_wstring(t) + L".xml");
                document.save(path);
                DomDocument reloaded;
                CreateDocument(reloaded);
                if (reloaded.load(path) &&
                    reloaded.selectSingleNode("/Result/Item").get_nodeTypedValue() == L"caf\u00E9")
                    ++good[static_cast<std::size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Every round of every thread must succeed. A failed creation or load, or a wrong text, leaves
    // that thread's count below 20.
    EXPECT_EQ(good, std::vector<int>(4, 20));
}

// ---- hostile documents ------------------------------------------------------------------

TEST_F(XmlDom, ExternalEntitiesAreNotResolved) {
    folder_.Write(L"secret.txt", "SECRET");
    const std::string secret = platform::WideToUtf8(folder_ / L"secret.txt");
    // Tries a general entity with a plain path, the same with a file URL, and a parameter entity,
    // which is used inside the DTD and not in the content.
    const std::string cases[] = {
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + secret + "\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///" + secret + "\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + secret + "\"> %p;]><a>x</a>",
    };
    for (const std::string& text : cases) {
        // Both outcomes are accepted: the engine may refuse the document, or load it without the
        // content of the file.
        if (LoadBytes(text)) {
            EXPECT_EQ(document_.get_xml().find(L"SECRET"), std::wstring::npos) << text;
            EXPECT_EQ(RootText().find(L"SECRET"), std::wstring::npos) << text;
        }
    }
}

TEST_F(XmlDom, RemoteDtdIsNotFetched) {
    // Port 9 of this machine: a fetch would fail or hang, never succeed.
    ASSERT_TRUE(LoadBytes("<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/remote.dtd\"><a>1</a>"));
    EXPECT_EQ(RootText(), L"1");
}

// Both engines stand on libxml2 2.9 (Wine's DOM on its own copy), which
// expands an entity that refers to another one, but takes a third level
// without substitution for a reference loop and refuses the document.
TEST_F(XmlDom, InternalEntitiesExpandTwoLevelsDeep) {
    // The reference to f expands to two references to e with a dash between them, and each of
    // those to hello.
    ASSERT_TRUE(LoadBytes("<!DOCTYPE a [<!ENTITY e \"hello\"><!ENTITY f \"&e;-&e;\">]><a>&f;</a>"));
    EXPECT_EQ(RootText(), L"hello-hello");
    EXPECT_EQ(document_.selectNodes("/a").get_length(), 1);

    // Each entity refers three times to the one below it, so l3 would expand to only 27 copies of
    // lol. The refusal therefore comes from the depth of the references and not from the size of
    // the result.
    std::string nested = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 3; ++level) {
        nested += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 3; ++i) nested += "&l" + std::to_string(level - 1) + ";";
        nested += "\">";
    }
    EXPECT_FALSE(LoadBytes(nested + "]><a>&l3;</a>"));
}

TEST_F(XmlDom, EntityBombIsRefused) {
    // Each of the nine levels refers ten times to the one below, so the last would expand to 10^9
    // copies of the first string, although the file itself stays small.
    std::string bomb = "<!DOCTYPE a [<!ENTITY l0 \"lollollollollollollollollollol\">";
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) bomb += "&l" + std::to_string(level - 1) + ";";
        bomb += "\">";
    }
    EXPECT_FALSE(LoadBytes(bomb + "]><a>&l9;</a>"));
    EXPECT_TRUE(document_.get_documentElement().isNull());
}

TEST_F(XmlDom, DeepNestingNeverCrashes) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    // The result is left open because a parser may limit the depth of nesting. What counts is that
    // the process survives the parse, and that a loaded tree can be searched and later freed.
    bool loaded = LoadBytes(deep);
    if (loaded) {
        EXPECT_EQ(document_.selectNodes("/a").get_length(), 1);
    }
    // The text has 700000 characters, 300000 of them in opening tags. Its first half holds all the
    // opening tags and only 12500 closing ones, so 87500 elements stay open and the load must fail
    // at any depth limit.
    EXPECT_FALSE(LoadBytes(deep.substr(0, deep.size() / 2)));
}

// ---- error output -------------------------------------------------------------------

// A document whose declared encoding does not fit its bytes, loaded on a
// thread that never used the engine before: nothing reaches standard error;
// libxml2's messages reach the debug output instead (the COM DOM writes
// neither).
TEST_F(XmlDom, AnUndecodableDocumentWritesNothingToStandardError) {
    folder_.Write(L"utf7.xml", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><a>\xEF\xBF\xBD</a>");
    // Both captures start before the thread does, so they cover all that the engine writes from
    // its first use on that thread.
    platform::DebugCapture debug;
    testing::internal::CaptureStderr();
    std::thread fresh([&] {
        ComScope com;
        DomDocument document;
        if (CreateDocument(document) == kS_OK) document.load(folder_ / L"utf7.xml");
    });
    // The thread must have ended before the captured output is read, or messages that come late
    // would be missed.
    fresh.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
#if !defined(_WIN32)
    std::vector<std::wstring> lines = debug.Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::wstring& line) {
                               // The prefix must stand at the very start of the line, while the
                               // message itself may come anywhere after it.
                               return line.rfind(L"[ServiceModule00006]libxml2: ", 0) == 0 &&
                                      line.find(L"input conversion failed") != std::wstring::npos;
                           }),
              lines.end());
#endif
}

#if !defined(_WIN32)
// A character a Latin-1 file cannot hold is written as a character reference
// in text, but a name, comment, instruction or CDATA section cannot hold one:
// such a save is refused rather than written as a file that does not load
// again or reads back other text (found by fuzzing). Text stays savable.
// libxml2 engine only: Wine's DOM writes a document loaded from text in UTF-8
// whatever its declaration names (docs/xml.md).
TEST_F(XmlDom, ASaveInLatin1OfMarkupItCannotHoldIsRefusedAndTextStillSaves) {
    const std::wstring declaration = L"<?xml version='1.0' encoding='ISO-8859-1'?>";
    const struct {
        const char* where;
        std::wstring body;
        bool writable;
    } cases[] = {
        {"attribute name", L"<Result \uFEFFname='caf\u00E9'><Item>x</Item></Result>", false},
        {"element name", L"<Result><\u0100tem>x</\u0100tem></Result>", false},
        {"comment", L"<Result><!-- \u20AC --><Item>x</Item></Result>", false},
        {"instruction", L"<Result><?note \u20AC?><Item>x</Item></Result>", false},
        {"CDATA section", L"<Result><Item><![CDATA[\u20AC]]></Item></Result>", false},
        {"text and attribute value", L"<Result name='\u20AC'><Item>\u20AC caf\u00E9</Item></Result>", true},
    };
    for (const auto& c : cases) {
        DomDocument document = Fresh();
        if (!document.loadXML(declaration + c.body)) continue;  // an engine stricter about names
        const std::wstring path = folder_ / L"latin1.xml";
        // Removes the file of the case before, so the reload below cannot read an older file in
        // place of one that this save did not write.
        platform::RemoveFile(path);
        const HResult saved = RaisedBy([&] { document.save(path); });
        if (c.writable) {
            EXPECT_EQ(saved, kS_OK) << c.where;
        }
        // A refused save ends the case here. One that goes through must belong to a writable case,
        // and the file must load again and give the same root element.
        if (saved != kS_OK) continue;
        EXPECT_TRUE(c.writable) << c.where << " was written: " << ReadBytes(path);
        DomDocument reloaded = Fresh();
        ASSERT_TRUE(reloaded.load(path)) << c.where << ": " << ReadBytes(path);
        // Compares the root elements and not the whole documents. The euro sign, character 8364,
        // must come back as itself although the file can hold it only as a reference.
        EXPECT_EQ(reloaded.get_documentElement().get_xml(), document.get_documentElement().get_xml()) << c.where;
    }
}
#endif

// Saving in an encoding the engine cannot write raises, and says nothing on
// standard error.
TEST_F(XmlDom, ASaveInAnUnwritableEncodingWritesNothingToStandardError) {
    testing::internal::CaptureStderr();
    std::thread fresh([&] {
        ComScope com;
        DomDocument document;
        if (CreateDocument(document) != kS_OK) return;
        BuildResult(document, "X-NO-SUCH-ENCODING");
        // RaisedBy is here to catch the ComError, since an exception that leaves a thread's
        // function ends the whole process. Its result is dropped: this test looks only at what
        // reaches standard error.
        RaisedBy([&] { document.save(folder_ / L"utf7-out.xml"); });
    });
    fresh.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace rvx::xml
