/*
 * Paints the visible pages of a view with GDI and works out the rectangles this needs.
 * DrawPagesGdi composes paper, text, frames, page numbers, running heads and bookmark marks in an
 * off-screen bitmap, fills what no page covered with the desk colour, and copies only the
 * requested band to the target. DrawPageFrames draws just the page outlines straight onto a device
 * context. Both start at the page FindPageAtPosition returns, walk the page list with VisitPage
 * deciding what to do, and refresh the view's currentPageNumber when they meet the current page.
 */
#include "pageview/page_draw.h"

#include <algorithm>
#include <memory>
#include <string>

#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_index.h"
#include "pageview/page_numbers.h"
#include "pageview/page_text.h"
#include "pageview/page_view.h"
#include "render/area_lines.h"
#include "settings/color_rgb.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace pageview {

namespace gfx = platform::gfx;

namespace {

constexpr int kCornerMark = 10;

gfx::COLORREF Colour(const settings::ColorRgb& c) {
    return gfx::RGB(c.red, c.green, c.blue);
}

bool AllZero(const platform::Rect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

bool IsEmpty(const platform::Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that only touch count as disjoint, and a disjoint pair gives the all-zero rectangle
// rather than one with its sides crossed.
platform::Rect Intersect(const platform::Rect& a, const platform::Rect& b) {
    platform::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) return platform::Rect{};
    return r;
}

// A missing page or format counts as horizontal writing.
bool Vertical(const PageFrame* page) {
    return page && page->format && page->format->writingDirection != 0;
}

void DrawCornerMarks(gfx::HDC dc, const platform::Rect& r) {
    for (const CornerLine& l : CornerMarkLines(r)) {
        gfx::MoveToEx(dc, l.from.x, l.from.y, nullptr);
        gfx::LineTo(dc, l.to.x, l.to.y);
    }
}

} // namespace

// Stop relies on the page list running downwards: once a page begins at or below the paint bottom,
// no later one is looked at, and clip is left untouched. The last Skip test matters because paint
// can reach above the view: with paint.top -20, viewRect.top 0 and page.bottom -5 the clip is not
// empty, yet the page is passed over.
PageVisit VisitPage(const platform::Rect& page, const platform::Rect& paint, const platform::Rect& viewRect,
                    platform::Rect& clip) {
    if (page.top >= paint.bottom) return PageVisit::Stop;
    clip = Intersect(page, paint);
    if (IsEmpty(clip) || AllZero(clip) || page.bottom < viewRect.top) return PageVisit::Skip;
    return PageVisit::Draw;
}

// Gives two lines per corner, both starting at the corner and pointing away from the rectangle, so
// the marks stay out of the text. For a corner at left 100, top 200 they run to (90, 200) and
// (100, 190); LineTo leaves out the end point, so 10 pixels are drawn.
std::array<CornerLine, 8> CornerMarkLines(const platform::Rect& r) {
    const struct {
        int x, y, dx, dy;
    } corners[] = {
        {r.left, r.top, -1, -1},
        {r.right, r.top, 1, -1},
        {r.left, r.bottom, -1, 1},
        {r.right, r.bottom, 1, 1},
    };
    std::array<CornerLine, 8> lines{};
    size_t i = 0;
    for (const auto& c : corners) {
        lines[i++] = {{c.x, c.y}, {c.x + c.dx * kCornerMark, c.y}};
        lines[i++] = {{c.x, c.y}, {c.x, c.y + c.dy * kCornerMark}};
    }
    return lines;
}

bool IsNoBand(const platform::Rect& r) {
    return AllZero(r);
}

// Chooses what to compose: the first band that is not all zero, otherwise the whole view. The
// first band grows at top and bottom, the second at left and right, so that text crossing the
// band's edge is composed too. The wide margin applies where this growth follows the direction of
// the lines, and a scrapbook gets the narrow one in both cases. At zoomLevel 2, k is 1.5 and the
// margins are 45 and 30; at 1 the wide one is 37.5, cut to 37.
platform::Rect PaintRectangle(const std::array<platform::Rect, 2>& bands, const platform::Rect& viewRect,
                              int16_t zoomLevel, bool vertical, bool scrapbook) {
    const double k = 1 + 0.25 * zoomLevel;
    const int wide = static_cast<int>(30 * k), narrow = static_cast<int>(20 * k);
    platform::Rect paint = viewRect;
    if (!AllZero(bands[0])) {
        paint = bands[0];
        const bool sameAsView = bands[0].left == viewRect.left && bands[0].top == viewRect.top &&
                                bands[0].right == viewRect.right && bands[0].bottom == viewRect.bottom;
        // A first band equal to the whole view needs no margin, except in a scrapbook.
        if (!(sameAsView && !scrapbook)) {
            const int w = !scrapbook && vertical ? wide : narrow;
            paint.top -= w;
            paint.bottom += w;
        }
    } else if (!AllZero(bands[1])) {
        paint = bands[1];
        const int w = !scrapbook && !vertical ? wide : narrow;
        paint.left -= w;
        paint.right += w;
    }
    return paint;
}

platform::Rect PageAreaViewRect(const PageView& view) {
    return platform::Rect{view.viewRect.left + view.pageAreaOffsetX, view.viewRect.top + view.pageAreaOffsetY,
                          view.viewRect.right - view.pageAreaInsetRight,
                          view.viewRect.bottom - view.pageAreaInsetBottom};
}

// Page coordinates include their last pixel while GDI rectangles exclude right and bottom, hence
// the + 1: a page from 10 to 109 with no scroll becomes 10 to 110, 100 pixels wide.
platform::Rect PageWindowRect(const PageFrame& page, platform::Point p) {
    return platform::Rect{page.left - p.x, page.top - p.y, page.right - p.x + 1, page.bottom - p.y + 1};
}

// Borrows the area's first line without owning it, so the area must outlive the result. The
// rectangle stays in document coordinates; the scroll position travels separately as the request's
// origin.
render::AreaLines AreaLinesOf(const TextArea& area) {
    render::AreaLines lines;
    lines.firstLine = area.firstLine.get();
    lines.rect = platform::Rect{area.left, area.top, area.right, area.bottom};
    lines.blockWidth = area.usedExtent;
    lines.carried = StoredCarriedValues(area);
    lines.ruledStart = area.extentMin;
    lines.ruledEnd = area.extentMax;
    return lines;
}

// Stores addresses of scale, hit, snapshot and the path text, so the request may be used only
// while these live.
render::AreaDrawRequest AreaDrawRequestOf(const settings::ScaleContext& scale, int16_t pageUnit,
                                          platform::Point scroll, const platform::Rect& clip,
                                          const compose::SelectionRange* hit,
                                          const settings::WindowSettings& snapshot,
                                          const char16_t* documentPath, double sx, double sy, int32_t ox,
                                          int32_t oy, int16_t direction) {
    render::AreaDrawRequest request;
    request.scale = &scale;
    request.unitMode = pageUnit;
    request.origin = scroll;
    request.clip = clip;
    request.currentRange = hit;
    request.settings = &snapshot;
    request.documentPath = documentPath;
    request.zoomX = sx;
    request.zoomY = sy;
    request.shiftX = ox;
    request.shiftY = oy;
    request.axisFlag = direction == 1 ? 1 : 0; // the used extent runs across vertical lines on the x axis
    return request;
}

void DrawAreaLinesGdi(const TextArea& area, gfx::HDC dc, const settings::ScaleContext& scale,
                      int16_t pageUnit, platform::Point scroll, const platform::Rect& clip,
                      const compose::SelectionRange* hit, const settings::WindowSettings& snapshot,
                      std::u16string_view documentPath, double sx, double sy, int32_t ox, int32_t oy,
                      int16_t direction) {
    // The view need not end in a zero, but the request takes a C string; this copy lives until the
    // drawing call returns.
    const std::u16string path(documentPath);
    render::DrawAreaLinesGdi(dc, AreaLinesOf(area),
                             AreaDrawRequestOf(scale, pageUnit, scroll, clip, hit, snapshot, path.c_str(), sx,
                                               sy, ox, oy, direction));
}

void DrawPageAreasGdi(PageFrame& page, gfx::HDC dc, const settings::ScaleContext& scale,
                      platform::Point scroll, gfx::HPEN cornerPen, gfx::HPEN outlinePen,
                      const platform::Rect& clip, const compose::SelectionRange* hit,
                      settings::WindowSettings& snapshot, std::u16string_view documentPath, double sx,
                      double sy, int32_t ox, int32_t oy) {
    if (!page.format) return;
    const PageFormat& f = *page.format;
    // The page's own values replace those in the snapshot before its text is drawn, which is why
    // callers must pass a private copy and not the live settings.
    snapshot.Aozora = f.Aozora;
    snapshot.RubiAdjust = f.RubiAdjust;
    snapshot.DotmarkAdjust = f.DotmarkAdjust;
    snapshot.LinemarkAdjust = f.LinemarkAdjust;
    gfx::SelectObject(dc, outlinePen);
    for (const TextArea* area = page.firstArea.get(); area; area = area->next.get()) {
        DrawAreaLinesGdi(*area, dc, scale, f.PageUnit, scroll, clip, hit, snapshot, documentPath, sx, sy, ox,
                         oy, f.writingDirection);
        // The marks appear only when sx is 0.0, the value DrawPagesGdi passes. The previous pen is
        // put back afterwards because the next area's lines are drawn with it.
        if (snapshot.AreaSeparator && sx == 0.0) {
            gfx::HGDIOBJ before = gfx::SelectObject(dc, cornerPen);
            DrawCornerMarks(dc, platform::Rect{area->left - scroll.x, area->top - scroll.y,
                                               area->right - scroll.x, area->bottom - scroll.y});
            gfx::SelectObject(dc, before);
        }
    }
}

void DrawPagesGdi(PageView& view, gfx::HDC target, platform::Point viewPosition,
                  const settings::WindowSettings& settings, std::u16string_view documentPath,
                  bool scrapbook) {
    // Leaves before anything is drawn, so the pending redraw rectangles are kept.
    if (!view.scale) return;
    settings::ScaleContext& scale = *view.scale;
    auto snapshot = std::make_unique<settings::WindowSettings>(settings);
    const settings::ColorTable& colours = snapshot->NormalColor;
    gfx::HBRUSH deskBrush = gfx::CreateSolidBrush(Colour(colours.Border));
    gfx::HBRUSH paperBrush = gfx::CreateSolidBrush(Colour(colours.Page));

    const platform::Rect viewRect = PageAreaViewRect(view);
    // The first page's writing direction sets the margin for the whole paint, even if later pages
    // differ.
    const platform::Rect paint =
        PaintRectangle(view.redrawRects, viewRect, scale.zoomLevel, Vertical(view.firstPage), scrapbook);
    gfx::HRGN desk = gfx::CreateRectRgnIndirect(&paint);
    int32_t m = 0;
    PageFrame* page = FindPageAtPosition(view, platform::Point{viewRect.left, viewRect.top}, viewPosition, m);

    gfx::HPEN cornerPen = gfx::CreatePen(gfx::PS_SOLID, 1, Colour(colours.AreaSeparator));
    gfx::HPEN framePen = gfx::CreatePen(gfx::PS_SOLID, 1, Colour(colours.PageFrame));
    gfx::HPEN currentPen = gfx::CreatePen(gfx::PS_SOLID, 1, Colour(colours.PageFrameC));

    // A view without the main window's memory DC composes in one of its own for this paint.
    gfx::UniqueDC ownDc;
    gfx::HDC off = view.offscreenDc;
    if (!off) {
        ownDc.reset(gfx::CreateCompatibleDC(target));
        off = ownDc.get();
    }
    // Right and bottom, not width and height: the bitmap uses the window's own coordinates from 0,
    // 0, so no offset is needed when drawing or copying.
    const platform::Size size{view.viewRect.right, view.viewRect.bottom};
    if (!view.offscreenBitmap || size.cx != view.offscreenSize.cx || size.cy != view.offscreenSize.cy) {
        // Made compatible with the target, since a new memory DC holds a monochrome bitmap and
        // would give another one.
        view.offscreenBitmap.reset(gfx::CreateCompatibleBitmap(target, size.cx, size.cy));
        view.offscreenSize = size;
    }
    gfx::HGDIOBJ replaced = gfx::SelectObject(off, view.offscreenBitmap.get());
    gfx::HGDIOBJ brushBefore = gfx::SelectObject(off, paperBrush);
    // Only the paint rectangle starts in the paper colour: nothing outside it is copied to the target.
    gfx::PatBlt(off, paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, gfx::PATCOPY);
    // With no brush, the Rectangle calls below draw outlines only and leave the text inside them
    // visible.
    gfx::SelectObject(off, gfx::GetStockObject(gfx::NULL_BRUSH));
    gfx::SetBkMode(off, gfx::TRANSPARENT);
    gfx::SetTextAlign(off, gfx::TA_BASELINE);
    gfx::SetTextColor(off, Colour(colours.Standard));

    for (; page; page = page->next, ++m) {
        const platform::Rect pageRect = PageWindowRect(*page, viewPosition);
        platform::Rect clip;
        const PageVisit visit = VisitPage(pageRect, paint, viewRect, clip);
        if (visit == PageVisit::Stop) break;
        // Skipping happens before the page's region is created, so there is nothing to release,
        // and the loop header still advances m with the page.
        if (visit == PageVisit::Skip) continue;
        // The picture over the visible part of the page only (the rest is never copied).
        if (!scrapbook && view.backgroundBitmap && view.backgroundDc)
            gfx::BitBlt(off, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
                        view.backgroundDc, clip.left - pageRect.left, clip.top - pageRect.top, gfx::SRCAND);
        PageFormat* f = page->format;
        // Pages can carry their own resolution, so the shared scale is set before the margins and
        // head offsets of this page are converted.
        if (f && f->dpiX > 0 && f->dpiY > 0) settings::SetConversionDpi(scale, f->dpiX, f->dpiY);
        gfx::HRGN pageClip = gfx::CreateRectRgnIndirect(&clip);
        // The clip lies within paint, so XOR takes the page out of the desk region, provided page
        // clips do not overlap; an overlap would be put back.
        gfx::CombineRgn(desk, desk, pageClip, gfx::RGN_XOR);
        gfx::SelectClipRgn(off, pageClip);
        platform::Rect handedClip = clip;
        if (Vertical(page)) handedClip.left -= 100; // for the renderer's own clip test; the device clip stays
        DrawPageAreasGdi(*page, off, scale, viewPosition, cornerPen, framePen, handedClip, view.currentHit,
                         *snapshot, documentPath, 0.0, 0.0, 0, 0);
        gfx::HGDIOBJ penBefore;
        if (page == view.currentPage) {
            penBefore = gfx::SelectObject(off, currentPen);
            // m counts along with the list from the index FindPageAtPosition gave, so the number
            // is updated only when the current page is actually drawn.
            view.currentPageNumber = m;
        } else {
            penBefore = gfx::SelectObject(off, framePen);
        }
        if (f) {
            const platform::Rect margins = PageMarginPixels(*f, scale, m);
            const platform::Rect frame = TextAreaFrame(pageRect, margins);
            if (f->PageNumber) {
                // Position 8 in the settings defers to the page format's own position; other
                // values override it. The bookmark mark below makes the same choice, so it goes
                // with the number.
                const int16_t code =
                    snapshot->PageNumberPosition == 8 ? f->PageNumberPosition : snapshot->PageNumberPosition;
                DrawPageNumberGdi(view, off, code, f->PagenumAdjustX, f->PagenumAdjustY, pageRect, margins, m,
                                  *snapshot);
            }
            if (snapshot->PageFrame)
                gfx::Rectangle(off, pageRect.left, pageRect.top, pageRect.right, pageRect.bottom);
            const int32_t x = settings::CentimetersToPixelsX(scale, snapshot->HashiraHoseiX + 0.5);
            const int32_t y = settings::CentimetersToPixelsY(scale, snapshot->HashiraHoseiY + 0.25);
            DrawRunningHeadsGdi(view, off, *page, frame, m, x, y, *snapshot, scrapbook);
            if (!scrapbook && f->PageNumber && PageHasBookmark(view, m)) {
                const int16_t code =
                    snapshot->PageNumberPosition == 8 ? f->PageNumberPosition : snapshot->PageNumberPosition;
                DrawBookmarkMarkGdi(view, off, code, pageRect, m);
            }
        } else if (snapshot->PageFrame) {
            gfx::Rectangle(off, pageRect.left, pageRect.top, pageRect.right, pageRect.bottom);
        }
        gfx::SelectObject(off, penBefore);
        gfx::SelectClipRgn(off, nullptr);
        gfx::DeleteObject(pageClip);
    }

    // Runs after the last page clip has been lifted, so the fill reaches everything in paint that
    // no page took.
    gfx::FillRgn(off, desk, deskBrush);
    // Copies the band without the margins PaintRectangle added: they exist only to get the edges
    // right and never reach the target.
    platform::Rect copy = viewRect;
    if (!AllZero(view.redrawRects[0]))
        copy = view.redrawRects[0];
    else if (!AllZero(view.redrawRects[1]))
        copy = view.redrawRects[1];
    gfx::BitBlt(target, copy.left, copy.top, copy.right - copy.left, copy.bottom - copy.top, off, copy.left,
                copy.top, gfx::SRCCOPY);
    // Cleared only after the copy has read them; with both all zero, the next paint covers the
    // whole view unless new bands are set.
    view.redrawRects = {};

    gfx::SelectObject(off, brushBefore);
    // Takes the view's bitmap out of the DC, because a bitmap still selected could not be deleted
    // on a size change or selected into another DC.
    gfx::SelectObject(off, replaced);
    gfx::DeleteObject(desk);
    gfx::DeleteObject(deskBrush);
    gfx::DeleteObject(paperBrush);
    gfx::DeleteObject(cornerPen);
    gfx::DeleteObject(framePen);
    gfx::DeleteObject(currentPen);
}

// Passes the view rectangle as the paint rectangle too, so redraw bands play no part here and stay
// pending.
void DrawPageFrames(PageView& view, gfx::HDC dc, platform::Point viewPosition,
                    const settings::WindowSettings& settings) {
    const platform::Rect viewRect = PageAreaViewRect(view);
    int32_t m = 0;
    PageFrame* page = FindPageAtPosition(view, platform::Point{viewRect.left, viewRect.top}, viewPosition, m);
    gfx::HPEN framePen = gfx::CreatePen(gfx::PS_SOLID, 1, Colour(settings.NormalColor.PageFrame));
    gfx::HPEN currentPen = gfx::CreatePen(gfx::PS_SOLID, 1, Colour(settings.NormalColor.PageFrameC));
    gfx::SelectObject(dc, gfx::GetStockObject(gfx::NULL_BRUSH));
    gfx::HRGN clipRegion = gfx::CreateRectRgnIndirect(&viewRect);
    gfx::SelectClipRgn(dc, clipRegion);
    for (; page; page = page->next, ++m) {
        const platform::Rect pageRect = PageWindowRect(*page, viewPosition);
        platform::Rect clip;
        const PageVisit visit = VisitPage(pageRect, viewRect, viewRect, clip);
        if (visit == PageVisit::Stop) break;
        if (visit == PageVisit::Skip) continue;
        const bool current = page == view.currentPage;
        if (current) view.currentPageNumber = m;
        // Comes after the page number update, so currentPageNumber stays right even when frames
        // are switched off.
        if (!settings.PageFrame) continue;
        gfx::HGDIOBJ before = gfx::SelectObject(dc, current ? currentPen : framePen);
        gfx::Rectangle(dc, pageRect.left, pageRect.top, pageRect.right, pageRect.bottom);
        gfx::SelectObject(dc, before);
    }
    // SelectClipRgn works on a copy of the region, so the handle can be deleted while the clip is
    // still in force.
    gfx::DeleteObject(clipRegion);
    gfx::SelectClipRgn(dc, nullptr);
    gfx::DeleteObject(framePen);
    gfx::DeleteObject(currentPen);
}

} // namespace pageview
