// PageFormat: the geometry of one kind of page (paper, unit, margins, column pattern, print mode, page
// numbers) and the size of one text area derived from it. PageFormatList keeps a window's formats in
// order with a current entry; pages and scraps only point at entries, and entries never move.
// Lengths are in the format's PageUnit (0 centimetres, 1 inches) unless a field says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <list>

namespace pageview {

inline constexpr int16_t kPaperSpread = 5; // 見開き: half the view width
inline constexpr int16_t kPaperScreen = 6; // 画面サイズ: the view area
inline constexpr int16_t kPaperCustom = 7; // 任意サイズ

// Used instead of a margin pair that leaves no room on the paper.
inline constexpr double kNoRoomMargin = 0.5;

struct PageFormat {
    int16_t PageSizeSel = 0;      // 0 A3, 1 B4, 2 A4, 3 B5, 4 A5, 5 spread, 6 screen, 7 custom
    int16_t writingDirection = 0; // 0 horizontal, 1 vertical
    int16_t PageWay = 0;          // 0 portrait, 1 landscape
    int16_t PrintMode = 0;        // 0 standard, 1 folded sheet, 2 and 3 saddle-stitched booklet
    int16_t NumOfPage = 0;        // pages per booklet / 4, 0 = one booklet
    uint8_t MargineSwap = 0;
    double PageSizeX = 0, PageSizeY = 0;
    double screenPageWidth = 0, screenPageHeight = 0;
    double spreadPageWidth = 0, spreadPageHeight = 0;
    int16_t PageUnit = 0;
    double PageMargineLeft = 0, PageMargineTop = 0, PageMargineRight = 0, PageMargineBottom = 0;
    double PagenumAdjustX = 0, PagenumAdjustY = 0; // always centimetres
    double reserved1 = 0, reserved2 = 0;           // kept for the scrapbook records
    int16_t Pattern = 0;                           // column layout 0..6
    double IntervalX = 0, IntervalY = 0;
    double textAreaWidth = 0, textAreaHeight = 0;
    uint8_t PageNumber = 0;
    int16_t PageNumberPosition = 0;
    uint8_t TotalPageNumber = 0;
    double dpiX = 0, dpiY = 0;
    std::array<char16_t, 512> documentTitle{};
    uint8_t Aozora = 0;
    double RubiAdjust = 0, DotmarkAdjust = 0, LinemarkAdjust = 0;
    uint8_t AutoAdjustment = 0;
    uint16_t NumOfDigits = 33;
    uint16_t NumOfLines = 16;
    uint8_t noRoomAcross = 0;
    uint8_t noRoomDown = 0;
};

struct PageFormatList {
    std::list<PageFormat> formats;
    std::list<PageFormat>::iterator current = formats.end();
};

// Empties the list (a new holder with no entries).
void InitPageFormatList(PageFormatList& list);
// Inserts a new format (all zero but NumOfDigits 33 and NumOfLines 16) after the current entry and
// makes it current.
PageFormat& AppendPageFormat(PageFormatList& list);
// Placeholder values the window overwrites from its settings before the first layout.
void SetPageFormatDefaults(PageFormat& format);
PageFormat* GetCurrentEntry(PageFormatList& list);
void SetPageNumberShownAll(PageFormatList& list, uint8_t shown);
void SetTotalPageNumberShownAll(PageFormatList& list, uint8_t shown);

// Paper of one page: halved for the print modes that put two pages on a sheet.
double GetEffectivePageWidth(const PageFormat& format);
double GetEffectivePageHeight(const PageFormat& format);
// Size of one text area from paper, print mode, margins, pattern and intervals; sets the no-room flags.
// An unknown Pattern keeps the old size.
void ComputeTextAreaSize(PageFormat& format);
// How many lines of pitch p (with a and b added once, unit u) fit across a text area.
int CountCellsThatFit(const PageFormat& format, int16_t unit, double pitch, double a, double b);

// Margins as the layouts and painters use them: 0.5 for a pair that leaves no room.
struct PageMargins {
    double left, top, right, bottom;
};
PageMargins EffectiveMargins(const PageFormat& format);

// Accessors the main window uses.
inline int16_t GetWritingDirection(const PageFormat& f) {
    return f.writingDirection;
}
inline void SetWritingDirection(PageFormat& f, int16_t direction) {
    f.writingDirection = direction;
}
inline void GetPageFormatDpi(const PageFormat& f, double out[2]) {
    out[0] = f.dpiX;
    out[1] = f.dpiY;
}
void SetPaperSize(PageFormat& format, double width, double height);
inline double GetScreenPageWidth(const PageFormat& f) {
    return f.screenPageWidth;
}
inline double GetScreenPageHeight(const PageFormat& f) {
    return f.screenPageHeight;
}
inline double GetSpreadPageWidth(const PageFormat& f) {
    return f.spreadPageWidth;
}
inline double GetSpreadPageHeight(const PageFormat& f) {
    return f.spreadPageHeight;
}
inline int16_t GetPageUnit(const PageFormat& f) {
    return f.PageUnit;
}
inline void SetAozoraMode(PageFormat& f, uint8_t on) {
    f.Aozora = on;
}
inline void SetRubiAdjust(PageFormat& f, double v) {
    f.RubiAdjust = v;
}
inline void SetDotmarkAdjust(PageFormat& f, double v) {
    f.DotmarkAdjust = v;
}
inline void SetLinemarkAdjust(PageFormat& f, double v) {
    f.LinemarkAdjust = v;
}
inline uint8_t GetAutoAdjustment(const PageFormat& f) {
    return f.AutoAdjustment;
}
inline uint16_t GetNumOfDigits(const PageFormat& f) {
    return f.NumOfDigits;
}
inline uint16_t GetNumOfLines(const PageFormat& f) {
    return f.NumOfLines;
}
inline void SetNumOfLines(PageFormat& f, uint16_t n) {
    f.NumOfLines = n;
}

} // namespace pageview
