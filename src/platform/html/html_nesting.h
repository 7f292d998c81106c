// A bound on the nesting of elements, applied to a page's markup before it is parsed: the HTML parser
// spends time proportional to the depth for each element, so a page of a hundred thousand nested
// elements would take minutes. Elements opened deeper than the bound lose their start and end tags
// (their content stays, one level up), so any page parses in time linear in its size.
//
// The walk over the markup knows what the parser needs for a sound count: comments, CDATA sections,
// declarations and processing instructions; quoted attribute values; the raw-text elements of HTML
// (script, style, textarea, title, …), void elements and elements whose end tag may be left out (p, li,
// td, rt, …; they never hold a nest of themselves), "/>" in XML and inside svg or math. An end tag closes
// the latest open element of its name and every one opened after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::html {

inline constexpr int kMaxElementNesting = 200;

// The markup with elements beyond maxDepth flattened; *flattened (when given) receives how many start
// tags were dropped. Unchanged (and no copy made) when nothing is deeper than maxDepth.
bool BoundElementNesting(std::string& markup, bool xml, int maxDepth = kMaxElementNesting,
                         size_t* flattened = nullptr);

} // namespace platform::html
