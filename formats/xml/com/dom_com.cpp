// The COM engine: the platform's MSXML 4.0 DOM document reached through COM.
#include <windows.h>
#include <msxml2.h>
#include <objbase.h>
#include <ole2.h>

#include <mutex>
#include <string>

#include "formats/xml/com/com_ptr.h"
#include "formats/xml/com_scope.h"
#include "formats/xml/dom.h"
#include "platform/common/no_destructor.h"

namespace rvx::xml {
namespace {

using com::ComPtr;
using com::UniqueBstr;
using com::UniqueVariant;

// mingw-w64's uuid library lacks this one; its published value.
constexpr IID kIidXmlDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// In-process server, in-process handler and local server together.
constexpr DWORD kCreationContexts = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// msxml under Wine parses with a libxml2 built without thread support: its
// last error and the rest of its state are one for all threads, and two
// threads meeting parse errors at once (a package scan loads every file of
// the folder) free the same error text twice; the heap breaks and a later
// allocation crashes. So the module enters msxml on one thread at a time,
// releases included. Recursive: a call may drop a handle it replaces.
class DomCall {
public:
    // Takes the lock for the life of the object. The handle methods below declare it as their
    // first local, so C++ destroys it last and the COM pointers, strings and variants declared
    // after it are released while the lock is still held, also when an exception leaves the
    // method.
    DomCall() : guard_(Lock()) {}
    DomCall(const DomCall&) = delete;
    DomCall& operator=(const DomCall&) = delete;

private:
    static std::recursive_mutex& Lock() {
        static platform::NoDestructor<std::recursive_mutex> lock;  // outlives every static user
        return *lock;
    }

    std::lock_guard<std::recursive_mutex> guard_;
};

// Copied field by field, since ClassId is a separate type from the Windows CLSID.
CLSID ToClsid(const ClassId& id) {
    CLSID clsid;
    clsid.Data1 = id.data1;
    clsid.Data2 = id.data2;
    clsid.Data3 = id.data3;
    for (int i = 0; i < 8; ++i) clsid.Data4[i] = id.data4[i];
    return clsid;
}

// A plain cast: no QueryInterface and no added reference. It holds only when the stored pointer is
// a T or an interface derived from T. An IXMLDOMElement pointer can be used as IXMLDOMNode, for
// instance, because the derived interface begins with the base's methods.
template <typename T>
T* As(const detail::ObjectRef& ref) {
    return reinterpret_cast<T*>(ref.get());
}

// Moves the one reference out of `pointer` into the handle, so the count does not change and
// `pointer` is empty afterwards. A null pointer is passed on as null; that is how "nothing found"
// reaches the caller.
template <typename T>
detail::ObjectRef Adopt(ComPtr<T>& pointer) {
    return detail::ObjectRef::Adopt(reinterpret_cast<detail::Object*>(pointer.detach()));
}

// The error rule: a failing call raises ComError with its HRESULT and the
// thread's error information when the object supports it for `iid`.
void Check(HRESULT hr, IUnknown* object, REFIID iid) {
    // S_FALSE counts as success, so a lookup that finds nothing passes here with its out pointer
    // still null.
    if (SUCCEEDED(hr)) return;
    ComPtr<ISupportErrorInfo> support;
    std::wstring description;
    bool hasInfo = false;
    // Asked first because error information belongs to the thread, not the object: without this
    // test a text left by some other call could be reported. S_FALSE means "not supported", hence
    // the comparison with S_OK rather than SUCCEEDED.
    if (object && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, support.put_void())) &&
        support->InterfaceSupportsErrorInfo(iid) == S_OK) {
        ComPtr<IErrorInfo> info;
        // GetErrorInfo also clears the thread's error object, so the information can be fetched
        // only once. It returns S_FALSE when there is none.
        if (GetErrorInfo(0, info.put()) == S_OK && info) {
            // Set before the description is fetched: a ComError may say it has information and
            // still carry an empty text.
            hasInfo = true;
            UniqueBstr text;
            if (SUCCEEDED(info->GetDescription(text.put()))) description = text.text();
        }
    }
    throw ComError(hr, description, hasInfo);
}

// For the object a method is called on: a null handle becomes ComError(E_POINTER) instead of a
// call through a null pointer. Arguments go through As, which lets null pass to the DOM.
template <typename T>
T* Target(const detail::ObjectRef& ref) {
    if (!ref.get()) throw ComError(kE_POINTER);
    return As<T>(ref);
}

// Narrow literal to DOM string through the system ANSI code page, over the
// whole text including its terminating zero.
UniqueBstr NarrowToBstr(std::string_view text) {
    // A string_view need not end in a zero, so the copy supplies one.
    std::string zeroTerminated(text);
    // Counting the terminator keeps the length at 1 or more, as MultiByteToWideChar fails on a
    // length of 0; an empty text therefore converts like any other. For "abc" the length is 4,
    // `wide` becomes 4, and the resize below leaves 3 characters.
    int length = static_cast<int>(zeroTerminated.size()) + 1;
    int wide = MultiByteToWideChar(CP_ACP, 0, zeroTerminated.c_str(), length, nullptr, 0);
    if (wide <= 0) throw ComError(HResultFromWin32(static_cast<std::int32_t>(GetLastError())));
    std::wstring converted(static_cast<std::size_t>(wide), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, zeroTerminated.c_str(), length, converted.data(), wide) <= 0)
        throw ComError(HResultFromWin32(static_cast<std::int32_t>(GetLastError())));
    // Drops the converted terminator. SysAllocStringLen adds its own, and one kept here would
    // count as part of the BSTR's length.
    converted.resize(static_cast<std::size_t>(wide) - 1);
    return UniqueBstr(converted);
}

// Variant to text: its type changed to a string (flags 0).
std::wstring VariantText(UniqueVariant& value) {
    // Source and destination are the same variant, which the call allows; the old content is
    // freed. A value with no string form, such as VT_NULL, fails and is raised.
    HRESULT hr = VariantChangeType(&value.get(), &value.get(), 0, VT_BSTR);
    if (FAILED(hr)) throw ComError(hr);
    // The variant still owns this string, so it is copied before `value` is cleared. A null BSTR
    // stands for an empty string.
    BSTR text = V_BSTR(&value.get());
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// Sets a second-level property where the DOM knows it; one it refuses is left.
void TrySetProperty(IXMLDOMDocument* document, const wchar_t* name, UniqueVariant& value) {
    // Neither a document without IXMLDOMDocument2 nor a property it refuses is reported, so
    // creation goes on. Only a failed string allocation raises, and CreateDocument catches that.
    ComPtr<IXMLDOMDocument2> document2;
    if (FAILED(document->QueryInterface(kIidXmlDomDocument2, document2.put_void()))) return;
    UniqueBstr propertyName(name);
    document2->setProperty(propertyName.get(), value.get());
}

// Documents come from outside: load synchronously, resolve no external
// entities, validate against no DTD, and refuse a DTD where the DOM can.
HRESULT Harden(IXMLDOMDocument* document) {
    // With async off, load returns after parsing has ended, so its result is final and the tree
    // can be read at once. These three settings are required: the first failure skips the rest and
    // CreateDocument gives up the document.
    HRESULT hr = document->put_async(VARIANT_FALSE);
    if (SUCCEEDED(hr)) hr = document->put_resolveExternals(VARIANT_FALSE);
    if (SUCCEEDED(hr)) hr = document->put_validateOnParse(VARIANT_FALSE);
    if (FAILED(hr)) return hr;
    UniqueVariant on;
    V_VT(&on.get()) = VT_BOOL;
    V_BOOL(&on.get()) = VARIANT_TRUE;
    TrySetProperty(document, L"ProhibitDTD", on);
    // Makes selectNodes and selectSingleNode read their expressions as XPath also for a document
    // class whose default is the older XSL Pattern language, such as MSXML 3.0.
    UniqueVariant xpath;
    UniqueVariant::MakeString(xpath, L"XPath");
    TrySetProperty(document, L"SelectionLanguage", xpath);
    return S_OK;
}

}  // namespace

namespace detail {
// Any COM interface begins with the methods of IUnknown, so the count can be changed without
// knowing which interface the handle holds. `object` must not be null.
void AddRef(Object* object) noexcept {
    DomCall call;
    reinterpret_cast<IUnknown*>(object)->AddRef();
}
// The last release destroys the DOM object, which is work inside msxml and so needs the lock. When
// a method drops a handle while holding the lock, the same thread enters it a second time here.
void Release(Object* object) noexcept {
    DomCall call;
    reinterpret_cast<IUnknown*>(object)->Release();
}
}  // namespace detail

// Joins the calling thread to a single-threaded apartment. The result is kept because COM wants
// CoUninitialize only after a successful CoInitialize, and on the same thread. Interfaces must be
// released before that, so an owner declares its scope ahead of its handles, as CVPLConfig does.
ComScope::ComScope() : result_(CoInitialize(nullptr)) {}
ComScope::~ComScope() {
    if (initialized()) CoUninitialize();
}

// Reports failure by its return value, not by raising ComError. The handle is emptied first and
// filled only at the end, so a failure at any step leaves it null, which is the state
// CVPLConfig::LoadVpl tests for.
HResult CreateDocument(DomDocument& handle, const ClassId& documentClass) {
    handle.reset();
    try {
        ComPtr<IUnknown> unknown;
        CLSID clsid = ToClsid(documentClass);
        HRESULT hr = CoCreateInstance(clsid, nullptr, kCreationContexts, IID_IUnknown, unknown.put_void());
        if (FAILED(hr)) return hr;
        // Puts an object that a server may hand out merely loaded into the running state; one
        // without IRunnableObject is left as it is and S_OK comes back.
        hr = OleRun(unknown.get());
        if (FAILED(hr)) return hr;
        ComPtr<IXMLDOMDocument> document;
        hr = unknown->QueryInterface(IID_IXMLDOMDocument, document.put_void());
        if (FAILED(hr)) return hr;
        hr = Harden(document.get());
        if (FAILED(hr)) return hr;
        // Reached only with the settings applied, so callers never get a document with the default
        // ones. `unknown` drops its own reference when the block ends.
        handle = DomDocument(Adopt(document));
        return S_OK;
    } catch (const ComError& error) {
        return error.hr();
    }
}

// ---- IXMLDOMNode ------------------------------------------------------------

DomNode DomNode::appendChild(const DomNode& child) const {
    // The child may come from a create method of the document or already stand in the tree, in
    // which case the DOM moves it. A null child is passed on, and the DOM's failure is raised by
    // Check.
    DomCall call;
    IXMLDOMNode* node = Target<IXMLDOMNode>(ref_);
    ComPtr<IXMLDOMNode> appended;
    Check(node->appendChild(As<IXMLDOMNode>(child.ref()), appended.put()), node, IID_IXMLDOMNode);
    return DomNode(Adopt(appended));
}

// A path starting with "//" searches from the document's root whichever node it is called on. No
// match gives an empty list of length 0, not an error; a malformed expression raises ComError.
DomNodeList DomNode::selectNodes(std::string_view xpath) const {
    DomCall call;
    IXMLDOMNode* node = Target<IXMLDOMNode>(ref_);
    UniqueBstr expression = NarrowToBstr(xpath);
    ComPtr<IXMLDOMNodeList> list;
    Check(node->selectNodes(expression.get(), list.put()), node, IID_IXMLDOMNode);
    return DomNodeList(Adopt(list));
}

// Without a match the DOM answers S_FALSE and a null node, so the result is a null handle; using
// it as a target raises E_POINTER.
DomNode DomNode::selectSingleNode(std::string_view xpath) const {
    DomCall call;
    IXMLDOMNode* node = Target<IXMLDOMNode>(ref_);
    UniqueBstr expression = NarrowToBstr(xpath);
    ComPtr<IXMLDOMNode> found;
    Check(node->selectSingleNode(expression.get(), found.put()), node, IID_IXMLDOMNode);
    return DomNode(Adopt(found));
}

// On an element this replaces all its children with a single text node.
void DomNode::put_text(const std::wstring& text) const {
    DomCall call;
    IXMLDOMNode* node = Target<IXMLDOMNode>(ref_);
    UniqueBstr value(text);
    Check(node->put_text(value.get()), node, IID_IXMLDOMNode);
}

std::wstring DomNode::get_nodeTypedValue() const {
    DomCall call;
    IXMLDOMNode* node = Target<IXMLDOMNode>(ref_);
    UniqueVariant value;
    Check(node->get_nodeTypedValue(value.put()), node, IID_IXMLDOMNode);
    return VariantText(value);
}

// Node kinds that have no attributes yield a null map, and getNamedItem on that raises E_POINTER.
DomNamedNodeMap DomNode::get_attributes() const {
    DomCall call;
    IXMLDOMNode* node = Target<IXMLDOMNode>(ref_);
    ComPtr<IXMLDOMNamedNodeMap> map;
    Check(node->get_attributes(map.put()), node, IID_IXMLDOMNode);
    return DomNamedNodeMap(Adopt(map));
}

std::wstring DomNode::get_xml() const {
    DomCall call;
    IXMLDOMNode* node = Target<IXMLDOMNode>(ref_);
    UniqueBstr text;
    Check(node->get_xml(text.put()), node, IID_IXMLDOMNode);
    return text.text();
}

// ---- IXMLDOMElement, IXMLDOMAttribute -----------------------------------------

DomAttribute DomElement::setAttributeNode(const DomAttribute& attribute) const {
    // Returns the attribute of the same name that was displaced, or a null handle when there was
    // none.
    DomCall call;
    IXMLDOMElement* element = Target<IXMLDOMElement>(ref_);
    ComPtr<IXMLDOMAttribute> replaced;
    Check(element->setAttributeNode(As<IXMLDOMAttribute>(attribute.ref()), replaced.put()), element,
          IID_IXMLDOMElement);
    return DomAttribute(Adopt(replaced));
}

std::wstring DomAttribute::get_value() const {
    DomCall call;
    IXMLDOMAttribute* attribute = Target<IXMLDOMAttribute>(ref_);
    UniqueVariant value;
    Check(attribute->get_value(value.put()), attribute, IID_IXMLDOMAttribute);
    return VariantText(value);
}

void DomAttribute::put_value(const std::wstring& value) const {
    DomCall call;
    IXMLDOMAttribute* attribute = Target<IXMLDOMAttribute>(ref_);
    UniqueVariant text;
    UniqueVariant::MakeString(text, value);
    Check(attribute->put_value(text.get()), attribute, IID_IXMLDOMAttribute);
}

// ---- IXMLDOMNodeList, IXMLDOMNamedNodeMap ----------------------------------------

std::int32_t DomNodeList::get_length() const {
    // `long` has 32 bits on Windows, so the cast loses nothing.
    DomCall call;
    IXMLDOMNodeList* list = Target<IXMLDOMNodeList>(ref_);
    long length = 0;
    Check(list->get_length(&length), list, IID_IXMLDOMNodeList);
    return static_cast<std::int32_t>(length);
}

// Indexes start at 0. One past the end is no error to the DOM: it yields a null handle, so loops
// must stop below get_length, as GetFwFile does.
DomNode DomNodeList::get_item(std::int32_t index) const {
    DomCall call;
    IXMLDOMNodeList* list = Target<IXMLDOMNodeList>(ref_);
    ComPtr<IXMLDOMNode> node;
    Check(list->get_item(index, node.put()), list, IID_IXMLDOMNodeList);
    return DomNode(Adopt(node));
}

DomAttribute DomNamedNodeMap::getNamedItem(std::string_view name) const {
    DomCall call;
    IXMLDOMNamedNodeMap* map = Target<IXMLDOMNamedNodeMap>(ref_);
    UniqueBstr itemName = NarrowToBstr(name);
    ComPtr<IXMLDOMNode> node;
    Check(map->getNamedItem(itemName.get(), node.put()), map, IID_IXMLDOMNamedNodeMap);
    if (!node) return DomAttribute();
    ComPtr<IXMLDOMAttribute> attribute;
    // The map hands out IXMLDOMNode pointers, while a DomAttribute must hold an IXMLDOMAttribute
    // for the casts in As to hold, so the interface is asked for. An item that is not an attribute
    // counts as absent; other failures are raised.
    HRESULT hr = node->QueryInterface(IID_IXMLDOMAttribute, attribute.put_void());
    if (hr == E_NOINTERFACE) return DomAttribute();
    if (FAILED(hr)) throw ComError(hr);
    return DomAttribute(Adopt(attribute));
}

// ---- IXMLDOMDocument ----------------------------------------------------------

namespace {

bool LoadFrom(IXMLDOMDocument* document, UniqueVariant& source) {
    VARIANT_BOOL loaded = VARIANT_FALSE;
    Check(document->load(source.get(), &loaded), document, IID_IXMLDOMDocument);
    return loaded == VARIANT_TRUE;
}

}  // namespace

bool DomDocument::load(const std::wstring& path) const {
    DomCall call;
    IXMLDOMDocument* document = Target<IXMLDOMDocument>(ref_);
    UniqueVariant source;
    UniqueVariant::MakeString(source, path);
    return LoadFrom(document, source);
}

// An array of bytes, not a text: the DOM finds the encoding from the bytes as
// its load by path does (loadXML of a decoded text would not).
bool DomDocument::loadBytes(std::string_view bytes, const std::wstring& /*path*/) const {
    DomCall call;
    IXMLDOMDocument* document = Target<IXMLDOMDocument>(ref_);
    UniqueVariant source;
    UniqueVariant::MakeBytes(source, bytes);
    return LoadFrom(document, source);
}

// Empty text does not parse: the result is false and the document is left empty, which LoadVpl
// uses to discard the previous file's content.
bool DomDocument::loadXML(const std::wstring& text) const {
    DomCall call;
    IXMLDOMDocument* document = Target<IXMLDOMDocument>(ref_);
    UniqueBstr source(text);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    Check(document->loadXML(source.get(), &loaded), document, IID_IXMLDOMDocument);
    return loaded == VARIANT_TRUE;
}

void DomDocument::save(const std::wstring& path) const {
    DomCall call;
    IXMLDOMDocument* document = Target<IXMLDOMDocument>(ref_);
    UniqueVariant target;
    UniqueVariant::MakeString(target, path);
    Check(document->save(target.get()), document, IID_IXMLDOMDocument);
}

// A document without content has no root; the handle is then null and selectNodes on it raises
// E_POINTER.
DomElement DomDocument::get_documentElement() const {
    DomCall call;
    IXMLDOMDocument* document = Target<IXMLDOMDocument>(ref_);
    ComPtr<IXMLDOMElement> root;
    Check(document->get_documentElement(root.put()), document, IID_IXMLDOMDocument);
    return DomElement(Adopt(root));
}

// The new node belongs to the document but is not in its tree until appendChild places it; the
// same goes for createElement.
DomNode DomDocument::createProcessingInstruction(std::string_view target, std::string_view data) const {
    DomCall call;
    IXMLDOMDocument* document = Target<IXMLDOMDocument>(ref_);
    UniqueBstr targetText = NarrowToBstr(target);
    UniqueBstr dataText = NarrowToBstr(data);
    ComPtr<IXMLDOMProcessingInstruction> instruction;
    Check(document->createProcessingInstruction(targetText.get(), dataText.get(), instruction.put()), document,
          IID_IXMLDOMDocument);
    return DomNode(Adopt(instruction));
}

DomElement DomDocument::createElement(std::string_view tagName) const {
    DomCall call;
    IXMLDOMDocument* document = Target<IXMLDOMDocument>(ref_);
    UniqueBstr name = NarrowToBstr(tagName);
    ComPtr<IXMLDOMElement> element;
    Check(document->createElement(name.get(), element.put()), document, IID_IXMLDOMDocument);
    return DomElement(Adopt(element));
}

// Attributes are attached with setAttributeNode, not appendChild, usually after put_value has
// given them their text.
DomAttribute DomDocument::createAttribute(std::string_view name) const {
    DomCall call;
    IXMLDOMDocument* document = Target<IXMLDOMDocument>(ref_);
    UniqueBstr attributeName = NarrowToBstr(name);
    ComPtr<IXMLDOMAttribute> attribute;
    Check(document->createAttribute(attributeName.get(), attribute.put()), document, IID_IXMLDOMDocument);
    return DomAttribute(Adopt(attribute));
}

}  // namespace rvx::xml
