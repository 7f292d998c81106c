// Indent and size notes: computed margins, first-line indents, right alignment, widths and font sizes
// turned into the notes of indents (字下げ, 改行天付き, 字詰め, 地付き, 地から字上げ) and sizes
// (段階大きな文字, 段階小さな文字). Numbers are whole em in full-width digits, 0 to 99; the indent state
// lives in the ConverterState so that a DIV writes a note only when it changes the indent and closes what it
// opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace import {

struct WalkContext;

// IndentNoteKind: 1 "［＃%s字下げ］", 2 "［＃ここから%s字下げ］", 3 with 折り返して, 4 改行天付き, 5 地付き,
// 6 ここから地付き, 7 地から字上げ, 8 ここから地から字上げ, 9 字詰め; 0 no note; -1 nothing changed.
enum : int {
    kIndentUnchanged = -1,
    kIndentNone = 0,
};
// Size kinds (also SpanKind): 10 inline larger, 11 block larger, 12 inline smaller, 13 block smaller.
enum : int {
    kSizeLarger = 10,
    kSizeLargerBlock = 11,
    kSizeSmaller = 12,
    kSizeSmallerBlock = 13,
};

// Whole em of a length: "2em" 2, "-1em" -1; "1.5em", "10px", "auto" and anything else 0.
int32_t ParseEmCount(std::u16string_view text);
// 0 to 99 in full-width digits ("３", "１２").
std::u16string FullWidthNumber(int32_t n);
// The index of word in text, or -1.
int FindText(std::u16string_view text, std::u16string_view word);
int FormatIndentNote(int32_t left, int32_t right, int32_t first, int32_t alignRight, int32_t width,
                     bool hasBreak, std::u16string& out, bool hasDiv);
int FormatSizeNote(std::u16string_view className, std::u16string_view fontSize, bool hasBreak,
                   std::u16string& out);

// At a DIV's opening: compares the element's indent values with the state, writes the note or the
// closings the change needs, updates the state; returns the IndentNoteKind.
int OpenDivIndent(WalkContext& w, bool hasBreak, bool hasDiv);
// At the DIV's closing; true when it wrote (which takes the place of the block-end rule).
bool CloseDivIndent(WalkContext& w, int kind);

} // namespace import
