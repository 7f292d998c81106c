// A font set made the way the main window makes it, over the fixture face, with the tables, device
// context and factory the builds need; destroyed with its list.
#pragma once

#include <string>

#include "fonts/add_font_set.h"
#include "fonts/font_set.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"
#include "test_fonts.h"

namespace fonts::testing {

// Fills the main and Sub fallback tables with full ranges and the given emoji face in slot 6 (index 6
// of the faces), as the loaders' defaults do.
void FillFallbackTables(const char16_t* emojiFace = u"Noto Color Emoji");

// The height of a GDI font as made (its LOGFONT), 0 for a null handle.
platform::LogFontW LogFontOf(GdiFontHandle font);

struct FontSetFixture {
    platform::gfx::UniqueDC dc = MakeDC();
    platform::ComPtr<platform::dwrite::IDWriteFactory> factory = MakeFactory();
    settings::ScaleContext sc;
    FontSetList* list = new FontSetList();
    FontSetOptions options;

    FontSetFixture();
    ~FontSetFixture() { DestroyFontSetList(list); }
    // Adds a set over face (the Sub, Dotmark, Odorizi and Dash faces are the fixture face without '@').
    FontSet& Add(const char16_t* face, bool directWrite, double points = 10.5);
};

} // namespace fonts::testing
