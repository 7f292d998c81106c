/*
 * Runs a short text through LineWalk and copies what each display line gave into snapshots that
 * outlive the walk. Run turns the text into a store, drives the walk to its end and collects
 * lines, headings and titles; Line takes the first snapshot of such a run. The lookups on a
 * snapshot scan units and cells in parallel, and when they find nothing they record a test failure
 * and return a shared blank cell.
 */
#include "compose_harness.h"

#include <gtest/gtest.h>

#include "compose/line_walk.h"
#include "platform/base/strings.h"
#include "settings/ini_keys.h"
#include "text/text_store.h"

namespace compose::testing {

namespace {
// Has static lifetime, so the reference a failed lookup returns stays valid for the caller.
const CharCell kNoCell{};
}

std::string Describe(std::u16string_view text) {
    return platform::Utf16ToUtf8(text);
}

const CharCell& LineSnapshot::Cell(char16_t u, int n) const {
    for (size_t i = 0; i < units.size(); ++i) {
        // n goes down only when the unit matches, because && skips the decrement otherwise. With n
        // = 1 the first match lowers it to 0 and the second is returned.
        if (units[i] == u && n-- == 0) return cells[i];
    }
    ADD_FAILURE() << "no unit U+" << std::hex << static_cast<int>(u) << " in " << Describe(units);
    return kNoCell;
}

const CharCell& LineSnapshot::LastClosing() const {
    // Testing i before the decrement visits size() - 1 down to 0 without wrapping the unsigned
    // index, and an empty line skips the loop.
    for (size_t i = units.size(); i-- > 0;) {
        if (units[i] == u'］' && (cells[i].flags & CharCellFlags::Hidden)) return cells[i];
    }
    ADD_FAILURE() << "no closing cell in " << Describe(units);
    return kNoCell;
}

bool LineSnapshot::NotesRecognised() const {
    for (size_t s = 0; s + 1 < units.size(); ++s) {
        if (units[s] != u'［' || units[s + 1] != u'＃') continue;
        if (!(cells[s].flags & CharCellFlags::Hidden)) return false;
        // Counts nested brackets, so the flag is read from the bracket that closes the note and
        // not from an inner one. A note left open at the end of the line is judged by its hidden
        // opening cell alone.
        int depth = 0;
        for (size_t e = s; e < units.size(); ++e) {
            if (units[e] == u'［') ++depth;
            if (units[e] == u'］' && --depth == 0) {
                if (cells[e].styleFlags & CharCellStyle::UnknownNote) return false;
                // Continues after the closing bracket, so a note nested inside this one is not
                // checked separately.
                s = e;
                break;
            }
        }
    }
    return true;
}

Harness::Harness() {
    // The defaults must come first, or they could overwrite the value set next.
    settings::SetDefaults(settings);
    settings.IgnoredNote = 1;
}

Composition Harness::Run(std::u16string_view textUnits) const {
    std::u16string withCrLf;
    for (char16_t u : textUnits) {
        if (u == u'\n') withCrLf += u'\r';
        withCrLf += u;
    }
    text::TextStore store;
    text::InitTextStore(store);
    bool startsBlock = true;
    // Cuts by length alone, so a long text may have its CR and LF in two different store lines.
    for (size_t at = 0; at < withCrLf.size(); at += text::kLineUnits) {
        text::AddStoreLine(store, startsBlock, std::u16string_view(withCrLf).substr(at, text::kLineUnits));
    }
    static int baseFont; // stands for the base font handle, the set's key; never dereferenced
    fonts::FontSet set;
    set.gdiFonts[fonts::Base] = reinterpret_cast<platform::gfx::HFONT>(&baseFont);
    set.logFont.lfFaceName[0] = vertical ? u'@' : u'M';
    fonts::FontSetList list{&set, &set, &set};

    Composition out;
    {
        // The block ends the walk before FreeTextBlocks releases the store it was built on.
        LineWalk walk(store, list, fonts::KeyOf(set), settings, documentPath);
        // The start state must be in place before the first Next(), which already classifies a
        // line.
        walk.state.layoutState = layoutState;
        walk.state.rangeState = rangeState;
        while (walk.Next()) {
            LineSnapshot snap;
            snap.units.assign(walk.buffer().data(), walk.count());
            // Copies the same count as for the units, which keeps cells[i] the cell of units[i]
            // for the lookups.
            snap.cells.assign(walk.cells().begin(), walk.cells().begin() + walk.count());
            snap.layoutState = walk.state.layoutState;
            snap.rangeState = walk.state.rangeState;
            snap.paragraphFlags = walk.state.paragraphFlags;
            snap.result = walk.result();
            for (const MarkRange* r = walk.line().markRanges.get(); r; r = r->next.get()) {
                snap.marks.push_back({r->kind, r->start, r->length, r->text});
            }
            out.lines.push_back(std::move(snap));
        }
        out.headings = walk.headings.entries;
        out.titles = walk.titles;
    }
    text::FreeTextBlocks(store);
    return out;
}

LineSnapshot Harness::Line(std::u16string_view textUnits) const {
    Composition c = Run(textUnits);
    if (c.lines.empty()) {
        ADD_FAILURE() << "no line for " << Describe(textUnits);
        return {};
    }
    return c.lines.front();
}

} // namespace compose::testing
