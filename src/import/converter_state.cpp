/*
 * Gives a document's walk its starting state; siteCode and the style buffers keep their values.
 */
#include "import/converter_state.h"

namespace import {

void ResetConverterState(ConverterState& s) {
    s.headingDepth = 0;
    s.preDepth = 0;
    s.lastEmitted = -1;
    s.blockBreak = 0;
    s.paragraphState = kParagraphStart;
    s.indentLeft = s.indentRight = s.indentFirst = s.alignRight = s.lineWidth = 0;
}

} // namespace import
