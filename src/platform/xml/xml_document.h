// XML documents of EPUB books (container, package, navigation control file), read with libxml2.
//
// Contract:
// - Load never touches the network, loads no DTD and expands no entity beyond the five predefined ones
//   (a reference to any other entity is left out of the text); a file that is not well-formed, or is
//   deeper than the parser allows, does not load.
// - Element names match the qualified name as written in the file: "dc:title" matches only elements
//   written with that prefix, "navMap" only elements written without one, whatever namespace is declared.
//   Attribute names match the same way ("full-path", "xml:lang").
// - Text is the concatenated character data of the element and everything below it, with the blanks at
//   both ends trimmed.
// - Selections: Descendants("navMap/navPoint") is "//navMap/navPoint" (every navPoint child of a navMap
//   anywhere, in document order); Child("navLabel/text") follows one step per name and takes the first
//   match of each; Children("navPoint") lists the direct children of that name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace platform::xml {

class XmlElement {
public:
    XmlElement() = default;
    explicit XmlElement(_xmlNode* node) : node_(node) {}
    explicit operator bool() const { return node_ != nullptr; }

    std::u16string Name() const;
    std::optional<std::u16string> Attribute(std::u16string_view qualifiedName) const;
    std::u16string Text() const;
    // The first element reached through the '/'-separated child names, or an empty element.
    XmlElement Child(std::u16string_view path) const;
    std::vector<XmlElement> Children(std::u16string_view qualifiedName) const;

private:
    _xmlNode* node_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // False when the file cannot be read or is not well-formed XML.
    bool Load(std::u16string_view path);
    bool LoadBytes(std::string_view bytes);
    bool Loaded() const { return doc_ != nullptr; }

    // Every element of that qualified name, in document order.
    std::vector<XmlElement> ElementsByTagName(std::u16string_view qualifiedName) const;
    // Every element named by the last step whose parent is named by the step before ("a/b").
    std::vector<XmlElement> Descendants(std::u16string_view parentAndChild) const;

private:
    void Free();
    _xmlDoc* doc_ = nullptr;
};

} // namespace platform::xml
