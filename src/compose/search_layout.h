// The search program's layout of a text: the composer measures no glyph and breaks no line by its length,
// so a display line runs to its source line's end, every cell one tiny advance; lines are still as tall
// as the viewer makes them. One record of options, given to the composer and to pagination; absent, both
// behave as the viewer's.
#pragma once

#include <cstdint>
#include <string_view>

namespace compose {

struct SearchLayoutOptions {
    // Classifies the document path before an inline image name is joined to its folder (0: a plain
    // path); null uses the viewer's classification.
    int (*classifyDocumentPath)(std::u16string_view path) = nullptr;
};

// The advance every cell gets in the search layout.
inline constexpr float kSearchCellAdvance = 0.001f;

} // namespace compose
