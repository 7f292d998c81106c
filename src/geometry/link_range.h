// Link pieces found by the link pattern: one MarkRange of kind 2 per display line that a match covers,
// put into the line's range list in start order where it overlaps nothing already there.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "compose/display_line.h"

namespace geometry {

// A piece of kind 2 for start and length on its line, with a copy of count units of text from index
// (clipped to the text); not yet in any list.
std::unique_ptr<compose::MarkRange> NewLinkRange(std::u16string_view text, int16_t start, int16_t length,
                                                 int32_t index, int32_t count);

// Puts a piece for [start, start + length) into the line's list. With first null the piece copies count
// units of text from index; with first given (the link's first piece, on an earlier line) its text is
// empty and first becomes open to its line's end once, and only when, the piece is added. Returns the
// piece, or null when it would overlap a range of the line or follow one open to the line's end (then
// nothing changes).
compose::MarkRange* InsertLinkRange(compose::DisplayLine& line, std::u16string_view text, int16_t start,
                                    int16_t length, compose::MarkRange* first, int32_t index, int32_t count);

} // namespace geometry
