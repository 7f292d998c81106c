// Reads one note of the library's notation ("［＃" … "］") when classification reaches its closing "］",
// and sets its effect on the cells, the carried state words, the line's mark ranges, the heading table and
// the EPUB navigation records.
#pragma once

#include <cstdint>

#include "compose/compose_context.h"
#include "text/text_position.h"

namespace compose {

// Results of RecognizeInlineAnnotation.
inline constexpr int16_t kNoteUnknown = 0;
inline constexpr int16_t kNoteRecognised = 1;
inline constexpr int16_t kNoteCaptionStart = 2; // a caption that starts hiding text

// s is the index of the note's "［", e that of its "］"; position is the note's TextPosition in navigation
// mode, else 0.
int16_t RecognizeInlineAnnotation(ComposeContext& ctx, int16_t e, int16_t s, text::TextPosition position);

} // namespace compose
