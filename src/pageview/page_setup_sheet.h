// The "ページ設定" property sheet over a copy of a page format: paper, orientation, unit, writing direction,
// margins, columns, page numbers and their place, print mode and booklet size, and the characters per line
// and lines per area to fit the font to. The format changes only when the sheet is closed with OK.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/handles.h"

namespace pageview {

struct PageFormat;

inline constexpr char16_t kBadNumberMessage[] = u"数値が正しく入力されていません。 ";
inline constexpr char16_t kAdjustRangeMessage[] = u"-30から30の範囲で入力して下さい。";
inline constexpr char16_t kCountRangeMessage[] = u"1から4096の範囲で入力して下さい。";
inline constexpr char16_t kBookletCancelledMessage[] = u"印刷モード（中綴じ）を解除します。";

// The copy all four pages work on.
struct PageSetupState {
    int16_t PageUnit = 0, writingDirection = 0, PageWay = 0, PageSizeSel = 0;
    double PageSizeX = 0, PageSizeY = 0, PageMargineLeft = 0, PageMargineTop = 0, PageMargineRight = 0,
           PageMargineBottom = 0;
    int16_t Pattern = 0;
    double IntervalX = 0, IntervalY = 0;
    uint8_t PageNumber = 0;
    int16_t PageNumberPosition = 0;
    uint8_t TotalPageNumber = 0, MargineSwap = 0;
    int16_t PrintMode = 0, NumOfPage = 0;
    double PagenumAdjustX = 0, PagenumAdjustY = 0;
    uint8_t AutoAdjustment = 0;
    int16_t digits = 0, lines = 0;
    // Set while a field's text is not a clean number.
    int16_t widthError = 0, heightError = 0, topError = 0, leftError = 0, rightError = 0, bottomError = 0,
            intervalXError = 0, intervalYError = 0, adjustXError = 0, adjustYError = 0, digitsError = 0,
            linesError = 0;
    // Spin steps in thousandths of the unit.
    int32_t widthStep = 100, widthStepInch = 50, heightStep = 100, heightStepInch = 50, adjustStep = 50;
    double screenPageWidth = 0, screenPageHeight = 0, spreadPageWidth = 0, spreadPageHeight = 0;
    double cmPerInch = 2.54;
    bool refreshing = false; // the sheet is writing its own texts
};

// Reads an edit's number from at most maxUnits units: nullopt when the text holds anything after the
// number, or a length whose thousandths do not fit 32 bits; an empty text is 0.
std::optional<double> ReadFieldNumber(std::u16string_view text, size_t maxUnits = 8);
// One spin step of a length (thousandths step s): up to the next multiple above, down to the next below
// but never under 0.
double StepLength(double value, int32_t step, bool up);
// One spin step of a page-number adjustment: multiples of 50 thousandths within -30 to 30.
double StepAdjustment(double value, bool up);
// Unit conversion of a length: to inches rounded to thousandths, to centimetres truncated to them.
double ConvertLength(double value, bool toInches, double cmPerInch);

// The page procedures.
intptr_t PageSetupPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t PageNumberAdjustPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                  intptr_t lParam);
intptr_t PrintSettingsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t CharsAndLinesPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Shows the sheet on f with the current characters per line and lines per area. True when a field that
// affects the layout changed (the caller lays the document out again); fitFont is then 1 when the font is
// to be fitted to NumOfDigits and NumOfLines. False after Cancel, a failure, or when only the page-number
// display changed (copied into f all the same).
bool ShowPageSetupSheet(PageFormat& f, platform::WindowHandle owner, int32_t digits, int32_t lines,
                        uint8_t* fitFont);

} // namespace pageview
