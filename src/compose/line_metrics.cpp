/*
 * Turns the run chain of a composed line into lengths across the lines: the thickness of its rows,
 * the total advance and the point where rows no longer fit. A row is a stretch of runs with equal
 * level, so each measurement hands back the run where the next one begins. ComputeLineMetrics
 * works against the room left, may shorten the chain, and finds where the next display line starts
 * by moving a source reader along with the runs. MeasureLineAdvance sums a finished line without a
 * limit and changes nothing.
 */
#include "compose/line_metrics.h"

#include <algorithm>
#include <cmath>

#include "compose/paragraph_format.h"
#include "compose/range_tracking.h"
#include "compose/source_reader.h"

namespace compose {
namespace {

// Taken off a row's summed height, so that rows that just fill the area are not cut for a rounding
// error.
constexpr double kRowEpsilon = 1e-15;
constexpr double kImageEpsilon = static_cast<double>(1e-4f);

bool IsLineEndRun(const TextRun& r) {
    return r.flags & 0x8;
}
// 0x200 alone marks a picture, whose space is a size in pixels. Together with 0x10 it stands on
// joined-emoji and bold runs, which are measured as text.
bool IsImageRun(const TextRun& r) {
    return (r.flags & 0x210) == 0x200;
}

// Unit 0 is centimetres and any other value is taken as inches: 2.54 from unit 0 becomes 1.
// Spacing in characters must therefore be sorted out before the call.
double ToUnit(double v, int16_t from, int16_t to) {
    if (from == to) return v;
    return from == 0 ? v / 2.54 : v * 2.54;
}

struct SetMetrics {
    double ascent = 0, descent = 0, leading = 0;
};
SetMetrics MetricsOf(const TextRun& r, int16_t unit) {
    if (!r.fontSet) return {};
    const fonts::FontSet& s = *r.fontSet;
    return {ToUnit(s.ascent, s.metricUnit, unit), ToUnit(s.descent, s.metricUnit, unit),
            ToUnit(s.leading, s.metricUnit, unit)};
}
double FontHeight(const TextRun* r) {
    return r && r->fontSet ? r->fontSet->ascent + r->fontSet->descent + r->fontSet->leading : 0;
}

// Spacing before or after the paragraph in the layout unit; in characters it is a multiple of the height.
double ParagraphSpacing(const ParagraphFormat* pf, double value, const TextRun* run, int16_t unit) {
    if (!pf) return 0;
    if (pf->spacingUnit == UnitCharacters) return FontHeight(run) * value;
    return ToUnit(value, pf->spacingUnit, unit);
}

// In Aozora mode a line shows if it opens with a line end (a blank line keeps its height), holds a
// picture, or has a run that is not hidden. A line end behind hidden runs does not count, so a
// line of nothing but hidden notes closes up.
bool LineVisible(const DisplayLine& line, bool aozora, bool strictHidden) {
    if (!aozora) return true;
    const TextRun* first = line.firstRun.get();
    if (!first) return false;
    if (IsLineEndRun(*first)) return true;
    for (const TextRun* r = first; r; r = r->next.get()) {
        if (IsLineEndRun(*r)) continue;
        // A picture is markup that shows: its line takes the picture's room, as the renderers draw it.
        if (IsImageRun(*r)) return true;
        const bool hidden = (r->flags & 0x40) && (strictHidden || (r->flags & 0x44) != 0x44);
        if (!hidden) return true;
    }
    return false;
}

// A picture at least as thick as the text replaces the text height instead of adding to it:
// against a sum of 1.2, an image of 3 gives 3 and an image of 1 gives 1.2 less the epsilon.
double RowAdvance(const RowExtents& e) {
    const double sum = e.ascent + e.descent + e.leading;
    return e.image >= sum ? e.image : sum - kRowEpsilon;
}

} // namespace

const TextRun* MeasureRunListExtents(const DisplayLine& line, const TextRun* first,
                                     const settings::ScaleContext& sc, int16_t unit, RowExtents& out,
                                     double factor, bool allRoomRuns) {
    out = RowExtents{};
    if (!first) return nullptr;
    out.lastVisible = first;
    int32_t pixels = 0;
    bool anyText = false;
    SetMetrics fallback, last;
    const TextRun* r = first;
    for (; r && r->level == first->level; r = r->next.get()) {
        const SetMetrics m = MetricsOf(*r, unit);
        // Kept for pictures and line ends too, so lastAscent and its companions describe the row's
        // final run, before the line-spacing adjustment.
        last = m;
        if (IsImageRun(*r)) {
            pixels = std::max(pixels, static_cast<int32_t>(std::trunc(r->space * factor)));
        } else if (IsLineEndRun(*r)) {
            out.spaceSum += r->space;
            out.notNegative = out.spaceSum >= 0;
            // A line end's font counts only when the row has no text run; this gives a blank line
            // its height.
            fallback = m;
        } else {
            anyText = true;
            if (allRoomRuns && (r->flags & 0x200))
                pixels = std::max(pixels, static_cast<int32_t>(std::trunc(r->space * factor)));
            out.ascent = std::max(out.ascent, m.ascent);
            out.descent = std::max(out.descent, m.descent);
            out.leading = std::max(out.leading, m.leading);
            out.lastVisible = r;
            const uint16_t k = r->flags & 0x210;
            if (k == 0 || k == 0x210) {
                out.spaceSum += r->space;
                if (!(r->flags & 0x40)) out.visibleSum = true;
            }
            if (r->flags & 0x1) out.notNegative = out.spaceSum >= 0;
        }
    }
    if (!anyText) {
        out.ascent = fallback.ascent;
        out.descent = fallback.descent;
        out.leading = fallback.leading;
    }
    if (const ParagraphFormat* pf = line.paragraphFormat) {
        double a = out.ascent, d = out.descent, l = out.leading, added = 0;
        ComputeLineSpacing(*pf, unit, out.ascent, out.descent, out.leading, a, d, l, added);
        out.ascent = a;
        out.descent = d;
        out.leading = l;
    }
    out.lastAscent = last.ascent;
    out.lastDescent = last.descent;
    out.lastLeading = last.leading;
    if (pixels > 0) {
        out.image =
            unit == 0 ? settings::PixelsToCentimetersY(sc, pixels) : settings::PixelsToInchesY(sc, pixels);
    }
    return r;
}

void ComputeLineMetrics(DisplayLine& line, const WorkBuffer& buffer, const CellArray& cells,
                        const settings::ScaleContext& sc, int16_t unit, SourcePosition& next,
                        double extentLeft, double areaExtent, double& advance, uint16_t& result,
                        uint32_t& layoutState, uint32_t& rangeState, uint16_t& carriedWord,
                        const settings::WindowSettings& ws, int32_t& blockNumber,
                        const SearchLayoutOptions* search) {
    namespace R = LineComposeResult;
    // Reports where the leftover part begins: index 0 when the whole line has to move, otherwise
    // the first cell of the cut row. The search layout's hook replaces the default and gets
    // neither the cells nor layoutState.
    auto track = [&](int16_t firstIndex, const TextRun* firstRun) {
        if (search && search->trackRanges)
            search->trackRanges(line, buffer, firstIndex, firstRun, rangeState, carriedWord, result);
        else
            TrackRangeAnnotations(line, buffer, cells, firstIndex, firstRun, layoutState, rangeState,
                                  carriedWord, result);
    };
    const bool aozora = ws.Aozora == 1;
    const ParagraphFormat* pf = line.paragraphFormat;
    const TextRun* first = line.firstRun.get();
    const bool visible = LineVisible(line, aozora, false);
    const bool allRoomRuns = search != nullptr;
    RowExtents row;
    const TextRun* nextRow = MeasureRunListExtents(line, first, sc, unit, row, 1.0, allRoomRuns);
    const double before = ParagraphSpacing(pf, pf ? pf->spaceBefore : 0, first, unit);
    const double c = (line.lineFlags & kLineContinuesParagraph) ? 0 : before;
    double t = 0;
    if (!aozora || visible) {
        t = c + (line.position > 0 ? row.ascent : row.lastAscent) + row.descent;
        // The search layout takes the room itself, the viewer a hair less.
        if (row.image > t) t = search ? row.image : row.image - kImageEpsilon;
    }
    double limit = extentLeft;
    // A first row thicker than the room left is judged against a full area instead. With 3 left of
    // 20, a row of 5 sets DoesNotFit and later rows may go on up to 20. A row thicker than even
    // the full area is accepted at position 0, because moving it on could not win it more room.
    if (t > extentLeft && t != 0) {
        limit = areaExtent;
        if (t > areaExtent) {
            if (line.position > 0) result |= R::DoesNotFit;
        } else {
            result |= R::DoesNotFit;
            t = c + row.lastAscent + row.descent;
            if (row.image > t) t = row.image;
        }
        if ((result & R::DoesNotFit) && aozora) track(0, first);
    }
    advance = t;
    RowExtents lastRow = row;
    SourceReader reader(line.textBlock, line.lineIndex, line.charIndex);
    const int startBlocks = reader.blocksAdvanced();
    int consumed = 0;
    bool cut = false;
    TextRun* lastConsumed = nullptr;
    for (TextRun* run = line.firstRun.get(); run; run = run->next.get()) {
        for (int k = 0; k < run->count && !reader.AtEnd(); ++k)
            reader.Next();
        if (run->flags & 0x1) result |= R::TextEndReached;
        lastConsumed = run;
        TextRun* following = run->next.get();
        if (!following) break;
        consumed += run->count;
        // A change of level starts a new row, which is kept only if all of it fits: advance 4 plus
        // a row of 1 against a limit of 4.5 cuts here and leaves 4.
        if (following->level != run->level) {
            RowExtents e;
            MeasureRunListExtents(line, following, sc, unit, e, 1.0, allRoomRuns);
            const double before = advance;
            if (!(aozora && !visible && e.image == 0)) advance += RowAdvance(e);
            if (advance > limit && advance != 0) {
                // Must come before DropChain, which frees the run handed over here.
                if (aozora) track(static_cast<int16_t>(consumed), following);
                result |= R::RowCut;
                // The line end and the text end lie in the dropped rows, so their bits must not
                // survive the cut.
                result &= ~R::LineEndReached;
                result &= ~R::TextEndReached;
                advance = before;
                DropChain(run->next);
                cut = true;
                break;
            }
            lastRow = e;
        }
    }
    (void)nextRow;
    if (!cut) {
        if (aozora && !visible) {
            if (lastRow.image > 0) advance += 0.6 * lastRow.ascent;
        } else {
            // The first row went in without leading and later text rows with theirs, so the last
            // row's leading completes the sum. Two rows of 0.5 with 0.2 leading: 0.5 + 0.7 + 0.2 =
            // 1.4.
            advance += lastRow.leading;
        }
        advance -= kRowEpsilon;
        if (!(aozora && !visible))
            advance += ParagraphSpacing(pf, pf ? pf->spaceAfter : 0, lastConsumed, unit);
    }
    // The reader has passed just the kept runs, so after a cut it stands on the first character of
    // the dropped row.
    next.block = reader.block();
    next.lineIndex = static_cast<int16_t>(reader.AtEnd() ? 0 : reader.line());
    next.charIndex = static_cast<int16_t>(reader.AtEnd() ? 0 : reader.pos());
    blockNumber += reader.blocksAdvanced() - startBlocks;
}

double MeasureLineAdvance(const DisplayLine& line, const settings::ScaleContext& sc, int16_t unit,
                          const settings::WindowSettings& ws, const SearchLayoutOptions* search) {
    const bool allRoomRuns = search != nullptr;
    const bool aozora = ws.Aozora == 1;
    const ParagraphFormat* pf = line.paragraphFormat;
    const TextRun* first = line.firstRun.get();
    if (!first) return 0;
    bool visible = LineVisible(line, aozora, true);
    const TextRun* lastRun = first;
    for (const TextRun* r = first; r; r = r->next.get())
        lastRun = r;
    const double before = ParagraphSpacing(pf, pf ? pf->spaceBefore : 0, first, unit);
    const double after = ParagraphSpacing(pf, pf ? pf->spaceAfter : 0, lastRun, unit);
    RowExtents row;
    const TextRun* r = MeasureRunListExtents(line, first, sc, unit, row, 1.0, allRoomRuns);
    const double x = ((line.lineFlags & kLineContinuesParagraph) ? 0 : before) +
                     (line.position > 0 ? row.ascent : row.lastAscent) + row.descent;
    bool imageDecided = row.image > x;
    double advance = imageDecided ? row.image : x;
    while (r) {
        RowExtents e;
        const TextRun* following = MeasureRunListExtents(line, r, sc, unit, e, 1.0, allRoomRuns);
        // A later row can still make the line visible, for instance through the room of a hidden
        // run that the search layout counts.
        for (const TextRun* k = r; k != following; k = k->next.get()) {
            if (!aozora || !(k->flags & (0x8 | 0x40)) || e.image > 0) visible = true;
        }
        advance += RowAdvance(e);
        imageDecided = e.image >= e.ascent + e.descent + e.leading;
        row = e;
        r = following;
    }
    if (!imageDecided) advance += row.leading;
    return visible ? advance + after : 0;
}

} // namespace compose
