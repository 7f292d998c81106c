// Small text inside a line: superscript and subscript runs, the two rows of a warichu (an inline note set
// in two small rows) and the rows of nested pieces. Where a small run stands across the line, the band
// its highlight fills, and the pen of the warichu's two rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/geometry.h"

namespace render {

enum class SmallKind : uint8_t {
    None,
    Upper, // the ascent side: right of a vertical column, above a horizontal line
    Lower, // the descent side
};

struct SmallRunInput {
    uint32_t rangeState = 0;
    uint16_t runFlags = 0;            // 0x400 marks a warichu's second row
    bool secondRowFromMarker = false; // a gaiji marker of the second row handed its flag on
    int32_t level = 0;                // of the call: 31 and 32 draw a nested piece small
    bool startReached = false;        // a nested call has met its start run
};

// The kind a text run is drawn in, first match: superscript, warichu first row, nested level 31 are
// upper; subscript, warichu second row, nested level 32 are lower.
SmallKind SmallKindOf(const SmallRunInput& in);

// Warichu rows and nested pieces stand farther out than superscript and subscript.
bool SmallKindLifted(const SmallRunInput& in);

// The row values across the line, in pixels: edges as distances from the area's right edge (vertical)
// or top edge (horizontal).
struct RowAcross {
    double baseline = 0, ascentEdge = 0, descentEdge = 0;
    double ascent = 0, descent = 0, leading = 0;
};

// The cross coordinate of a small run (x in vertical writing, y in horizontal); edge is the area's right
// (vertical) or top (horizontal) edge minus the origin. Upper text is drawn top-aligned there, lower
// text bottom-aligned. lift: how far warichu rows and nested pieces stand farther out (0 for the others).
// Unrounded; the GDI renderer truncates it.
double SmallRunCross(bool vertical, SmallKind kind, double lift, const RowAcross& row, double edge);
// The lift of the GDI renderer: 0.05 x the ascent (0.15 without external leading), not truncated.
double SmallRunLiftGdi(const RowAcross& row);
// The lift of the Direct2D renderer: the truncated ascent x 0.08 (x 0.15 without external leading).
double SmallRunLiftD2D(const RowAcross& row);

// The band across the line that the half-transparent highlight of small text fills: from the cross
// coordinate over (ascent + descent) x rate / 100, toward the side the text extends. Along the line the
// band is the line band's.
platform::Rect SmallRunBand(bool vertical, SmallKind kind, double cross, const RowAcross& row, double rate,
                            const platform::Rect& lineBand);

// The band of larger or smaller text (range-state bits 11, 12): r = 1 +/- 0.1 x (step + 1) of the ascent
// and descent around the baseline. Other states give the line band.
platform::Rect SizedTextBand(bool vertical, uint32_t rangeState, const RowAcross& row, double edge,
                             const platform::Rect& lineBand);

// The pen of a warichu's rows: the first row begins at the note that opens it, the second row returns
// there, and the text after the closing note continues after the longer row.
class WarichuRows {
public:
    // Opening and closing notes (exact forms); other text gives 0.
    static int NoteKind(std::u16string_view note); // 1 opens, -1 closes

    // Pens are of the walk's number model.
    void Open(double pen) {
        start_ = pen;
        firstRowEnd_ = pen;
        secondRow_ = false;
    }
    // A row of the line began at pen (a warichu carried in from the line before starts there).
    void RowStarted(double pen) { Open(pen); }
    // Before a run of the second row (flag 0x400) while the warichu is open: the pen returns once; true
    // when it did.
    template <class Number> bool BeforeRun(uint16_t runFlags, bool open, Number& pen) {
        if (!open || secondRow_ || !(runFlags & 0x400)) return false;
        firstRowEnd_ = pen;
        pen = static_cast<Number>(start_);
        secondRow_ = true;
        return true;
    }
    // The closing note: the pen continues after the longer row.
    template <class Number> void Close(Number& pen) {
        if (firstRowEnd_ > pen) pen = static_cast<Number>(firstRowEnd_);
        secondRow_ = false;
    }
    bool SecondRow() const { return secondRow_; }

private:
    double start_ = 0;
    double firstRowEnd_ = 0;
    bool secondRow_ = false;
};

} // namespace render
