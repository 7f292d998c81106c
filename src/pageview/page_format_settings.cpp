/*
 * Copies page settings between the stored window block and a live PageFormat. Applying picks the
 * paper first, then copies the shared fields and the annotation values, and recomputes the text
 * area last because that calculation reads what the earlier steps wrote. Storing reverses the copy
 * but leaves out the annotation values and the derived area size.
 */
#include "pageview/page_format_settings.h"

#include "pageview/page_format.h"
#include "settings/numbers.h"
#include "settings/window_settings.h"

namespace pageview {

namespace {

// The fields both directions copy unchanged.
template <class From, class To> void CopyCommonPageFields(const From& from, To& to) {
    to.PageSizeSel = from.PageSizeSel;
    to.writingDirection = from.writingDirection;
    to.PageWay = from.PageWay;
    to.PageUnit = from.PageUnit;
    to.PageMargineLeft = from.PageMargineLeft;
    to.PageMargineTop = from.PageMargineTop;
    to.PageMargineRight = from.PageMargineRight;
    to.PageMargineBottom = from.PageMargineBottom;
    to.Pattern = from.Pattern;
    to.IntervalX = from.IntervalX;
    to.IntervalY = from.IntervalY;
    to.PageNumber = from.PageNumber;
    to.TotalPageNumber = from.TotalPageNumber;
    to.PageNumberPosition = from.PageNumberPosition;
    to.PrintMode = from.PrintMode;
    to.NumOfPage = from.NumOfPage;
    to.MargineSwap = from.MargineSwap;
    to.PagenumAdjustX = from.PagenumAdjustX;
    to.PagenumAdjustY = from.PagenumAdjustY;
    to.AutoAdjustment = from.AutoAdjustment;
    // The cast to the destination's own type lets the two structs declare these counts
    // differently.
    to.NumOfDigits = static_cast<decltype(to.NumOfDigits)>(from.NumOfDigits);
    to.NumOfLines = static_cast<decltype(to.NumOfLines)>(from.NumOfLines);
}

} // namespace

void ApplyPageFormat(const settings::WindowSettings& ws, PageFormat& f) {
    if (ws.PageSizeSel == kPaperScreen) {
        SetPaperSize(f, f.screenPageWidth, f.screenPageHeight);
    } else if (ws.PageSizeSel == kPaperSpread) {
        SetPaperSize(f, f.spreadPageWidth, f.spreadPageHeight);
    } else {
        // Locals, because GetPaperSizeCm may replace them while the settings block is const. One
        // missing side, such as 21 by 0, is enough for that; a custom paper is taken as stored.
        double width = ws.PageSizeX, height = ws.PageSizeY;
        // A named paper whose size was never stored takes the paper's own size: a page without size holds
        // no text, and the layout would make empty pages until its page limit.
        if (ws.PageSizeSel >= 0 && ws.PageSizeSel <= 4 && !(width > 0 && height > 0))
            settings::GetPaperSizeCm(ws.PageUnit, ws.PageSizeSel, ws.PageWay, 2.54, width, height);
        SetPaperSize(f, width, height);
    }
    CopyCommonPageFields(ws, f); // the stored PageWay replaces the derived one
    f.Aozora = ws.Aozora;
    f.RubiAdjust = ws.RubiAdjust;
    f.DotmarkAdjust = ws.DotmarkAdjust;
    f.LinemarkAdjust = ws.LinemarkAdjust;
    ComputeTextAreaSize(f);
}

void StorePageFormat(settings::WindowSettings& ws, const PageFormat& f) {
    CopyCommonPageFields(f, ws);
    ws.PageSizeX = f.PageSizeX;
    ws.PageSizeY = f.PageSizeY;
    // Has to follow the common copy, which would otherwise put the rejected margins back.
    if (f.noRoomAcross) ws.PageMargineLeft = ws.PageMargineRight = kNoRoomMargin;
    if (f.noRoomDown) ws.PageMargineTop = ws.PageMargineBottom = kNoRoomMargin;
}

} // namespace pageview
