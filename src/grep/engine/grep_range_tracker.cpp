/*
 * Walks the runs a display line hands to the next one and rewinds the caller's range and indent
 * words to match. Each run's text is taken from the work buffer at a running position and compared
 * whole with the known notes. Starts met on the way are remembered, so that an end can tell
 * whether its start lies in the moved part or before it. Most paired notes go through one table;
 * tate-chu-yoko, accent brackets, links and bottom alignment have their own branches ahead of it
 * or after it.
 */
#include "grep/engine/grep_range_tracker.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "compose/line_flags.h"
#include "fonts/font_set.h"

namespace grep {

namespace {

namespace RS = compose::RangeState;

// Indexes the seen array, with kMarks as its size; the accent and link marks have no entry in
// kPairs.
enum Mark : uint8_t { kTcy, kBold, kItalic, kRight, kLeft, kYoko, kLarger, kSmaller, kBox, kAccent, kHref, kName, kMarks };

struct RangePair {
    std::u16string_view start[2]; // "N" stands for any one unit
    std::u16string_view end[2];
    uint32_t bit;
    Mark mark;
    bool verticalOnly;
};

// In the order the runs are tested; every entry needs its exact text and length.
constexpr RangePair kPairs[] = {
    {{u"［＃縦中横］"}, {u"［＃縦中横終わり］"}, RS::TateChuYoko, kTcy, true},
    {{u"［＃太字］", u"［＃ゴシック体］"}, {u"［＃太字終わり］", u"［＃ゴシック体終わり］"}, RS::Bold, kBold, false},
    {{u"［＃斜体］"}, {u"［＃斜体終わり］"}, RS::Italic, kItalic, false},
    {{u"［＃上付き小文字］", u"［＃行右小書き］"},
     {u"［＃上付き小文字終わり］", u"［＃行右小書き終わり］"},
     RS::SmallRight,
     kRight,
     false},
    {{u"［＃下付き小文字］", u"［＃行左小書き］"},
     {u"［＃下付き小文字終わり］", u"［＃行左小書き終わり］"},
     RS::SmallLeft,
     kLeft,
     false},
    {{u"［＃横組み］"}, {u"［＃横組み終わり］"}, RS::Yokogumi, kYoko, true},
    {{u"［＃N段階大きな文字］", u"［＃１０段階大きな文字］"}, {u"［＃大きな文字終わり］"}, RS::Larger, kLarger, false},
    {{u"［＃N段階小さな文字］", u"［＃１０段階小さな文字］"}, {u"［＃小さな文字終わり］"}, RS::Smaller, kSmaller, false},
    {{u"［＃罫囲み］"}, {u"［＃罫囲み終わり］"}, RS::InlineBox, kBox, false},
};

// Equal length is required, so N takes exactly one unit: a one-digit 地からN字上げ needs a different
// pattern from a two-digit one. An empty pattern matches nothing, which covers the unused second
// slot of a pair with one wording.
bool Is(std::u16string_view note, std::u16string_view run) {
    if (note.empty() || note.size() != run.size()) return false;
    for (size_t k = 0; k < note.size(); ++k)
        if (note[k] != u'N' && note[k] != run[k]) return false;
    return true;
}

// Callers pass the prefix's own length as longerThan (9 or 11), so a run holding nothing after the
// prefix is refused.
bool Begins(std::u16string_view run, std::u16string_view prefix, size_t longerThan) {
    return run.size() > longerThan && run.substr(0, prefix.size()) == prefix;
}

// Changes only the final range of the list; a line without ranges is left as it is.
void ReopenLastRange(compose::DisplayLine& line) {
    compose::MarkRange* last = line.markRanges.get();
    if (!last) return;
    while (last->next)
        last = last->next.get();
    last->length = -1;
}

} // namespace

void GrepTrackRangeAnnotations(compose::DisplayLine& line, const compose::WorkBuffer& text,
                               int16_t firstIndex, const compose::TextRun* firstRun, uint32_t& rangeState,
                               uint16_t& lineIndent, uint16_t result) {
    // Starts afresh with every call, so a start that stays before the cut is not seen and its end
    // sets the range open again.
    std::array<bool, kMarks> seen{};
    bool removed = false;
    const bool doesNotFit = result & compose::LineComposeResult::DoesNotFit;
    int p = firstIndex;
    for (const compose::TextRun* run = firstRun; run; p += run->count, run = run->next.get()) {
        // p advances by the full run count, while the view is clamped to the buffer: with 3 cells
        // left, a run of 10 is read as 3.
        if (p < 0 || p >= compose::kCellCapacity) break;
        const int count = std::min<int>(run->count, compose::kCellCapacity - p);
        const std::u16string_view at(text.data() + p, static_cast<size_t>(std::max(count, 0)));
        // Only notes and one-unit bracket runs take part; most runs are text.
        if (at.size() == 1 && (run->flags & 0x40)) {
            if (at[0] == u'〔') seen[kAccent] = true;
            if (at[0] == u'〕' && !seen[kAccent]) rangeState |= RS::AccentOpen;
            continue;
        }
        // The shortest notes handled, such as ［＃太字］, have 5 units; the length test also keeps the
        // indexing valid for empty runs.
        if (at.size() < 5 || at[0] != u'［' || at[1] != u'＃') continue;
        const bool vertical = run->fontSet && run->fontSet->writingMode == fonts::kVerticalWritingMode;

        if (Is(u"［＃縦中横］", at) || Is(u"［＃縦中横終わり］", at)) {
            if (vertical) {
                if (at.size() == 6) {
                    rangeState &= ~RS::TateChuYoko;
                    seen[kTcy] = true;
                } else if (!seen[kTcy]) {
                    rangeState |= RS::TateChuYoko;
                }
            }
            continue;
        }
        const bool href = Begins(at, u"［＃a href=", 9), name = Begins(at, u"［＃a name=", 9);
        if (href || name || Begins(at, u"［＃label id=", 11)) {
            // Only the first link note of the moved part passes its position on, and none does
            // when the result says the line does not fit.
            if (!doesNotFit && !removed) {
                compose::RemoveMarkRange(line, static_cast<int16_t>(p));
                removed = true;
            }
            if (href) seen[kHref] = true;
            if (name) seen[kName] = true;
            continue;
        }
        if (Is(u"［＃a href終わり］", at) || Is(u"［＃a name終わり］", at)) {
            if (!seen[at[3] == u'h' ? kHref : kName]) ReopenLastRange(line);
            continue;
        }
        bool matched = false;
        for (const RangePair& pair : kPairs) {
            if (pair.mark == kTcy) continue;
            const bool start = Is(pair.start[0], at) || Is(pair.start[1], at);
            const bool end = !start && (Is(pair.end[0], at) || Is(pair.end[1], at));
            if (!start && !end) continue;
            matched = true;
            // In horizontal text the note still counts as matched, but leaves the state word
            // alone.
            if (pair.verticalOnly && !vertical) break;
            if (start) {
                rangeState &= ~pair.bit;
                seen[pair.mark] = true;
            } else if (!seen[pair.mark]) {
                rangeState |= pair.bit;
            }
            break;
        }
        if (matched) continue;
        // Keeps the low byte of the indent: 0x0312 becomes 0x0012.
        if (Is(u"［＃地付き］", at) || Is(u"［＃地からN字上げ］", at) || Is(u"［＃地からNN字上げ］", at))
            lineIndent &= 0x00FF;
    }
}

} // namespace grep
