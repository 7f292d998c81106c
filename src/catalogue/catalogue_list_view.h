// The catalogue list as the window shows it: the header band with its nine captions, the rows drawn
// through the model's memory device context (only the visible rows; each author line asks for its work
// count and each work line whether it is on the bookshelf), the footer band, the mouse over links and
// column dividers, the column drag, the four list fonts, the rows laid out again after a font change and
// the current query run again with the view kept on the same row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_list.h"
#include "platform/gfx/gdi.h"

namespace catalogue {

namespace gfx = platform::gfx;

inline constexpr uint32_t kCategoryCountsChangedMessage = 32857;

// The band colour of the window kind and the fixed colours of the list.
gfx::COLORREF CatalogueBandColour(const CatalogueContext& context);
inline constexpr gfx::COLORREF kCatalogueLineColour = gfx::RGB(180, 180, 180);
inline constexpr gfx::COLORREF kCatalogueStripeColour = gfx::RGB(242, 242, 242);
inline constexpr gfx::COLORREF kCatalogueGreyText = gfx::RGB(100, 100, 100);
inline constexpr gfx::COLORREF kCatalogueRed = gfx::RGB(255, 0, 0);
inline constexpr gfx::COLORREF kCatalogueLinkColour = gfx::RGB(0, 0, 255);
inline constexpr gfx::COLORREF kCatalogueOnShelfColour = gfx::RGB(150, 0, 0);

// Caption of column i (0 … 8) for the window kind.
std::u16string_view CatalogueColumnCaption(const CatalogueContext& context, int column);
// "1,234,567": a comma before every group of three digits from the right.
std::u16string FormatPageCount(int32_t count);
// The reading over a name or title: one piece when the reading of its first part (firstReadingWidth) is
// wider than the first part of the text with its separator (mainWidth), else two, the second starting
// over the text's second part. An empty second part gives the first alone.
struct ReadingPiece {
    int32_t dx;
    std::u16string text;
};
std::vector<ReadingPiece> SplitReading(int32_t mainWidth, int32_t firstReadingWidth, std::u16string_view first,
                                       std::u16string_view second);
// The line height L of the current font.
int32_t CatalogueLineHeight(const CatalogueListFont& font);

// Fonts. AddCatalogueListFont appends a record made from the template and makes it current; returns
// the text height.
int32_t AddCatalogueListFont(CatalogueListModel& model, const platform::LogFontW& templateFont,
                             int16_t qualitySetting, double readingRate, bool bold);
void SetCatalogueListFontFace(CatalogueListFont& font, const CatalogueSettings& settings);
void RebuildCatalogueListFonts(CatalogueListFont& font, double dpiY);
// Reads the metrics of the three fonts; sets the model's line height.
void MeasureCatalogueListFonts(CatalogueListModel& model, gfx::HDC dc);

void DrawCatalogueHeader(CatalogueListModel& model, gfx::HDC dc, const int32_t scroll[2]);
// False when drawing stopped at a failing bookshelf lookup (nothing was copied).
bool DrawCatalogueList(CatalogueListModel& model, platform::WindowHandle window, gfx::HDC dc,
                       const int32_t scroll[2]);
void DrawCatalogueRow(CatalogueRow& row, gfx::HDC dc, const int32_t scroll[2], const gfx::Rect& band,
                      const CatalogueSettings& settings, const CatalogueListFont& font, gfx::HBRUSH stripe,
                      int32_t workCount, bool onShelf, const int32_t columnX[10]);
void DrawCatalogueFooter(CatalogueListModel& model, gfx::HDC dc);

// 0 over a divider (or dragging), 1 over a link, 2 elsewhere; redrawRect is all zero when nothing changed.
int TrackCatalogueHover(CatalogueListModel& model, gfx::Point mouse, const int32_t scroll[2],
                        int32_t redrawRect[4]);
bool IsArrowCursorArea(const CatalogueListModel& model, gfx::Point mouse, const int32_t scroll[2]);

// The first row whose top lies at or below the row area's top (0 none).
int64_t CatalogueAnchorRowId(const CatalogueListModel& model, int32_t scrollY);
// scroll y that brings the row of that id to the top (0 when it is gone).
int32_t ScrollToAnchorRow(const CatalogueListModel& model, int64_t rowId);
void RelayoutForFontChange(CatalogueListModel& model, platform::WindowHandle window, int32_t scroll[2]);

// Run the query of the kind again keeping the view; non-zero after a failure (the window is closed).
int RequeryCatalogueList(CatalogueListModel& model, platform::WindowHandle window, int32_t scroll[2],
                         CatalogueQueryState& state);
int RequeryCatalogueByCategory(CatalogueListModel& model, platform::WindowHandle window, int32_t scroll[2],
                               CatalogueQueryState& state);
int RequeryNewWorks(CatalogueListModel& model, platform::WindowHandle window, int32_t scroll[2],
                    CatalogueQueryState& state);

} // namespace catalogue
