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
    if (kind == SmallKind::Lower && (s & (RS::SmallRight | RS::SmallLeft))) return false;
    return kind != SmallKind::None && ((s & RS::Warichu) || Nested(in));
}

int32_t SmallRunCross(bool vertical, SmallKind kind, bool lifted, const RowAcross& row, int32_t edge) {
    const double lift = lifted ? (row.leading != 0 ? 0.05 : 0.15) * row.ascent : 0.0;
    const bool upper = kind == SmallKind::Upper;
    double v = 0;
    if (vertical)
        v = upper ? edge - row.ascentEdge + lift : edge - row.descentEdge - lift;
    else
        v = upper ? edge + row.ascentEdge - lift : edge + row.descentEdge + lift;
    return static_cast<int32_t>(v);
}

platform::Rect SmallRunBand(bool vertical, SmallKind kind, int32_t cross, const RowAcross& row, double rate,
                            const platform::Rect& lineBand) {
    const int32_t h = static_cast<int32_t>((row.ascent + row.descent) * rate / 100);
    platform::Rect b = lineBand;
    // Upper text is top-aligned at the cross coordinate and extends inward; lower text outward from it.
    const bool upper = kind == SmallKind::Upper;
    if (vertical) {
        b.left = upper ? cross - h : cross;
        b.right = upper ? cross : cross + h;
    } else {
        b.top = upper ? cross : cross - h;
        b.bottom = upper ? cross + h : cross;
    }
    return b;
}

platform::Rect SizedTextBand(bool vertical, uint32_t rangeState, const RowAcross& row, int32_t edge,
                             const platform::Rect& lineBand) {
    const bool larger = rangeState & RS::Larger, smaller = rangeState & RS::Smaller;
    if (!larger && !smaller) return lineBand;
    const int step = static_cast<int>(rangeState >> RS::StepShift);
    const double r = larger ? 1 + 0.1 * (step + 1) : 1 - 0.1 * (step + 1);
    platform::Rect b = lineBand;
    if (vertical) {
        const int32_t x = edge - row.baseline;
        b.left = static_cast<int32_t>(x - r * row.descent);
        b.right = static_cast<int32_t>(x + r * row.ascent);
    } else {
        const int32_t y = edge + row.baseline;
        b.top = static_cast<int32_t>(y - r * row.ascent);
        b.bottom = static_cast<int32_t>(y + r * row.descent);
    }
    return b;
}

int WarichuRows::NoteKind(std::u16string_view note) {
    if (note == u"［＃割り注］" || note == u"［＃ここから割り注］") return 1;
    if (note == u"［＃割り注終わり］" || note == u"［＃ここで割り注終わり］") return -1;
    return 0;
}

bool WarichuRows::BeforeRun(uint16_t runFlags, bool open, int32_t& pen) {
    if (!open || secondRow_ || !(runFlags & kSecondRow)) return false;
    firstRowEnd_ = pen;
    pen = start_;
    secondRow_ = true;
    return true;
}

void WarichuRows::Close(int32_t& pen) {
    pen = std::max(pen, firstRowEnd_);
    secondRow_ = false;
}

} // namespace render
