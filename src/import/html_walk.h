// The walk of a document's tree into annotated text: each child of a list in order, its label and style
// read, its opening note, its children, its closing note and the block-end rule, appended through the
// DocumentFile. The web twin (options.web) differs in its tag tables (HEADER), the header region of site
// A, labels without file name, the SPAN classes it knows, links (no book documents) and pictures (paths
// as found). Other names: ConvertHtmlToAozora (book), ConvertWebPageToAozora (web).
//
// Our rules beyond the walk itself: elements deeper than 1,000 levels are written as their text only
// (the walk recurses once per level, so a deep document cannot exhaust the stack); the subtree tests are
// answered from one pass over the tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "import/walk_context.h"
#include "platform/html/html_node.h"

namespace import {

inline constexpr int kMaxWalkDepth = 1000;

// Walks the children of parent (the body for a document); textCount counts the texts written since the
// last block start.
void ConvertHtmlToAozora(WalkContext& w, const platform::html::HtmlNode& parent);

// White space (TAB, LF, CR, blank) collapsed to one blank per run.
std::u16string CollapseInlineWhitespace(std::u16string_view text, bool dropLeading);
std::u16string CollapseBlockWhitespace(std::u16string_view text, bool dropLeading, bool dropTrailing);

} // namespace import
