/*
 * Exercises page painting by drawing into off-screen bitmaps and reading single pixels or counts
 * of ink back. DrawnView wires one PageView to its own scale, page format and settings, tests
 * place pages in it by hand, and Canvas receives the output. Most expectations compare a pixel
 * with a colour from the window settings, so no reference images are needed. State in the view
 * carries over from one draw to the next: redraw bands are used up by a paint, and the current
 * page number is written back by it. Where real fonts are involved, tests look only for the
 * presence or absence of ink in a rectangle.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pageview/background_image.h"
#include "pageview/page_draw.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "settings/app_settings.h"
#include "settings/ini_keys.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace pageview {
namespace {

namespace gfx = platform::gfx;

// Turns a settings colour into the same packed form that Canvas::At returns, so the two can be
// compared directly with EXPECT_EQ.
gfx::COLORREF Colour(const settings::ColorRgb& c) {
    return gfx::RGB(c.red, c.green, c.blue);
}

// A memory DC with its own bitmap, read back pixel by pixel.
class Canvas {
public:
    // The bitmap has to be selected before anything is drawn, since it is the surface that both
    // the drawing calls and At work on.
    Canvas(int w, int h) : w_(w), h_(h) {
        dc_ = gfx::CreateCompatibleDC(nullptr);
        bitmap_ = gfx::CreateCompatibleBitmap(dc_, w, h);
        gfx::SelectObject(dc_, bitmap_);
    }
    // The DC goes first: under GDI rules a bitmap that is still selected into a DC must not be
    // deleted.
    ~Canvas() {
        gfx::DeleteDC(dc_);
        gfx::DeleteObject(bitmap_);
    }
    gfx::HDC dc() const { return dc_; }
    // Gives the canvas a known colour before a draw, so that pixels the draw left alone can be
    // told from painted ones. The brush is needed only for the one call and is released here.
    void Fill(gfx::COLORREF c) {
        gfx::HBRUSH brush = gfx::CreateSolidBrush(c);
        const platform::Rect all{0, 0, w_, h_};
        gfx::FillRect(dc_, &all, brush);
        gfx::DeleteObject(brush);
    }
    // Reads straight from the cairo image memory and checks no bounds, so x and y must lie inside
    // the canvas. The pixel is taken as one 32-bit value with red in bits 16 to 23, green in 8 to
    // 15 and blue in 0 to 7: 0x00C80000 gives RGB(200, 0, 0).
    gfx::COLORREF At(int x, int y) const {
        cairo_surface_t* s = gfx::GetDCSurface(dc_);
        // Cairo requires a flush before the pixel memory is read directly; without it, pending
        // drawing could be absent from the data.
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        // Rows are stepped by the stride and not by the width times 4, because cairo may pad them.
        const int stride = cairo_image_surface_get_stride(s);
        const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        return gfx::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of the rectangle that differ from c.
    int CountOther(const platform::Rect& r, gfx::COLORREF c) const {
        // The rectangle is clamped to the canvas, so callers may pass one that sticks out. Right
        // and bottom are exclusive, and an empty rectangle counts as 0.
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h_, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w_, r.right); ++x)
                n += At(x, y) != c;
        return n;
    }
    // Counterpart of CountOther with the same clamping. A result equal to width times height
    // proves that the whole rectangle has colour c, provided it lies inside the canvas.
    int CountOf(const platform::Rect& r, gfx::COLORREF c) const {
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h_, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w_, r.right); ++x)
                n += At(x, y) == c;
        return n;
    }

private:
    int w_, h_;
    gfx::HDC dc_;
    gfx::HBITMAP bitmap_;
};

// A view of hand-placed pages, each with one text area 20 px inside it.
struct DrawnView {
    // The view keeps raw pointers to scale, formats and app, its siblings here, so a DrawnView
    // must stay where it was constructed; a copy would still point into the first object.
    settings::ScaleContext scale;
    PageFormatList formats;
    settings::AppSettings app{};
    PageView view;
    settings::WindowSettings ws{};

    DrawnView() {
        settings::ConstructScaleContext(scale);
        settings::SetDeviceDpi(scale, 96, 96);
        PageFormat& f = AppendPageFormat(formats);
        SetPageFormatDefaults(f);
        // Every margin is 1 cm, which at 96 dpi is 96 / 2.54 = 37.8, about 38 pixels. For a page
        // whose top is at 10, the margin therefore ends near y = 48, a bound used by the heading
        // tests. The text areas made by AddPage sit 20 pixels in and do not follow these margins.
        f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 1.0;
        f.dpiX = f.dpiY = 96;
        // Numbers start switched off so that colour checks meet bare paper; the page-number test
        // turns them on itself.
        f.PageNumber = 0;
        settings::SetDefaults(ws);
        view.scale = &scale;
        view.pageFormats = &formats;
        view.settings = &app;
        view.viewRect = {0, 0, 400, 300};
    }
    // AddPage hands this same entry to each page, so changing it between two draws changes all the
    // pages placed so far.
    PageFormat& Format() { return *GetCurrentEntry(formats); }
    // Creates a frame, sets its edges and its first text area, and enters it in pageIndex under
    // its bottom edge. pageCount is kept equal to the size of pageIndex. Tests go on using the
    // returned reference after adding further pages, so a frame must not move in memory when
    // another is appended.
    PageFrame& AddPage(int left, int top, int right, int bottom) {
        PageFrame* page = AppendPageFrame(view);
        page->format = &Format();
        page->left = left, page->top = top, page->right = right, page->bottom = bottom;
        TextArea& a = *page->firstArea;
        a.left = left + 20, a.top = top + 20, a.right = right - 20, a.bottom = bottom - 20;
        view.pageIndex.push_back({bottom, page});
        view.pageCount = static_cast<int32_t>(view.pageIndex.size());
        return *page;
    }
    // Paints with the live window settings. With no redraw band set in the view, the whole view
    // rectangle is painted; a band set beforehand limits the paint and is cleared by it.
    void Draw(Canvas& c, platform::Point scroll = {0, 0}, bool scrapbook = false) {
        DrawPagesGdi(view, c.dc(), scroll, ws, u"", scrapbook);
    }
};

// A band is widened by 30 pixels on both sides when it scrolls vertically in vertical writing or
// horizontally in horizontal writing, and by 20 in the other two pairings. Zoom enlarges this: at
// zoom 4 the 30 becomes 60, so 100 to 140 grows to 40 to 200. In the scrapbook the vertical band
// starts from 20, which zoom 2 raises to 30.
TEST(PaintRectangle, BandsWidenAlongTheScroll) {
    const platform::Rect view{0, 0, 800, 600};
    const platform::Rect vband{0, 100, 800, 140};
    const platform::Rect hband{200, 0, 260, 600};
    const platform::Rect none{};
    struct Case {
        const char* what;
        platform::Rect vertical, horizontal;
        int16_t zoom;
        bool verticalWriting, scrapbook;
        platform::Rect expected;
    };
    // Outside the scrapbook, a band as large as the view returns the view itself. The scrapbook
    // widens it all the same, so the result may reach beyond the view: 0 to 600 becomes -20 to
    // 620. When both bands are set, only the vertical one counts.
    const std::vector<Case> cases = {
        {"nothing scrolled", none, none, 0, true, false, view},
        {"vertical band, vertical writing", vband, none, 0, true, false, {0, 70, 800, 170}},
        {"vertical band at zoom 4", vband, none, 4, true, false, {0, 40, 800, 200}},
        {"vertical band, horizontal writing", vband, none, 0, false, false, {0, 80, 800, 160}},
        {"vertical band equal to the view", view, none, 0, true, false, view},
        {"scrapbook: band equal to the view widened", view, none, 0, true, true, {0, -20, 800, 620}},
        {"scrapbook vertical band", vband, none, 2, true, true, {0, 70, 800, 170}},
        {"horizontal band, horizontal writing", none, hband, 0, false, false, {170, 0, 290, 600}},
        {"horizontal band, vertical writing", none, hband, 0, true, false, {180, 0, 280, 600}},
        {"vertical band wins over horizontal", vband, hband, 0, true, false, {0, 70, 800, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Rect r =
            PaintRectangle({c.vertical, c.horizontal}, view, c.zoom, c.verticalWriting, c.scrapbook);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// Page edges are inclusive: a page from 10 to 110 has its outline on column 110, and the desk
// begins at 111. The current page takes PageFrameC for its outline where the other takes
// PageFrame.
TEST(DrawPagesGdi, PaperOutlineDeskAndCurrentPage) {
    DrawnView d;
    PageFrame& first = d.AddPage(10, 10, 110, 160); // 100 wide on the surface: 101 drawn
    PageFrame& second = d.AddPage(130, 10, 230, 160);
    d.view.currentPage = &second;
    const auto& nc = d.ws.NormalColor;
    Canvas c(400, 300);
    d.Draw(c);
    EXPECT_EQ(c.At(60, 100), Colour(nc.Page));
    EXPECT_EQ(c.At(10, 100), Colour(nc.PageFrame));
    EXPECT_EQ(c.At(110, 100), Colour(nc.PageFrame)); // inclusive right edge
    EXPECT_EQ(c.At(111, 100), Colour(nc.Border));
    EXPECT_EQ(c.At(60, 160), Colour(nc.PageFrame));
    EXPECT_EQ(c.At(60, 161), Colour(nc.Border));
    EXPECT_EQ(c.At(130, 100), Colour(nc.PageFrameC));
    EXPECT_EQ(c.At(300, 250), Colour(nc.Border));
    // The recorded number counts from 1, so the second page placed gives 2.
    EXPECT_EQ(d.view.currentPageNumber, 2);
    // Corner marks: ten pixels out from each area corner, along both edges.
    EXPECT_EQ(c.At(first.firstArea->left - 5, first.firstArea->top), Colour(nc.AreaSeparator));
    EXPECT_EQ(c.At(first.firstArea->right, first.firstArea->bottom + 5), Colour(nc.AreaSeparator));
    EXPECT_EQ(c.At(first.firstArea->left - 5, first.firstArea->top + 3), Colour(nc.Page));

    // Scrolled by (5, 3): everything moves with the scroll position.
    Canvas scrolled(400, 300);
    // The scroll position is subtracted from page coordinates: the left edge 10 lands on 5, the
    // right edge 110 on 105, and the desk starts at 106.
    d.Draw(scrolled, {5, 3});
    EXPECT_EQ(scrolled.At(5, 100), Colour(nc.PageFrame));
    EXPECT_EQ(scrolled.At(105, 100), Colour(nc.PageFrame));
    EXPECT_EQ(scrolled.At(106, 100), Colour(nc.Border));

    // Switches off: no outlines, no corner marks, but the current page is still recorded.
    d.ws.PageFrame = 0;
    d.ws.AreaSeparator = 0;
    // Cleared first, because the 2 left by the earlier draws would otherwise satisfy the check at
    // the end even if this draw recorded nothing.
    d.view.currentPageNumber = 0;
    Canvas plain(400, 300);
    d.Draw(plain);
    EXPECT_EQ(plain.At(10, 100), Colour(nc.Page));
    EXPECT_EQ(plain.At(130, 100), Colour(nc.Page));
    EXPECT_EQ(plain.At(first.firstArea->left - 5, first.firstArea->top), Colour(nc.Page));
    EXPECT_EQ(d.view.currentPageNumber, 2);
}

// Although painting works on a widened band, only rows 100 to 139 may reach the canvas. The counts
// above and below must equal the full areas, 400 * 100 and 400 * 160, so a single stray pixel
// fails the test.
TEST(DrawPagesGdi, ScrolledBandIsTheOnlyPartCopiedAndIsClearedAfterwards) {
    DrawnView d;
    d.Format().writingDirection = 1;
    d.AddPage(10, 10, 110, 290);
    Canvas c(400, 300);
    c.Fill(gfx::RGB(1, 2, 3));
    d.view.redrawRects[0] = {0, 100, 400, 140};
    d.Draw(c);
    const gfx::COLORREF old = gfx::RGB(1, 2, 3);
    EXPECT_EQ(c.CountOf({0, 0, 400, 100}, old), 400 * 100);
    EXPECT_EQ(c.CountOf({0, 140, 400, 300}, old), 400 * 160);
    EXPECT_EQ(c.CountOf({0, 100, 400, 140}, old), 0);
    EXPECT_EQ(c.At(50, 120), Colour(d.ws.NormalColor.Page));
    EXPECT_EQ(c.At(300, 120), Colour(d.ws.NormalColor.Border));
    for (const platform::Rect& r : d.view.redrawRects) {
        // The OR of the four edges is 0 only when each of them is 0, so one check covers the whole
        // rectangle.
        EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
    }
    // The next paint is a whole one again.
    d.Draw(c);
    EXPECT_EQ(c.CountOf({0, 0, 400, 300}, old), 0);
}

// A view rectangle of zero or negative width leaves the canvas as it was filled, yet the pending
// redraw bands are still cleared. A view with room but no pages is painted in the desk colour.
TEST(DrawPagesGdi, ViewsWithoutRoomOrPagesDrawOnlyTheDesk) {
    for (const platform::Rect view : {platform::Rect{0, 0, 0, 0}, platform::Rect{0, 0, -5, 40}}) {
        DrawnView d;
        d.AddPage(10, 10, 110, 160);
        d.view.viewRect = view;
        d.view.redrawRects[1] = {1, 2, 3, 4};
        Canvas c(200, 200);
        c.Fill(gfx::RGB(1, 2, 3));
        d.Draw(c);
        EXPECT_EQ(c.At(50, 50), gfx::RGB(1, 2, 3));
        EXPECT_EQ(d.view.redrawRects[1].right, 0);
    }
    DrawnView empty; // no page placed yet
    Canvas c(400, 300);
    empty.Draw(c);
    EXPECT_EQ(c.At(50, 50), Colour(empty.ws.NormalColor.Border));
}

// With both scale arguments at 0.0 the corner marks appear; with 1.0 not one pixel of the mark
// colour may be drawn. The two pens have different colours, so outline pixels cannot be counted as
// marks.
TEST(DrawPageAreasGdi, CornerMarksOnTheScreenOnly) {
    DrawnView d;
    PageFrame& page = d.AddPage(10, 10, 110, 160);
    const gfx::COLORREF mark = gfx::RGB(200, 0, 0);
    gfx::HPEN corner = gfx::CreatePen(gfx::PS_SOLID, 1, mark);
    gfx::HPEN outline = gfx::CreatePen(gfx::PS_SOLID, 1, gfx::RGB(0, 0, 200));
    const platform::Rect clip{0, 0, 400, 300};
    for (double scale : {0.0, 1.0}) {
        SCOPED_TRACE(scale);
        Canvas c(400, 300);
        c.Fill(gfx::RGB(255, 255, 255));
        // A fresh copy for each pass, because DrawPageAreasGdi writes page format values into the
        // block it is given.
        auto snapshot = std::make_unique<settings::WindowSettings>(d.ws);
        DrawPageAreasGdi(page, c.dc(), d.scale, {0, 0}, corner, outline, clip, nullptr, *snapshot, u"", scale,
                         scale, 0, 0);
        if (scale != 0.0) {
            EXPECT_EQ(c.CountOf(clip, mark), 0);
            continue;
        }
        // The area spans 30 to 90 across and 30 to 140 down. At its top left corner, (25, 30) and
        // (30, 25) carry ink, while (19, 30) is past the end of the 10-pixel line and (35, 30)
        // lies on the area's own edge, which stays bare.
        const TextArea& a = *page.firstArea;
        // Two 10-pixel lines away from each corner, nothing further out.
        const struct {
            int x, y;
            bool inked;
        } points[] = {
            {a.left - 5, a.top, true},       {a.left, a.top - 5, true},     {a.right + 5, a.top, true},
            {a.right, a.top - 5, true},      {a.left - 5, a.bottom, true},  {a.left, a.bottom + 5, true},
            {a.right + 5, a.bottom, true},   {a.right, a.bottom + 5, true}, {a.left - 11, a.top, false},
            {a.right, a.bottom + 11, false}, {a.left + 5, a.top, false},    {a.right, a.bottom - 5, false}};
        for (const auto& p : points)
            EXPECT_EQ(c.At(p.x, p.y) == mark, p.inked) << p.x << "," << p.y;
    }
    // The pens are deleted after the loop, when both canvases and the DCs that used the pens are
    // already gone.
    gfx::DeleteObject(corner);
    gfx::DeleteObject(outline);
}

// The page format overrides the window settings, but only in the snapshot: Aozora is 1 in the
// window block and 0 in the format, and the snapshot ends at 0. The adjustment values are exact
// binary fractions, so comparing them for equality is sound.
TEST(DrawPageAreasGdi, SnapshotTakesThePageFormatsValues) {
    DrawnView d;
    PageFrame& page = d.AddPage(10, 10, 110, 160);
    d.Format().Aozora = 0;
    d.Format().RubiAdjust = 0.5;
    d.Format().DotmarkAdjust = 0.25;
    d.Format().LinemarkAdjust = -0.5;
    d.ws.Aozora = 1;
    Canvas c(200, 200);
    auto snapshot = std::make_unique<settings::WindowSettings>(d.ws);
    DrawPageAreasGdi(page, c.dc(), d.scale, {0, 0}, nullptr, nullptr, {0, 0, 200, 200}, nullptr, *snapshot,
                     u"", 0.0, 0.0, 0, 0);
    EXPECT_EQ(snapshot->Aozora, 0);
    EXPECT_EQ(snapshot->RubiAdjust, 0.5);
    EXPECT_EQ(snapshot->DotmarkAdjust, 0.25);
    EXPECT_EQ(snapshot->LinemarkAdjust, -0.5);
    EXPECT_EQ(d.ws.Aozora, 1); // the live block is never changed
}

TEST(DrawPagesGdi, BackgroundPictureCombinesWithThePaper) {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/rekta-bgdraw-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // Left half black, right half white.
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
    cairo_t* cr = cairo_create(png);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, 50, 100);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(png, (folder + "/paper.png").c_str());
    cairo_surface_destroy(png);

    DrawnView d;
    // Both edges are drawn, so 10 to 209 is 200 columns. The picture's black half, 50 of its 100
    // columns, stretches to 100 and covers x = 10 to 109. That puts the probe at x = 60 in black
    // and the one at x = 180 in white.
    d.AddPage(10, 10, 209, 109); // 200 x 100 drawn: the picture is stretched twice as wide
    d.ws.AreaSeparator = 0;
    // The trailing slash belongs to the folder setting, to which the bare file name is joined.
    const std::u16string folder16 = platform::Utf8ToUtf16(folder + "/");
    // The copy writes no terminator; here and for the file name below, the end of the string
    // relies on the zeros left by the value-initialised app.
    std::copy(folder16.begin(), folder16.end(), d.app.imageFolder);
    std::u16string name = u"paper.png";
    std::copy(name.begin(), name.end(), d.app.sharedSettings.BackgroundImage);
    d.app.sharedSettings.EnableBackground = 1;
    gfx::UniqueDC backgroundDc(gfx::CreateCompatibleDC(nullptr));
    d.view.backgroundDc = backgroundDc.get();
    LoadBackgroundImageGdi(d.view, backgroundDc.get());
    ASSERT_NE(d.view.backgroundBitmap, nullptr);

    Canvas c(400, 300);
    d.Draw(c);
    // Black in the picture hides the paper colour, while white lets it through unchanged.
    EXPECT_EQ(c.At(60, 60), gfx::RGB(0, 0, 0));              // black picture
    EXPECT_EQ(c.At(180, 60), Colour(d.ws.NormalColor.Page)); // white picture: the paper
    Canvas scrap(400, 300);
    d.Draw(scrap, {0, 0}, true);
    EXPECT_EQ(scrap.At(60, 60), Colour(d.ws.NormalColor.Page)); // the scrapbook shows no picture

    // Loading again with the switch off drops the bitmap and resets the pointer. It happens while
    // backgroundDc, which the view only borrows, is still alive.
    d.app.sharedSettings.EnableBackground = 0;
    LoadBackgroundImageGdi(d.view, backgroundDc.get());
    EXPECT_EQ(d.view.backgroundBitmap, nullptr);
    std::string command = "rm -rf '" + folder + "'";
    (void)std::system(command.c_str());
}

// Unlike DrawPagesGdi, this function paints neither paper nor desk: the fill colour survives
// inside the page. It still records the current page number and picks the outline colour by it.
TEST(DrawPageFrames, OutlinesOnlyAndTheCurrentNumber) {
    DrawnView d;
    d.AddPage(10, 10, 110, 160);
    PageFrame& second = d.AddPage(130, 10, 230, 160);
    d.view.currentPage = &second;
    Canvas c(400, 300);
    c.Fill(gfx::RGB(1, 2, 3));
    DrawPageFrames(d.view, c.dc(), {0, 0}, d.ws);
    EXPECT_EQ(c.At(10, 50), Colour(d.ws.NormalColor.PageFrame));
    EXPECT_EQ(c.At(230, 50), Colour(d.ws.NormalColor.PageFrameC));
    EXPECT_EQ(c.At(60, 50), gfx::RGB(1, 2, 3)); // inside is left alone
    EXPECT_EQ(d.view.currentPageNumber, 2);
}

// Ink of the page-number and bookmark texts in the margins, with real fonts: only presence is asserted.
TEST(DrawPagesGdi, PageNumbersAndBookmarkMarks) {
    DrawnView d;
    // Three pages of 200 pixels, placed 230 apart, end at 670, so both the view and the canvases
    // need the extra width.
    d.view.viewRect = {0, 0, 700, 300};
    for (int i = 0; i < 3; ++i)
        d.AddPage(10 + i * 230, 10, 210 + i * 230, 290);
    d.view.coverPages = 2;
    // Corner marks and outlines would count as ink in the margin rectangles, so both are switched
    // off.
    d.ws.AreaSeparator = 0;
    d.ws.PageFrame = 0;
    d.ws.PageNumberPosition = 0; // bottom centre; the mark at the top right
    CreatePageNumberFont(d.view, u"メイリオ", 9.0);
    ASSERT_NE(d.view.pageNumberFont, nullptr);
    d.view.bookmarks[0].position = 100;
    // Bookmark pages count from the first page after the covers: with two covers, page 1 is the
    // frame at index 2, which is why the mark is looked for only there.
    d.view.bookmarks[0].page = 1; // the third page (two covers)
    const gfx::COLORREF paper = Colour(d.ws.NormalColor.Page);
    // The right and bottom bounds are one more than the page edges, because the counting is
    // exclusive while page edges are inclusive.
    auto bottomMargin = [](int i) { return platform::Rect{10 + i * 230, 260, 211 + i * 230, 291}; };
    auto topRight = [](int i) { return platform::Rect{150 + i * 230, 10, 211 + i * 230, 40}; };

    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        d.Format().PageNumber = shown;
        Canvas c(700, 300);
        d.Draw(c);
        EXPECT_EQ(c.CountOther(bottomMargin(0), paper), 0); // cover pages carry no number
        EXPECT_EQ(c.CountOther(bottomMargin(1), paper), 0);
        EXPECT_EQ(c.CountOther(bottomMargin(2), paper) > 0, shown);
        EXPECT_EQ(c.CountOther(topRight(1), paper), 0);
        EXPECT_EQ(c.CountOther(topRight(2), paper) > 0, shown); // no mark where numbers are hidden
    }
    // Position 8 takes the page format's own: 3 puts the number above the frame, centred.
    d.ws.PageNumberPosition = 8;
    d.Format().PageNumberPosition = 3;
    d.Format().PageNumber = 1;
    // The bookmark is withdrawn because its mark at the top right would fall into the strip
    // checked below and could pass for the page number.
    d.view.bookmarks[0].position = -1;
    Canvas c(700, 300);
    d.Draw(c);
    EXPECT_EQ(c.CountOther(bottomMargin(2), paper), 0);
    EXPECT_GT(c.CountOther({480, 10, 671, 48}, paper), 0);
}

// Running heads and titles above the text-area frame, with real fonts: only presence is asserted.
TEST(DrawPagesGdi, RunningHeadsAndTitlesByParity) {
    DrawnView d;
    d.view.viewRect = {0, 0, 940, 300};
    for (int i = 0; i < 4; ++i)
        d.AddPage(10 + i * 230, 10, 210 + i * 230, 290).runningHead = 0;
    d.view.headings.Add(1, 0, u"第一章");
    const std::u16string title = u"灯台"; // short texts: each stays in its half of the margin
    std::copy(title.begin(), title.end(), d.Format().documentTitle.begin());
    d.Format().PageSizeSel = 2; // A4, standard print mode
    d.Format().writingDirection = 1;
    d.ws.AreaSeparator = 0;
    d.ws.PageFrame = 0;
    d.ws.Hashira = 1;
    d.ws.TitleFlag = 1;
    CreateRunningHeadFont(d.view, u"メイリオ", 10.5, 0, 0);
    ASSERT_NE(d.view.runningHeadFont, nullptr);
    const gfx::COLORREF paper = Colour(d.ws.NormalColor.Page);
    // Above the frame (1 cm margins): the left and the right half of the page's top margin.
    auto left = [](int i) { return platform::Rect{10 + i * 230, 10, 110 + i * 230, 48}; };
    auto right = [](int i) { return platform::Rect{110 + i * 230, 10, 211 + i * 230, 48}; };
    struct Expect {
        bool left, right;
    };
    {
        Canvas c(940, 300);
        d.Draw(c);
        // m 1: nothing (a title only from the second numbered page on); m 2, 4: the heading at the left;
        // m 3: the title at the right.
        const Expect expected[] = {{false, false}, {true, false}, {false, true}, {true, false}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(c.CountOther(left(i), paper) > 0, expected[i].left);
            EXPECT_EQ(c.CountOther(right(i), paper) > 0, expected[i].right);
        }
    }
    {
        // The scrapbook window: the scrap title at the left of every page, never the heading.
        Canvas c(940, 300);
        // With the heading text emptied, ink at the left can come only from the title. The text
        // stays empty afterwards, so checks that need the heading have to run before this block.
        d.view.headings.entries[0].text.clear();
        d.Draw(c, {0, 0}, true);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_GT(c.CountOther(left(i), paper), 0);
            EXPECT_EQ(c.CountOther(right(i), paper), 0);
        }
    }
    {
        d.ws.Hashira = 0;
        d.ws.TitleFlag = 0;
        Canvas c(940, 300);
        d.Draw(c);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.CountOther(left(i), paper) + c.CountOther(right(i), paper), 0);
    }
}

// The returned rectangle holds four margin widths, not coordinates. At 96 dpi with inches as the
// unit, left 1.0 gives 96, top 0.25 gives 24, right 2.0 gives 192 and bottom 0.5 gives 48.
TEST(PageMarginPixels, NoRoomAndEvenPageSwap) {
    settings::ScaleContext s;
    settings::ConstructScaleContext(s);
    settings::SetDeviceDpi(s, 96, 96);
    PageFormat f;
    f.PageUnit = 1; // inches
    f.PageMargineLeft = 1.0, f.PageMargineTop = 0.25, f.PageMargineRight = 2.0, f.PageMargineBottom = 0.5;
    platform::Rect r = PageMarginPixels(f, s, 2);
    EXPECT_EQ(r.left, 96);
    EXPECT_EQ(r.right, 192);
    // Swapping affects even pages only, and PrintMode decides which pair is exchanged. Page 2 gets
    // left 192 with top still 24 in standard print, then left 96 with top 48 on the folded sheet.
    f.MargineSwap = 1;
    EXPECT_EQ(PageMarginPixels(f, s, 1).left, 96); // odd pages keep their margins
    r = PageMarginPixels(f, s, 2);                 // standard print, portrait: left and right
    EXPECT_EQ(r.left, 192);
    EXPECT_EQ(r.top, 24);
    f.PrintMode = 1; // folded sheet, portrait: top and bottom
    r = PageMarginPixels(f, s, 2);
    EXPECT_EQ(r.left, 96);
    EXPECT_EQ(r.top, 48);
    // With this flag, left and right both come out at 48 in place of 96 and 192. Page 1 is odd, so
    // the swap plays no part in the result.
    f.noRoomAcross = 1;
    r = PageMarginPixels(f, s, 1);
    EXPECT_EQ(r.left, 48);
    EXPECT_EQ(r.right, 48);
}

} // namespace
} // namespace pageview
