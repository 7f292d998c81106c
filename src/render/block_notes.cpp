/*
 * Recognises one bracketed layout note of a Japanese text and turns it into layout state.
 * ApplyBlockNote tries the note forms in a fixed order and stops at the first that fits. Effects
 * that last beyond the line go into the caller's CarriedValues as bits and packed counts, while
 * those for the current line come back in the BlockNoteEffect. A note that fits no form changes
 * nothing.
 */
#include "render/block_notes.h"

#include "compose/line_flags.h"

namespace render {

namespace RS = compose::RangeState;
namespace LS = compose::LayoutState;

namespace {

constexpr uint32_t kRuledBits = RS::BlockBox | RS::BlockBoxFirstLine | RS::BoxOfIndent;
constexpr int16_t kCentreBlock = 0x4000;

// The length test keeps head and tail from overlapping in a short note. The middle may be empty,
// and it is written only on success.
bool Between(std::u16string_view note, std::u16string_view head, std::u16string_view tail,
             std::u16string_view& middle) {
    if (note.size() < head.size() + tail.size() || !note.starts_with(head) || !note.ends_with(tail))
        return false;
    middle = note.substr(head.size(), note.size() - head.size() - tail.size());
    return true;
}

// "head" N "tail" with an indent count N; -1 when the note has another form.
int CountBetween(std::u16string_view note, std::u16string_view head, std::u16string_view tail) {
    std::u16string_view middle;
    return Between(note, head, tail, middle) ? IndentCount(middle) : -1;
}

// Replaces both counts of an earlier indent. They are not masked here, so they must fit their bit
// fields; IndentCount lets nothing above 30 through.
void SetIndents(CarriedValues& c, int first, int wrap) {
    uint32_t b = static_cast<uint32_t>(c.blockIndent) & ~LS::IndentBits;
    b |= LS::BlockIndent | (static_cast<uint32_t>(first) << LS::FirstIndentShift) |
         (static_cast<uint32_t>(wrap) << LS::WrapIndentShift);
    c.blockIndent = static_cast<int32_t>(b);
}

// The cell count takes the low byte only, so the centring bit above it survives: 0x4000 with 3
// cells becomes 0x4003.
void SetRaise(CarriedValues& c, bool on, int cells) {
    uint32_t b = static_cast<uint32_t>(c.blockIndent);
    c.blockIndent = static_cast<int32_t>(on ? b | LS::BlockRaise : b & ~LS::BlockRaise);
    c.blockPlacement = static_cast<int16_t>((c.blockPlacement & ~0xFF) | (cells & 0xFF));
}

// Bits 0 and 1 open a ruled block; bit 19 ties it to the indented block opened on the same line.
void OpenRuled(uint32_t& state, bool withIndent) {
    state |= RS::BlockBox | RS::BlockBoxFirstLine;
    if (withIndent) state |= RS::BoxOfIndent;
}

// Returns true for a recognised heading note even when the state stays as it was, so that the
// caller looks no further.
bool ApplyHeadingNote(std::u16string_view note, uint32_t& state) {
    static constexpr std::u16string_view kStarts[] = {u"［＃大見出し］",       u"［＃中見出し］",
                                                       u"［＃同行大見出し］",   u"［＃同行中見出し］",
                                                       u"［＃ここから大見出し］", u"［＃ここから中見出し］"};
    static constexpr std::u16string_view kEnds[] = {
        u"［＃大見出し終わり］",       u"［＃中見出し終わり］",       u"［＃同行大見出し終わり］",
        u"［＃同行中見出し終わり］",   u"［＃ここで大見出し終わり］", u"［＃ここで中見出し終わり］",
        u"［＃ここで見出し終わり］"};
    for (std::u16string_view s : kStarts) {
        if (note != s) continue;
        // A heading takes its size only when no size range is open.
        if (!(state & (RS::Larger | RS::Smaller))) {
            // The step bits are emptied first: a large heading (大) then gets step 1, a medium one
            // (中) stays at 0.
            state = (state & ~RS::StepBits) | RS::Larger | RS::HeadingSize;
            if (note.find(u'大') != std::u16string_view::npos) state |= 1u << RS::StepShift;
        }
        return true;
    }
    for (std::u16string_view e : kEnds) {
        if (note != e) continue;
        // Only a size range opened by a heading is closed; one opened by other means stays open.
        if (state & RS::HeadingSize) state &= ~(RS::Larger | RS::HeadingSize | RS::StepBits);
        return true;
    }
    return false;
}

} // namespace

// Accepts full-width digits only, as 1 to 9 or 10 to 30 without a leading zero: １２ gives 12, while
// ０５, ３１ and ASCII digits give -1.
int IndentCount(std::u16string_view d) {
    auto digit = [](char16_t u) { return u >= u'０' && u <= u'９' ? u - u'０' : -1; };
    if (d.size() == 1) {
        const int n = digit(d[0]);
        return n >= 1 ? n : -1;
    }
    if (d.size() == 2) {
        const int tens = digit(d[0]), ones = digit(d[1]);
        const int n = tens * 10 + ones;
        return tens >= 1 && ones >= 0 && n <= 30 ? n : -1;
    }
    return -1;
}

BlockNoteEffect ApplyBlockNote(std::u16string_view note, CarriedValues& c) {
    BlockNoteEffect out;
    uint32_t& state = c.rangeState;
    if (!note.starts_with(u"［＃") || !note.ends_with(u"］")) return out;
    if (ApplyHeadingNote(note, state)) return out;
    int n = 0;
    std::u16string_view middle;

    // Indents.
    if ((n = CountBetween(note, u"［＃ここから改行天付き、折り返して", u"字下げ］")) >= 0) {
        // The first line starts at the top and only the wrapped lines are indented.
        SetIndents(c, 0, n);
        return out;
    }
    if (Between(note, u"［＃ここから", u"字下げ］", middle)) {
        if ((n = IndentCount(middle)) >= 0) {
            SetIndents(c, n, n);
            // Remembered so that a ruled-block note can tie its box to this indent.
            state |= RS::BlockIndentStarts;
            return out;
        }
        const size_t cut = middle.find(u"字下げ、折り返して");
        if (cut != std::u16string_view::npos) {
            const int first = IndentCount(middle.substr(0, cut));
            // 9 is the length of the separator searched for above. From "２字下げ、折り返して４" come first 2
            // and wrap 4; if either count is unreadable, the indent stays as it was.
            const int wrap = IndentCount(middle.substr(cut + 9));
            if (first >= 0 && wrap >= 0) SetIndents(c, first, wrap);
            return out;
        }
    }
    if (note.starts_with(u"［＃ここで字下げ")) {
        c.blockIndent = static_cast<int32_t>(static_cast<uint32_t>(c.blockIndent) & ~(LS::BlockIndent | LS::IndentBits));
        // A box tied to the indent ends with it. A box opened on its own stays open until its own
        // end note.
        if (state & RS::BoxOfIndent) {
            out.closingRule = (state & RS::BlockBox) != 0;
            state &= ~kRuledBits;
        }
        return out;
    }
    if ((n = CountBetween(note, u"［＃天から", u"字下げ］")) >= 0 ||
        (n = CountBetween(note, u"［＃", u"字下げ］")) >= 0) {
        // Applies to this line alone, so the carried block indent is not touched.
        out.lineIndent = n;
        return out;
    }

    // Bottom alignment and centring.
    if (note == u"［＃地付き］") {
        out.endPush = 1;
        return out;
    }
    if ((n = CountBetween(note, u"［＃地から", u"字上げ］")) >= 0 ||
        (n = CountBetween(note, u"［＃地より", u"字上げ］")) >= 0) {
        // One more than the cells, in step with the plain bottom note above, which gives 1 for no
        // cells: two cells give 3.
        out.endPush = n + 1;
        return out;
    }
    if (note == u"［＃ここから地付き］") {
        SetRaise(c, true, 0);
        return out;
    }
    if ((n = CountBetween(note, u"［＃ここから地から", u"字上げ］")) >= 0) {
        SetRaise(c, true, n);
        return out;
    }
    if (note == u"［＃ここで地付き終わり］" || note == u"［＃ここで字上げ終わり］" ||
        note == u"［＃ここで地上げ終わり］") {
        SetRaise(c, false, 0);
        return out;
    }
    if (note == u"［＃ページの左右中央］" || note == u"［＃ここからページの左右中央］") {
        // Added beside the raise count in the low byte; no note handled here takes the bit away
        // again.
        c.blockPlacement = static_cast<int16_t>(c.blockPlacement | kCentreBlock);
        return out;
    }

    // Ruled blocks.
    if (note.ends_with(u"罫囲み終わり］") && note.size() >= 9) {
        // Has to be read before the bits are cleared; an end note without an open box asks for no
        // closing rule.
        out.closingRule = (state & RS::BlockBox) != 0;
        state &= ~kRuledBits;
        return out;
    }
    if (note.ends_with(u"罫囲み］")) {
        const bool quoted = note.starts_with(u"［＃「");
        const bool withIndent = (state & RS::BlockIndentStarts) != 0;
        if (note == u"［＃ここから罫囲み］") {
            OpenRuled(state, withIndent);
        } else if (note == u"［＃罫囲み］" || (quoted && note.ends_with(u"」は二重罫囲み］"))) {
            // These two forms open a box only together with an indented block, and are otherwise
            // accepted without effect.
            if (withIndent) OpenRuled(state, true);
        } else if (!(quoted && note.ends_with(u"」は罫囲み］"))) {
            // Other ruled forms are tied to the indent whether or not one started, so an indent
            // end note closes them too. The quoted plain form opens no block.
            OpenRuled(state, true);
        }
    }
    return out;
}

} // namespace render
