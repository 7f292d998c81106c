/*
 * Decides whether a run is drawn small, where it stands across the line and which band its
 * highlight fills. The range state that WalkLineRuns keeps, the run's flags and the nesting level
 * give the kind. The kind and a lift give the cross coordinate, and SmallRunBand builds the band
 * from that same coordinate, so text and highlight stay together. Vertical and horizontal writing
 * mirror each other, because the ascent side is toward larger x but smaller y.
 */
#include "render/warichu.h"

#include <algorithm>

#include "compose/line_flags.h"

namespace render {

namespace RS = compose::RangeState;

namespace {

constexpr uint16_t kSecondRow = 0x400;

bool Nested(const SmallRunInput& in) {
    return (in.level == 31 || in.level == 32) && in.startReached;
}

bool SecondRow(const SmallRunInput& in) {
    return (in.runFlags & kSecondRow) || in.secondRowFromMarker;
}

} // namespace

// The upper tests come first, so a superscript inside a warichu's second row is still upper.
SmallKind SmallKindOf(const SmallRunInput& in) {
    const uint32_t s = in.rangeState;
    const bool warichu = (s & RS::Warichu) != 0;
    if ((s & RS::SmallRight) || (warichu && !SecondRow(in)) || (in.level == 31 && in.startReached))
        return SmallKind::Upper;
    if ((s & RS::SmallLeft) || (warichu && SecondRow(in)) || (in.level == 32 && in.startReached))
        return SmallKind::Lower;
    return SmallKind::None;
}

bool SmallKindLifted(const SmallRunInput& in) {
    const uint32_t s = in.rangeState;
    const SmallKind kind = SmallKindOf(in);
    // Superscript and subscript are matched first and never lifted.
    if (kind == SmallKind::Upper && (s & RS::SmallRight)) return false;
    // A subscript keeps its place even inside a warichu or a nested piece.
    if (kind == SmallKind::Lower && (s & (RS::SmallRight | RS::SmallLeft))) return false;
    return kind != SmallKind::None && ((s & RS::Warichu) || Nested(in));
}

double SmallRunLiftGdi(const RowAcross& row) {
    return (row.leading != 0 ? 0.05 : 0.15) * row.ascent;
}

// The product is truncated, not the ascent: 33 x 0.15 = 4.95 gives 4.
double SmallRunLiftD2D(const RowAcross& row) {
    return static_cast<int32_t>(row.ascent * (row.leading != 0 ? 0.08 : 0.15));
}

// With edge 500, ascentEdge 10 and lift 2, upper text stands at x = 492 in vertical writing and y
// = 508 in horizontal; both are 2 nearer the outer edge than without the lift.
double SmallRunCross(bool vertical, SmallKind kind, double lift, const RowAcross& row, double edge) {
    const bool upper = kind == SmallKind::Upper;
    if (vertical) return upper ? edge - row.ascentEdge + lift : edge - row.descentEdge - lift;
    return upper ? edge + row.ascentEdge - lift : edge + row.descentEdge + lift;
}

platform::Rect SmallRunBand(bool vertical, SmallKind kind, double cross, const RowAcross& row, double rate,
                            const platform::Rect& lineBand) {
    // rate is a percentage: ascent 30, descent 10 and rate 50 give a band 20 deep.
    const int32_t h = static_cast<int32_t>((row.ascent + row.descent) * rate / 100);
    platform::Rect b = lineBand;
    // Upper text is top-aligned at the cross coordinate and extends inward; lower text outward from it.
    const bool upper = kind == SmallKind::Upper;
    if (vertical) {
        b.left = static_cast<int32_t>(upper ? cross - h : cross);
        b.right = static_cast<int32_t>(upper ? cross : cross + h);
    } else {
        b.top = static_cast<int32_t>(upper ? cross : cross - h);
        b.bottom = static_cast<int32_t>(upper ? cross + h : cross);
    }
    return b;
}

platform::Rect SizedTextBand(bool vertical, uint32_t rangeState, const RowAcross& row, double edge,
                             const platform::Rect& lineBand) {
    const bool larger = rangeState & RS::Larger, smaller = rangeState & RS::Smaller;
    if (!larger && !smaller) return lineBand;
    // The step is all the bits from StepShift up, so no other flag may be stored above it.
    const int step = static_cast<int>(rangeState >> RS::StepShift);
    const double r = larger ? 1 + 0.1 * (step + 1) : 1 - 0.1 * (step + 1);
    platform::Rect b = lineBand;
    // Larger text at step 1 has r = 1.2; with edge 500, baseline 30, ascent 20 and descent 10 the
    // band runs from 458 to 494.
    if (vertical) {
        const double x = edge - row.baseline;
        b.left = static_cast<int32_t>(x - r * row.descent);
        b.right = static_cast<int32_t>(x + r * row.ascent);
    } else {
        const double y = edge + row.baseline;
        b.top = static_cast<int32_t>(y - r * row.ascent);
        b.bottom = static_cast<int32_t>(y + r * row.descent);
    }
    return b;
}

// The whole note must match. Both closing forms give the same value, so either ends a warichu
// whichever form opened it.
int WarichuRows::NoteKind(std::u16string_view note) {
    if (note == u"［＃割り注］" || note == u"［＃ここから割り注］") return 1;
    if (note == u"［＃割り注終わり］" || note == u"［＃ここで割り注終わり］") return -1;
    return 0;
}

} // namespace render
