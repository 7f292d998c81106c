// One node of a hosted HTML document's tree, as the converter walks it.
//
// An element's name is upper case in an HTML document ("DIV") and as written in an XHTML document
// ("div", "epub:switch"); text nodes are "#text" (their data in `data`), comments "#comment". In an HTML
// document the elements an older engine did not know (SECTION, HEADER, NAV …) are empty nodes followed by
// their children as siblings and a node named "/" + the name (see html_document.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::html {

enum class HtmlNodeType : uint8_t { Element, Text, Comment };

struct HtmlNode {
    HtmlNodeType type = HtmlNodeType::Element;
    std::u16string name;
    std::u16string data;
    HtmlNode* parent = nullptr;
    std::vector<HtmlNode*> children;
    // Names lower case in HTML, as written in XHTML; values as written (entities decoded).
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
    uint32_t serial = 0; // position in document order, for the document's per-node tables

    bool IsElement() const { return type == HtmlNodeType::Element; }
    bool IsText() const { return type == HtmlNodeType::Text; }
    const std::u16string* Attribute(std::u16string_view attributeName) const {
        for (const auto& a : attributes)
            if (a.first == attributeName) return &a.second;
        return nullptr;
    }
};

} // namespace platform::html
