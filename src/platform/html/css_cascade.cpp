/*
 * Reads style sheets into rules and works out an element's style values from those rules, its
 * style attribute and the defaults. AddStyleSheet cuts a sheet into selector lists and blocks, and
 * AddRule files each parsed selector under one lookup key taken from its rightmost compound.
 * Compute walks up to the nearest ancestor already worked out, then runs ComputeOne from there
 * down, so a parent's values are ready before its children need them. Results are kept by node
 * serial and not worked out again, so the sheets must be added, in their cascade order, before the
 * first Compute. Values are interned strings, and the kept results hold indexes to them.
 */
#include "platform/html/css_cascade.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "platform/html/html_text.h"

namespace platform::html {
namespace {

// Limits the climb of one descendant combinator in Matches; the count starts again at 0 for the
// next combinator of the same selector.
constexpr int kMaxAncestorSteps = 1000;

// Counting units from 0x80 up lets non-ASCII names through whole, surrogate pairs included, since
// both halves lie above that limit.
bool IsIdentChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'_' || c >= 0x80;
}

// The text without comments; an unclosed comment runs to the end.
std::u16string StripComments(std::u16string_view css) {
    std::u16string out;
    // The result is never longer than the input, because a comment of at least four units shrinks
    // to one blank.
    out.reserve(css.size());
    for (size_t i = 0; i < css.size(); ++i) {
        if (css[i] == u'/' && i + 1 < css.size() && css[i + 1] == u'*') {
            size_t close = css.find(u"*/", i + 2);
            if (close == std::u16string_view::npos) break;
            i = close + 1;
            out += u' ';
            continue;
        }
        if (css[i] == u'"' || css[i] == u'\'') {
            size_t close = css.find(css[i], i + 1);
            if (close == std::u16string_view::npos) close = css.size() - 1;
            out += css.substr(i, close - i + 1);
            i = close;
            continue;
        }
        out += css[i];
    }
    return out;
}

// The index of the '}' that closes the '{' at open (strings and nested blocks skipped), or the size.
size_t MatchingBrace(std::u16string_view s, size_t open) {
    // The scan starts on the '{' itself, which brings depth to 1. For "{a{b}c}" depth goes 1, 2,
    // 1, 0 and the last index, 6, is returned.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'"' || c == u'\'') {
            size_t close = s.find(c, i + 1);
            // With an open string no later brace can be told from string text, so the block counts
            // as unclosed.
            if (close == std::u16string_view::npos) return s.size();
            i = close;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            return i;
        }
    }
    return s.size();
}

// The first of the characters outside strings from at, or npos.
size_t FindOutsideStrings(std::u16string_view s, size_t at, std::u16string_view any) {
    for (size_t i = at; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'"' || c == u'\'') {
            size_t close = s.find(c, i + 1);
            if (close == std::u16string_view::npos) return std::u16string_view::npos;
            i = close;
        } else if (any.find(c) != std::u16string_view::npos) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

// Expects the name in lower case and trimmed, as ParseCssDeclarations passes it. p is written only
// when the result is true.
bool PropertyOf(std::u16string_view name, StyleProperty& p) {
    static constexpr std::array<std::pair<std::u16string_view, StyleProperty>, 9> kNames{{
        {u"display", kDisplay},
        {u"margin-top", kMarginTop},
        {u"margin-right", kMarginRight},
        {u"margin-bottom", kMarginBottom},
        {u"margin-left", kMarginLeft},
        {u"text-indent", kTextIndent},
        {u"text-align", kTextAlign},
        {u"width", kWidth},
        {u"font-size", kFontSize},
    }};
    for (const auto& [n, prop] : kNames)
        if (n == name) {
            p = prop;
            return true;
        }
    return false;
}

// Splits a value at blanks outside parentheses and strings.
std::vector<std::u16string_view> SplitValues(std::u16string_view v) {
    std::vector<std::u16string_view> parts;
    size_t start = std::u16string_view::npos;
    int depth = 0;
    // Runs one step past the end and pretends a blank there, so the last part is flushed by the
    // same branch as the others.
    for (size_t i = 0; i <= v.size(); ++i) {
        const bool end = i == v.size();
        const char16_t c = end ? u' ' : v[i];
        if (c == u'(') ++depth;
        // The depth check keeps a stray ')' from driving depth below zero, after which no blank
        // would split again.
        if (c == u')' && depth > 0) --depth;
        if (IsHtmlBlank(c) && depth == 0) {
            // A run of blanks gives no empty parts, because start stays npos until the next
            // non-blank.
            if (start != std::u16string_view::npos) parts.push_back(v.substr(start, i - start));
            start = std::u16string_view::npos;
        } else if (start == std::u16string_view::npos) {
            start = i;
        }
    }
    return parts;
}

// Upper-case local name of an element, for the default display.
std::u16string LocalUpper(std::u16string_view name) {
    // The prefix goes up to the first colon: "x:div" becomes "DIV", so a prefixed element gets the
    // same default display as a plain one.
    size_t colon = name.find(u':');
    if (colon != std::u16string_view::npos) name.remove_prefix(colon + 1);
    std::u16string out(name);
    for (char16_t& c : out)
        c = UpperAsciiChar(c);
    return out;
}

// Takes the name from LocalUpper, so the tables need only upper-case entries. The views returned
// point at literals and never expire.
std::u16string_view DefaultDisplay(std::u16string_view upperName, bool htmlNames) {
    struct Row {
        std::u16string_view name, display;
    };
    static constexpr std::array kRows{
        Row{u"HEAD", u"none"},
        Row{u"SCRIPT", u"none"},
        Row{u"STYLE", u"none"},
        Row{u"TITLE", u"none"},
        Row{u"META", u"none"},
        Row{u"LINK", u"none"},
        Row{u"BASE", u"none"},
        Row{u"NOFRAMES", u"none"},
        Row{u"TEMPLATE", u"none"},
        Row{u"PARAM", u"none"},
        Row{u"AREA", u"none"},
        Row{u"DATALIST", u"none"},
        Row{u"NOEMBED", u"none"},
        Row{u"RP", u"none"},
        Row{u"HTML", u"block"},
        Row{u"BODY", u"block"},
        Row{u"DIV", u"block"},
        Row{u"P", u"block"},
        Row{u"H1", u"block"},
        Row{u"H2", u"block"},
        Row{u"H3", u"block"},
        Row{u"H4", u"block"},
        Row{u"H5", u"block"},
        Row{u"H6", u"block"},
        Row{u"UL", u"block"},
        Row{u"OL", u"block"},
        Row{u"DL", u"block"},
        Row{u"DD", u"block"},
        Row{u"DT", u"block"},
        Row{u"DIR", u"block"},
        Row{u"MENU", u"block"},
        Row{u"BLOCKQUOTE", u"block"},
        Row{u"PRE", u"block"},
        Row{u"XMP", u"block"},
        Row{u"LISTING", u"block"},
        Row{u"PLAINTEXT", u"block"},
        Row{u"ADDRESS", u"block"},
        Row{u"CENTER", u"block"},
        Row{u"FORM", u"block"},
        Row{u"FIELDSET", u"block"},
        Row{u"HR", u"block"},
        Row{u"FRAMESET", u"block"},
        Row{u"FRAME", u"block"},
        Row{u"LEGEND", u"block"},
        Row{u"LI", u"list-item"},
        Row{u"TABLE", u"table"},
        Row{u"CAPTION", u"table-caption"},
        Row{u"THEAD", u"table-header-group"},
        Row{u"TBODY", u"table-row-group"},
        Row{u"TFOOT", u"table-footer-group"},
        Row{u"TR", u"table-row"},
        Row{u"TD", u"table-cell"},
        Row{u"TH", u"table-cell"},
        Row{u"COL", u"table-column"},
        Row{u"COLGROUP", u"table-column-group"},
    };
    // Known to an XHTML reader only: in an HTML document these are the empty nodes of the older shape.
    static constexpr std::array<std::u16string_view, 13> kNewBlocks{
        u"ARTICLE", u"ASIDE",  u"DETAILS", u"DIALOG", u"FIGCAPTION", u"FIGURE", u"FOOTER",
        u"HEADER",  u"HGROUP", u"MAIN",    u"NAV",    u"SECTION",    u"SUMMARY"};
    for (const Row& r : kRows)
        if (r.name == upperName) return r.display;
    if (!htmlNames)
        for (std::u16string_view n : kNewBlocks)
            if (n == upperName) return u"block";
    return u"inline";
}

// Covers the properties other than display, whose default depends on the element and comes from
// DefaultDisplay.
std::u16string_view DefaultValue(StyleProperty p) {
    switch (p) {
    case kTextIndent:
        return u"0px";
    case kTextAlign:
        return u"left";
    case kFontSize:
        return u"medium";
    default:
        return u"auto";
    }
}

bool HasClass(const HtmlNode& e, std::u16string_view cls) {
    const std::u16string* attr = e.Attribute(u"class");
    return attr && HasToken(*attr, cls, false);
}

// Gives null when the parent is missing or is not an element, which ends the ancestor walks in
// Matches at the top of the element tree.
const HtmlNode* ParentElement(const HtmlNode* n) {
    const HtmlNode* p = n->parent;
    return p && p->IsElement() ? p : nullptr;
}

} // namespace

// The exact comparisons in ComputeOne with "inherit" and "initial" rely on the lower-casing done
// here.
std::u16string NormalizeCssValue(std::u16string_view value) {
    std::u16string_view v = TrimBlanks(value);
    if (v == u"0") return u"0px";
    // A leading digit marks a number, so "10PX" keeps its case while "X-Large" is lowered. An
    // empty value is no keyword and comes back empty.
    bool keyword = !v.empty() && !(v[0] >= u'0' && v[0] <= u'9');
    // One character outside ASCII letters, digits, '-' and '_' keeps the whole value as written,
    // as the '(' in a function or the '.' in ".5EM" does.
    for (char16_t c : v)
        if (!(IsIdentChar(c) && c < 0x80)) keyword = false;
    return keyword ? LowerAscii(v) : std::u16string(v);
}

std::vector<CssDeclaration> ParseCssDeclarations(std::u16string_view text) {
    std::vector<CssDeclaration> out;
    size_t i = 0;
    // The <= is safe for substr, which accepts a start equal to the size. After the last
    // declaration i is size + 1 and the loop ends.
    while (i <= text.size()) {
        size_t end = FindOutsideStrings(text, i, u";");
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view decl = text.substr(i, end - i);
        i = end + 1;
        size_t colon = decl.find(u':');
        if (colon == std::u16string_view::npos) continue;
        std::u16string name = LowerAscii(TrimBlanks(decl.substr(0, colon)));
        std::u16string_view value = TrimBlanks(decl.substr(colon + 1));
        bool important = false;
        // The last '!' is taken and blanks around the word are dropped, so "2em ! Important" gives
        // "2em" with the flag set. Other text after '!' stays part of the value.
        if (size_t bang = value.rfind(u'!'); bang != std::u16string_view::npos) {
            if (LowerAscii(TrimBlanks(value.substr(bang + 1))) == u"important") {
                important = true;
                value = TrimBlanks(value.substr(0, bang));
            }
        }
        // Dropped here, an empty value cannot override a lower-ranked declaration in the cascade.
        if (value.empty()) continue;
        StyleProperty p;
        if (name == u"margin") {
            std::vector<std::u16string_view> v = SplitValues(value);
            // A value that is not empty can still split into nothing when its '(' is never closed,
            // so v[0] needs this check.
            if (v.empty() || v.size() > 4) continue;
            // A missing side copies its opposite, or the top: "1px 2px 3px" gives top 1px, right
            // 2px, bottom 3px and left 2px.
            const std::u16string_view top = v[0], right = v.size() > 1 ? v[1] : v[0],
                                      bottom = v.size() > 2 ? v[2] : v[0], left = v.size() > 3 ? v[3] : right;
            out.push_back({kMarginTop, NormalizeCssValue(top), important});
            out.push_back({kMarginRight, NormalizeCssValue(right), important});
            out.push_back({kMarginBottom, NormalizeCssValue(bottom), important});
            out.push_back({kMarginLeft, NormalizeCssValue(left), important});
        } else if (PropertyOf(name, p)) {
            out.push_back({p, NormalizeCssValue(value), important});
        }
    }
    return out;
}

void StyleCascade::AddStyleSheet(std::u16string_view css) {
    // This local copy is gone when the method returns, so AddRule must store its own strings and
    // keep no view of it.
    const std::u16string s = StripComments(css);
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsHtmlBlank(s[i]))
            ++i;
        if (i >= s.size()) break;
        // HTML comment marks that wrap a sheet are stepped over as if blank, so the rules between
        // them are still read.
        if (s.compare(i, 4, u"<!--") == 0) {
            i += 4;
            continue;
        }
        if (s.compare(i, 3, u"-->") == 0) {
            i += 3;
            continue;
        }
        if (s[i] == u'@') {
            // Whichever comes first decides the kind: at ';' the at-rule is a single statement, at
            // '{' it has a block that is skipped with the blocks nested in it.
            size_t stop = FindOutsideStrings(s, i, u";{");
            if (stop == std::u16string::npos) break;
            i = s[stop] == u';' ? stop + 1 : MatchingBrace(s, stop) + 1;
            continue;
        }
        size_t open = FindOutsideStrings(s, i, u"{");
        if (open == std::u16string::npos) break;
        // For an unclosed block this is the size of the text, so the block runs to the end of the
        // sheet and i then passes the end.
        size_t close = MatchingBrace(s, open);
        AddRule(std::u16string_view(s).substr(i, open - i),
                std::u16string_view(s).substr(open + 1, std::min(close, s.size()) - open - 1));
        i = close + 1;
    }
}

void StyleCascade::AddRule(std::u16string_view selectors, std::u16string_view block) {
    std::vector<CssDeclaration> decls = ParseCssDeclarations(block);
    if (decls.empty()) return;
    // The index the block will get once it is stored. Nothing may be added to blocks_ between here
    // and the push at the end.
    const auto blockIndex = static_cast<uint32_t>(blocks_.size());
    bool any = false;
    size_t i = 0;
    while (i <= selectors.size()) {
        size_t comma = selectors.find(u',', i);
        if (comma == std::u16string_view::npos) comma = selectors.size();
        Selector sel;
        if (ParseSelector(TrimBlanks(selectors.substr(i, comma - i)), sel)) {
            const auto index = static_cast<uint32_t>(rules_.size());
            // An element can match only if its own id, classes and name fit the rightmost
            // compound, so that compound picks the list. For "div p.x" it is the class list of
            // "x". A rule goes into exactly one list and is therefore not tried twice through
            // different lists.
            const Compound& key = sel.compounds.back();
            if (!key.id.empty())
                byId_[key.id].push_back(index);
            else if (!key.classes.empty())
                byClass_[key.classes.front()].push_back(index);
            else if (!key.tag.empty())
                byTag_[key.tag].push_back(index);
            else
                universal_.push_back(index);
            // The move empties sel, so key must not be used after this. The rule's index also
            // serves as its order, and it goes on counting from sheet to sheet.
            rules_.push_back({std::move(sel), blockIndex, index});
            any = true;
        }
        i = comma + 1;
    }
    // A block whose selectors were all refused is not kept, and its index goes to the next block.
    if (any) blocks_.push_back(std::move(decls));
}

// In HTML mode this matches only if the nodes carry upper-case names, because byTag_ and
// MatchesCompound compare with the node's name exactly.
std::u16string StyleCascade::TagKey(std::u16string_view name) const {
    std::u16string out(name);
    if (htmlNames_)
        for (char16_t& c : out)
            c = UpperAsciiChar(c);
    return out;
}

// On false, out may be partly filled and must be thrown away; AddRule uses a fresh Selector for
// each try.
bool StyleCascade::ParseSelector(std::u16string_view text, Selector& out) const {
    uint32_t ids = 0, classes = 0, tags = 0;
    char16_t combinator = 0;
    size_t i = 0;
    auto identEnd = [&](size_t from) {
        size_t j = from;
        while (j < text.size() && IsIdentChar(text[j]))
            ++j;
        return j;
    };
    while (true) {
        bool blank = false;
        while (i < text.size() && IsHtmlBlank(text[i])) {
            blank = true;
            ++i;
        }
        if (i == text.size()) break;
        if (text[i] == u'>') {
            // Refuses a leading '>' and two in a row; one left at the end is caught after the
            // loop.
            if (out.compounds.empty() || combinator) return false;
            combinator = u'>';
            ++i;
            continue;
        }
        if (!out.compounds.empty()) {
            if (!combinator && !blank) return false;
            // Pushed only before a second or later compound, so combinators[k] joins compounds[k]
            // and compounds[k + 1], which Matches relies on.
            out.combinators.push_back(combinator ? combinator : u' ');
        }
        combinator = 0;
        Compound c;
        bool first = true;
        while (i < text.size() && !IsHtmlBlank(text[i]) && text[i] != u'>') {
            const char16_t ch = text[i];
            // A '*' leaves the tag empty, which means any element, and adds nothing to the
            // specificity. Like a type name it may only open a compound.
            if (ch == u'*' && first) {
                ++i;
            } else if (ch == u'.' || ch == u'#') {
                size_t j = identEnd(i + 1);
                if (j == i + 1) return false;
                std::u16string name(text.substr(i + 1, j - i - 1));
                if (ch == u'.') {
                    c.classes.push_back(std::move(name));
                    ++classes;
                } else {
                    if (!c.id.empty()) return false;
                    c.id = std::move(name);
                    ++ids;
                }
                i = j;
            } else if (IsIdentChar(ch) && first) {
                size_t j = identEnd(i);
                c.tag = TagKey(text.substr(i, j - i));
                ++tags;
                i = j;
            } else {
                return false; // attributes, pseudo-classes, sibling combinators, escapes, namespaces
            }
            first = false;
        }
        out.compounds.push_back(std::move(c));
        // Up to 64 compounds are accepted, which bounds the work of matching one selector.
        if (out.compounds.size() > 64) return false;
    }
    if (combinator || out.compounds.empty()) return false;
    // One byte per kind, ids highest: "p.x#y" gives 65536 + 256 + 1 = 65793. The cap of 255 stops
    // a large count from spilling into the next kind.
    out.specificity = std::min(ids, 255u) << 16 | std::min(classes, 255u) << 8 | std::min(tags, 255u);
    return true;
}

bool StyleCascade::MatchesCompound(const Compound& c, const HtmlNode& e) const {
    if (!c.tag.empty() && c.tag != e.name) return false;
    if (!c.id.empty()) {
        const std::u16string* id = e.Attribute(u"id");
        if (!id || *id != c.id) return false;
    }
    for (const std::u16string& cls : c.classes)
        if (!HasClass(e, cls)) return false;
    return true;
}

// Works from right to left, starting at e. For "ul > li p", e must fit "p", an ancestor must fit
// "li", and the parent of that one must fit "ul". The selector must have at least one compound,
// which ParseSelector ensures.
bool StyleCascade::Matches(const Selector& s, const HtmlNode& e) const {
    size_t k = s.compounds.size() - 1;
    if (!MatchesCompound(s.compounds[k], e)) return false;
    const HtmlNode* at = &e;
    while (k > 0) {
        --k;
        if (s.combinators[k] == u'>') {
            at = ParentElement(at);
            if (!at || !MatchesCompound(s.compounds[k], *at)) return false;
            continue;
        }
        const HtmlNode* found = nullptr;
        int steps = 0;
        for (const HtmlNode* a = ParentElement(at); a && steps < kMaxAncestorSteps;
             a = ParentElement(a), ++steps)
            if (MatchesCompound(s.compounds[k], *a)) {
                found = a;
                break;
            }
        if (!found) return false;
        at = found;
    }
    return true;
}

// Equal texts share one index. The deque does not move its strings when it grows at the end, so
// views handed out by Compute stay good.
uint32_t StyleCascade::Intern(std::u16string_view value) {
    auto it = valueIndex_.find(std::u16string(value));
    if (it != valueIndex_.end()) return it->second;
    const auto index = static_cast<uint32_t>(values_.size());
    values_.emplace_back(value);
    valueIndex_.emplace(values_.back(), index);
    return index;
}

void StyleCascade::ComputeOne(const HtmlNode& e, const Computed* parent, Computed& out) {
    struct Winner {
        const CssDeclaration* decl = nullptr;
        std::tuple<bool, bool, uint32_t, uint32_t> rank;
    };
    std::array<Winner, kStylePropertyCount> best{};
    auto consider = [&](const CssDeclaration& d, bool attribute, uint32_t specificity, uint32_t order) {
        Winner& w = best[d.property];
        // Tuples compare from left to right, so an important rule (true, false, …) beats a plain
        // style attribute (false, true, …), and specificity counts only when the first two fields
        // are equal.
        auto rank = std::make_tuple(d.important, attribute, specificity, order);
        if (!w.decl || rank > w.rank) w = {&d, rank};
    };
    auto tryRules = [&](const std::vector<uint32_t>& list) {
        for (uint32_t r : list) {
            const Rule& rule = rules_[r];
            if (!Matches(rule.selector, e)) continue;
            for (const CssDeclaration& d : blocks_[rule.declarations])
                consider(d, false, rule.selector.specificity, rule.order);
        }
    };
    if (!rules_.empty()) {
        if (const std::u16string* id = e.Attribute(u"id"); id && !id->empty())
            if (auto it = byId_.find(*id); it != byId_.end()) tryRules(it->second);
        if (const std::u16string* cls = e.Attribute(u"class")) {
            std::u16string_view s = *cls;
            std::vector<std::u16string_view> seen;
            for (std::u16string_view c : SplitValues(s)) {
                // A class written twice in the attribute would otherwise run the same rules twice.
                if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
                seen.push_back(c);
                if (auto it = byClass_.find(std::u16string(c)); it != byClass_.end()) tryRules(it->second);
            }
        }
        if (auto it = byTag_.find(e.name); it != byTag_.end()) tryRules(it->second);
        tryRules(universal_);
    }
    // Declared outside the if because best keeps pointers to these declarations until the final
    // loop has read them.
    std::vector<CssDeclaration> inline_;
    if (const std::u16string* style = e.Attribute(u"style")) {
        inline_ = ParseCssDeclarations(*style);
        uint32_t order = 0;
        for (const CssDeclaration& d : inline_)
            consider(d, true, 0, order++);
    }
    const std::u16string upper = LocalUpper(e.name);
    for (int p = 0; p < kStylePropertyCount; ++p) {
        const auto prop = static_cast<StyleProperty>(p);
        auto fallback = [&] {
            return Intern(prop == kDisplay ? DefaultDisplay(upper, htmlNames_) : DefaultValue(prop));
        };
        const CssDeclaration* d = best[p].decl;
        if (d && d->value == u"inherit") {
            // At the topmost element there is nothing to inherit, so the default is used.
            out[p] = parent ? (*parent)[p] : fallback();
        } else if (d && d->value == u"initial") {
            out[p] = fallback();
        } else if (d) {
            out[p] = Intern(d->value);
        } else if ((prop == kTextAlign || prop == kTextIndent) && parent) {
            // Without a declaration only these two properties pass down. Copying the index is
            // enough, as the parent's text is already interned.
            out[p] = (*parent)[p];
        } else {
            out[p] = fallback();
        }
    }
}

StyleValues StyleCascade::Compute(const HtmlNode& element) {
    std::vector<const HtmlNode*> path;
    const HtmlNode* n = &element;
    const Computed* parent = nullptr;
    for (; n && n->IsElement(); n = n->parent) {
        // An ancestor found here had its own ancestors worked out before it, so the climb can
        // stop. Serials must be unique among the nodes given to one cascade.
        auto it = computed_.find(n->serial);
        if (it != computed_.end()) {
            parent = &it->second;
            break;
        }
        path.push_back(n);
    }
    // The path was gathered from the element upwards, so it is read backwards. With a table
    // already kept, a cell's path is cell, row, and the row is computed first.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        Computed c{};
        ComputeOne(**it, parent, c);
        // The pointer stays good through later insertions, because unordered_map does not move its
        // elements when it rehashes.
        parent = &computed_.emplace((*it)->serial, c).first->second;
    }
    StyleValues out;
    // Reached when the node given is not an element; all its values are then empty views.
    if (!parent) return out;
    for (int p = 0; p < kStylePropertyCount; ++p)
        out[p] = values_[(*parent)[p]];
    return out;
}

} // namespace platform::html
