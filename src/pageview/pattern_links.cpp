#include "pageview/pattern_links.h"

#include <algorithm>

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "geometry/link_range.h"
#include "pageview/page_view.h"
#include "pageview/search_walk.h"
#include "platform/regex/standard_regex.h"
#include "render/run_walk.h"
#include "text/text_store.h"

namespace pageview {

namespace {

// The unit every match begins with, when the pattern shows it plainly: an ASCII letter or digit that
// starts the pattern, is not made optional, and no alternative exists anywhere; 0 when not known.
// Matching is case-sensitive, so only that unit itself can begin a match.
char16_t FirstUnitOfEveryMatch(std::u16string_view pattern) {
    if (pattern.empty() || pattern.find(u'|') != std::u16string_view::npos) return 0;
    const char16_t c = pattern[0];
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (!plain) return 0;
    if (pattern.size() > 1 && (pattern[1] == u'?' || pattern[1] == u'*' || pattern[1] == u'{')) return 0;
    return c;
}

// Whether the copied text of the line can hold c (an ASCII unit). Copying passes source units through,
// folds accent sequences into letters outside ASCII and drops markup; only a gaiji marker, resolved
// through its note, can write a unit the source line does not hold.
bool LineMayHold(const compose::DisplayLine& line, char16_t c) {
    for (const compose::TextRun* run = line.firstRun.get(); run; run = run->next.get())
        if (run->flags & render::walk::kRunFlagGaijiMarker) return true;
    return geometry::AnySourcePiece(
        line, [c](std::u16string_view part) { return part.find(c) != std::u16string_view::npos; });
}

bool IsBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// Where the source line holding p begins: after the CR, LF or CR LF before it.
int32_t LineStart(const SearchUnit& unit, int32_t p) {
    while (p > 0 && !IsBreak(unit.At(p - 1)))
        --p;
    return p;
}

class Marker {
public:
    Marker(platform::StandardRegex& re, PatternLinkCount& count) : re_(re), count_(count) {}

    void Unit(SearchUnit& unit) {
        const std::u16string_view text = unit.buffer.text;
        for (int32_t line = LineStart(unit, unit.prefixLength); line < unit.Size();) {
            const int32_t end = unit.LineEnd(line);
            Line(unit, text, line, end);
            line = end;
        }
    }

private:
    void Line(SearchUnit& unit, std::u16string_view text, int32_t line, int32_t end) {
        if (!re_.SetText(text.substr(static_cast<size_t>(line), static_cast<size_t>(end - line)))) return;
        for (int32_t from = 0; from < end - line;) {
            int32_t s = 0, e = 0;
            if (!re_.Search(from, s, e)) break;
            if (e == s) e = s + 1; // an empty match counts as one character
            if (e > end - line) e = end - line;
            if (s >= e) break;
            Record(unit, text, line + s, e - s);
            from = e;
        }
    }

    void Record(SearchUnit& unit, std::u16string_view text, int32_t start, int32_t count) {
        compose::MarkRange* first = nullptr;
        unit.ForEachPiece(start, count, [&](const SearchSegment& seg, int32_t onLine, int32_t length) {
            compose::MarkRange* piece =
                geometry::InsertLinkRange(*seg.line, text, static_cast<int16_t>(onLine),
                                          static_cast<int16_t>(length), first, start, count);
            if (!piece) return;
            ++count_.pieces;
            if (!first) {
                first = piece;
                ++count_.links;
            }
        });
    }

    platform::StandardRegex& re_;
    PatternLinkCount& count_;
};

} // namespace

PatternLinkCount MarkPatternLinks(PageView& view, std::u16string_view pattern,
                                  const std::function<bool()>& closeRequested) {
    ForgetSearchHit(view);
    PatternLinkCount count;
    platform::StandardRegex re;
    // A pattern the engine rejects yields no links and no message.
    if (pattern.empty() || !re.Compile(pattern)) return count;
    Marker marker(re, count);
    SearchWalkOptions options;
    options.text = SearchTextOptions(view);
    // Most areas hold no unit that could begin a match; their text need not be copied at all.
    if (const char16_t first = FirstUnitOfEveryMatch(pattern))
        options.lineMayHit = [first](const compose::DisplayLine& line) { return LineMayHold(line, first); };
    WalkSearchUnits(
        view, options,
        [&](SearchUnit& unit) {
            marker.Unit(unit);
            return true;
        },
        [&](int32_t) { return !(closeRequested && closeRequested()); });
    return count;
}

void RemovePatternLinks(PageView& view) {
    for (PageFrame* p = view.firstPage; p; p = p->next)
        ForEachPageLine(*p, [](compose::DisplayLine& line) {
            for (std::unique_ptr<compose::MarkRange>* at = &line.markRanges; *at;) {
                if ((*at)->kind == compose::kMarkPatternLink)
                    *at = std::move((*at)->next);
                else
                    at = &(*at)->next;
            }
            return true;
        });
}

} // namespace pageview
