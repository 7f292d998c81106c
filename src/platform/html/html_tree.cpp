// Building a document's node tree: XHTML through libxml2 when it is well-formed, everything else through
// gumbo; then, in HTML, the older shape of the elements an older engine did not know. Every walk here
// keeps its own stack, so a deep document costs memory, never the thread's stack.
#include <gumbo.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>

#include "platform/base/strings.h"
#include "platform/html/html_document.h"
#include "platform/html/html_nesting.h"
#include "platform/html/html_text.h"

namespace platform::html {

namespace {

// Names are in upper case because they are compared with the names FromGumbo makes for an HTML
// document. An end node such as "/NAV" matches none of them, so it is not taken for an element to
// reshape.
constexpr std::array<std::u16string_view, 21> kOlderShape{
    u"ARTICLE", u"ASIDE",  u"BDI",     u"DATA",     u"DETAILS", u"DIALOG",  u"FIGCAPTION",
    u"FIGURE",  u"FOOTER", u"HEADER",  u"HGROUP",   u"MAIN",    u"MARK",    u"METER",
    u"NAV",     u"OUTPUT", u"PICTURE", u"PROGRESS", u"SECTION", u"SUMMARY", u"TIME"};

bool TakesOlderShape(const HtmlNode& n) {
    return n.IsElement() && std::find(kOlderShape.begin(), kOlderShape.end(), n.name) != kOlderShape.end();
}

std::u16string UpperAscii(std::u16string s) {
    for (char16_t& c : s)
        c = UpperAsciiChar(c);
    return s;
}

// Gives the name in lower case. For a tag gumbo has no constant for, the name is cut from the
// tag's source text; gumbo_tag_from_original_text narrows the piece in place, hence the copy. That
// text lies in the parsed buffer, which must still be alive.
std::u16string GumboName(const GumboElement& e) {
    if (e.tag != GUMBO_TAG_UNKNOWN) return AsciiToU16(gumbo_normalized_tagname(e.tag));
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::u16string name = Utf8ToUtf16(std::string_view(piece.data, piece.length));
    return LowerAscii(name);
}

// libxml2 keeps prefix and local name apart; they are joined again here, so prefix epub and name
// switch give "epub:switch". A default namespace has no prefix and leaves the name bare.
std::string XmlQualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string n(reinterpret_cast<const char*>(name));
    if (ns && ns->prefix) return std::string(reinterpret_cast<const char*>(ns->prefix)) + ":" + n;
    return n;
}

} // namespace

struct TreeBuilder {
    HtmlDocument& doc;

    // Children are appended, so callers must add nodes in document order. A null parent leaves the
    // node unlinked, as for the root.
    HtmlNode* Add(HtmlNodeType type, HtmlNode* parent) {
        HtmlNode* n = doc.NewNode(type);
        n->parent = parent;
        if (parent) parent->children.push_back(n);
        return n;
    }

    void FromGumbo(const GumboNode* root, bool upperNames) {
        struct Item {
            const GumboNode* g;
            HtmlNode* parent;
        };
        std::vector<Item> stack{{root, nullptr}};
        while (!stack.empty()) {
            Item it = stack.back();
            stack.pop_back();
            const GumboNode* g = it.g;
            const GumboVector* kids = nullptr;
            HtmlNode* made = nullptr;
            switch (g->type) {
            case GUMBO_NODE_DOCUMENT:
                kids = &g->v.document.children;
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                made = Add(HtmlNodeType::Element, it.parent);
                made->name = GumboName(g->v.element);
                if (upperNames) made->name = UpperAscii(std::move(made->name));
                const GumboVector& attrs = g->v.element.attributes;
                made->attributes.reserve(attrs.length);
                for (unsigned i = 0; i < attrs.length; ++i) {
                    const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
                    made->attributes.emplace_back(Utf8ToUtf16(a->name), Utf8ToUtf16(a->value));
                }
                kids = &g->v.element.children;
                if (!doc.root_) doc.root_ = made;
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                // Text outside the root element has no parent to hang on and is left out, as are
                // comments there.
                if (it.parent) {
                    made = Add(HtmlNodeType::Text, it.parent);
                    made->name = u"#text";
                    made->data = Utf8ToUtf16(g->v.text.text);
                }
                break;
            case GUMBO_NODE_COMMENT:
                if (it.parent) {
                    made = Add(HtmlNodeType::Comment, it.parent);
                    made->name = u"#comment";
                    made->data = Utf8ToUtf16(g->v.text.text);
                }
                break;
            }
            if (!kids) continue;
            HtmlNode* parent = made ? made : it.parent;
            // Stacked last to first, so the first child is popped first and its whole subtree is
            // built before the next sibling; Add then sees document order.
            for (unsigned i = kids->length; i-- > 0;)
                stack.push_back({static_cast<const GumboNode*>(kids->data[i]), parent});
        }
    }

    // False when the tree holds a reference to an entity the document never declared (an HTML name such
    // as &nbsp; that only the HTML reader knows).
    bool FromXml(xmlNode* root) {
        struct Item {
            xmlNode* x;
            HtmlNode* parent;
        };
        std::vector<Item> stack{{root, nullptr}};
        while (!stack.empty()) {
            Item it = stack.back();
            stack.pop_back();
            xmlNode* x = it.x;
            HtmlNode* made = nullptr;
            switch (x->type) {
            case XML_ELEMENT_NODE: {
                made = Add(HtmlNodeType::Element, it.parent);
                made->name = Utf8ToUtf16(XmlQualifiedName(x->name, x->ns));
                for (xmlAttr* a = x->properties; a; a = a->next) {
                    // The returned string is a fresh allocation that must go back through xmlFree.
                    // When it is null, the attribute is kept with an empty value.
                    xmlChar* v = xmlNodeListGetString(x->doc, a->children, 1);
                    made->attributes.emplace_back(Utf8ToUtf16(XmlQualifiedName(a->name, a->ns)),
                                                  v ? Utf8ToUtf16(reinterpret_cast<const char*>(v)) : u"");
                    xmlFree(v);
                }
                if (!doc.root_) doc.root_ = made;
                break;
            }
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (it.parent && x->content) {
                    made = Add(HtmlNodeType::Text, it.parent);
                    made->name = u"#text";
                    made->data = Utf8ToUtf16(reinterpret_cast<const char*>(x->content));
                }
                break;
            case XML_COMMENT_NODE:
                if (it.parent) {
                    made = Add(HtmlNodeType::Comment, it.parent);
                    made->name = u"#comment";
                    if (x->content) made->data = Utf8ToUtf16(reinterpret_cast<const char*>(x->content));
                }
                break;
            // Returning false leaves the nodes made so far in the document; ParseTree clears them.
            case XML_ENTITY_REF_NODE:
                // Declared in the document: left out (no expansion). Undeclared: the HTML reader knows it.
                if (!x->children) return false;
                break;
            default:
                break;
            }
            // Only elements are descended into: the children of an entity reference point at its
            // declaration, not at content of this tree.
            if (x->type != XML_ELEMENT_NODE) continue;
            std::vector<xmlNode*> kids;
            for (xmlNode* c = x->children; c; c = c->next)
                kids.push_back(c);
            for (size_t i = kids.size(); i-- > 0;)
                stack.push_back({kids[i], made});
        }
        return true;
    }

    // Each element of the older shape loses its children to its parent's list, followed by its end node.
    void OlderShape() {
        if (!doc.root_) return;
        std::vector<HtmlNode*> work{doc.root_};
        // Holds the detached child lists while Levels point at them. A deque keeps its elements in
        // place when it grows at the end; a vector would move them and leave those pointers
        // dangling.
        std::deque<std::vector<HtmlNode*>> moved;
        while (!work.empty()) {
            HtmlNode* parent = work.back();
            work.pop_back();
            const bool any = std::any_of(parent->children.begin(), parent->children.end(),
                                         [](const HtmlNode* c) { return TakesOlderShape(*c); });
            if (!any) {
                for (HtmlNode* c : parent->children)
                    if (c->IsElement()) work.push_back(c);
                continue;
            }
            // One child list being spliced into the parent's. With a null owner it is the parent's
            // own; otherwise the owner's end node follows once the list is used up. Children
            // SECTION(P, NAV(A)), DIV become SECTION, P, NAV, A, /NAV, /SECTION, DIV.
            struct Level {
                const std::vector<HtmlNode*>* list;
                size_t index;
                HtmlNode* owner;
            };
            std::vector<HtmlNode*> result;
            std::vector<HtmlNode*> original = std::move(parent->children);
            std::vector<Level> levels{{&original, 0, nullptr}};
            while (!levels.empty()) {
                Level& top = levels.back();
                if (top.index == top.list->size()) {
                    if (top.owner) {
                        HtmlNode* end = doc.NewNode(HtmlNodeType::Element);
                        end->name = u"/" + top.owner->name;
                        end->parent = parent;
                        result.push_back(end);
                    }
                    levels.pop_back();
                    continue;
                }
                // The index moves on before a level may be pushed, since that push can reallocate
                // levels and invalidate top.
                HtmlNode* c = (*top.list)[top.index++];
                c->parent = parent;
                result.push_back(c);
                if (TakesOlderShape(*c)) {
                    moved.push_back(std::move(c->children));
                    c->children.clear();
                    levels.push_back({&moved.back(), 0, c});
                }
            }
            parent->children = std::move(result);
            // Reshaped elements and end nodes have no children now, so only the others are queued,
            // in case deeper lists need the same.
            for (HtmlNode* c : parent->children)
                if (c->IsElement() && !c->children.empty()) work.push_back(c);
        }
    }
};

// Both parsers read the same UTF-8 buffer after its nesting is bounded. An XHTML document that
// ends up with gumbo still keeps lower-case names and its nested shape, because those follow mode_
// and not the parser used.
void HtmlDocument::ParseTree(const std::u16string& text) {
    std::string utf8 = Utf16ToUtf8(text);
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.erase(0, 3);
    BoundElementNesting(utf8, mode_ == DocumentMode::Xhtml);
    TreeBuilder builder{*this};
    if (mode_ == DocumentMode::Xhtml) {
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (ctxt) {
            // XML_PARSE_NOENT is not set, so entity references stay in the tree as nodes for
            // FromXml to judge. XML_PARSE_NOCDATA turns CDATA sections into text nodes.
            const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
            // xmlCtxtReadMemory takes the size as an int, so input of 2 GiB or more goes to gumbo
            // instead.
            xmlDocPtr x = utf8.size() < (size_t{1} << 31)
                              ? xmlCtxtReadMemory(ctxt, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                                  "UTF-8", options)
                              : nullptr;
            const bool wellFormed = x && ctxt->wellFormed;
            xmlFreeParserCtxt(ctxt);
            bool built = false;
            if (wellFormed && xmlDocGetRootElement(x)) {
                built = builder.FromXml(xmlDocGetRootElement(x));
                if (!built) {
                    nodes_.clear();
                    root_ = nullptr;
                }
            }
            if (x) xmlFreeDoc(x);
            if (built) return;
        }
    }
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* out = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    if (!out) return;
    builder.FromGumbo(out->document, mode_ == DocumentMode::Html);
    // The nodes hold converted strings of their own, so gumbo's tree can go once FromGumbo is
    // done.
    gumbo_destroy_output(&options, out);
    if (mode_ == DocumentMode::Html) builder.OlderShape();
}

} // namespace platform::html
