#pragma once
// The XML document access layer: reference-counted handles over one DOM,
// one handle type per DOM interface the module uses. Each operation hands its
// result back directly and raises ComError when the DOM call fails; calling
// through a null handle raises ComError with E_POINTER before anything else.
//
// Two engines stand behind these declarations, chosen at build time: the
// platform's COM DOM (the MSXML 4.0 DOM document class) on Windows, libxml2
// elsewhere. Both give the same results for the operations below; where they
// differ is written down in docs/xml.md.
//
// Names and XPath expressions are narrow texts (converted with the system
// ANSI code page); element text, attribute values and file paths are wide.
// Typed values come back converted to text.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "formats/xml/com_error.h"
#include "formats/xml/com_scope.h"

namespace rvx::xml {

// A COM class identifier in its published form.
struct ClassId {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// {88D969C0-F192-11D4-A65F-0040963251E5}, the MSXML 4.0 DOM document.
constexpr ClassId kClsidDomDocument40 = {0x88D969C0, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

namespace detail {

// The engine's object behind a handle: a COM interface pointer on Windows,
// a reference-counted node holder on libxml2. Only the engine looks inside.
struct Object;
void AddRef(Object* object) noexcept;
void Release(Object* object) noexcept;

// Owns one reference; copying adds one, assigning releases the old one.
class ObjectRef {
public:
    ObjectRef() noexcept = default;
    // Takes over a reference the engine already holds for us.
    static ObjectRef Adopt(Object* object) noexcept {
        ObjectRef ref;
        ref.object_ = object;
        return ref;
    }
    ObjectRef(const ObjectRef& other) noexcept : object_(other.object_) {
        if (object_) AddRef(object_);
    }
    ObjectRef(ObjectRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ObjectRef& operator=(ObjectRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ObjectRef() { reset(); }

    void reset() noexcept {
        if (object_) Release(object_);
        object_ = nullptr;
    }
    Object* get() const noexcept { return object_; }

private:
    Object* object_ = nullptr;
};

}  // namespace detail

class DomNodeList;
class DomNamedNodeMap;
class DomAttribute;
class DomElement;

// IXMLDOMNode. May be null.
class DomNode {
public:
    DomNode() noexcept = default;

    bool isNull() const noexcept { return ref_.get() == nullptr; }
    explicit operator bool() const noexcept { return !isNull(); }
    void reset() noexcept { ref_.reset(); }

    // Appends `child` (moving it when it already has a parent); hands back the appended node.
    DomNode appendChild(const DomNode& child) const;
    // Every match in document order; an empty list when nothing matches.
    DomNodeList selectNodes(std::string_view xpath) const;
    // The first match, or a null node when nothing matches (no error).
    DomNode selectSingleNode(std::string_view xpath) const;
    // Replaces the node's text content.
    void put_text(const std::wstring& text) const;
    // The node's typed value in text form (an element's text; empty when it has none).
    std::wstring get_nodeTypedValue() const;
    // The element's attribute map (null for a node that has none).
    DomNamedNodeMap get_attributes() const;
    // The node and everything below it as one text (for the document: the whole document).
    std::wstring get_xml() const;

    const detail::ObjectRef& ref() const noexcept { return ref_; }
    explicit DomNode(detail::ObjectRef ref) noexcept : ref_(std::move(ref)) {}

protected:
    detail::ObjectRef ref_;
};

// IXMLDOMElement.
class DomElement : public DomNode {
public:
    DomElement() noexcept = default;
    explicit DomElement(detail::ObjectRef ref) noexcept : DomNode(std::move(ref)) {}

    // Sets `attribute` on the element; hands back the attribute it replaced (null when none).
    DomAttribute setAttributeNode(const DomAttribute& attribute) const;
};

// IXMLDOMAttribute.
class DomAttribute : public DomNode {
public:
    DomAttribute() noexcept = default;
    explicit DomAttribute(detail::ObjectRef ref) noexcept : DomNode(std::move(ref)) {}

    std::wstring get_value() const;
    void put_value(const std::wstring& value) const;
};

// IXMLDOMNodeList.
class DomNodeList {
public:
    DomNodeList() noexcept = default;
    explicit DomNodeList(detail::ObjectRef ref) noexcept : ref_(std::move(ref)) {}

    bool isNull() const noexcept { return ref_.get() == nullptr; }
    explicit operator bool() const noexcept { return !isNull(); }
    void reset() noexcept { ref_.reset(); }

    std::int32_t get_length() const;
    // The node at `index` (from 0); a null node for an index below 0 or from
    // the length on (the COM DOM answers S_FALSE there), nothing raised.
    DomNode get_item(std::int32_t index) const;

    const detail::ObjectRef& ref() const noexcept { return ref_; }

private:
    detail::ObjectRef ref_;
};

// IXMLDOMNamedNodeMap.
class DomNamedNodeMap {
public:
    DomNamedNodeMap() noexcept = default;
    explicit DomNamedNodeMap(detail::ObjectRef ref) noexcept : ref_(std::move(ref)) {}

    bool isNull() const noexcept { return ref_.get() == nullptr; }
    explicit operator bool() const noexcept { return !isNull(); }
    void reset() noexcept { ref_.reset(); }

    // The attribute of that name, or a null attribute when there is none.
    DomAttribute getNamedItem(std::string_view name) const;

    const detail::ObjectRef& ref() const noexcept { return ref_; }

private:
    detail::ObjectRef ref_;
};

// IXMLDOMDocument. A document loads synchronously, never resolves external
// entities, never loads an external DTD and never reaches the network.
class DomDocument : public DomNode {
public:
    DomDocument() noexcept = default;
    explicit DomDocument(detail::ObjectRef ref) noexcept : DomNode(std::move(ref)) {}

    // Replaces the content with the file at `path`; false (no error) when the
    // file is missing, unreadable or not well-formed, leaving the document empty.
    bool load(const std::wstring& path) const;
    // The same from the bytes of the file at `path` as read: the encoding is
    // found from the bytes as `load` finds it, so both give one document.
    // `path` names the document (libxml2 takes it as the base; the COM DOM
    // keeps none for bytes). An empty text does not load.
    bool loadBytes(std::string_view bytes, const std::wstring& path) const;
    // The same from a whole document as text.
    bool loadXML(const std::wstring& text) const;
    // Writes the document to `path`, creating or replacing it, in the encoding
    // its "xml" processing instruction names (UTF-8 when it names none).
    void save(const std::wstring& path) const;
    // The root element; null when the document is empty.
    DomElement get_documentElement() const;
    DomNode createProcessingInstruction(std::string_view target, std::string_view data) const;
    DomElement createElement(std::string_view tagName) const;
    DomAttribute createAttribute(std::string_view name) const;
};

// Releases what `handle` holds, then creates a fresh document of class
// `documentClass` into it. On failure the handle stays null and the failing
// HRESULT comes back; nothing is raised. The libxml2 engine knows only the
// MSXML 4.0 class; any other gives REGDB_E_CLASSNOTREG.
HResult CreateDocument(DomDocument& handle, const ClassId& documentClass = kClsidDomDocument40);

}  // namespace rvx::xml
