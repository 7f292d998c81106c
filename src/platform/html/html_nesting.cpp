/*
 * Cuts the tags of too deeply nested elements out of markup text in one forward scan, with no tree
 * built. The scan keeps a stack of open elements with a count per name beside it, and notes the
 * byte ranges of unwanted tags. The text is rebuilt from what lies between those ranges only after
 * the scan, so every offset refers to the unchanged input.
 */
#include "platform/html/html_nesting.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::html {
namespace {

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold a nest of their own kind in the parser's tree: void elements and those whose
// end tag may be left out (the next one closes them).
bool IsUncounted(std::string_view name) {
    return OneOf(name, {"area",  "base", "basefont", "bgsound", "br",    "col",   "embed",    "frame",
                        "hr",    "img",  "input",    "keygen",  "link",  "meta",  "param",    "source",
                        "track", "wbr",  "p",        "li",      "dt",    "dd",    "option",   "optgroup",
                        "tr",    "td",   "th",       "tbody",   "thead", "tfoot", "colgroup", "caption",
                        "rb",    "rt",   "rtc",      "rp",      "html",  "head",  "body"});
}

bool IsRawText(std::string_view name) {
    return OneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

// Returns the position just past the match, or the end of the input when there is none, so an
// unclosed comment or declaration ends the scan.
size_t FindFrom(std::string_view s, size_t from, std::string_view what) {
    const size_t at = s.find(what, from);
    return at == std::string_view::npos ? s.size() : at + what.size();
}

// The end of a raw-text element's content: just before "</name" (without case), or the end of input.
size_t EndOfRawText(std::string_view s, size_t from, std::string_view name) {
    for (size_t at = s.find("</", from); at != std::string_view::npos; at = s.find("</", at + 2)) {
        if (at + 2 + name.size() > s.size()) break;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = Lower(s[at + 2 + i]) == name[i];
        if (same) return at;
    }
    return s.size();
}

struct Open {
    std::string name;
    // Set when the start tag was cut, so that the matching end tag is cut too.
    bool dropped;
};

} // namespace

bool BoundElementNesting(std::string& markup, bool xml, int maxDepth, size_t* flattened) {
    const std::string_view s(markup);
    std::vector<Open> stack;
    std::unordered_map<std::string, size_t> openCount; // how many of each name are on the stack
    size_t foreign = 0;                                // open svg and math elements
    std::vector<std::pair<size_t, size_t>> cuts;       // byte ranges of dropped tags
    size_t dropped = 0;
    std::string name;

    // Undoes all that a push did. Names whose count reaches zero are erased, so contains() on
    // openCount tells whether such an element is open.
    auto pop = [&] {
        Open& top = stack.back();
        if (--openCount[top.name] == 0) openCount.erase(top.name);
        if (!xml && (top.name == "svg" || top.name == "math")) --foreign;
        const bool wasDropped = top.dropped;
        stack.pop_back();
        return wasDropped;
    };

    size_t i = 0;
    while (i < s.size()) {
        const size_t lt = s.find('<', i);
        if (lt == std::string_view::npos) break;
        i = lt + 1;
        if (i >= s.size()) break;
        // Comments and CDATA sections come before the general "<!" case because they may hold ">"
        // without ending there.
        if (s.compare(lt, 4, "<!--") == 0) {
            i = FindFrom(s, lt + 4, "-->");
            continue;
        }
        if (s.compare(lt, 9, "<![CDATA[") == 0) {
            i = FindFrom(s, lt + 9, "]]>");
            continue;
        }
        if (s[i] == '!' || s[i] == '?') {
            i = FindFrom(s, i, ">");
            continue;
        }
        const bool end = s[i] == '/';
        const size_t nameStart = end ? i + 1 : i;
        // A "<" without a letter after it is text, as in "a < b"; the scan goes on at the next
        // character.
        if (nameStart >= s.size() || !IsAsciiAlpha(s[nameStart])) continue;
        size_t j = nameStart;
        name.clear();
        while (j < s.size() && !IsSpace(s[j]) && s[j] != '/' && s[j] != '>') {
            name.push_back(xml ? s[j] : Lower(s[j]));
            ++j;
        }
        // The rest of the tag, quoted values skipped whole.
        bool selfClosing = false;
        char quote = 0;
        for (; j < s.size(); ++j) {
            const char c = s[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (j < s.size() && j > nameStart && s[j - 1] == '/') selfClosing = true;
        const size_t tagEnd = std::min(j + 1, s.size());
        i = tagEnd;
        if (end) {
            // A stray end tag changes nothing. The test also guarantees that the loop below meets
            // its match before the stack runs empty.
            if (!openCount.contains(name)) continue;
            bool wasDropped = false;
            for (;;) {
                const bool match = stack.back().name == name;
                wasDropped = pop();
                if (match) break;
            }
            if (wasDropped) cuts.emplace_back(lt, tagEnd);
            continue;
        }
        if (!xml) {
            if (IsRawText(name)) {
                // The scan goes on at the end tag itself, which is then read and ignored, since
                // raw-text elements are not put on the stack.
                i = EndOfRawText(s, tagEnd, name);
                continue;
            }
            if (IsUncounted(name)) continue;
        }
        // In HTML outside svg and math the slash has no effect, so a div written with "/>" is
        // still open and is counted.
        if (selfClosing && (xml || foreign > 0)) continue;
        // A dropped element goes on the stack as well, so that its end tag can be found. With
        // maxDepth 2, a div holding b holding i finds the stack at 0, 1 and 2, so only the tags of
        // i are cut.
        const bool drop = static_cast<int>(stack.size()) >= maxDepth;
        if (drop) {
            cuts.emplace_back(lt, tagEnd);
            ++dropped;
        }
        stack.push_back({name, drop});
        ++openCount[name];
        if (!xml && (name == "svg" || name == "math")) ++foreign;
    }
    if (flattened) *flattened = dropped;
    if (cuts.empty()) return false;
    std::string out;
    out.reserve(markup.size());
    size_t from = 0;
    // The scan only moves forward, so the ranges are in ascending order and do not overlap.
    for (const auto& [a, b] : cuts) {
        out.append(s.substr(from, a - from));
        from = b;
    }
    out.append(s.substr(from));
    markup = std::move(out);
    return true;
}

} // namespace platform::html
