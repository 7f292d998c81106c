/*
 * Parses XML bytes with libxml2 and looks up elements, attributes and text in the resulting tree.
 * Load reads a file and passes it to LoadBytes, which replaces the tree the document owns.
 * Elements only wrap node pointers into that tree, so they dangle once it is freed by another load
 * or the destructor. Names are compared in UTF-8 as prefix:local, by the prefix as written and not
 * by namespace URI.
 */
#include "platform/xml/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/base/strings.h"
#include "platform/fs/files.h"

namespace platform::xml {
namespace {

// Book files are small; anything larger is not a container, package or navigation file.
constexpr size_t kMaxXmlBytes = size_t{64} << 20;

std::string QualifiedName(const xmlNode* n) {
    std::string name(reinterpret_cast<const char*>(n->name));
    // An element in a default namespace has no prefix and goes by its bare local name.
    if (n->ns && n->ns->prefix) return std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + name;
    return name;
}

std::string QualifiedName(const xmlAttr* a) {
    std::string name(reinterpret_cast<const char*>(a->name));
    if (a->ns && a->ns->prefix) return std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + name;
    return name;
}

bool IsElement(const xmlNode* n) {
    return n && n->type == XML_ELEMENT_NODE;
}

// The next node in document order below root, or null when the walk leaves root.
xmlNode* NextInTree(xmlNode* n, const xmlNode* root, bool enterChildren = true) {
    // Only elements are entered: an entity reference's children lead to the entity's declaration,
    // and climbing from there would leave the tree.
    if (enterChildren && n->type == XML_ELEMENT_NODE && n->children) return n->children;
    // Climbs until an ancestor has a next sibling, but never past root, whose own siblings are
    // outside the walk.
    while (n && n != root) {
        if (n->next) return n->next;
        n = n->parent;
    }
    return nullptr;
}

std::u16string Trimmed(std::u16string s) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace

std::u16string XmlElement::Name() const {
    return node_ ? Utf8ToUtf16(QualifiedName(node_)) : std::u16string();
}

std::optional<std::u16string> XmlElement::Attribute(std::u16string_view qualifiedName) const {
    if (!node_) return std::nullopt;
    const std::string want = Utf16ToUtf8(qualifiedName);
    for (xmlAttr* a = node_->properties; a; a = a->next) {
        if (QualifiedName(a) != want) continue;
        xmlChar* v = xmlNodeListGetString(node_->doc, a->children, 1);
        // A null string becomes an empty value, so nullopt is left to mean that the attribute is
        // absent.
        std::u16string out = v ? Utf8ToUtf16(reinterpret_cast<const char*>(v)) : std::u16string();
        xmlFree(v);
        return out;
    }
    return std::nullopt;
}

std::u16string XmlElement::Text() const {
    if (!node_) return {};
    std::string text;
    for (xmlNode* n = node_->children; n; n = NextInTree(n, node_)) {
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            text += reinterpret_cast<const char*>(n->content);
    }
    // Trimmed only after joining, so blanks between the pieces of nested elements survive.
    return Trimmed(Utf8ToUtf16(text));
}

XmlElement XmlElement::Child(std::u16string_view path) const {
    xmlNode* at = node_;
    size_t start = 0;
    // Each round resolves one path segment: for "a/b" start goes 0, 2, 4 and the loop ends as 4
    // exceeds the length 3. The first match at each level is final, so a second "a" is not tried
    // when the first lacks "b".
    while (at && start <= path.size()) {
        size_t end = path.find(u'/', start);
        if (end == std::u16string_view::npos) end = path.size();
        const std::string want = Utf16ToUtf8(path.substr(start, end - start));
        xmlNode* found = nullptr;
        for (xmlNode* c = at->children; c && !found; c = c->next)
            if (IsElement(c) && QualifiedName(c) == want) found = c;
        at = found;
        start = end + 1;
    }
    return XmlElement(at);
}

std::vector<XmlElement> XmlElement::Children(std::u16string_view qualifiedName) const {
    std::vector<XmlElement> out;
    if (!node_) return out;
    const std::string want = Utf16ToUtf8(qualifiedName);
    for (xmlNode* c = node_->children; c; c = c->next)
        if (IsElement(c) && QualifiedName(c) == want) out.emplace_back(c);
    return out;
}

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() {
    Free();
}

void XmlDocument::Free() {
    if (doc_) xmlFreeDoc(doc_);
    // Reset so that a repeated call does not free the tree twice.
    doc_ = nullptr;
}

bool XmlDocument::Load(std::u16string_view path) {
    // Freed before reading, so a file that can't be read leaves the document empty instead of
    // holding the old tree.
    Free();
    std::optional<std::string> bytes = ReadFileBytes(path, kMaxXmlBytes);
    return bytes && LoadBytes(*bytes);
}

bool XmlDocument::LoadBytes(std::string_view bytes) {
    Free();
    // This bound also keeps the size within the int that the parser call takes.
    if (bytes.size() > kMaxXmlBytes) return false;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return false;
    // No network, no DTD, no entity substitution, no messages on stderr.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    // Read before the context is freed; the tree itself outlives the context.
    const bool wellFormed = ctxt->wellFormed != 0;
    xmlFreeParserCtxt(ctxt);
    if (!doc || !wellFormed || !xmlDocGetRootElement(doc)) {
        if (doc) xmlFreeDoc(doc);
        return false;
    }
    doc_ = doc;
    return true;
}

std::vector<XmlElement> XmlDocument::ElementsByTagName(std::u16string_view qualifiedName) const {
    std::vector<XmlElement> out;
    xmlNode* root = doc_ ? xmlDocGetRootElement(doc_) : nullptr;
    if (!root) return out;
    const std::string want = Utf16ToUtf8(qualifiedName);
    // With a null root the walk starts at the root element, which can match too, and ends when it
    // climbs past the document node.
    for (xmlNode* n = root; n; n = NextInTree(n, nullptr))
        if (IsElement(n) && QualifiedName(n) == want) out.emplace_back(n);
    return out;
}

std::vector<XmlElement> XmlDocument::Descendants(std::u16string_view parentAndChild) const {
    std::vector<XmlElement> out;
    const size_t slash = parentAndChild.find(u'/');
    if (slash == std::u16string_view::npos) return ElementsByTagName(parentAndChild);
    const std::u16string_view childName = parentAndChild.substr(slash + 1);
    // Results are grouped by parent, so with nested parents of the same name the outer one's
    // direct children come first, even those that stand later in the document.
    for (const XmlElement& parent : ElementsByTagName(parentAndChild.substr(0, slash)))
        for (XmlElement& c : parent.Children(childName))
            out.push_back(c);
    return out;
}

} // namespace platform::xml
