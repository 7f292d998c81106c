/*
 * Turns one bracketed note in the buffer into flags and values on cells and into bits of the
 * carried state words. RecognizeInlineAnnotation wraps the note in a Note and offers it to groups
 * of forms in a fixed order, which matters because an earlier group can claim words a later one
 * would also accept. Backward notes quote a target X, and the code walks back from the note to
 * mark the cells that match it. Forward notes open or close a bit in layoutState or rangeState, or
 * leave a mark on the cell of the closing "］". That closing cell also records where a backward
 * target lies and how long it is.
 */
#include "compose/annotation_recognizer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "compose/annotation_vocabulary.h"
#include "compose/inline_image.h"
#include "compose/navigation_records.h"
#include "text/note_helpers.h"

namespace compose {

namespace {

namespace cf = CharCellFlags;
namespace cs = CharCellStyle;
namespace ls = LayoutState;
namespace rs = RangeState;

// One note being read: its words and where they lie in the buffer.
struct Note {
    ComposeContext& ctx;
    int s;
    int e;
    std::u16string_view words; // units s + 2 … e - 1
    bool vertical;
    // The cell of the "］" holds whatever the note itself has to record: style bits, a step, an
    // index in value, a target length.
    CharCell& closing() { return ctx.cells[e]; }
    // Both state words are handed out by reference, so a change made through a Note lasts beyond
    // the note.
    uint32_t& layout() { return ctx.state.layoutState; }
    uint32_t& range() { return ctx.state.rangeState; }
};

bool Matches(std::u16string_view w, std::u16string_view a, std::u16string_view b = {},
             std::u16string_view c = {}) {
    // The three sizes must add up to the whole of w, so a match leaves no unit over and the parts
    // can't overlap. It also makes the substr valid, since starts_with(a) has already shown that w
    // is at least that long.
    return w.size() == a.size() + b.size() + c.size() && w.starts_with(a) &&
           w.substr(a.size()).starts_with(b) && w.ends_with(c);
}

// The middle of head … tail, when the words have that shape.
bool Between(std::u16string_view w, std::u16string_view head, std::u16string_view tail,
             std::u16string_view& mid) {
    // The size test keeps head and tail from sharing units and keeps the subtraction below from
    // wrapping. The middle may be empty.
    if (w.size() < head.size() + tail.size() || !w.starts_with(head) || !w.ends_with(tail)) return false;
    mid = w.substr(head.size(), w.size() - head.size() - tail.size());
    return true;
}

// A number above maxN becomes 0 and isn't clamped: with maxN 20, 25 gives 0. Number and TwoNumbers
// forms then fail, while NumberAny still matches and passes the 0 on.
int ReadIndentNumber(std::u16string_view units, int maxN) {
    int n = ReadTableNumber(units);
    return n <= maxN ? n : 0;
}

// The size step of a size digit: one unit read with DigitToIndex, or "１０" (step 9).
bool ReadSizeStep(std::u16string_view units, int& step) {
    // Steps count from 0, so the written ten is step 9. It is the one two-unit number accepted;
    // any other length but one fails and leaves step as it was.
    if (units == u"１０") {
        step = 9;
        return true;
    }
    if (units.size() != 1) return false;
    step = text::DigitToIndex(units[0]);
    return true;
}

// Whether a form matches; the numbers it reads go to n1 and n2 (0 when unreadable).
bool FormMatches(const NoteForm& f, std::u16string_view w, int& n1, int& n2) {
    std::u16string_view mid;
    // Cleared for each form, so a number read for a form that failed can't reach the next one.
    n1 = n2 = 0;
    switch (f.shape) {
    case NoteShape::Exact:
        return w == f.head;
    case NoteShape::Begins:
        return w.starts_with(f.head);
    case NoteShape::Ends:
        return w.ends_with(f.head);
    case NoteShape::Number:
        if (!Between(w, f.head, f.tail, mid)) return false;
        n1 = ReadIndentNumber(mid, f.maxN);
        return n1 > 0;
    case NoteShape::NumberAny:
        // Unlike Number, this shape claims the note even when its number can't be read. The effect
        // must then cope with 0, as BlockIndent does in ApplyForward by leaving the indent alone.
        if (!Between(w, f.head, f.tail, mid) || mid.empty()) return false;
        n1 = ReadIndentNumber(mid, f.maxN);
        return true;
    case NoteShape::TwoNumbers: {
        if (!Between(w, f.head, f.tail, mid)) return false;
        // The first occurrence of f.mid divides the two numbers, and both must be above 0 for the
        // form to match.
        size_t cut = mid.find(f.mid);
        if (cut == std::u16string_view::npos) return false;
        n1 = ReadIndentNumber(mid.substr(0, cut), f.maxN);
        n2 = ReadIndentNumber(mid.substr(cut + f.mid.size()), f.maxN);
        return n1 > 0 && n2 > 0;
    }
    case NoteShape::SizeDigit:
        return Between(w, f.head, f.tail, mid) && ReadSizeStep(mid, n1);
    }
    return false;
}

// The first match in table order wins, so a broad Begins or Ends form must stand after the
// narrower ones it would cover. n1 and n2 mean something only when the result isn't null, as a
// failed form may leave a number in them.
const NoteForm* FindForm(std::span<const NoteForm> forms, std::u16string_view w, int& n1, int& n2) {
    for (const NoteForm& f : forms) {
        if (FormMatches(f, w, n1, n2)) return &f;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Backward notes.

struct BackwardMatch {
    // Selects the branch in ApplyBackwardCode. Emphasis marks and side lines use ranges of codes,
    // in which the distance from the first code is the kind of mark.
    int16_t code = 0;
    int step = 0;  // size step of 10001/11001/11005, digit index of 11501
    int xOpen = 0; // buffer index of the "「" that opens X
    int xEnd = 0;  // buffer index of the "」" that closes X
};

// The "「" that opens X, searched back from the "」" at xEnd with nesting; -1 when the note holds none.
int FindTargetOpen(const WorkBuffer& buf, int s, int xEnd) {
    // Counts the closed quotes still to be opened, so quotes inside X are skipped. With "「あ「い」う」"
    // at 12 to 18 and xEnd 18, the "」" at 16 raises level to 1, the "「" at 14 brings it back to 0,
    // and the "「" at 12 is returned.
    int level = 0;
    for (int i = xEnd - 1; i >= s + 2; --i) {
        if (buf[i] == u'」') {
            ++level;
        } else if (buf[i] == u'「') {
            if (level == 0) return i;
            --level;
        }
    }
    return -1;
}

// Whether the note's words end with joint followed by word (word may be empty).
bool EndsWithJoined(std::u16string_view w, std::u16string_view joint, std::u16string_view word) {
    // The joint has to stand directly before the word. A short mark word is therefore not taken
    // for the tail of a longer one.
    return w.size() >= joint.size() + word.size() && w.ends_with(word) &&
           w.substr(0, w.size() - word.size()).ends_with(joint);
}

// The "「" of a note whose words end with joint and word.
bool EndsWithTarget(Note& n, std::u16string_view joint, std::u16string_view word, BackwardMatch& m) {
    if (!EndsWithJoined(n.words, joint, word)) return false;
    // The joint starts with the "」" of X, so stepping back over joint and word lands on it. For
    // "「花」にアンダーライン" with s 10 and e 23, the joint has 9 units, which gives xEnd 14 and then xOpen
    // 12. m is written only once both ends are known.
    int xEnd = n.e - static_cast<int>(joint.size() + word.size());
    int open = FindTargetOpen(n.ctx.buffer, n.s, xEnd);
    if (open < 0) return false;
    m.xOpen = open;
    m.xEnd = xEnd;
    return true;
}

// Tries each mark word after the same joint and adds the word's kind to base, so one table serves
// both the right-side and the left-side codes.
bool EndsWithMarkWord(Note& n, std::span<const MarkWord> words, std::u16string_view joint, int16_t base,
                      BackwardMatch& m) {
    for (const MarkWord& w : words) {
        if (EndsWithTarget(n, joint, w.word, m)) {
            m.code = static_cast<int16_t>(base + w.kind);
            return true;
        }
    }
    return false;
}

// Only identifies the form and fills m; no cell or state is changed until RecognizeBackward runs.
// Apart from the Roman numeral, forms are recognised by how the words end, because X comes first
// and can be any text.
bool FindBackwardForm(Note& n, BackwardMatch& m) {
    const auto& ws = n.ctx.settings;
    const std::u16string_view w = n.words;
    // "「" d "」はローマ数字", recognised by how the note begins.
    if (w.size() >= 2 + kRomanNumeralWords.size() && w[0] == u'「' &&
        w.substr(2).starts_with(kRomanNumeralWords)) {
        m.code = BackwardCode::RomanNumeral;
        // X is a single unit here, so its place is fixed: "「" at s + 2, the digit at s + 3 and "」"
        // at s + 4. The digit's index travels in step.
        m.step = text::DigitToIndex(w[1]);
        m.xOpen = n.s + 2;
        m.xEnd = n.s + 4;
        return true;
    }
    // Emphasis codes start at 1, leaving 0 for no match; ApplyBackwardCode takes the 1 off again.
    // Kind 0 on the right is code 1, and on the left it is 1 + kLeftEmphasisOffset.
    if (EndsWithMarkWord(n, EmphasisWords(), kBackwardOn, 1, m)) return true;
    if (EndsWithMarkWord(n, EmphasisWords(), kBackwardLeftOf, 1 + kLeftEmphasisOffset, m)) return true;
    if (EndsWithMarkWord(n, SideLineWords(), kBackwardOn, BackwardCode::FirstSideLine, m)) return true;
    if (EndsWithMarkWord(n, SideLineWords(), kBackwardLeftOf,
                         BackwardCode::FirstSideLine + kLeftSideLineOffset, m)) {
        return true;
    }
    if (EndsWithTarget(n, u"」にアンダーライン", {}, m)) {
        m.code = n.vertical ? BackwardCode::UnderlineVertical : BackwardCode::UnderlineHorizontal;
        return true;
    }
    for (const BackwardForm& f : BackwardForms()) {
        // With captions disabled or in horizontal writing the caption form is passed over, so the
        // note goes on to the forms after it.
        if (f.code == BackwardCode::Caption && (ws.DisableCaption || !n.vertical)) continue;
        if (EndsWithTarget(n, f.words, {}, m)) {
            m.code = f.code;
            // This form has no digit in its words, so the step is fixed here. It is then applied
            // by the same branch as Smaller.
            if (f.code == BackwardCode::SmallWriting) m.step = 1;
            return true;
        }
    }
    // "」は" d "段階大きな文字" and "」は" d "段階小さな文字".
    for (auto [words, code] :
         {std::pair{kLargerWords, BackwardCode::Larger}, std::pair{kSmallerWords, BackwardCode::Smaller}}) {
        if (!w.ends_with(words)) continue;
        std::u16string_view before = w.substr(0, w.size() - words.size());
        // The number is either "１０" or one digit, so both widths are tried. For "」は２段階大きな文字", two
        // units would leave a head ending in "」", which fails; one unit leaves "」は" and reads "２".
        for (size_t digits : {size_t{2}, size_t{1}}) {
            if (before.size() < digits + kBackwardSizeHead.size()) continue;
            std::u16string_view head = before.substr(0, before.size() - digits);
            if (!head.ends_with(kBackwardSizeHead) || !ReadSizeStep(before.substr(head.size()), m.step))
                continue;
            // head runs from s + 2 and ends with the joint, so taking the joint's length off gives
            // the index of its "」".
            int xEnd = n.s + 2 + static_cast<int>(head.size() - kBackwardSizeHead.size());
            int open = FindTargetOpen(n.ctx.buffer, n.s, xEnd);
            if (open < 0) continue;
            m.code = code;
            m.xOpen = open;
            m.xEnd = xEnd;
            return true;
        }
    }
    return false;
}

// Returns a tate-chu-yoko cell to body text before it takes an emphasis mark, a side line or a
// box. A styled target without TateChuYoko is left as it is.
void UndoTateChuYoko(CharCell& c) {
    if (c.flags & cf::TateChuYoko) {
        c.flags &= ~(cf::TateChuYoko | cf::StyledTarget);
        c.flags |= cf::Body;
    }
}

// True only when composing for a search that asks for its own cell bits; search is null otherwise
// and must be tested first.
bool SearchBits(const Note& n) {
    return n.ctx.search && n.ctx.search->searchCellBits;
}

// A backward face or size style: the target becomes a styled target of the given kind, the closing cell
// records where the target is and how long it is.
void ApplyBackwardStyle(Note& n, CharCell& t, uint16_t kind, uint32_t targetStyle, uint32_t targetDrops,
                        uint32_t closingStyle, int b) {
    // Runs once for each matched cell, from the last to the first. value is overwritten every time
    // and targetLength counts up, so in the end they hold the first matched cell and the number of
    // cells. A target in cells 3 and 4 stores 4, then 3, with length 2.
    CharCell& c = n.closing();
    t.flags |= cf::StyledTarget;
    t.flags &= ~(cf::Body | cf::Sideways | cf::Kunojiten);
    if (SearchBits(n)) {
        // Only drawing reads these: the search layout drops tate-chu-yoko and the face's second bits.
        t.flags &= ~cf::TateChuYoko;
        if (kind == kTargetBold) targetStyle &= ~cs::Bold;
        if (kind == kTargetItalic) targetStyle &= ~cs::Italic;
    }
    // targetDrops removes the opposite size, so a cell made larger doesn't stay smaller as well,
    // or the reverse.
    t.styleFlags &= ~(cs::Yokogumi | targetDrops);
    t.styleFlags |= targetStyle;
    t.code = kind;
    c.styleFlags |= cs::BackwardApplied | closingStyle;
    c.value = static_cast<uint16_t>(b);
    c.targetLength++;
}

// Applies the note to one matched pair: t is the body cell at b, and a is the index of the same
// unit inside the quoted X. What concerns the target as a whole goes to the closing cell, which is
// updated again on each call.
void ApplyBackwardCode(Note& n, const BackwardMatch& m, CharCell& t, int a, int b, bool firstMatched) {
    CharCell& c = n.closing();
    const uint32_t r = n.range();
    const int16_t code = m.code;
    const uint32_t openBold = (r & rs::Bold) ? cs::Bold : 0;
    if (code >= 1 && code <= 18) {
        // The kind of mark is kept in the target's own value, counted from 0, so code 1 stores 0.
        // The closing cell needs no record for marks and boxes.
        UndoTateChuYoko(t);
        t.flags |= cf::Emphasis;
        t.value = static_cast<uint16_t>(code - 1);
    } else if (code >= BackwardCode::FirstSideLine && code <= 111) {
        UndoTateChuYoko(t);
        t.flags |= cf::SideLine;
        t.value = static_cast<uint16_t>(code - BackwardCode::FirstSideLine);
    } else if (code == BackwardCode::Caption) {
        // The flags are assigned, not added, so everything else the cell carried is dropped. As
        // the walk goes backwards, the first match is the caption's last unit, and that one gets
        // GroupEnd.
        t.flags = cf::Hidden | (firstMatched ? cf::GroupEnd : 0);
        c.styleFlags |= cs::BackwardApplied;
        c.value = static_cast<uint16_t>(a);
    } else if (code == BackwardCode::Box) {
        UndoTateChuYoko(t);
        t.flags |= cf::Boxed;
        t.value = 0;
    } else if (code == BackwardCode::Tcy) {
        // Tests the target cell's own font key, not the direction of the note's closing cell. A
        // cell that isn't vertical stays unchanged, though the walk goes on.
        if (!IsVerticalKey(n.ctx, t.fontKey)) return;
        t.flags |= cf::TateChuYoko;
        t.flags &= ~(cf::Body | cf::Sideways | cf::StyledTarget | cf::Kunojiten | cf::DashCell);
        t.styleFlags &= ~cs::Yokogumi;
        // Small writing that is open around the target is copied onto the cell.
        if (r & rs::SmallRight) t.styleFlags |= cs::SmallRight;
        if (r & rs::SmallLeft) t.styleFlags |= cs::SmallLeft;
        t.code = 0;
        t.value = 0;
    } else if (code == BackwardCode::SmallRight || code == BackwardCode::SmallLeft ||
               code == BackwardCode::Yokogumi || code == BackwardCode::RomanNumeral) {
        t.flags |= cf::StyledTarget;
        t.flags &= ~(cf::TateChuYoko | cf::Body | cf::Sideways | cf::Kunojiten | cf::DashCell);
        t.styleFlags &= ~cs::Yokogumi;
        t.code = code == BackwardCode::RomanNumeral ? kTargetRomanNumeral : 0;
        if (code == BackwardCode::SmallRight) c.styleFlags |= cs::SmallRight;
        if (code == BackwardCode::SmallLeft) c.styleFlags |= cs::SmallLeft;
        if (code == BackwardCode::Yokogumi) c.styleFlags |= cs::BackwardApplied | cs::Yokogumi;
        if (code == BackwardCode::RomanNumeral) {
            c.styleFlags |= cs::BackwardApplied | cs::RomanNumeral | openBold;
            c.step = static_cast<uint16_t>(m.step);
        }
        // value takes a, not b: these kinds point into the X quoted within the note, while the
        // face and size styles point at the body cells. After the last call it is the index of the
        // first matched unit of X.
        c.value = static_cast<uint16_t>(a);
        c.targetLength++;
    } else if (code == BackwardCode::Bold) {
        // Bold inside an open size must keep that size, so the closing cell takes the size bit and
        // the step from the range word. The step is shifted down without a mask, so StepBits must
        // be the topmost bits used.
        uint32_t size = ((r & rs::Smaller) ? cs::Smaller : 0) | ((r & rs::Larger) ? cs::Larger : 0);
        ApplyBackwardStyle(n, t, kTargetBold, cs::Bold, 0, cs::Bold | size | cs::BackwardBold, b);
        if (size) c.step = static_cast<uint16_t>(r >> rs::StepShift);
    } else if (code == BackwardCode::Italic) {
        ApplyBackwardStyle(n, t, kTargetItalic, cs::Italic, 0, cs::Italic | cs::BackwardItalic, b);
    } else if (code == BackwardCode::Larger || code == BackwardCode::Heading1 ||
               code == BackwardCode::Heading2) {
        // Headings are set as larger text: step 1 for Heading1 and step 0 for Heading2, the same
        // as OpenHeadingSize gives to forward headings.
        int step = code == BackwardCode::Larger ? m.step : (code == BackwardCode::Heading1 ? 1 : 0);
        ApplyBackwardStyle(n, t, kTargetLarger, cs::Larger | openBold, cs::Smaller,
                           cs::Larger | cs::BackwardLarger | openBold, b);
        t.step = c.step = static_cast<uint16_t>(step);
    } else if (code == BackwardCode::Smaller || code == BackwardCode::SmallWriting) {
        ApplyBackwardStyle(n, t, kTargetSmaller, cs::Smaller | openBold, cs::Larger,
                           cs::Smaller | cs::BackwardSmaller | openBold, b);
        t.step = c.step = static_cast<uint16_t>(m.step);
    }
}

// A tate-chu-yoko target written as an accent bracket ("〔e'〕") is decomposed first, as the body was;
// then the target ends before the hidden "〕".
void DecomposeAccentTarget(WorkBuffer& buf, BackwardMatch& m) {
    // At least two units must lie between the quotes, enough for the pair of brackets themselves.
    if (m.xEnd - m.xOpen < 3 || buf[m.xOpen + 1] != u'〔' || buf[m.xEnd - 1] != u'〕') return;
    bool applied = false;
    // The call stands left of the ||, so it is made at every index even after one has succeeded.
    // With "「" at 12 and "」" at 17, "〔e'〕" fills 13 to 16 and indices 14 and 15 are tried; xEnd
    // then becomes 16, and the later walk starts at 15.
    for (int i = m.xOpen + 2; i < m.xEnd - 1; ++i)
        applied = text::ApplyCombiningSequence(buf.data(), i) || applied;
    if (applied) --m.xEnd;
}

int16_t RecognizeBackward(Note& n, BackwardMatch m) {
    ComposeContext& ctx = n.ctx;
    // Must come before the walk, because it changes both the buffer units that are compared and
    // the xEnd the walk starts from. m is a copy, so the caller's match stays as it was.
    if (m.code == BackwardCode::Tcy) DecomposeAccentTarget(ctx.buffer, m);
    WorkBuffer& buf = ctx.buffer;
    CellArray& cells = ctx.cells;
    const int16_t code = m.code;
    const bool heading =
        code == BackwardCode::Heading1 || code == BackwardCode::Heading2 || code == BackwardCode::Heading3;
    // Headings take a size only when no size is open.
    const bool sized = (n.range() & (rs::Larger | rs::Smaller)) == 0;
    // A caption is the picture's only under a picture of an earlier line; it takes that picture's.
    const bool caption = code == BackwardCode::Caption && (n.range() & rs::PictureAbove);
    // The picture is used up by its first caption, even if no cell turns out to match below.
    if (caption) n.range() &= ~rs::PictureAbove;
    // When this is false the note is still recognised and the walk still runs, but no cell is
    // styled. A heading still reaches the heading table.
    const bool applies = code != BackwardCode::Heading3 && !(heading && !sized) &&
                         !(code == BackwardCode::Yokogumi && !n.vertical) &&
                         !(code == BackwardCode::Caption && !caption);

    // Hidden cells directly before the note are skipped, so the comparison starts at visible text.
    int b = n.s - 1;
    while (b >= 0 && (cells[b].flags & cf::Hidden))
        --b;
    if (b < 0) return heading ? kNoteUnknown : kNoteRecognised;

    CharCell& closing = n.closing();
    // Reset because ApplyBackwardCode only counts it up.
    closing.targetLength = 0;
    int a = m.xEnd - 1;
    bool firstMatched = true;
    // Compares X with the text before the note, both from their ends. b moves down on every turn
    // and a only on a match, so hidden cells and visible cells that differ are passed over. With
    // body cells 3 and 4 and X at 8 and 9, the pairs are (4, 9) and (3, 8); then a reaches xOpen
    // at 7 and the walk stops.
    while (b >= 0 && a > m.xOpen) {
        if (!(cells[a].flags & cf::Hidden)) break;
        if (buf[a] == u'》') {
            // A ruby inside X is passed over.
            int open = a - 1;
            while (open > m.xOpen && buf[open] != u'《')
                --open;
            a = open - 1;
            if (a <= m.xOpen) break;
        }
        // The ruby base mark is hidden in the body, so the visible comparison below would never
        // accept it. A pair of them is stepped over on both sides without styling anything.
        if (buf[a] == u'｜' && buf[b] == u'｜' && (cells[b].flags & cf::Hidden)) {
            --a;
        } else if (buf[b] == buf[a] && !(cells[b].flags & cf::Hidden)) {
            if (applies) ApplyBackwardCode(n, m, cells[b], a, b, firstMatched);
            firstMatched = false;
            --a;
        }
        --b;
    }
    if (code == BackwardCode::Tcy) closing.styleFlags |= cs::TcyEnd;

    if (heading && !ctx.headings.Full()) {
        int16_t level = code == BackwardCode::Heading1 ? 1 : code == BackwardCode::Heading2 ? 2 : 3;
        // The title is taken from the quoted X and not from the matched cells, so it doesn't
        // depend on how the walk ended.
        ctx.headings.Add(level, 0, PlainText(buf, m.xOpen + 1, m.xEnd));
    }
    return kNoteRecognised;
}

// ---------------------------------------------------------------------------------------------------
// Forward, side and program notes.

void ClearSizeOfHeading(uint32_t& r) {
    // HeadingSize tells a size opened by a heading from one opened by its own note; only the
    // heading's is closed here.
    if (r & rs::HeadingSize) r &= ~(rs::Larger | rs::HeadingSize | rs::StepBits);
}

// Level 3 has no size, and a size that is already open wins over the heading's. Level 1 gets step
// 1, level 2 step 0.
void OpenHeadingSize(uint32_t& r, int level) {
    if (level > 2 || (r & (rs::Larger | rs::Smaller))) return;
    r = (r & ~rs::StepBits) | rs::Larger | rs::HeadingSize | (level == 1 ? 1u << rs::StepShift : 0);
}

void EndBlockBox(uint32_t& r) {
    // BlockBoxEnds is raised only while BlockBoxStarts is still set. That bit isn't cleared here.
    bool started = r & rs::BlockBoxStarts;
    r &= ~(rs::BoxExtentsUpdated | rs::BlockBoxFirstLine | rs::BlockBox | rs::BoxOfIndent);
    if (started) r |= rs::BlockBoxEnds;
}

void OpenBlockBox(uint32_t& r, bool ofIndent) {
    r &= ~(rs::BoxExtentsUpdated | rs::BlockBoxStarts | rs::BlockBoxFirstLine | rs::BlockBox);
    r |= rs::BlockBoxStarts | rs::BlockBoxFirstLine | rs::BlockBox;
    // BoxOfIndent ties the box to the block indent: the note that ends the indent then closes the
    // box too.
    if (ofIndent) r |= rs::BoxOfIndent;
}

void SetParagraphRaise(Note& n, int value) {
    int16_t& pf = n.ctx.state.paragraphFlags;
    // Replaces only the raise bits; the other paragraph flags share the same word and are kept.
    pf = static_cast<int16_t>((pf & ~ParagraphFlags::RaiseMask) | (value & ParagraphFlags::RaiseMask));
}

void SetBlockIndent(uint32_t& l, int first, int wrap) {
    // Both fields are cleared first, since OR alone would mix old and new widths. Indents of 1 and
    // then 2 would otherwise read as 3.
    l &= ~(ls::BlockIndent | ls::IndentBits);
    l |= ls::BlockIndent | (static_cast<uint32_t>(first) << ls::FirstIndentShift) |
         (static_cast<uint32_t>(wrap) << ls::WrapIndentShift);
}

// The heading text between the nearest cell before the note with the given start bit and the note.
void AddForwardHeading(Note& n, uint32_t startBit, int16_t level) {
    // The start bit sits on the "］" of the start note, where ApplyForward put it, so the title
    // begins one cell later and ends before this note's "［". If no start is found in the buffer,
    // nothing is added.
    for (int i = n.s - 1; i >= 0; --i) {
        if (n.ctx.cells[i].styleFlags & startBit) {
            if (!n.ctx.headings.Full()) n.ctx.headings.Add(level, 0, PlainText(n.ctx.buffer, i + 1, n.s));
            return;
        }
    }
}

// Carries out f.effect, with f.arg as heading level or mark kind and n1 and n2 as the numbers
// read. It returns kNoteUnknown only for warichu notes while warichu is disabled; a note that has
// no effect in the current direction still counts as recognised.
int16_t ApplyForward(Note& n, const NoteForm& f, int n1, int n2) {
    uint32_t& l = n.layout();
    uint32_t& r = n.range();
    CharCell& c = n.closing();
    const auto& ws = n.ctx.settings;
    // Indexed directly by f.arg, so heading forms must carry a level from 1 to 3; entry 0 only
    // fills the place.
    static constexpr uint32_t kHeadingStart[] = {0, cs::HeadingStart1, cs::HeadingStart2, cs::HeadingStart3};
    static constexpr uint32_t kNextHeading[] = {0, rs::NextHeading1, rs::NextHeading2, rs::NextHeading3};
    switch (f.effect) {
    case NoteEffect::BlockIndent:
        if (n1 > 0) {
            SetBlockIndent(l, n1, n1);
            // Remembered so that a box note that follows can be taken as the box of this indent.
            r |= rs::BlockIndentStarts;
        }
        break;
    case NoteEffect::BlockIndentHanging:
        SetBlockIndent(l, 0, n1);
        break;
    case NoteEffect::BlockIndentPair:
        SetBlockIndent(l, n1, n2);
        break;
    case NoteEffect::BlockIndentEnd:
        l &= ~(ls::BlockIndent | ls::IndentBits);
        // A box opened as part of the indent has to end with it.
        if (r & rs::BoxOfIndent) EndBlockBox(r);
        break;
    case NoteEffect::BlockFlushBottom:
        // Flush bottom is a raise of 0, so the BlockRaise bit is what tells it from having no
        // raise at all.
        l |= ls::BlockRaise;
        SetParagraphRaise(n, 0);
        break;
    case NoteEffect::BlockFlushBottomEnd:
    case NoteEffect::BlockRaiseEnd:
        l &= ~ls::BlockRaise;
        SetParagraphRaise(n, 0);
        break;
    case NoteEffect::BlockRaise:
        l |= ls::BlockRaise;
        SetParagraphRaise(n, n1);
        break;
    case NoteEffect::BlockLineLength:
        l &= ~(ls::BlockLineLength | ls::LineLengthBits);
        l |= ls::BlockLineLength | (static_cast<uint32_t>(n1) << ls::LineLengthShift);
        break;
    case NoteEffect::BlockLineLengthEnd:
        l &= ~(ls::BlockLineLength | ls::LineLengthBits);
        break;
    case NoteEffect::ForcedBreak:
        c.styleFlags |= (r & rs::Warichu) ? cs::WarichuBreak : cs::ForcedBreak;
        break;
    case NoteEffect::NewPage:
        l |= ls::NewPage;
        break;
    case NoteEffect::NewColumn:
        l |= ls::NewColumn;
        break;
    case NoteEffect::NewLeaf:
        l |= ls::NewLeaf;
        break;
    case NoteEffect::NewSpread:
        l |= ls::NewSpread;
        break;
    case NoteEffect::Heading:
        c.styleFlags |= kHeadingStart[f.arg];
        OpenHeadingSize(r, f.arg);
        break;
    case NoteEffect::HeadingEnd:
        // Level 3 never opened a size, so its end must not close one that belongs to another
        // heading.
        if (f.arg != 3) ClearSizeOfHeading(r);
        AddForwardHeading(n, kHeadingStart[f.arg], f.arg);
        break;
    case NoteEffect::BlockHeading:
        r |= kNextHeading[f.arg];
        OpenHeadingSize(r, f.arg);
        break;
    case NoteEffect::BlockHeadingEnd:
        r &= ~kNextHeading[f.arg];
        if (f.arg != 3) ClearSizeOfHeading(r);
        break;
    case NoteEffect::BlockHeadingsEnd:
        r &= ~(rs::NextHeading1 | rs::NextHeading2 | rs::NextHeading3);
        ClearSizeOfHeading(r);
        break;
    case NoteEffect::BlockBox:
        OpenBlockBox(r, r & rs::BlockIndentStarts);
        break;
    case NoteEffect::Box:
        // The same words mean a box around the indented block when a block indent has started, and
        // otherwise a box within the line. BoxEnd decides in the same way, by whether a block box
        // is open.
        if (r & rs::BlockIndentStarts) {
            OpenBlockBox(r, true);
        } else {
            r |= rs::InlineBox;
        }
        break;
    case NoteEffect::OtherBox:
        OpenBlockBox(r, true);
        break;
    case NoteEffect::BlockBoxEnd:
        EndBlockBox(r);
        break;
    case NoteEffect::BoxEnd:
        if (r & rs::BlockBox) {
            EndBlockBox(r);
        } else {
            r &= ~rs::InlineBox;
        }
        break;
    case NoteEffect::EmphasisStart:
        // Emphasis and side lines share one kind field. Keeping just LowBits clears the old kind
        // before the new one is set, so a later start replaces an earlier one.
        l = (l & ls::LowBits) | ls::EmphasisOpen | (static_cast<uint32_t>(f.arg) << ls::KindShift);
        break;
    case NoteEffect::EmphasisEnd:
        l &= ~(ls::EmphasisOpen | ls::KindBits);
        break;
    case NoteEffect::Underline:
    case NoteEffect::SideLineStart: {
        int kind = f.effect == NoteEffect::Underline ? (n.vertical ? kUnderlineVerticalKind : 0) : f.arg;
        l = (l & ls::LowBits) | ls::SideLineOpen | (static_cast<uint32_t>(kind) << ls::KindShift);
        break;
    }
    case NoteEffect::SideLineEnd:
        // Clears EmphasisOpen as well, because the kind it would need is erased along with the
        // side line's.
        l &= ~(ls::SideLineOpen | ls::EmphasisOpen | ls::KindBits);
        break;
    case NoteEffect::TcyStart:
        if (n.vertical) r |= rs::TateChuYoko;
        break;
    case NoteEffect::TcyEnd:
        if (n.vertical) {
            r &= ~rs::TateChuYoko;
            c.styleFlags |= cs::TcyEnd;
        }
        break;
    case NoteEffect::YokogumiStart:
        if (n.vertical) r |= rs::Yokogumi;
        break;
    case NoteEffect::YokogumiEnd:
        if (n.vertical) r &= ~rs::Yokogumi;
        break;
    case NoteEffect::SmallRightStart:
        r |= rs::SmallRight;
        break;
    case NoteEffect::SmallRightEnd:
        r &= ~rs::SmallRight;
        break;
    case NoteEffect::SmallLeftStart:
        r |= rs::SmallLeft;
        break;
    case NoteEffect::SmallLeftEnd:
        r &= ~rs::SmallLeft;
        break;
    case NoteEffect::BoldBlock:
        r |= rs::Bold;
        break;
    case NoteEffect::BoldBlockEnd:
        r &= ~rs::Bold;
        break;
    case NoteEffect::BoldLine:
        r |= rs::Bold | rs::BoldToLineEnd;
        break;
    case NoteEffect::BoldEnd:
        r &= ~(rs::Bold | rs::BoldToLineEnd);
        break;
    case NoteEffect::ItalicStart:
        r |= rs::Italic;
        break;
    case NoteEffect::ItalicEnd:
        r &= ~rs::Italic;
        break;
    case NoteEffect::LargerStart:
    case NoteEffect::SmallerStart:
        // A new size replaces the open one together with its step; sizes aren't stacked, so ending
        // the inner one doesn't bring the outer one back.
        r &= ~(rs::Larger | rs::Smaller | rs::StepBits);
        r |= (f.effect == NoteEffect::LargerStart ? rs::Larger : rs::Smaller) |
             (static_cast<uint32_t>(n1) << rs::StepShift);
        break;
    case NoteEffect::LargerEnd:
    case NoteEffect::SmallerEnd:
        // The step must be saved on the closing cell before the shared code below erases it from
        // the range word. The block ends enter below this line and leave no step.
        if (!SearchBits(n)) c.step = static_cast<uint16_t>(r >> rs::StepShift);
        [[fallthrough]];
    case NoteEffect::LargerBlockEnd:
    case NoteEffect::SmallerBlockEnd: {
        bool larger = f.effect == NoteEffect::LargerEnd || f.effect == NoteEffect::LargerBlockEnd;
        r &= ~((larger ? rs::Larger : rs::Smaller) | rs::StepBits);
        break;
    }
    case NoteEffect::WarichuStart:
        // The unknown result lets the caller go on to side notes and images.
        if (ws.DisableWarichu) return kNoteUnknown;
        r |= rs::Warichu;
        c.styleFlags |= cs::WarichuStart;
        break;
    case NoteEffect::WarichuEnd:
        if (ws.DisableWarichu) return kNoteUnknown;
        r &= ~rs::Warichu;
        c.styleFlags |= cs::WarichuEnd;
        break;
    default:
        break;
    }
    return kNoteRecognised;
}

// Link, anchor and label notes that the EPUB and web importers write.
int16_t ApplyProgramNote(Note& n, const NoteForm& f, text::TextPosition position) {
    ComposeContext& ctx = n.ctx;
    DisplayLine& line = ctx.line;
    // Everything from here up to the "］" is T, the name or target the note carries.
    const int head = n.s + 2 + static_cast<int>(f.head.size()); // first unit of T
    const auto tLength = static_cast<int16_t>(n.e - head);
    const auto s = static_cast<int16_t>(n.s);
    const auto e = static_cast<int16_t>(n.e);
    // The search layout keeps no navigation records: they are the viewer's, and its workers run at once.
    const bool onNavigationPage = !ctx.search && NavigationMode && Epub3Navigation && InsideNavigationPage;
    switch (f.effect) {
    case NoteEffect::LinkStart:
        // The link covers the text after the note, from e + 1. Its length isn't known yet, so -1
        // is passed and LinkEnd closes the range.
        AddMarkRange(line, ctx.buffer, kMarkLink, static_cast<int16_t>(e + 1), -1, static_cast<int16_t>(head),
                     tLength);
        if (onNavigationPage) {
            n.closing().styleFlags |= cs::LinkStart;
            // The importer puts two units before the target proper.
            int from = std::min(head + 2, n.e);
            EpubNavEntries.navTargets.emplace_back(ctx.buffer.data() + from, n.e - from);
        }
        break;
    case NoteEffect::LinkEnd:
        // With no range on this line, the link was opened on an earlier one, so it covers this
        // line from 0 up to the note.
        if (!line.markRanges) {
            AddMarkRange(line, ctx.buffer, kMarkLinkContinued, 0, s, 0, 0);
        } else {
            CloseLastMarkRange(line, s);
        }
        if (onNavigationPage) {
            auto& titles = EpubNavEntries.navTitles;
            const auto& targets = EpubNavEntries.navTargets;
            if (titles.size() < targets.size()) {
                // Titles and targets are paired by index. Padding with empty titles puts this one
                // beside the newest target: with 3 targets and 1 title, the list grows to 2 and
                // the title lands at index 2. The test above also keeps size() - 1 from wrapping.
                titles.resize(targets.size() - 1);
                int start = n.s - 1;
                // If the start mark isn't in this buffer, start ends at -1 and the title is taken
                // from the first cell.
                while (start >= 0 && !(ctx.cells[start].styleFlags & cs::LinkStart))
                    --start;
                titles.push_back(PlainText(ctx.buffer, start + 1, n.s));
            }
        }
        break;
    case NoteEffect::AnchorStart:
        AddMarkRange(line, ctx.buffer, kMarkAnchor, s, static_cast<int16_t>(e - s + 1),
                     static_cast<int16_t>(head), tLength);
        break;
    case NoteEffect::AnchorEnd:
        if (line.markRanges) {
            CloseLastMarkRange(line, s);
        } else {
            AddMarkRange(line, ctx.buffer, kMarkAnchorContinued, 0, s, 0, 0);
        }
        break;
    case NoteEffect::Label: {
        AddMarkRange(line, ctx.buffer, kMarkLabel, s, static_cast<int16_t>(e - s + 1),
                     static_cast<int16_t>(head), tLength);
        if (!ctx.search && NavigationMode) {
            std::u16string id(ctx.buffer.data() + head, tLength);
            // Two reserved ids switch the navigation page on and off, which decides whether link
            // notes are collected. Any other id is stored with its position, and a repeated id
            // keeps the latest one.
            if (id == kNavigationPageStart) {
                InsideNavigationPage = true;
            } else if (id == kNavigationPageEnd) {
                InsideNavigationPage = false;
            } else {
                AnchorPositionMap[id] = position;
            }
        }
        break;
    }
    default:
        break;
    }
    return kNoteRecognised;
}

// "［＃（" X "）］" side notes and kanbun return marks of one or two units.
bool ApplySideNote(Note& n) {
    const std::u16string_view w = n.words;
    CharCell& c = n.closing();
    // The size test stops a single unit from serving as both brackets. value points at the first
    // unit of X, after "［", "＃" and "（".
    if (w.size() >= 2 && w.front() == u'（' && w.back() == u'）') {
        c.flags |= cf::Okurigana;
        c.value = static_cast<uint16_t>(n.s + 3);
        return true;
    }
    // Any single unit is taken as a return mark, which is why this comes after the groups with
    // definite words. value is the index of the unit itself, or of the first of two in the case
    // below.
    if (w.size() == 1) {
        c.flags |= cf::KaeriTen;
        c.value = static_cast<uint16_t>(n.e - 1);
        return true;
    }
    if (w.size() == 2 && std::u16string_view(u"レ一二三").find(w[1]) != std::u16string_view::npos) {
        c.flags |= cf::KaeriTen;
        c.value = static_cast<uint16_t>(n.e - 2);
        return true;
    }
    return false;
}

bool ApplyImageNote(Note& n) {
    if (!n.ctx.settings.Picture || !n.words.ends_with(kImageNoteEnd)) return false;
    InlineImageName name;
    if (!FindInlineImageName(n.ctx.buffer, n.s, n.e, name)) return false;
    int width = 0, height = 0;
    std::u16string path;
    const bool readable = ResolveInlineImagePath(n.ctx.documentPath, name, path,
                                                 n.ctx.search ? n.ctx.search->classifyDocumentPath : nullptr);
    // An unreadable picture still gets a layout size, asked for with a null path, and the note
    // remains an image.
    InlineImageLayoutSize(name, readable ? &path : nullptr, width, height);
    CharCell& c = n.closing();
    c.flags |= cf::InlineImage;
    // A picture on this line clears PictureAbove, so a caption note later on the same line isn't
    // taken as belonging to it.
    if (n.vertical) n.range() = (n.range() & ~rs::PictureAbove) | rs::PictureInLine;
    // advance is the extent along the line and value the extent across it, so the two swap with
    // the direction. A picture 200 wide and 300 high advances 300 in vertical writing and 200 in
    // horizontal.
    c.advance = static_cast<float>(n.vertical ? height : width);
    c.value = static_cast<uint16_t>(n.vertical ? width : height);
    return true;
}

} // namespace

int16_t RecognizeInlineAnnotation(ComposeContext& ctx, int16_t e, int16_t s, text::TextPosition position) {
    // Needs room for "［＃" before the "］", which keeps the length e - s - 2 from going below 0; at
    // e = s + 2 the words are empty.
    if (s < 0 || e <= s + 1 || e >= kCellCapacity) return kNoteUnknown;
    Note n{ctx, s, e, std::u16string_view(ctx.buffer.data() + s + 2, e - s - 2),
           IsVerticalKey(ctx, ctx.cells[e].fontKey)};
    int n1 = 0, n2 = 0;

    // 1. Captions under a picture hide their text in vertical writing (the renderer writes it there);
    // nothing else acts while they do. With no picture above, a caption is text of its line.
    if (!ctx.settings.DisableCaption) {
        if (const NoteForm* f = FindForm(CaptionNotes(), n.words, n1, n2)) {
            if (!n.vertical) return kNoteUnknown;
            if (f->effect == NoteEffect::CaptionStart) {
                // HideText is accepted too, so a second start note while text is already hidden
                // repeats the state without harm.
                if (!(n.range() & (rs::PictureAbove | rs::HideText))) return kNoteRecognised;
                n.range() |= rs::HideText;
                return kNoteCaptionStart;
            }
            if (!(n.range() & rs::HideText)) return kNoteRecognised;
            // The last cell before the end note closes the caption's group. s > 0 guards against a
            // note at the very start of the buffer.
            if (f->effect == NoteEffect::CaptionEnd && s > 0) ctx.cells[s - 1].flags |= cf::GroupEnd;
            n.range() &= ~(rs::HideText | rs::PictureAbove);
            return kNoteRecognised;
        }
        // Until the caption ends, every other note is swallowed here, so hidden text can't change
        // the layout or the ranges.
        if (n.range() & rs::HideText) return kNoteRecognised;
    }

    // Program notes carry names from outside; they are read before any form that looks at how a note
    // ends, so that a name can never pass for another note.
    if (const NoteForm* f = FindForm(ProgramNotes(), n.words, n1, n2))
        return ApplyProgramNote(n, *f, position);

    // 2. One-place layout and backward notes.
    if (const NoteForm* f = FindForm(OnePlaceLayoutNotes(), n.words, n1, n2)) {
        CharCell& c = n.closing();
        // These notes act on their own line, so the number goes to the closing cell and the
        // carried block indent isn't touched.
        c.flags |= f->effect == NoteEffect::LineIndent ? cf::LineIndent : cf::LineRaise;
        c.value = static_cast<uint16_t>(n1);
        return kNoteRecognised;
    }
    BackwardMatch m;
    // Tried before the forward notes, and a match is final: whatever RecognizeBackward returns
    // goes straight to the caller.
    if (FindBackwardForm(n, m)) return RecognizeBackward(n, m);

    // 3. Forward notes, the mark words first.
    for (bool left : {false, true}) {
        for (auto [words, start, offset] :
             {std::tuple{EmphasisWords(), NoteEffect::EmphasisStart, kLeftEmphasisOffset},
              std::tuple{SideLineWords(), NoteEffect::SideLineStart, kLeftSideLineOffset}}) {
            std::u16string_view prefix = left ? kLeftSide : std::u16string_view{};
            for (const MarkWord& w : words) {
                // The words must equal prefix plus mark word, with kEndWord after it for an end
                // note, so quoted text or extra words don't match.
                bool opens = Matches(n.words, prefix, w.word);
                if (!opens && !Matches(n.words, prefix, w.word, kEndWord)) continue;
                NoteEffect effect = opens                                ? start
                                    : start == NoteEffect::EmphasisStart ? NoteEffect::EmphasisEnd
                                                                         : NoteEffect::SideLineEnd;
                // A form made on the spot lets mark words go through ApplyForward like table
                // entries. It reads only the effect and the arg, which is the kind, shifted by the
                // offset for the left side.
                NoteForm form{NoteShape::Exact, w.word, effect,
                              static_cast<int16_t>(w.kind + (left ? offset : 0))};
                return ApplyForward(n, form, 0, 0);
            }
        }
    }
    if (const NoteForm* f = FindForm(ForwardNotes(), n.words, n1, n2)) {
        int16_t result = ApplyForward(n, *f, n1, n2);
        // An unknown result isn't returned yet, so the last group still gets to see the note.
        if (result != kNoteUnknown) return result;
    }

    // 4. Side notes and images.
    if (ApplySideNote(n) || ApplyImageNote(n)) return kNoteRecognised;
    return kNoteUnknown;
}

} // namespace compose
