/*
 * Turns a gaiji note into the character it names, using a table of descriptions and two tables of
 * JIS cells. LookUpGaijiNote only finds out which kind of reference the note holds, and
 * ResolveGaijiNote fetches the text for it. The plane and code point forms are parsed in
 * note_helpers, whose plane parser calls back into JisPlaneRowIndex, so the row index it returns
 * fits JisPlaneCell directly.
 */
#include "text/gaiji_tables.h"

#include <iterator>
#include <unordered_map>

#include "text/note_helpers.h"

namespace text {

namespace {

#include "data/gaiji_table.inc"
#include "data/jis_plane_tables.inc"

char16_t FoldDash(char16_t c) {
    return c == u'\u2212' ? u'\uFF0D' : c;
}

// Applied to the table's descriptions and to the searched text alike; folding only one side would
// make notes with a dash miss.
std::u16string Folded(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        c = FoldDash(c);
    return out;
}

// Folded description -> lowest row index, built on first use.
const std::unordered_map<std::u16string, int>& DescriptionIndex() {
    static const std::unordered_map<std::u16string, int> index = [] {
        std::unordered_map<std::u16string, int> map;
        map.reserve(kGaijiRowCount * 2);
        // emplace leaves an existing key alone, so of two descriptions that fold to the same text
        // the lower index stays.
        for (int i = 0; i < kGaijiRowCount; ++i)
            map.emplace(Folded(GaijiDescriptionTable[i]), i);
        return map;
    }();
    return index;
}

} // namespace

bool IsGaijiIntroducer(char16_t c) {
    return c == u'※' || c == u'ε' || c == u'ι' || c == u'ω' || c == u'η';
}

int GaijiRowCount() {
    return kGaijiRowCount;
}

std::u16string_view GaijiDescription(int index) {
    return index >= 0 && index < kGaijiRowCount ? GaijiDescriptionTable[index] : u"";
}

std::u16string_view GaijiReplacement(int index) {
    return index >= 0 && index < kGaijiRowCount ? GaijiReplacementTable[index] : u"";
}

int FindGaijiDescription(std::u16string_view noteText) {
    const auto& index = DescriptionIndex();
    std::u16string folded = Folded(noteText);
    int best = -1;
    // A description may itself contain "、", so each prefix that ends at a delimiter is tried. The
    // lowest row wins, not the longest match: if the prefixes found are rows 7 and 3, the result
    // is 3.
    for (size_t p = 0; p < folded.size(); ++p) {
        if (folded[p] != u'、' && folded[p] != u'］') continue;
        auto it = index.find(folded.substr(0, p));
        if (it != index.end() && (best < 0 || it->second < best)) best = it->second;
    }
    return best;
}

int JisPlaneRowIndex(int plane, int row) {
    const int* rows = plane == 3 ? kJisPlane1Rows : kJisPlane2Rows;
    int n = plane == 3 ? static_cast<int>(std::size(kJisPlane1Rows))
                       : static_cast<int>(std::size(kJisPlane2Rows));
    if (plane != 3 && plane != 4) return -1;
    for (int i = 0; i < n; ++i)
        if (rows[i] == row) return i;
    return -1;
}

std::u16string_view JisPlaneCell(int plane, int rowIndex, int cell) {
    // Keeps the cell inside its row of 96; a larger one would run into the next row. Row index 2
    // with cell 5 is entry 197.
    if (cell < 0 || cell > 95 || rowIndex < 0) return {};
    if (plane == 3 && rowIndex < static_cast<int>(std::size(kJisPlane1Rows)))
        return JisPlane1Table[rowIndex * 96 + cell];
    if (plane == 4 && rowIndex < static_cast<int>(std::size(kJisPlane2Rows)))
        return JisPlane2Table[rowIndex * 96 + cell];
    return {};
}

GaijiNoteCode LookUpGaijiNote(std::u16string_view note) {
    GaijiNoteCode code;
    // substr throws when its start lies past the end, so a shorter note returns None first.
    if (note.size() < 2) return code;
    // A note that quotes its own mark first ("「※」は…") is read by its words.
    std::u16string_view words = note.substr(2);
    if (words.starts_with(u"「※」は")) words.remove_prefix(4);
    // The description is matched without the opening "［＃", but the two parsers get the whole note,
    // because the plane parser counts its brackets.
    code.row = FindGaijiDescription(words);
    if (code.row >= 0) {
        code.kind = GaijiNoteCode::Named;
    } else if (ParseJisPlaneNote(note.data(), static_cast<int>(note.size()), &code.plane, &code.rowIndex,
                                 &code.cell)) {
        code.kind = GaijiNoteCode::Plane;
    } else if (ParseUnicodeNote(note.data(), static_cast<int>(note.size()), code.units)) {
        code.kind = GaijiNoteCode::Unicode;
    }
    return code;
}

bool ResolveGaijiNote(std::u16string_view note, std::u16string& out) {
    const GaijiNoteCode code = LookUpGaijiNote(note);
    switch (code.kind) {
    case GaijiNoteCode::Named: {
        std::u16string_view replacement = GaijiReplacement(code.row);
        if (replacement.empty()) {
            // A row without a replacement has the character itself as the last unit of its
            // description.
            out += GaijiDescription(code.row).back();
        } else {
            out += replacement;
        }
        return true;
    }
    case GaijiNoteCode::Plane: {
        std::u16string_view c = JisPlaneCell(code.plane, code.rowIndex, code.cell);
        // An empty cell leaves out untouched, and the caller sees the note as unresolved.
        if (c.empty()) return false;
        out += c;
        return true;
    }
    case GaijiNoteCode::Unicode:
        out += static_cast<char16_t>(code.units[0]);
        if (code.units[1]) out += static_cast<char16_t>(code.units[1]);
        return true;
    case GaijiNoteCode::None:
        break;
    }
    return false;
}

} // namespace text
