/*
 * Settles the ruby font first, because the mark font falls back on whatever that step chose.
 */
#include "render/long_mark.h"

namespace render {

RubyFonts RubyFontsOf(const fonts::FontSet& set) {
    RubyFonts f;
    f.ruby = set.gdiFonts[fonts::MainRate3] ? set.gdiFonts[fonts::MainRate3] : set.gdiFonts[fonts::Base];
    f.mark = set.gdiFonts[fonts::OdoriziRate3] ? set.gdiFonts[fonts::OdoriziRate3] : f.ruby;
    return f;
}

} // namespace render
