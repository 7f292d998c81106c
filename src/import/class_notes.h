// Notes chosen by class names: EM emphasis marks and side lines, SPAN bold, italic, warichu, yokogumi,
// box, caption, tate-chu-yoko, emphasis dots and sizes, DIV boxes, captions, bold and italic. A class test
// compares the whole class attribute with one word, with case: "sesame_dot gothic" is no sesame_dot.
#pragma once

#include <string>
#include <string_view>

#include "platform/html/html_node.h"

namespace import {

struct WalkContext;

// EmphasisKind: marks 0-8, the same marks on the left 10-18, lines 20-24, lines on the left 30-34, bold 35
// (any other class, or none). The library writes left side lines as "overline_solid" … "overline_wave"
// as well as "overline_solid_solid" …: both give 30-34.
int EmphasisKindOf(std::u16string_view className);
std::u16string_view EmphasisOpening(int kind);
std::u16string_view EmphasisClosing(int kind); // empty outside the table

// DivKind: "keigakomi" 1, "caption" 2, "futoji" 3, "shatai" 4, else -1; the block forms of each.
int DivKindOf(std::u16string_view className);
std::u16string_view DivOpening(int kind);
std::u16string_view DivClosing(int kind);

// SpanKind: 1 futoji, 2 shatai, 3 warichu, 4 yokogumi, 5 keigakomi, 7 caption, 8 tcy, 9 bouten or sesame
// (the book walk only), 6 dir "ltr", 10-13 sizes; -1 none. Writes the opening note.
int OpenSpanNote(WalkContext& w, const platform::html::HtmlNode& span, bool hasBreak);
void CloseSpanNote(WalkContext& w, int kind, bool hasBreak);
// The closing of a size note opened by a DIV or SPAN (10-13); empty for other kinds.
std::u16string_view SizeClosing(int kind);

} // namespace import
