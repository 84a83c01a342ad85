// The libxml2 engine: the same handles and results as the COM DOM.
//
// Every node a handle refers to belongs to a Tree, which the handles share:
// a tree lives as long as its document or any of its nodes is held, so a
// handle never outlives its node, even after the document loaded another
// file. Nodes created but never linked, and nodes taken out of the tree
// (replaced attributes, text replaced by put_text), are freed with the tree.
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formats/xml/com_scope.h"
#include "formats/xml/dom.h"
#include "platform/guarded.h"
#include "platform/platform.h"

namespace rvx::xml {

namespace detail {

struct XPathContextFree {
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
using XPathContext = std::unique_ptr<xmlXPathContext, XPathContextFree>;

struct Tree {
    xmlDocPtr doc = nullptr;
    std::vector<xmlNodePtr> loose;
    // The XPath context of the tree's selections, kept from one to the next
    // and handed on to the tree its document loads next: making one registers
    // every XPath function in a table, most of the cost of a selection (a
    // package scan selects once per file). A selection that finds it in use
    // (another thread) makes one of its own.
    std::mutex xpathLock;
    XPathContext xpath;

    Tree() : doc(xmlNewDoc(BAD_CAST "1.0")) {
        if (!doc) throw ComError(kE_OUTOFMEMORY);
    }
    explicit Tree(xmlDocPtr parsed) : doc(parsed) {}
    ~Tree() {
        std::vector<xmlNodePtr> unlinked;
        for (xmlNodePtr node : loose)
            if (node->parent == nullptr) unlinked.push_back(node);
        std::sort(unlinked.begin(), unlinked.end());
        unlinked.erase(std::unique(unlinked.begin(), unlinked.end()), unlinked.end());
        for (xmlNodePtr node : unlinked) {
            if (node->type == XML_ATTRIBUTE_NODE)
                xmlFreeProp(reinterpret_cast<xmlAttrPtr>(node));
            else
                xmlFreeNode(node);
        }
        xmlFreeDoc(doc);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
};

enum class Kind { Document, Node, List, Map };

struct Object {
    std::atomic<int> refs{1};
    Kind kind;
    std::shared_ptr<Tree> tree;
    xmlNodePtr node = nullptr;      // Node: the node; Map: the element
    std::vector<xmlNodePtr> items;  // List: the selected nodes

    Object(Kind k, std::shared_ptr<Tree> t) : kind(k), tree(std::move(t)) {}
};

void AddRef(Object* object) noexcept { object->refs.fetch_add(1, std::memory_order_relaxed); }
void Release(Object* object) noexcept {
    if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

}  // namespace detail

namespace {

using detail::Kind;
using detail::Object;
using detail::ObjectRef;
using detail::Tree;

constexpr const char* kXmlTarget = "xml";
constexpr HResult kDISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005u);
// A file larger than this is not taken for a document (load gives false).
constexpr std::size_t kMaxDocumentBytes = std::size_t(256) << 20;
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;

constexpr wchar_t kLibxml2LinePrefix[] = L"[ServiceModule00006]libxml2: ";
// A hostile document can make libxml2 report without end; one call into it
// writes at most this many lines.
constexpr int kMaxLibxml2LinesPerCall = 20;
constexpr wchar_t kLibxml2LinesLeftOut[] = L"[ServiceModule00006]libxml2: further messages left out";
// Longer messages are cut there.
constexpr std::size_t kMaxLibxml2LineBytes = 1024;

// libxml2 reports some errors (an input it cannot decode, an output it cannot
// encode) through its handlers of the calling thread, which print to standard
// error unless set; the parse options silence only the parser's own. While
// it lives, this scope sends both handlers' messages to the debug output, and
// then gives the thread its previous handlers back: a handler left set would
// point into this module after it is unloaded.
class Libxml2ErrorRoute {
public:
    Libxml2ErrorRoute()
        : savedGeneric_(xmlGenericError),
          savedGenericContext_(xmlGenericErrorContext),
          savedStructured_(xmlStructuredError),
          savedStructuredContext_(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(this, &Libxml2ErrorRoute::OnGenericMessage);
        xmlSetStructuredErrorFunc(this, &Libxml2ErrorRoute::OnStructuredError);
    }
    ~Libxml2ErrorRoute() {
        Guarded([&] { WriteLine(pending_); });
        xmlSetStructuredErrorFunc(savedStructuredContext_, savedStructured_);
        xmlSetGenericErrorFunc(savedGenericContext_, savedGeneric_);
    }
    Libxml2ErrorRoute(const Libxml2ErrorRoute&) = delete;
    Libxml2ErrorRoute& operator=(const Libxml2ErrorRoute&) = delete;

private:
    // Generic messages may come in pieces: each whole line is written.
    static void OnGenericMessage(void* context, const char* format, ...) {
        char text[kMaxLibxml2LineBytes];
        va_list arguments;
        va_start(arguments, format);
        int length = std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        if (length < 0) return;
        auto* route = static_cast<Libxml2ErrorRoute*>(context);
        Guarded([&] { route->Append(std::string_view(text, std::min<std::size_t>(length, sizeof text - 1))); });
    }
    static void OnStructuredError(void* context, xmlErrorPtr error) {
        if (!error || !error->message) return;
        auto* route = static_cast<Libxml2ErrorRoute*>(context);
        Guarded([&] { route->WriteLine(error->message); });
    }

    void Append(std::string_view text) {
        for (char c : text) {
            if (c != '\n') {
                if (pending_.size() < kMaxLibxml2LineBytes) pending_ += c;
                continue;
            }
            WriteLine(pending_);
            pending_.clear();
        }
    }
    void WriteLine(std::string_view message) {
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);
        if (message.empty() || linesWritten_ > kMaxLibxml2LinesPerCall) return;
        if (++linesWritten_ > kMaxLibxml2LinesPerCall)
            platform::DebugLine(kLibxml2LinesLeftOut);
        else
            platform::DebugLine(kLibxml2LinePrefix + platform::Utf8ToWide(message));
    }

    xmlGenericErrorFunc savedGeneric_;
    void* savedGenericContext_;
    xmlStructuredErrorFunc savedStructured_;
    void* savedStructuredContext_;
    std::string pending_;
    int linesWritten_ = 0;
};

ObjectRef MakeRef(Kind kind, std::shared_ptr<Tree> tree, xmlNodePtr node = nullptr) {
    auto* object = new Object(kind, std::move(tree));
    object->node = node;
    return ObjectRef::Adopt(object);
}

Object* Target(const ObjectRef& ref) {
    if (!ref.get()) throw ComError(kE_POINTER);
    return ref.get();
}

// The node a handle stands for: the document node itself for a document.
xmlNodePtr NodeOf(const Object* object) {
    return object->kind == Kind::Document ? reinterpret_cast<xmlNodePtr>(object->tree->doc) : object->node;
}

ObjectRef NodeRef(const std::shared_ptr<Tree>& tree, xmlNodePtr node) {
    if (!node) return {};
    return MakeRef(Kind::Node, tree, node);
}

const xmlChar* Chars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

std::string ToUtf8(const std::wstring& text) { return platform::WideToUtf8(text); }
// Narrow names and expressions are ANSI code page texts.
std::string NarrowToUtf8(std::string_view text) { return ToUtf8(platform::AnsiToWide(text)); }

struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

// Detaches a node from where it is, keeping it alive with the tree.
void TakeOut(Tree& tree, xmlNodePtr node) {
    if (!node->parent) return;
    xmlUnlinkNode(node);
    tree.loose.push_back(node);
}

void LinkLastChild(xmlNodePtr parent, xmlNodePtr child) {
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

void LinkAttribute(xmlNodePtr element, xmlAttrPtr attribute) {
    attribute->parent = element;
    attribute->next = nullptr;
    attribute->prev = nullptr;
    if (!element->properties) {
        element->properties = attribute;
        return;
    }
    xmlAttrPtr last = element->properties;
    while (last->next) last = last->next;
    last->next = attribute;
    attribute->prev = last;
}

bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (xmlNodePtr at = node; at; at = at->parent)
        if (at == candidate) return true;
    return false;
}

bool HasElementChild(xmlNodePtr parent) {
    for (xmlNodePtr child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) return true;
    return false;
}

// Text content as the COM DOM's text gives it: every descendant text, entity
// references expanded (their content lives in the tree once).
// The walk is bounded: a nested expansion of internal entities could
// otherwise take exponential time even where it adds no text.
constexpr int kMaxTextDepth = 256;
constexpr std::size_t kMaxTextVisits = 4'000'000;
constexpr std::size_t kMaxTextBytes = std::size_t(64) << 20;

// Text content as the COM DOM's text gives it: every descendant text, entity
// references expanded (their content lives in the tree once).
struct TextWalk {
    std::string out;
    std::size_t visits = 0;
    bool firstIsText = false;  // the first piece came from a text node (not CDATA)
    bool lastIsText = false;
    bool any = false;

    void Add(const xmlChar* content, bool isText) {
        if (!content || !*content) return;
        if (!any) firstIsText = isText;
        any = true;
        lastIsText = isText;
        out += reinterpret_cast<const char*>(content);
    }

    void Walk(xmlNodePtr node, int depth) {
        if (depth > kMaxTextDepth) throw ComError(kE_FAIL, L"entity references nested too deeply");
        for (xmlNodePtr child = node->children; child; child = child->next) {
            switch (child->type) {
                case XML_TEXT_NODE: Add(child->content, true); break;
                case XML_CDATA_SECTION_NODE: Add(child->content, false); break;
                case XML_ELEMENT_NODE: Walk(child, depth + 1); break;
                case XML_ENTITY_REF_NODE: {
                    xmlEntityPtr entity = reinterpret_cast<xmlEntityPtr>(child->children);
                    if (entity && entity->type == XML_ENTITY_DECL && entity->etype == XML_INTERNAL_GENERAL_ENTITY)
                        Walk(reinterpret_cast<xmlNodePtr>(entity), depth + 1);
                    break;
                }
                default: break;
            }
            if (++visits > kMaxTextVisits || out.size() > kMaxTextBytes)
                throw ComError(kE_FAIL, L"the text expands beyond the layer's bound");
        }
    }
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An element's text: white space at either end of text nodes is not kept,
// as the COM DOM does when it does not preserve white space.
std::string ElementText(xmlNodePtr node) {
    TextWalk walk;
    walk.Walk(node, 0);
    std::string& text = walk.out;
    std::size_t begin = 0, end = text.size();
    if (walk.firstIsText)
        while (begin < end && IsXmlSpace(text[begin])) ++begin;
    if (walk.lastIsText)
        while (end > begin && IsXmlSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string RawText(xmlNodePtr node) {
    TextWalk walk;
    walk.Walk(node, 0);
    return walk.out;
}

std::string TextOf(xmlNodePtr node) {
    switch (node->type) {
        case XML_ELEMENT_NODE: return ElementText(node);
        case XML_ATTRIBUTE_NODE: return RawText(node);
        default: return node->content ? reinterpret_cast<const char*>(node->content) : std::string();
    }
}

// The value a pseudo-attribute of the "xml" instruction names, e.g. encoding.
std::string PseudoAttribute(const std::string& data, const std::string& name) {
    std::size_t at = 0;
    while ((at = data.find(name, at)) != std::string::npos) {
        std::size_t p = at + name.size();
        // XML allows any white space around the "=", line ends too (found by fuzzing).
        bool starts = at == 0 || IsXmlSpace(data[at - 1]);
        while (p < data.size() && IsXmlSpace(data[p])) ++p;
        if (starts && p < data.size() && data[p] == '=') {
            ++p;
            while (p < data.size() && IsXmlSpace(data[p])) ++p;
            if (p < data.size() && (data[p] == '\'' || data[p] == '"')) {
                std::size_t close = data.find(data[p], p + 1);
                if (close != std::string::npos) return data.substr(p + 1, close - p - 1);
            }
        }
        at += name.size();
    }
    return {};
}

xmlNodePtr XmlInstruction(xmlDocPtr doc) {
    for (xmlNodePtr child = doc->children; child; child = child->next)
        if (child->type == XML_PI_NODE && child->name &&
            std::strcmp(reinterpret_cast<const char*>(child->name), kXmlTarget) == 0)
            return child;
    return nullptr;
}

// The declaration's data as written ("version='1.0' encoding='...'"), when
// the text opens with one (after a UTF-8 byte-order mark).
bool DeclarationData(const char* data, std::size_t size, std::string& declaration) {
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    if (size < 6 || std::memcmp(data, "<?xml", 5) != 0 || !IsXmlSpace(data[5])) return false;
    std::string_view text(data, size);
    std::size_t close = text.find("?>");
    if (close == std::string_view::npos) return false;
    std::size_t begin = 5, end = close;
    while (begin < end && IsXmlSpace(text[begin])) ++begin;
    while (end > begin && IsXmlSpace(text[end - 1])) --end;
    declaration.assign(text.substr(begin, end - begin));
    return true;
}

// The COM DOM keeps a loaded document's declaration as its first child.
void KeepDeclaration(xmlDocPtr doc, const std::string& data) {
    xmlNodePtr instruction = xmlNewDocPI(doc, BAD_CAST kXmlTarget, Chars(data));
    if (!instruction) throw ComError(kE_OUTOFMEMORY);
    if (doc->children)
        xmlAddPrevSibling(doc->children, instruction);
    else
        LinkLastChild(reinterpret_cast<xmlNodePtr>(doc), instruction);
}

// Parses a whole document; null when it is not well-formed. No external
// entity, no external DTD, no network; libxml2's expansion limits stay on.
// `url` (UTF-8, may be null) names the document.
xmlDocPtr Parse(const char* data, std::size_t size, const char* encoding, const char* url = nullptr) {
    // A text that does not fit libxml2's int sizes is refused like a malformed one.
    if (size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    Libxml2ErrorRoute route;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) throw ComError(kE_OUTOFMEMORY);
    xmlDocPtr doc = xmlCtxtReadMemory(context, data, static_cast<int>(size), url, encoding, kParseOptions);
    if (doc && (!context->wellFormed || !xmlDocGetRootElement(doc))) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(context);
    std::string declaration;
    if (doc && DeclarationData(data, size, declaration)) KeepDeclaration(doc, declaration);
    return doc;
}

enum class Style {
    File,  // as the file is saved: no indentation, a line feed after each top-level node
    Text,  // as get_xml gives it: indented with tabs, CR LF line ends
};

struct IndentScope {
    // libxml2 reads its (per-thread) indent string when a save context starts.
    explicit IndentScope(const char* indent) : saved_(xmlTreeIndentString) { xmlTreeIndentString = indent; }
    ~IndentScope() { xmlTreeIndentString = saved_; }
    IndentScope(const IndentScope&) = delete;
    IndentScope& operator=(const IndentScope&) = delete;

private:
    const char* saved_;
};

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}

using XmlBuffer = std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)>;

XmlBuffer NewBuffer() {
    XmlBuffer buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer) throw ComError(kE_OUTOFMEMORY);
    return buffer;
}

using EncodingHandler = std::unique_ptr<xmlCharEncodingHandler, int (*)(xmlCharEncodingHandler*)>;

// Null when libxml2 knows no such encoding.
EncodingHandler FindEncodingHandler(const char* encoding) {
    return EncodingHandler(xmlFindCharEncodingHandler(encoding), xmlCharEncCloseFunc);
}

// The line feed after a top-level node, in the encoding the nodes are written
// in: a bare "\n" byte would break a UTF-16 file in the middle of a character.
void AppendLineFeed(xmlBufferPtr buffer, const char* encoding) {
    const int before = xmlBufferLength(buffer);
    if (EncodingHandler handler = FindEncodingHandler(encoding)) {
        XmlBuffer lineFeed = NewBuffer();
        if (xmlBufferCCat(lineFeed.get(), "\n") == 0) xmlCharEncOutFunc(handler.get(), buffer, lineFeed.get());
    }
    if (xmlBufferLength(buffer) == before) xmlBufferCCat(buffer, "\n");
}

// Whether every character of `text` is written as itself in the handler's
// encoding. libxml2 writes any other one as a character reference, which a
// name, a comment, an instruction or a CDATA section cannot hold: the file
// would not load again, or would read back other text.
bool WrittenAsItself(xmlCharEncodingHandlerPtr handler, const xmlChar* text) {
    if (!text || !*text) return true;
    XmlBuffer in = NewBuffer(), out = NewBuffer(), back = NewBuffer();
    if (xmlBufferCat(in.get(), text) != 0) throw ComError(kE_OUTOFMEMORY);
    if (xmlCharEncOutFunc(handler, out.get(), in.get()) < 0) return false;
    if (xmlCharEncInFunc(handler, back.get(), out.get()) < 0) return false;
    return xmlStrEqual(xmlBufferContent(back.get()), text) != 0;
}

// The texts of `node` that are written without escapes.
bool MarkupWrittenAsItself(xmlCharEncodingHandlerPtr handler, xmlNodePtr node) {
    switch (node->type) {
        case XML_ELEMENT_NODE:
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                if (!WrittenAsItself(handler, attribute->name)) return false;
            return WrittenAsItself(handler, node->name);
        case XML_PI_NODE: return WrittenAsItself(handler, node->name) && WrittenAsItself(handler, node->content);
        case XML_COMMENT_NODE:
        case XML_CDATA_SECTION_NODE: return WrittenAsItself(handler, node->content);
        default: return true;
    }
}

bool IsUnicodeEncoding(const char* encoding) {
    switch (xmlParseCharEncoding(encoding)) {
        case XML_CHAR_ENCODING_UTF8:
        case XML_CHAR_ENCODING_UTF16LE:
        case XML_CHAR_ENCODING_UTF16BE:
        case XML_CHAR_ENCODING_UCS4LE:
        case XML_CHAR_ENCODING_UCS4BE: return true;
        default: return false;
    }
}

// Refuses a save that would write a file which does not read back as the
// document: a name, comment, instruction or CDATA section with a character
// the encoding lacks (found by fuzzing).
void CheckWritableIn(xmlDocPtr doc, const char* encoding) {
    if (IsUnicodeEncoding(encoding)) return;
    EncodingHandler handler = FindEncodingHandler(encoding);
    if (!handler) return;  // Serialise refuses the encoding itself
    std::vector<xmlNodePtr> pending{doc->children};
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        for (; node; node = node->next) {
            if (!MarkupWrittenAsItself(handler.get(), node))
                throw ComError(kE_FAIL, L"the document holds markup its encoding cannot write");
            if (node->type == XML_ELEMENT_NODE && node->children) pending.push_back(node->children);
        }
    }
}

// Serialises `node` in `encoding` without libxml2's own declaration: an "xml"
// instruction node, where the document has one, writes it.
std::string Serialise(xmlNodePtr node, const char* encoding, Style style) {
    Libxml2ErrorRoute route;
    XmlBuffer owned = NewBuffer();
    xmlBufferPtr buffer = owned.get();
    int options = XML_SAVE_NO_DECL | XML_SAVE_AS_XML | (style == Style::Text ? XML_SAVE_FORMAT : 0);
    xmlSaveCtxtPtr save = nullptr;
    {
        IndentScope indent("\t");
        save = xmlSaveToBuffer(buffer, encoding, options);
    }
    if (!save) throw ComError(kE_FAIL, L"the document's encoding is not supported");
    if (node->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr child = node->children; child; child = child->next) {
            xmlSaveTree(save, child);
            xmlSaveFlush(save);
            AppendLineFeed(buffer, encoding);
        }
    } else {
        xmlSaveTree(save, node);
    }
    if (xmlSaveClose(save) < 0) throw ComError(kE_FAIL, L"the document could not be written");
    std::string bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                      static_cast<std::size_t>(xmlBufferLength(buffer)));
    if (node->type == XML_ATTRIBUTE_NODE && !bytes.empty() && bytes.front() == ' ') bytes.erase(0, 1);
    return style == Style::Text ? WithCrLf(bytes) : bytes;
}

// The whole file, unless it is missing, unreadable or larger than the bound.
bool ReadDocumentFile(const std::wstring& path, std::vector<char>& bytes) {
    platform::File file = platform::File::Open(path, platform::FileMode::Read);
    if (!file.IsOpen()) return false;
    char chunk[64 * 1024];
    for (std::size_t got; (got = file.Read(chunk, sizeof chunk)) > 0;) {
        if (bytes.size() + got > kMaxDocumentBytes) return false;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return true;
}

// libxml2 sets up its globals once, before any two threads parse at the same time.
void InitialiseLibxml2Once() {
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
}

void ReplaceTree(Object* document, xmlDocPtr parsed) {
    std::shared_ptr<Tree> next = parsed ? std::make_shared<Tree>(parsed) : std::make_shared<Tree>();
    Tree& previous = *document->tree;
    std::unique_lock<std::mutex> idle(previous.xpathLock, std::try_to_lock);
    if (idle.owns_lock()) next->xpath = std::move(previous.xpath);
    idle = {};
    document->tree = std::move(next);
}

void CheckName(const std::string& name) {
    if (xmlValidateName(Chars(name), 0) != 0)
        throw ComError(kE_FAIL, L"a name contains a character that is not allowed");
}

}  // namespace

ComScope::ComScope() : result_(kS_OK) {}
ComScope::~ComScope() = default;

HResult CreateDocument(DomDocument& handle, const ClassId& documentClass) {
    handle.reset();
    if (std::memcmp(&documentClass, &kClsidDomDocument40, sizeof documentClass) != 0) return kREGDB_E_CLASSNOTREG;
    InitialiseLibxml2Once();
    try {
        handle = DomDocument(MakeRef(Kind::Document, std::make_shared<Tree>()));
        return kS_OK;
    } catch (const std::bad_alloc&) {
        return kE_OUTOFMEMORY;
    } catch (const ComError& error) {
        return error.hr();
    }
}

// ---- node ---------------------------------------------------------------------

DomNode DomNode::appendChild(const DomNode& child) const {
    Object* self = Target(ref_);
    Object* other = child.ref().get();
    if (!other) throw ComError(kE_INVALIDARG);
    xmlNodePtr parent = NodeOf(self);
    xmlNodePtr node = NodeOf(other);
    if (other->kind == Kind::Document || node->type == XML_ATTRIBUTE_NODE || other->tree != self->tree ||
        IsAncestorOrSelf(node, parent))
        throw ComError(kE_INVALIDARG, L"the node cannot be inserted here");
    if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE)
        throw ComError(kE_FAIL, L"this node cannot have children");
    if (parent->type == XML_DOCUMENT_NODE && node->type == XML_ELEMENT_NODE && HasElementChild(parent))
        throw ComError(kE_FAIL, L"only one top level element is allowed in an XML document");
    if (node->parent) {
        xmlUnlinkNode(node);
    }
    LinkLastChild(parent, node);
    return DomNode(NodeRef(self->tree, node));
}

namespace {

xmlNodePtr ContextNode(Object* self) { return NodeOf(self); }

std::vector<xmlNodePtr> Select(Object* self, std::string_view xpath) {
    std::string expression = NarrowToUtf8(xpath);
    Libxml2ErrorRoute route;
    Tree& tree = *self->tree;
    std::unique_lock<std::mutex> kept(tree.xpathLock, std::try_to_lock);
    detail::XPathContext own;
    detail::XPathContext& slot = kept.owns_lock() ? tree.xpath : own;
    if (!slot) slot.reset(xmlXPathNewContext(tree.doc));
    xmlXPathContextPtr context = slot.get();
    if (!context) throw ComError(kE_OUTOFMEMORY);
    // A kept context may come from another document or an earlier selection.
    context->doc = tree.doc;
    context->contextSize = -1;
    context->proximityPosition = -1;
    context->node = ContextNode(self);
    context->error = [](void*, xmlErrorPtr) {};
    xmlXPathObjectPtr result = xmlXPathEvalExpression(Chars(expression), context);
    if (!result) throw ComError(kE_FAIL, L"the expression is not valid XPath");
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> ownedResult(result, xmlXPathFreeObject);
    if (result->type != XPATH_NODESET) throw ComError(kE_FAIL, L"the expression does not give a node set");
    std::vector<xmlNodePtr> nodes;
    if (result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (node->type == XML_NAMESPACE_DECL) continue;
            nodes.push_back(node);
        }
    }
    return nodes;
}

}  // namespace

DomNodeList DomNode::selectNodes(std::string_view xpath) const {
    Object* self = Target(ref_);
    ObjectRef list = MakeRef(Kind::List, self->tree);
    list.get()->items = Select(self, xpath);
    return DomNodeList(list);
}

DomNode DomNode::selectSingleNode(std::string_view xpath) const {
    Object* self = Target(ref_);
    std::vector<xmlNodePtr> nodes = Select(self, xpath);
    return nodes.empty() ? DomNode() : DomNode(NodeRef(self->tree, nodes.front()));
}

void DomNode::put_text(const std::wstring& text) const {
    Object* self = Target(ref_);
    xmlNodePtr node = NodeOf(self);
    std::string value = ToUtf8(text);
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE: {
            while (node->children) TakeOut(*self->tree, node->children);
            xmlNodePtr textNode = xmlNewDocTextLen(self->tree->doc, Chars(value), static_cast<int>(value.size()));
            if (!textNode) throw ComError(kE_OUTOFMEMORY);
            LinkLastChild(node, textNode);
            break;
        }
        case XML_DOCUMENT_NODE: throw ComError(kE_FAIL, L"the text of a document cannot be set");
        default: xmlNodeSetContent(node, Chars(value)); break;
    }
}

std::wstring DomNode::get_nodeTypedValue() const {
    Object* self = Target(ref_);
    xmlNodePtr node = NodeOf(self);
    // The COM DOM gives a null variant, which does not turn into text.
    if (node->type == XML_DOCUMENT_NODE) throw ComError(kDISP_E_TYPEMISMATCH);
    return platform::Utf8ToWide(TextOf(node));
}

DomNamedNodeMap DomNode::get_attributes() const {
    Object* self = Target(ref_);
    xmlNodePtr node = NodeOf(self);
    if (node->type != XML_ELEMENT_NODE) return DomNamedNodeMap();
    return DomNamedNodeMap(MakeRef(Kind::Map, self->tree, node));
}

std::wstring DomNode::get_xml() const {
    Object* self = Target(ref_);
    return platform::Utf8ToWide(Serialise(NodeOf(self), "UTF-8", Style::Text));
}

// ---- element, attribute -------------------------------------------------------

DomAttribute DomElement::setAttributeNode(const DomAttribute& attribute) const {
    Object* self = Target(ref_);
    Object* other = attribute.ref().get();
    if (!other) throw ComError(kE_INVALIDARG);
    xmlNodePtr element = self->node;
    xmlNodePtr node = other->node;
    if (other->tree != self->tree || node->type != XML_ATTRIBUTE_NODE)
        throw ComError(kE_INVALIDARG, L"the attribute cannot be set here");
    if (node->parent == element) return DomAttribute();
    if (node->parent) throw ComError(kE_FAIL, L"the attribute is in use by another element");
    xmlAttrPtr replaced = xmlHasProp(element, node->name);
    ObjectRef replacedRef;
    if (replaced && replaced->type == XML_ATTRIBUTE_NODE) {  // not a DTD's default
        TakeOut(*self->tree, reinterpret_cast<xmlNodePtr>(replaced));
        replacedRef = NodeRef(self->tree, reinterpret_cast<xmlNodePtr>(replaced));
    }
    LinkAttribute(element, reinterpret_cast<xmlAttrPtr>(node));
    return DomAttribute(replacedRef);
}

std::wstring DomAttribute::get_value() const {
    Object* self = Target(ref_);
    return platform::Utf8ToWide(TextOf(self->node));
}

void DomAttribute::put_value(const std::wstring& value) const { put_text(value); }

// ---- list, map ------------------------------------------------------------------

std::int32_t DomNodeList::get_length() const {
    Object* self = Target(ref_);
    return static_cast<std::int32_t>(self->items.size());
}

DomNode DomNodeList::get_item(std::int32_t index) const {
    Object* self = Target(ref_);
    if (index < 0 || static_cast<std::size_t>(index) >= self->items.size()) return DomNode();
    return DomNode(NodeRef(self->tree, self->items[static_cast<std::size_t>(index)]));
}

DomAttribute DomNamedNodeMap::getNamedItem(std::string_view name) const {
    Object* self = Target(ref_);
    std::string itemName = NarrowToUtf8(name);
    xmlAttrPtr attribute = xmlHasProp(self->node, Chars(itemName));
    if (!attribute || attribute->type != XML_ATTRIBUTE_NODE) return DomAttribute();
    return DomAttribute(NodeRef(self->tree, reinterpret_cast<xmlNodePtr>(attribute)));
}

// ---- document -------------------------------------------------------------------

namespace {

// A file's bytes, the encoding found from them, the path as the document's name.
bool LoadFileBytes(Object* document, std::string_view bytes, const std::wstring& path) {
    const std::string url = ToUtf8(path);
    xmlDocPtr parsed = Parse(bytes.data(), bytes.size(), nullptr, url.c_str());
    ReplaceTree(document, parsed);
    return parsed != nullptr;
}

}  // namespace

bool DomDocument::load(const std::wstring& path) const {
    Object* self = Target(ref_);
    std::vector<char> bytes;
    if (!ReadDocumentFile(path, bytes)) bytes.clear();  // an empty text does not load
    return LoadFileBytes(self, std::string_view(bytes.data(), bytes.size()), path);
}

bool DomDocument::loadBytes(std::string_view bytes, const std::wstring& path) const {
    Object* self = Target(ref_);
    return LoadFileBytes(self, bytes.size() > kMaxDocumentBytes ? std::string_view() : bytes, path);
}

bool DomDocument::loadXML(const std::wstring& text) const {
    Object* self = Target(ref_);
    std::string utf8 = ToUtf8(text);
    // The text is already decoded: whatever encoding its declaration names is ignored.
    xmlDocPtr parsed = Parse(utf8.data(), utf8.size(), "UTF-8");
    ReplaceTree(self, parsed);
    return parsed != nullptr;
}

void DomDocument::save(const std::wstring& path) const {
    Object* self = Target(ref_);
    xmlDocPtr doc = self->tree->doc;
    std::string encoding;
    if (xmlNodePtr instruction = XmlInstruction(doc))
        encoding = PseudoAttribute(instruction->content ? reinterpret_cast<const char*>(instruction->content) : "",
                                   "encoding");
    const char* written = encoding.empty() ? "UTF-8" : encoding.c_str();
    CheckWritableIn(doc, written);
    std::string bytes = Serialise(reinterpret_cast<xmlNodePtr>(doc), written, Style::File);
    if (!platform::WriteWholeFile(path, bytes.data(), bytes.size()))
        throw ComError(kE_FAIL, L"the file could not be written");
}

DomElement DomDocument::get_documentElement() const {
    Object* self = Target(ref_);
    xmlNodePtr root = xmlDocGetRootElement(self->tree->doc);
    return DomElement(NodeRef(self->tree, root));
}

namespace {

DomNode Loose(Object* self, xmlNodePtr node) {
    if (!node) throw ComError(kE_OUTOFMEMORY);
    self->tree->loose.push_back(node);
    return DomNode(NodeRef(self->tree, node));
}

}  // namespace

DomNode DomDocument::createProcessingInstruction(std::string_view target, std::string_view data) const {
    Object* self = Target(ref_);
    std::string targetText = NarrowToUtf8(target);
    std::string dataText = NarrowToUtf8(data);
    CheckName(targetText);
    return Loose(self, xmlNewDocPI(self->tree->doc, Chars(targetText), Chars(dataText)));
}

DomElement DomDocument::createElement(std::string_view tagName) const {
    Object* self = Target(ref_);
    std::string name = NarrowToUtf8(tagName);
    CheckName(name);
    return DomElement(Loose(self, xmlNewDocNode(self->tree->doc, nullptr, Chars(name), nullptr)).ref());
}

DomAttribute DomDocument::createAttribute(std::string_view name) const {
    Object* self = Target(ref_);
    std::string attributeName = NarrowToUtf8(name);
    CheckName(attributeName);
    xmlAttrPtr attribute = xmlNewDocProp(self->tree->doc, Chars(attributeName), nullptr);
    return DomAttribute(Loose(self, reinterpret_cast<xmlNodePtr>(attribute)).ref());
}

}  // namespace rvx::xml
