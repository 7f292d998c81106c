// Classification: copies the source text of one display line into the work buffer and gives every unit
// its CharCell (body text or hidden markup, the open ranges' effect, clusters, sideways characters,
// tate-chu-yoko, gaiji), calls the annotation recogniser for every top-level note, and handles the
// library's front matter and the collection of block headings.
#pragma once

#include <cstdint>

#include "compose/compose_context.h"

namespace compose {

// result is the LineComposeResult of the composition (in and out). Returns the cell count.
int16_t ClassifyLineCells(ComposeContext& ctx, uint16_t& result);

} // namespace compose
