// The gaiji tables: GaijiDescriptionTable / GaijiReplacementTable (the wording a note uses for a
// character outside the usual sets, and the character: one to three UTF-16 units) and the JIS X 0213
// cells of JisPlane1Table (第3水準) and JisPlane2Table (第4水準). Generated into src/data by tools/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The five characters a gaiji note may follow; the note replaces it.
bool IsGaijiIntroducer(char16_t c);

int GaijiRowCount();
std::u16string_view GaijiDescription(int index);
std::u16string_view GaijiReplacement(int index);

// Index of the first description that equals the start of noteText (the text after "［＃") and is
// followed there by "、" or "］"; U+FF0D and U+2212 compare equal. -1 when none.
int FindGaijiDescription(std::u16string_view noteText);

// Row lists of the two plane tables, in index order.
int JisPlaneRowIndex(int plane, int row); // plane 3 or 4; -1 when the row is not listed
// The character at row index × 96 + cell; empty when out of range.
std::u16string_view JisPlaneCell(int plane, int rowIndex, int cell);

// What a gaiji note (from its "［" to its closing "］") names, looked up in this order: by description
// (after an optional leading "「※」は"), by plane-row-cell, by code point.
struct GaijiNoteCode {
    enum Kind { None, Named, Plane, Unicode } kind = None;
    int row = -1;                                // Named: the description's index
    int16_t plane = 0, rowIndex = 0, cell = 0;   // Plane: as ParseJisPlaneNote gives them
    uint16_t units[2] = {0, 0};                  // Unicode: one unit or a surrogate pair
};
GaijiNoteCode LookUpGaijiNote(std::u16string_view note);

// Resolves a gaiji note given from its "［" to its closing "］": by description, then by plane-row-cell,
// then by code point. Appends the character to out and returns true when resolved.
bool ResolveGaijiNote(std::u16string_view note, std::u16string& out);

} // namespace text
