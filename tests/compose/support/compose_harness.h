// Classifies a short text of our own, display line after display line, and keeps what each line gave.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compose/display_line.h"
#include "compose/heading_table.h"
#include "fonts/font_set.h"
#include "settings/window_settings.h"

namespace compose::testing {

struct MarkSnapshot {
    int16_t kind, start, length;
    std::u16string text;
};

struct LineSnapshot {
    std::u16string units;
    std::vector<CharCell> cells;
    uint32_t layoutState = 0;
    uint32_t rangeState = 0;
    int16_t paragraphFlags = 0;
    uint16_t result = 0;
    std::vector<MarkSnapshot> marks;

    // The cell of the n-th occurrence (0-based) of unit u; fails the test when there is none.
    const CharCell& Cell(char16_t u, int n = 0) const;
    // The closing cell of the last note of the line.
    const CharCell& LastClosing() const;
    // Whether every note "［＃…］" of the line stayed hidden without UnknownNote.
    bool NotesRecognised() const;
};

struct Composition {
    std::vector<LineSnapshot> lines;
    std::vector<HeadingEntry> headings;
    TitleLineTable titles;
};

struct Harness {
    settings::WindowSettings settings{};
    bool vertical = true;
    std::u16string documentPath = u"/books/text/work.txt";
    uint32_t layoutState = 3; // state words at the start of the text (3: past the front matter)
    uint32_t rangeState = 0;

    Harness();
    // Classifies the whole text; "\n" in the text is written as CR LF.
    Composition Run(std::u16string_view text) const;
    // Classifies one line of text and returns its snapshot.
    LineSnapshot Line(std::u16string_view text) const;
};

std::string Describe(std::u16string_view text);

} // namespace compose::testing
