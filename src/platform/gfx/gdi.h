// GDI: device contexts on a window surface, a memory bitmap or a PDF printer page; fonts made from a
// LogFontW; text metrics, extents with partial extents, legacy kerning pairs; text output with dx arrays
// and text alignment; pens, brushes, lines, rectangles, regions, clipping, bitmaps, bit-block transfer and
// alpha blending. Drawing goes through Cairo.
//
// Contract the callers rely on:
// - Objects are handles (HFONT, HPEN, …). SelectObject returns the object it displaced; DeleteObject may
//   be called while an object is still selected (it lives until deselected). A null handle means "not
//   made". Handles compare by identity, so a font handle can serve as a key.
// - Lengths are device pixels. A font's lfHeight < 0 is the em height, > 0 the cell height (ascent +
//   descent); metrics follow the face's OS/2 Windows metrics (tmAscent = usWinAscent scaled, …).
// - Widths are whole pixels per character (advance rounded), without kerning; GetTextExtentExPointW's
//   partial extents are the running sums, and the extent is the last of them.
// - A face name beginning with '@' is a vertical font: text runs along the escapement (2700 = downward);
//   characters whose Unicode vertical orientation is upright stand upright in their vertical forms
//   (vert/vrt2), others lie turned a quarter turn clockwise. Extents are measured along the text.
// - A character the face lacks is taken from a fallback face (fontconfig), as font linking does.
#pragma once

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/gfx/log_font.h"

namespace platform::gfx {

// Base of the object handles; the fields are the layer's own.
struct GdiObject {
    enum class Kind : uint8_t { Font, Pen, Brush, Bitmap, Region };
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    const Kind kind;
    std::atomic<int> refs{1};
    bool stock = false;
};
struct Font : GdiObject {
protected:
    Font() : GdiObject(Kind::Font) {}
};
struct Pen : GdiObject {
protected:
    Pen() : GdiObject(Kind::Pen) {}
};
struct Brush : GdiObject {
protected:
    Brush() : GdiObject(Kind::Brush) {}
};
struct Bitmap : GdiObject {
protected:
    Bitmap() : GdiObject(Kind::Bitmap) {}
};
struct Region : GdiObject {
protected:
    Region() : GdiObject(Kind::Region) {}
};
class DeviceContext;

using HGDIOBJ = GdiObject*;
using HFONT = Font*;
using HPEN = Pen*;
using HBRUSH = Brush*;
using HBITMAP = Bitmap*;
using HRGN = Region*;
using HDC = DeviceContext*;
using COLORREF = uint32_t; // 0x00BBGGRR

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) {
    return c & 0xFF;
}
constexpr uint8_t GetGValue(COLORREF c) {
    return (c >> 8) & 0xFF;
}
constexpr uint8_t GetBValue(COLORREF c) {
    return (c >> 16) & 0xFF;
}

using platform::Point;
using platform::Rect;
using platform::Size;

struct TextMetricW {
    int32_t tmHeight;
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading;
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
    int32_t tmWeight;
    int32_t tmOverhang;
    int32_t tmDigitizedAspectX;
    int32_t tmDigitizedAspectY;
    char16_t tmFirstChar;
    char16_t tmLastChar;
    char16_t tmDefaultChar;
    char16_t tmBreakChar;
    uint8_t tmItalic;
    uint8_t tmUnderlined;
    uint8_t tmStruckOut;
    uint8_t tmPitchAndFamily;
    uint8_t tmCharSet;
};

struct KerningPair {
    uint16_t wFirst;
    uint16_t wSecond;
    int32_t iKernAmount; // logical units (pixels)
};

// ---- Device contexts -------------------------------------------------------------------------------------

// A device context drawing on a window's paint surface (the surface stays the caller's).
HDC CreateSurfaceDC(cairo_surface_t* surface);
// A memory device context (96 DPI) with a 1×1 bitmap selected; select a bitmap to draw into it.
HDC CreateCompatibleDC(HDC reference);
// A printer device context writing a PDF file; pages are widthPt × heightPt points, drawn at dpiX × dpiY
// (dpiY 0: the same as dpiX).
HDC CreatePdfDC(const std::string& utf8Path, double widthPt, double heightPt, int dpiX, int dpiY = 0);
// The printable area's offset a printer DC reports (PHYSICALOFFSETX/Y), in device pixels; 0, 0 at first.
void SetPrintableOffset(HDC dc, int x, int y);
bool DeleteDC(HDC dc);

struct DcDeleter {
    void operator()(DeviceContext* dc) const { DeleteDC(dc); }
};
using UniqueDC = std::unique_ptr<DeviceContext, DcDeleter>;

// GetDeviceCaps indexes.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
int GetDeviceCaps(HDC dc, int index);
// Overrides the resolution a DC reports (window DCs follow the screen's).
void SetDeviceResolution(HDC dc, int dpiX, int dpiY);

// Printer pages of a PDF DC. Return > 0 on success, <= 0 on failure. StartDocW names the job (the PDF's
// title); after it a side is drawn only between StartPage and EndPage, each side a page of the PDF.
int StartDocW(HDC dc, std::u16string_view jobName);
// What EndDoc does once the PDF is finished (the job's name, whether the file was written).
void SetEndDocAction(HDC dc, std::function<void(std::u16string_view jobName, bool ok)> action);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);

// The Cairo surface a DC draws on (the selected bitmap of a memory DC); for the window layer and tests.
cairo_surface_t* GetDCSurface(HDC dc);

// ---- Objects -------------------------------------------------------------------------------------------

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
bool DeleteObject(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, int objectType);
inline constexpr int OBJ_PEN = 1;
inline constexpr int OBJ_BRUSH = 2;
inline constexpr int OBJ_FONT = 6;
inline constexpr int OBJ_BITMAP = 7;

struct BitmapInfo {
    int32_t bmWidth;
    int32_t bmHeight;
};
// Copies a font's LogFontW or a bitmap's BitmapInfo; returns the bytes written, 0 on failure.
int GetObjectW(HGDIOBJ object, int size, void* out);

// ---- Fonts and text ------------------------------------------------------------------------------------

// Qualities (lfQuality).
inline constexpr uint8_t DEFAULT_QUALITY = 0;
inline constexpr uint8_t DRAFT_QUALITY = 1;
inline constexpr uint8_t PROOF_QUALITY = 2;
inline constexpr uint8_t NONANTIALIASED_QUALITY = 3;
inline constexpr uint8_t ANTIALIASED_QUALITY = 4;
inline constexpr uint8_t CLEARTYPE_QUALITY = 5;
inline constexpr uint8_t CLEARTYPE_NATURAL_QUALITY = 6;
inline constexpr uint8_t DEFAULT_CHARSET = kDefaultCharset;

inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;

HFONT CreateFontIndirectW(const LogFontW* logFont);
bool GetTextMetricsW(HDC dc, TextMetricW* out);
// Measures count units in the selected font. dx (may be null) gets the partial extents; fit (may be null)
// the number of units whose extent is <= maxExtent (when maxExtent >= 0); size the whole extent.
bool GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx,
                           Size* size);
bool GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, Size* size);
// Pairs of the selected font's legacy 'kern' table, scaled to pixels (rounded). With pairs null returns
// the number of pairs; otherwise copies at most count pairs and returns the number copied. 0 = none.
uint32_t GetKerningPairsW(HDC dc, uint32_t count, KerningPair* pairs);

// Text alignment flags.
inline constexpr uint32_t TA_NOUPDATECP = 0;
inline constexpr uint32_t TA_UPDATECP = 1;
inline constexpr uint32_t TA_LEFT = 0;
inline constexpr uint32_t TA_RIGHT = 2;
inline constexpr uint32_t TA_CENTER = 6;
inline constexpr uint32_t TA_TOP = 0;
inline constexpr uint32_t TA_BOTTOM = 8;
inline constexpr uint32_t TA_BASELINE = 24;
uint32_t SetTextAlign(HDC dc, uint32_t align); // returns the previous alignment
uint32_t GetTextAlign(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);

inline constexpr uint32_t ETO_OPAQUE = 2;
inline constexpr uint32_t ETO_CLIPPED = 4;
// Draws count units at (x, y) by the text alignment. dx (may be null): the advance of each unit, in
// place of the font's own; a unit of a cluster other than its first keeps its dx in the pen advance.
bool ExtTextOutW(HDC dc, int x, int y, uint32_t options, const Rect* rect, const char16_t* text,
                 uint32_t count, const int* dx);
bool TextOutW(HDC dc, int x, int y, const char16_t* text, int count);

// ---- Pens, brushes, lines and rectangles ---------------------------------------------------------------

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// A brush that tiles the bitmap (copied at creation) from the DC origin.
HBRUSH CreatePatternBrush(HBITMAP bitmap);

bool MoveToEx(HDC dc, int x, int y, Point* previous);
// Draws from the current position to (x, y), excluding the end pixel, with the selected pen.
bool LineTo(HDC dc, int x, int y);
// Outline with the selected pen, inside filled with the selected brush (null brush: hollow).
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const Rect* rect, HBRUSH brush);

// Raster operations.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCAND = 0x008800C6;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t WHITENESS = 0x00FF0062;
// Fills with the selected brush (PATCOPY, BLACKNESS, WHITENESS).
bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop);

// ---- Regions and clipping ------------------------------------------------------------------------------

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const Rect* rect);
// dest = src1 op src2 (src2 unused for RGN_COPY); returns the kind of the result or RGN_ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
// Sets the DC's clip to a copy of the region (null removes the clip); returns the kind of the clip.
int SelectClipRgn(HDC dc, HRGN region);
int GetRgnBox(HRGN region, Rect* box);
bool PtInRegion(HRGN region, int x, int y);
bool FillRgn(HDC dc, HRGN region, HBRUSH brush);

// ---- Bitmaps -------------------------------------------------------------------------------------------

// A 32-bit bitmap (premultiplied ARGB) of width × height, initially black.
HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height);
// Wraps a copy of premultiplied BGRA pixels (stride = width × 4).
HBITMAP CreateBitmapFromPixels(int width, int height, const uint32_t* pixels);
cairo_surface_t* GetBitmapSurface(HBITMAP bitmap);
// SRCCOPY and SRCAND (bitwise AND of source and destination colour).
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, uint32_t rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, uint32_t rop);

struct BlendFunction {
    uint8_t BlendOp;             // AC_SRC_OVER (0)
    uint8_t BlendFlags;          // 0
    uint8_t SourceConstantAlpha; // 0..255, applied on top of per-pixel alpha
    uint8_t AlphaFormat;         // AC_SRC_ALPHA (1): use the source's per-pixel alpha
};
inline constexpr uint8_t AC_SRC_OVER = 0;
inline constexpr uint8_t AC_SRC_ALPHA = 1;
bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BlendFunction blend);

// ---- Font enumeration ----------------------------------------------------------------------------------

struct EnumLogFontExW {
    LogFontW elfLogFont; // face name (with '@' for vertical faces), charset, weight
    char16_t elfFullName[64];
    char16_t elfStyle[32];
    char16_t elfScript[32]; // Japanese script name ("日本語", "欧文", …)
};
inline constexpr uint32_t TRUETYPE_FONTTYPE = 4;
// Called once per face and script; return non-zero to go on. The result is the callback's last result.
using FontEnumProc = int (*)(const EnumLogFontExW* font, const TextMetricW* metrics, uint32_t fontType,
                             intptr_t lParam);
// filter: lfCharSet DEFAULT_CHARSET lists all scripts, another value only that one; an empty face name
// lists every face, a name only that face's scripts.
int EnumFontFamiliesExW(HDC dc, const LogFontW* filter, FontEnumProc proc, intptr_t lParam);

} // namespace platform::gfx
