// The arrow of a tab run and the hooked arrow of a line end. a, b: where the mark's cell begins on the
// baseline; A: the main font's ascent, C: its average character width, both in device pixels.
#pragma once

#include <array>

#include "render/line_surface.h"

namespace render {

std::array<Segment, 3> TabMarkSegments(bool vertical, int a, int b, int A, int C);
std::array<Segment, 4> ReturnMarkSegments(bool vertical, int a, int b, int A, int C);

} // namespace render
