// The few style properties the converter reads, cascaded from defaults, style sheets and style
// attributes (the values a hosted document reports as an element's current style).
//
// Rules:
// - Properties: display, margin-top, margin-right, margin-bottom, margin-left, text-indent, text-align,
//   width, font-size; "margin" is expanded (one to four values). Other properties are ignored.
// - Defaults: display by element ("block", "list-item", "table-cell" …; "none" for HEAD, SCRIPT, STYLE,
//   TITLE, META, LINK and the like; "inline" for an element without a default), margins and width "auto",
//   text-indent "0px", text-align "left", font-size "medium".
// - Selectors: type, universal, class, id, compounds of them ("p.x#y"), descendant and child combinators,
//   and lists; a selector using anything else (attributes, pseudo-classes, sibling combinators …) is
//   skipped, the other selectors of its list still apply. At-rules (@media, @import …) are skipped whole.
// - Order: !important over normal; the style attribute over any rule; then specificity, then the later
//   declaration. Type selectors compare without case in HTML, as written in XHTML; classes and ids with
//   case.
// - Values as written ("2em", "1.5em", "10px"), except: "0" reads "0px"; a keyword (letters, digits and
//   "-") is lower case ("X-Large" -> "x-large"); "inherit" takes the parent's value, "initial" the
//   default. text-align and text-indent are inherited; the others are the element's own (font-size
//   included: a child of an x-large span reports "medium"). Long values pass whole.
// - Computing is iterative: neither building the rules nor matching recurses per level of the tree;
//   descendant matching looks at most 1,000 ancestors up.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/html/html_node.h"

namespace platform::html {

enum StyleProperty : uint8_t {
    kDisplay,
    kMarginTop,
    kMarginRight,
    kMarginBottom,
    kMarginLeft,
    kTextIndent,
    kTextAlign,
    kWidth,
    kFontSize,
    kStylePropertyCount,
};

struct CssDeclaration {
    StyleProperty property;
    std::u16string value;
    bool important = false;
};

// Declarations of a style attribute or rule block, in order ("margin" expanded).
std::vector<CssDeclaration> ParseCssDeclarations(std::u16string_view text);
// The value as the document reports it ("0" -> "0px", keywords lower case).
std::u16string NormalizeCssValue(std::u16string_view value);

using StyleValues = std::array<std::u16string_view, kStylePropertyCount>;

class StyleCascade {
public:
    explicit StyleCascade(bool htmlNames) : htmlNames_(htmlNames) {}
    // Adds the rules of one style sheet (after those added before).
    void AddStyleSheet(std::u16string_view css);
    size_t RuleCount() const { return rules_.size(); }
    // The element's values; computes (and keeps) those of its ancestors first. Views stay valid for the
    // cascade's life.
    StyleValues Compute(const HtmlNode& element);

private:
    struct Compound {
        std::u16string tag; // empty: any
        std::u16string id;
        std::vector<std::u16string> classes;
    };
    struct Selector {
        std::vector<Compound> compounds;   // left to right
        std::vector<char16_t> combinators; // between compounds: ' ' or '>'
        uint32_t specificity = 0;
    };
    struct Rule {
        Selector selector;
        uint32_t declarations = 0; // index into blocks_
        uint32_t order = 0;
    };
    using Computed = std::array<uint32_t, kStylePropertyCount>; // indexes into values_

    void AddRule(std::u16string_view selectors, std::u16string_view block);
    bool ParseSelector(std::u16string_view text, Selector& out) const;
    bool MatchesCompound(const Compound& c, const HtmlNode& e) const;
    bool Matches(const Selector& s, const HtmlNode& e) const;
    std::u16string TagKey(std::u16string_view name) const;
    uint32_t Intern(std::u16string_view value);
    void ComputeOne(const HtmlNode& e, const Computed* parent, Computed& out);

    bool htmlNames_;
    std::vector<Rule> rules_;
    std::vector<std::vector<CssDeclaration>> blocks_;
    std::unordered_map<std::u16string, std::vector<uint32_t>> byId_, byClass_, byTag_;
    std::vector<uint32_t> universal_;
    std::deque<std::u16string> values_;
    std::unordered_map<std::u16string, uint32_t> valueIndex_;
    std::unordered_map<uint32_t, Computed> computed_; // by node serial
};

} // namespace platform::html
