/*
 * Turns a gaiji note into the text to draw and the flags for how it stands in a column.
 * ResolveGaijiGlyph looks the note up: a named row goes on to ClassifyNamedGaiji, which derives
 * the flags, while a plane cell or code point is copied out and tested only for a surrogate pair.
 * Both functions reset the result first, so a false return leaves an empty glyph.
 */
#include "render/gaiji_glyph.h"

#include <cstdint>

#include "text/gaiji_tables.h"
#include "text/note_helpers.h"

namespace render {
namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsKana(char16_t c) {
    return (c >= 0x3041 && c <= 0x30FA) || (c >= 0x31F0 && c <= 0x31FF);
}

} // namespace

bool ClassifyNamedGaiji(std::u16string_view description, std::u16string_view replacement, GaijiGlyph& out) {
    out = GaijiGlyph{};
    if (replacement.empty()) {
        if (description.empty()) return false;
        out.text.assign(1, description.back());
        out.reduced = true;
        return true;
    }
    out.text.assign(replacement);
    const std::u16string& t = out.text;
    const char16_t first = t[0];
    out.sideways = t == u"«" || t == u"»";
    // The spacing marks stand for the combining ones in some rows.
    out.splitMark = t.size() == 2 && IsKana(first) && (t[1] == 0x3099 || t[1] == 0x309B);
    // U+304B with U+3099 sets both flags; U+306F with the semi-voiced U+309A sets only this one.
    out.voicedKana = out.splitMark || (t.size() == 2 && IsKana(first) && t[1] == 0x309A);
    // Latin and the like, the two-letter Roman numerals and a kana with its mark read upright.
    out.upright =
        !out.sideways && (first < 0x0100 || first == 0x216A || first == 0x216B || first == 0x217A ||
                          first == 0x217B || out.voicedKana || (t.size() >= 2 && IsHighSurrogate(first)));
    return true;
}

bool ResolveGaijiGlyph(std::u16string_view note, GaijiGlyph& out) {
    out = GaijiGlyph{};
    if (note.size() < 3) return false;
    const text::GaijiNoteCode code = text::LookUpGaijiNote(note);
    if (code.kind == text::GaijiNoteCode::Named)
        return ClassifyNamedGaiji(text::GaijiDescription(code.row), text::GaijiReplacement(code.row), out);
    // An empty cell fails this test and ends in the last branch, which returns false.
    if (code.kind == text::GaijiNoteCode::Plane &&
        !text::JisPlaneCell(code.plane, code.rowIndex, code.cell).empty()) {
        out.text.assign(text::JisPlaneCell(code.plane, code.rowIndex, code.cell));
    } else if (code.kind == text::GaijiNoteCode::Unicode) {
        // A zero second unit means the code point fits in one UTF-16 unit.
        out.text.assign(1, static_cast<char16_t>(code.units[0]));
        if (code.units[1]) out.text += static_cast<char16_t>(code.units[1]);
    } else {
        return false;
    }
    out.upright = out.text.size() >= 2 && IsHighSurrogate(out.text[0]);
    return true;
}

} // namespace render
