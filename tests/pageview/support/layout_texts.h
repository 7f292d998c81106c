// Texts that the layout tests lay out: long paragraphs with every kind of notation, plain filler, and text
// thick with characters that may not begin or end a row. Each is made by a fixed sequence, so it is the
// same at every run.
#pragma once

#include <cstddef>
#include <string>

namespace pageview::testing {

// Long paragraphs of plain text with, here and there, each kind of notation that reaches back to the units
// before it or changes the state that later lines start from: ruby (with and without a bar), forward and
// backward notes, ranges, tate-chu-yoko digits and exclamation pairs, Latin words, spaces, kunojiten,
// gaiji, surrogate pairs, variation selectors, accents, voiced marks, a heading and a page break inside a
// paragraph; paragraphs open indented or raised by a note. The pieces are drawn by a fixed sequence, so the
// text is the same at every run.
std::u16string LongParagraphs(int paragraphs = 14);

// n units of plain text with no notation and no unit below U+2000 but the line end.
std::u16string Plain(size_t n);

// Paragraphs where closing brackets, small kana, the long-vowel mark, commas and full stops, their runs,
// dashes and leaders, iteration marks, half-width forms and Latin words with hyphens fall at every place
// of a row: filler of varying length sits between them, with now and then a leader or dash run longer
// than a short row. Some paragraphs open with a bracket or a space; every fourth is set in rows of a
// given number of characters.
std::u16string LineBreakRich(int paragraphs);

} // namespace pageview::testing
