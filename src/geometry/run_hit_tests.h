// The run hit tests: which characters of one placed piece lie between a drag's anchor point and its
// current point in reading order. Each adds what it finds to the line's selection (head null, merged with
// an adjoining last range) and returns the added range when the selection runs on past the piece's end,
// else null.
//
// Rectangles: piece is the band the piece's characters stand in (a line-end piece reaches 9999999 along
// the line), line is the line's band. H members run along x, V members along y; Across members are a
// horizontal row set across a vertical line. GDI members take integer advances (midpoint x + a / 2
// truncated), DirectWrite members float ones (x + a × 0.5); startAtFirst makes a range found in the piece
// begin at its first character.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"

namespace geometry {

using compose::DisplayLine;
using compose::SelectionRange;

SelectionRange* HitTestRunGdiH(DisplayLine& line, int32_t start, int16_t first, int16_t count,
                               const int32_t* advances, const platform::Rect& piece, const platform::Rect& band,
                               platform::Point anchor, platform::Point current);
SelectionRange* HitTestRunGdiV(DisplayLine& line, int32_t start, int16_t first, int16_t count,
                               const int32_t* advances, const platform::Rect& piece, const platform::Rect& band,
                               platform::Point anchor, platform::Point current);
SelectionRange* HitTestRunGdiAcross(DisplayLine& line, int32_t start, int16_t first, int16_t count,
                                    const int32_t* advances, const platform::Rect& piece,
                                    const platform::Rect& band, platform::Point anchor, platform::Point current);
SelectionRange* HitTestRunDWriteH(DisplayLine& line, float start, int16_t first, int16_t count,
                                  const float* advances, const platform::Rect& piece, const platform::Rect& band,
                                  platform::Point anchor, platform::Point current, uint8_t startAtFirst);
SelectionRange* HitTestRunDWriteV(DisplayLine& line, float start, int16_t first, int16_t count,
                                  const float* advances, const platform::Rect& piece, const platform::Rect& band,
                                  platform::Point anchor, platform::Point current, uint8_t startAtFirst);
SelectionRange* HitTestRunDWriteAcross(DisplayLine& line, float start, int16_t first, int16_t count,
                                       const float* advances, const platform::Rect& piece,
                                       const platform::Rect& band, platform::Point anchor,
                                       platform::Point current);

} // namespace geometry
