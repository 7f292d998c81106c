/*
 * Builds page geometry and derives from it the size of one text area. The effective width and
 * height cut the paper for the print mode, and ComputeTextAreaSize divides what the margins leave
 * into cells. Its results, the area size and the two no-room flags, stay in the format, where
 * CountCellsThatFit and EffectiveMargins read them. A change to paper, margins, pattern, intervals
 * or print mode therefore needs another ComputeTextAreaSize before either is called.
 */
#include "pageview/page_format.h"

#include <cmath>
#include <limits>

namespace pageview {

void InitPageFormatList(PageFormatList& list) {
    list.formats.clear();
    list.current = list.formats.end();
}

PageFormat& AppendPageFormat(PageFormatList& list) {
    // std::next on the end iterator is undefined, so a list without a current entry appends at its
    // end.
    auto where = list.current == list.formats.end() ? list.formats.end() : std::next(list.current);
    list.current = list.formats.emplace(where);
    return *list.current;
}

void SetPageFormatDefaults(PageFormat& f) {
    f.PageSizeSel = kPaperCustom;
    f.PageUnit = 0;
    f.PageSizeX = 1.0;
    f.PageSizeY = 1.0;
    f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 1.0;
    f.PageWay = 0;
    f.Pattern = 0;
    f.IntervalX = f.IntervalY = 0.5;
    // With print mode 0 the 1.0 margins use up the 1.0 paper (1 - 1 - 1 = -1), so this sets both
    // no-room flags and stores a 0 by 0 area.
    ComputeTextAreaSize(f);
    f.Aozora = 1;
    f.dpiX = f.dpiY = 96.0;
    f.RubiAdjust = f.DotmarkAdjust = f.LinemarkAdjust = 0;
}

PageFormat* GetCurrentEntry(PageFormatList& list) {
    return list.current == list.formats.end() ? nullptr : &*list.current;
}

void SetPageNumberShownAll(PageFormatList& list, uint8_t shown) {
    for (auto& f : list.formats)
        f.PageNumber = shown;
}

void SetTotalPageNumberShownAll(PageFormatList& list, uint8_t shown) {
    for (auto& f : list.formats)
        f.TotalPageNumber = shown;
}

double GetEffectivePageWidth(const PageFormat& f) {
    // Mode 1 halves the width when PageWay is 1 and otherwise the height; modes 2 and 3 halve the
    // width either way.
    bool halve = (f.PrintMode == 1 && f.PageWay == 1) || f.PrintMode == 2 || f.PrintMode == 3;
    return halve ? f.PageSizeX * 0.5 : f.PageSizeX;
}

double GetEffectivePageHeight(const PageFormat& f) {
    return (f.PrintMode == 1 && f.PageWay != 1) ? f.PageSizeY * 0.5 : f.PageSizeY;
}

namespace {

// Length of one of n equal cells along a side of `size` with margins a, b and n - 1 intervals.
double CellLength(double size, double a, double b, double interval, int n) {
    return (size - a - b - (n - 1) * interval) / n;
}

} // namespace

void ComputeTextAreaSize(PageFormat& f) {
    double w = GetEffectivePageWidth(f);
    double h = GetEffectivePageHeight(f);
    f.noRoomAcross = 0;
    f.noRoomDown = 0;
    if (f.Pattern < 0 || f.Pattern > 6) return;

    static constexpr int kColumns[7] = {1, 2, 3, 1, 1, 2, 2};
    static constexpr int kRows[7] = {1, 1, 1, 2, 3, 2, 2};
    int columns = kColumns[f.Pattern];
    int rows = kRows[f.Pattern];

    // A width of 21 with margins 2 and 2, interval 1 and two columns gives (21 - 2 - 2 - 1) / 2 =
    // 8.
    double aw = CellLength(w, f.PageMargineLeft, f.PageMargineRight, f.IntervalX, columns);
    if (aw <= 0) {
        aw = CellLength(w, kNoRoomMargin, kNoRoomMargin, f.IntervalX, columns);
        f.noRoomAcross = 1;
    }
    double ah = CellLength(h, f.PageMargineTop, f.PageMargineBottom, f.IntervalY, rows);
    if (ah <= 0) {
        ah = CellLength(h, kNoRoomMargin, kNoRoomMargin, f.IntervalY, rows);
        f.noRoomDown = 1;
    }
    f.textAreaWidth = aw;
    f.textAreaHeight = ah;
}

int CountCellsThatFit(const PageFormat& f, int16_t unit, double p, double a, double b) {
    double e = f.writingDirection == 0 ? f.textAreaHeight : f.textAreaWidth;
    double q;
    if (unit == f.PageUnit) {
        q = (e + a + b) / p;
    } else if (f.PageUnit == 1) {
        q = (e + a / 2.54 + b / 2.54) / (p / 2.54);
    } else {
        // The pitch is in inches here and the area in centimetres: 20 cm at a pitch of 0.5 inch is
        // 20 / 1.27 = 15.7, so 15 lines.
        q = (e + 2.54 * a + 2.54 * b) / (2.54 * p);
    }
    // A zero pitch or a huge quotient has no line count; converting it would be undefined.
    if (!std::isfinite(q) || std::fabs(q) >= static_cast<double>(std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(q);
}

PageMargins EffectiveMargins(const PageFormat& f) {
    PageMargins m{f.PageMargineLeft, f.PageMargineTop, f.PageMargineRight, f.PageMargineBottom};
    if (f.noRoomAcross) m.left = m.right = kNoRoomMargin;
    if (f.noRoomDown) m.top = m.bottom = kNoRoomMargin;
    return m;
}

void SetPaperSize(PageFormat& f, double width, double height) {
    f.PageSizeX = width;
    f.PageSizeY = height;
    f.PageWay = width > height ? 1 : 0;
}

} // namespace pageview
