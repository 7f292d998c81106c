/*
 * Works the layout and range state words back from the end of the composed text to a cut by
 * reading the annotations after the cut. TrackRangeAnnotations walks those runs in text order and
 * looks each one up in kRangeNotes; once a range note has settled its marker, later notes with
 * that marker are passed over. The words are changed in place, so they must come in as they stood
 * at the end of the composed text. Links, anchors and labels act on the line's mark ranges
 * instead. MayHoldTrackedNote searches the same table but needs only the buffer.
 */
#include "compose/range_tracking.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace compose {
namespace {

namespace LS = LayoutState;
namespace RS = RangeState;

// Which state an annotation sets back; kinds sharing a marker share its index.
enum class Group : uint8_t { Emphasis, SideLine, Range, LargerSize, SmallerSize, Heading, Bottom };

// One row of kRangeNotes. Rows that share a marker compete: ［＃太字］, ［＃ゴシック体］ and their closing
// forms all have 35, so whichever comes first after the cut settles bold. A new row must open with
// ［＃, have at least five units and hold no ］ before its end, or the searches below miss it.
struct RangeNote {
    std::u16string_view text; // "N" stands for any one unit
    Group group;
    bool closing;
    uint8_t kind;  // emphasis or side-line kind; 0xFF: 5 in vertical writing, else 0
    uint32_t bits; // RangeState bits; heading: the step to set
    bool verticalOnly;
    uint8_t marker; // index of the decided marker
};

// The kind of an underline depends on the run it stands in, so it is worked out when the note is
// met. In vertical writing it becomes 5, the kind of ［＃左に傍線］, and otherwise 0, the kind of ［＃傍線］.
constexpr uint8_t kUnderlineKind = 0xFF;

// Emphasis markers 0-17, side lines 18-29, then the RangeState kinds.
constexpr RangeNote kRangeNotes[] = {
    {u"［＃傍点］", Group::Emphasis, false, 0, 0, false, 0},
    {u"［＃傍点終わり］", Group::Emphasis, true, 0, 0, false, 0},
    {u"［＃白ゴマ傍点］", Group::Emphasis, false, 1, 0, false, 1},
    {u"［＃白ゴマ傍点終わり］", Group::Emphasis, true, 1, 0, false, 1},
    {u"［＃丸傍点］", Group::Emphasis, false, 2, 0, false, 2},
    {u"［＃丸傍点終わり］", Group::Emphasis, true, 2, 0, false, 2},
    {u"［＃白丸傍点］", Group::Emphasis, false, 3, 0, false, 3},
    {u"［＃白丸傍点終わり］", Group::Emphasis, true, 3, 0, false, 3},
    {u"［＃黒三角傍点］", Group::Emphasis, false, 4, 0, false, 4},
    {u"［＃黒三角傍点終わり］", Group::Emphasis, true, 4, 0, false, 4},
    {u"［＃白三角傍点］", Group::Emphasis, false, 5, 0, false, 5},
    {u"［＃白三角傍点終わり］", Group::Emphasis, true, 5, 0, false, 5},
    {u"［＃二重丸傍点］", Group::Emphasis, false, 6, 0, false, 6},
    {u"［＃二重丸傍点終わり］", Group::Emphasis, true, 6, 0, false, 6},
    {u"［＃蛇の目傍点］", Group::Emphasis, false, 7, 0, false, 7},
    {u"［＃蛇の目傍点終わり］", Group::Emphasis, true, 7, 0, false, 7},
    {u"［＃×傍点］", Group::Emphasis, false, 8, 0, false, 8},
    {u"［＃ばつ傍点］", Group::Emphasis, false, 8, 0, false, 8},
    {u"［＃×傍点終わり］", Group::Emphasis, true, 8, 0, false, 8},
    {u"［＃ばつ傍点終わり］", Group::Emphasis, true, 8, 0, false, 8},
    {u"［＃左に傍点］", Group::Emphasis, false, 9, 0, false, 9},
    {u"［＃左に傍点終わり］", Group::Emphasis, true, 9, 0, false, 9},
    {u"［＃左に白ゴマ傍点］", Group::Emphasis, false, 10, 0, false, 10},
    {u"［＃左に白ゴマ傍点終わり］", Group::Emphasis, true, 10, 0, false, 10},
    {u"［＃左に丸傍点］", Group::Emphasis, false, 11, 0, false, 11},
    {u"［＃左に丸傍点終わり］", Group::Emphasis, true, 11, 0, false, 11},
    {u"［＃左に白丸傍点］", Group::Emphasis, false, 12, 0, false, 12},
    {u"［＃左に白丸傍点終わり］", Group::Emphasis, true, 12, 0, false, 12},
    {u"［＃左に黒三角傍点］", Group::Emphasis, false, 13, 0, false, 13},
    {u"［＃左に黒三角傍点終わり］", Group::Emphasis, true, 13, 0, false, 13},
    {u"［＃左に白三角傍点］", Group::Emphasis, false, 14, 0, false, 14},
    {u"［＃左に白三角傍点終わり］", Group::Emphasis, true, 14, 0, false, 14},
    {u"［＃左に二重丸傍点］", Group::Emphasis, false, 15, 0, false, 15},
    {u"［＃左に二重丸傍点終わり］", Group::Emphasis, true, 15, 0, false, 15},
    {u"［＃左に蛇の目傍点］", Group::Emphasis, false, 16, 0, false, 16},
    {u"［＃左に蛇の目傍点終わり］", Group::Emphasis, true, 16, 0, false, 16},
    {u"［＃左に×傍点］", Group::Emphasis, false, 17, 0, false, 17},
    {u"［＃左にばつ傍点］", Group::Emphasis, false, 17, 0, false, 17},
    {u"［＃左に×傍点終わり］", Group::Emphasis, true, 17, 0, false, 17},
    {u"［＃左にばつ傍点終わり］", Group::Emphasis, true, 17, 0, false, 17},
    {u"［＃傍線］", Group::SideLine, false, 0, 0, false, 18},
    {u"［＃傍線終わり］", Group::SideLine, true, 0, 0, false, 18},
    {u"［＃二重傍線］", Group::SideLine, false, 1, 0, false, 19},
    {u"［＃二重傍線終わり］", Group::SideLine, true, 1, 0, false, 19},
    {u"［＃鎖線］", Group::SideLine, false, 2, 0, false, 20},
    {u"［＃鎖線終わり］", Group::SideLine, true, 2, 0, false, 20},
    {u"［＃破線］", Group::SideLine, false, 3, 0, false, 21},
    {u"［＃破線終わり］", Group::SideLine, true, 3, 0, false, 21},
    {u"［＃波線］", Group::SideLine, false, 4, 0, false, 22},
    {u"［＃波線終わり］", Group::SideLine, true, 4, 0, false, 22},
    {u"［＃左に傍線］", Group::SideLine, false, 5, 0, false, 23},
    {u"［＃左に傍線終わり］", Group::SideLine, true, 5, 0, false, 23},
    {u"［＃左に二重傍線］", Group::SideLine, false, 6, 0, false, 24},
    {u"［＃左に二重傍線終わり］", Group::SideLine, true, 6, 0, false, 24},
    {u"［＃左に鎖線］", Group::SideLine, false, 7, 0, false, 25},
    {u"［＃左に鎖線終わり］", Group::SideLine, true, 7, 0, false, 25},
    {u"［＃左に破線］", Group::SideLine, false, 8, 0, false, 26},
    {u"［＃左に破線終わり］", Group::SideLine, true, 8, 0, false, 26},
    {u"［＃左に波線］", Group::SideLine, false, 9, 0, false, 27},
    {u"［＃左に波線終わり］", Group::SideLine, true, 9, 0, false, 27},
    {u"［＃取消線］", Group::SideLine, false, 10, 0, false, 28},
    {u"［＃取消線終わり］", Group::SideLine, true, 10, 0, false, 28},
    {u"［＃アンダーライン］", Group::SideLine, false, kUnderlineKind, 0, false, 29},
    {u"［＃アンダーライン終わり］", Group::SideLine, true, kUnderlineKind, 0, false, 29},
    {u"［＃罫囲み］", Group::Range, false, 0, RS::InlineBox, false, 30},
    {u"［＃罫囲み終わり］", Group::Range, true, 0, RS::InlineBox, false, 30},
    {u"［＃縦中横］", Group::Range, false, 0, RS::TateChuYoko, true, 31},
    {u"［＃縦中横終わり］", Group::Range, true, 0, RS::TateChuYoko, true, 31},
    {u"［＃上付き小文字］", Group::Range, false, 0, RS::SmallRight, false, 32},
    {u"［＃行右小書き］", Group::Range, false, 0, RS::SmallRight, false, 32},
    {u"［＃上付き小文字終わり］", Group::Range, true, 0, RS::SmallRight, false, 32},
    {u"［＃行右小書き終わり］", Group::Range, true, 0, RS::SmallRight, false, 32},
    {u"［＃下付き小文字］", Group::Range, false, 0, RS::SmallLeft, false, 33},
    {u"［＃行左小書き］", Group::Range, false, 0, RS::SmallLeft, false, 33},
    {u"［＃下付き小文字終わり］", Group::Range, true, 0, RS::SmallLeft, false, 33},
    {u"［＃行左小書き終わり］", Group::Range, true, 0, RS::SmallLeft, false, 33},
    {u"［＃横組み］", Group::Range, false, 0, RS::Yokogumi, true, 34},
    {u"［＃横組み終わり］", Group::Range, true, 0, RS::Yokogumi, true, 34},
    {u"［＃太字］", Group::Range, false, 0, RS::Bold, false, 35},
    {u"［＃ゴシック体］", Group::Range, false, 0, RS::Bold, false, 35},
    {u"［＃太字終わり］", Group::Range, true, 0, RS::Bold, false, 35},
    {u"［＃ゴシック体終わり］", Group::Range, true, 0, RS::Bold, false, 35},
    {u"［＃斜体］", Group::Range, false, 0, RS::Italic, false, 36},
    {u"［＃斜体終わり］", Group::Range, true, 0, RS::Italic, false, 36},
    {u"［＃N段階大きな文字］", Group::LargerSize, false, 0, RS::Larger, false, 37},
    {u"［＃１０段階大きな文字］", Group::LargerSize, false, 0, RS::Larger, false, 37},
    {u"［＃大きな文字終わり］", Group::LargerSize, true, 0, RS::Larger, false, 37},
    {u"［＃N段階小さな文字］", Group::SmallerSize, false, 0, RS::Smaller, false, 38},
    {u"［＃１０段階小さな文字］", Group::SmallerSize, false, 0, RS::Smaller, false, 38},
    {u"［＃小さな文字終わり］", Group::SmallerSize, true, 0, RS::Smaller, false, 38},
    {u"［＃大見出し］", Group::Heading, false, 0, 1, false, 39},
    {u"［＃同行大見出し］", Group::Heading, false, 0, 1, false, 39},
    {u"［＃大見出し終わり］", Group::Heading, true, 0, 1, false, 39},
    {u"［＃同行大見出し終わり］", Group::Heading, true, 0, 1, false, 39},
    {u"［＃中見出し］", Group::Heading, false, 0, 0, false, 39},
    {u"［＃同行中見出し］", Group::Heading, false, 0, 0, false, 39},
    {u"［＃中見出し終わり］", Group::Heading, true, 0, 0, false, 39},
    {u"［＃同行中見出し終わり］", Group::Heading, true, 0, 0, false, 39},
    {u"［＃地付き］", Group::Bottom, false, 0, 0, false, 0},
    {u"［＃地からN字上げ］", Group::Bottom, false, 0, 0, false, 0},
    {u"［＃地からNN字上げ］", Group::Bottom, false, 0, 0, false, 0},
};
// Must stay one above the highest marker in the table, which is 39. The three indexes that follow
// serve notes tracked outside the table, so the decided array needs 43 entries.
constexpr int kMarkerCount = 40;
constexpr int kAccentMarker = kMarkerCount;
constexpr int kLinkMarker = kMarkerCount + 1;
constexpr int kAnchorMarker = kMarkerCount + 2;

// The lengths must be equal, so N takes exactly one unit: ［＃３段階大きな文字］ fits the N row, while the
// form with １０ needs a row of its own.
bool Matches(std::u16string_view note, const char16_t* at, int count) {
    if (count != static_cast<int>(note.size())) return false;
    for (int k = 0; k < count; ++k) {
        if (note[k] != u'N' && note[k] != at[k]) return false;
    }
    return true;
}

// The minimum can ask for more than the prefix: ［＃a href= has 9 units and is tried with 10, so at
// least one unit must follow the equals sign. The size test also keeps the view inside the count
// units.
bool BeginsWith(const char16_t* at, int count, std::u16string_view prefix, int minimum) {
    if (count < minimum || count < static_cast<int>(prefix.size())) return false;
    return std::u16string_view(at, prefix.size()) == prefix;
}

} // namespace

// Looks at units alone, without runs, fonts or flags, so an accent bracket or a vertical-only note
// counts wherever it stands. The bounds are clamped to the buffer, and an empty range gives false.
bool MayHoldTrackedNote(const WorkBuffer& buffer, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, kCellCapacity);
    for (int p = from; p < to; ++p) {
        const char16_t u = buffer[static_cast<size_t>(p)];
        if (u == u'〔' || u == u'〕') return true;
        if (u != u'［') continue;
        // The unit that would settle it lies outside the range, so the answer has to be yes.
        if (p + 1 >= to) return true;
        if (buffer[static_cast<size_t>(p) + 1] != u'＃') continue;
        const char16_t* at = buffer.data() + p;
        const int left = to - p;
        if (BeginsWith(at, left, u"［＃a ", 4) || BeginsWith(at, left, u"［＃label", 7)) return true;
        // A range note is a run of its own, closed by the first "］"; one not closed here may be any.
        int count = 2;
        // Stops with count just past the first ］, or at left when there is none. For ［＃太字］ it
        // stops at 5, the full length that Matches compares.
        while (count < left && at[count - 1] != u'］')
            ++count;
        if (at[count - 1] != u'］') return true;
        for (const RangeNote& note : kRangeNotes)
            if (Matches(note.text, at, count)) return true;
    }
    return false;
}

void TrackRangeAnnotations(DisplayLine& line, const WorkBuffer& buffer, const CellArray& cells,
                           int16_t firstIndex, const TextRun* firstRun, uint32_t& layoutState,
                           uint32_t& rangeState, uint16_t& carriedWord, uint16_t result) {
    if (!firstRun) return;
    std::array<bool, kMarkerCount + 3> decided{};
    const bool doesNotFit = result & LineComposeResult::DoesNotFit;
    // Markers 0 to 29 are the emphasis and side-line kinds. Settling them and the link and anchor
    // markers in advance leaves layoutState and the mark ranges as they are; the rangeState kinds,
    // the accent bracket and carriedWord are still tracked.
    if (doesNotFit) {
        for (int k = 0; k < 30; ++k)
            decided[k] = true;
        decided[kLinkMarker] = decided[kAnchorMarker] = true;
    }
    int p = firstIndex;
    for (const TextRun* run = firstRun; run; p += run->count, run = run->next.get()) {
        if (p < 0 || p >= kCellCapacity) break;
        // Here p is the index of the run's first unit, and a run that crosses kCellCapacity is cut
        // short at it.
        const int count = std::min<int>(run->count, kCellCapacity - p);
        const char16_t* at = buffer.data() + p;
        // The direction is taken from each run's own font set; a run without one counts as
        // horizontal.
        const bool vertical = run->fontSet && run->fontSet->writingMode == fonts::kVerticalWritingMode;
        // Every range note is a whole run of at least five units that opens with "［＃".
        const bool mayBeNote = count >= 5 && at[0] == u'［' && at[1] == u'＃';
        for (const RangeNote& note : kRangeNotes) {
            if (!mayBeNote) break;
            if (!Matches(note.text, at, count)) continue;
            if (note.group == Group::Bottom) {
                // These notes use no marker: each one clears the high byte, so 0x0312 becomes
                // 0x0012. The 0 in the marker column of their rows is never read.
                carriedWord &= 0x00FF;
                continue;
            }
            if (decided[note.marker]) continue;
            // This test comes before the marker is set, so such a note in a horizontal run leaves
            // the decision to a later one in a vertical run.
            if (note.verticalOnly && !vertical) continue;
            decided[note.marker] = true;
            const uint32_t kind = note.kind == kUnderlineKind ? (vertical ? 5u : 0u) : note.kind;
            switch (note.group) {
            // A closing note rebuilds the word from its low bits, the open flag and its own kind,
            // so no earlier kind mixes in: ［＃丸傍点終わり］ puts 2 at KindShift. The mask for an opening
            // note clears bits 25 and 27 to 31 and keeps bit 26.
            case Group::Emphasis:
                if (note.closing)
                    layoutState = (layoutState & LS::LowBits) | LS::EmphasisOpen | kind << LS::KindShift;
                else
                    layoutState &= 0x05FFFFFF;
                break;
            // Side-line kinds go to the same KindShift as the emphasis kinds, and only the flag
            // tells them apart. The mask here clears bits 26 to 31 and keeps bit 25.
            case Group::SideLine:
                if (note.closing)
                    layoutState = (layoutState & LS::LowBits) | LS::SideLineOpen | kind << LS::KindShift;
                else
                    layoutState &= 0x03FFFFFF;
                break;
            // The row's own bits are set or cleared, and the rest of rangeState stays as it is.
            case Group::Range:
                if (note.closing)
                    rangeState |= note.bits;
                else
                    rangeState &= ~note.bits;
                break;
            case Group::LargerSize:
            case Group::SmallerSize:
                // Larger and smaller sizes share the step bits, so the old step is wiped before a
                // new one is combined in; otherwise steps 1 and 2 would merge into 3.
                rangeState &= ~(note.bits | RS::StepBits);
                if (note.closing) {
                    // The closing text names no number of steps, so the step comes from the cell
                    // of its final ］, of which four bits are kept.
                    const uint32_t step = cells[p + count - 1].step & 0xF;
                    rangeState |= note.bits | step << RS::StepShift;
                }
                break;
            case Group::Heading:
                // The mask clears bits 11, 25 and 28 to 31. In heading rows note.bits is a step
                // and not a mask: 1 for ［＃大見出し終わり］ and 0 for ［＃中見出し終わり］. Both sizes share marker
                // 39, so the first heading note of either size decides.
                rangeState &= 0x0DFFF7FF;
                if (note.closing) rangeState |= RS::HeadingSize | RS::Larger | note.bits << RS::StepShift;
                break;
            case Group::Bottom:
                break;
            }
        }
        // The accent bracket: only a closing one found first says it was open at the cut.
        if (count == 1 && (run->flags & 0x40) && !decided[kAccentMarker] &&
            (at[0] == u'〔' || at[0] == u'〕')) {
            // An opening bracket settles the marker too, because the closing one after it ends a
            // pair that began past the cut.
            decided[kAccentMarker] = true;
            if (at[0] == u'〕') rangeState |= RS::AccentOpen;
        }
        if (BeginsWith(at, count, u"［＃a href=", 10) && !decided[kLinkMarker]) {
            // This link begins past the cut, so its mark range, looked up by the index of the
            // note, must not stay on the line.
            RemoveMarkRange(line, static_cast<int16_t>(p));
            decided[kLinkMarker] = true;
        } else if (Matches(u"［＃a href終わり］", at, count) && !decided[kLinkMarker]) {
            // A closing note found first means that the link began before the cut and ends after
            // it. The last mark range of the line then gets -1 in place of a length; with no mark
            // range, only the marker is set.
            decided[kLinkMarker] = true;
            if (MarkRange* last = line.markRanges.get()) {
                while (last->next)
                    last = last->next.get();
                last->length = -1;
            }
        } else if ((BeginsWith(at, count, u"［＃a name=", 10) && !decided[kAnchorMarker]) ||
                   (count > 11 && BeginsWith(at, count, u"［＃label id=", 12) && !doesNotFit)) {
            // Label notes consult no marker, so each one past the cut gets here as long as it has
            // at least 12 units and the result is not DoesNotFit.
            RemoveMarkRange(line, static_cast<int16_t>(p));
            if (at[3] == u'n') decided[kAnchorMarker] = true;
        } else if (Matches(u"［＃a name終わり］", at, count) && !decided[kAnchorMarker]) {
            // An anchor still open at the cut is treated like an open link: the last mark range in
            // the list loses its length.
            decided[kAnchorMarker] = true;
            if (MarkRange* last = line.markRanges.get()) {
                while (last->next)
                    last = last->next.get();
                last->length = -1;
            }
        }
    }
}

} // namespace compose
