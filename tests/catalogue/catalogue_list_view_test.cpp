// The catalogue list as drawn and worked with the mouse, over a small catalogue of our own: what the rows
// show (read back from the drawn pixels by colour, never by glyph widths), the readings' pieces, the page
// counts, the column drag and the hover over links.
#include <gtest/gtest.h>

#include <cairo.h>

#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_queries.h"
#include "platform/base/strings.h"
#include "support/catalogue_fixture.h"
#include "support/drawn_list.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;

namespace {

constexpr int kWidth = 1400, kHeight = 300;

struct Canvas : cattest::ListCanvas {
    Canvas() : ListCanvas(kWidth, kHeight) {}
    // Pixels in the rectangle whose colour is near rgb (0xRRGGBB).
    int Count(int left, int top, int right, int bottom, uint32_t rgb, int tolerance = 60) const {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(kHeight, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(kWidth, right); ++x) {
                const uint32_t p = Pixel(x, y);
                const int dr = int((p >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
                const int dg = int((p >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
                const int db = int(p & 0xFF) - int(rgb & 0xFF);
                if (std::abs(dr) + std::abs(dg) + std::abs(db) <= tolerance) ++n;
            }
        return n;
    }
    // Pixels in the rectangle darker than the stripes (ink of any colour).
    int Ink(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(kHeight, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(kWidth, right); ++x) {
                const uint32_t p = Pixel(x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 650) ++n;
            }
        return n;
    }
    // Topmost row in the rectangle holding a pixel away from the background colour; -1 none.
    int InkTop(int left, int top, int right, int bottom, uint32_t background) const {
        for (int y = std::max(0, top); y < std::min(kHeight, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(kWidth, right); ++x) {
                const uint32_t p = Pixel(x, y);
                int d = 0;
                for (int shift : {0, 8, 16})
                    d += std::abs(int((p >> shift) & 0xFF) - int((background >> shift) & 0xFF));
                if (d > 30) return y;
            }
        return -1;
    }
    // Leftmost column in the band holding a dark pixel; -1 none.
    int LeftmostInk(int top, int bottom) const {
        for (int x = 0; x < kWidth; ++x)
            for (int y = top; y < bottom; ++y) {
                const uint32_t p = Pixel(x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300) return x;
            }
        return -1;
    }
};

Work MakeWork(int product, int author, const char* copyright, const char* authorCopyright) {
    Work w;
    w.productId = product;
    w.authorId = author;
    w.copyright = copyright;
    w.authorCopyright = authorCopyright;
    w.surname = author == 1 ? "山田" : "川上";
    w.given = "一郎";
    return w;
}

struct ListView {
    ProgramFolder folder;
    std::unique_ptr<CatalogueWindowData> data;
    Canvas canvas;
    int32_t scroll[2] = {0, 0};

    explicit ListView(const std::vector<Work>& works, const std::string& ini = "") {
        if (!ini.empty()) folder.WriteIni(ini);
        data = cattest::MakeWindowData(folder, 895);
        EXPECT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(works)), 0);
        cattest::SetUpDrawnList(data->model, canvas);
    }
    ~ListView() { gfx::DeleteDC(data->model.memoryDc); }
    void Query(bool allOpen) { cattest::QueryDrawnList(*data, allOpen); }
    void Draw() {
        DrawCatalogueHeader(data->model, canvas.dc, scroll);
        EXPECT_TRUE(DrawCatalogueList(data->model, 0, canvas.dc, scroll));
    }
    CatalogueRow* Row(uint32_t productId) {
        for (CatalogueRow* r = data->model.firstRow; r; r = r->next)
            if (r->productId == productId) return r;
        return nullptr;
    }
};

// Without a device context, or before the list has its font, nothing is drawn: the call says so and the
// pending update area stays for the next draw.
TEST(CatalogueListView, NoDeviceOrNoFontDrawsNothingAndKeepsTheUpdateArea) {
    ListView v({MakeWork(1, 1, "なし", "なし")});
    v.Query(true);
    CatalogueListModel& m = v.data->model;
    const int32_t area[4] = {0, 40, kWidth, 80};
    std::copy(area, area + 4, m.updateRect);
    EXPECT_FALSE(DrawCatalogueList(m, 0, nullptr, v.scroll));
    EXPECT_TRUE(std::equal(area, area + 4, m.updateRect));
    auto* font = std::exchange(m.font, nullptr);
    EXPECT_FALSE(DrawCatalogueList(m, 0, v.canvas.dc, v.scroll));
    EXPECT_TRUE(std::equal(area, area + 4, m.updateRect));
    m.font = font;
    EXPECT_TRUE(DrawCatalogueList(m, 0, v.canvas.dc, v.scroll));
    EXPECT_EQ(m.updateRect[3], 0) << "a draw takes the area";
}

TEST(CatalogueListView, AnEmptyResultShowsTheHeaderAndNoDataAtTen) {
    ListView v({MakeWork(1, 1, "なし", "なし")});
    v.data->query.queryString = u"存在しない";
    v.Query(false);
    ASSERT_EQ(v.data->model.firstRow, nullptr);
    v.Draw();
    const CatalogueListModel& m = v.data->model;
    // The header band in the index window's colour, the text below it starting at x 10.
    EXPECT_GT(v.canvas.Count(0, 1, kWidth, m.headerHeight - 2, 0xFFEFBF, 0), kWidth * (m.headerHeight - 4) / 2);
    const int ink = v.canvas.LeftmostInk(m.headerHeight + 1, m.headerHeight + m.lineHeight);
    EXPECT_GE(ink, 10);
    EXPECT_LE(ink, 13);
}

// Rows below the first ink of text drawn with its top at y, in the list's main font on white.
int InkBelowTop(const CatalogueListFont& font, std::u16string_view text) {
    Canvas c;
    const gfx::Rect all{0, 0, kWidth, kHeight};
    gfx::FillRect(c.dc, &all, reinterpret_cast<gfx::HBRUSH>(gfx::GetStockObject(gfx::WHITE_BRUSH)));
    gfx::HGDIOBJ old = gfx::SelectObject(c.dc, font.mainFont);
    gfx::SetTextAlign(c.dc, gfx::TA_LEFT | gfx::TA_TOP);
    gfx::SetBkMode(c.dc, gfx::TRANSPARENT);
    gfx::SetTextColor(c.dc, gfx::RGB(0, 0, 0));
    constexpr int kTop = 50;
    gfx::ExtTextOutW(c.dc, 20, kTop, 0, nullptr, text.data(), uint32_t(text.size()), nullptr);
    gfx::SelectObject(c.dc, old);
    return c.InkTop(0, 0, kWidth, kHeight, 0xFFFFFF) - kTop;
}

// The main text of a line stands under the band its readings take (the reading font's leading, ascent and
// descent), so the two never overlap: on an author line (its work count), a work line (its number) and the
// empty result's line under the header.
TEST(CatalogueListView, TheMainTextStandsUnderTheReadingBand) {
    ListView v({MakeWork(1, 1, "なし", "なし")});
    v.Query(true);
    v.Draw();
    const CatalogueListModel& m = v.data->model;
    const CatalogueListFont& f = *m.font;
    const int band = f.readingLeading + f.readingAscent + f.readingDescent;
    ASSERT_GT(f.readingDescent, 0);
    const CatalogueRow* r = v.Row(1);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->authorRow && r->expanded);
    const int digit = InkBelowTop(f, u"1");
    struct Line {
        const char* what;
        int left, right, top;
    };
    for (const Line& l : {Line{"work count", m.columnX[1] + 1, m.columnX[2], r->top},
                          Line{"work number", m.columnX[6] + 1, m.columnX[7], r->top + m.lineHeight}}) {
        SCOPED_TRACE(l.what);
        const uint32_t background = v.canvas.Pixel(l.left + 1, l.top + 1);
        EXPECT_EQ(v.canvas.InkTop(l.left, l.top, l.right, l.top + m.lineHeight, background), l.top + band + digit);
    }

    ListView empty({MakeWork(1, 1, "なし", "なし")});
    empty.data->query.queryString = u"存在しない";
    empty.Query(false);
    ASSERT_EQ(empty.data->model.firstRow, nullptr);
    empty.Draw();
    const CatalogueListModel& e = empty.data->model;
    EXPECT_EQ(empty.canvas.InkTop(0, e.headerHeight, kWidth, e.headerHeight + e.lineHeight, 0xFFFFFF),
              e.headerHeight + band + InkBelowTop(*e.font, u"該当データ無し"));
}

TEST(CatalogueListView, TheCopyrightMarkOnlyForTheExactText) {
    struct Case {
        const char* copyright;
        bool marked;
    };
    for (const Case& c : {Case{"あり", true}, Case{"なし", false}, Case{"あり ", false}, Case{"有り", false}}) {
        SCOPED_TRACE(c.copyright);
        ListView v({MakeWork(1, 1, c.copyright, c.copyright)});
        v.Query(true);
        v.Draw();
        const CatalogueListModel& m = v.data->model;
        const CatalogueRow* r = v.Row(1);
        ASSERT_NE(r, nullptr);
        // Author line (upper half) and work line (lower half), column 3 only.
        const int red = 0xFF0000;
        const int upper = v.canvas.Count(m.columnX[3], r->top, m.columnX[4], r->top + m.lineHeight, red);
        const int lower = v.canvas.Count(m.columnX[3], r->top + m.lineHeight, m.columnX[4], r->bottom, red);
        EXPECT_EQ(upper > 0, c.marked);
        EXPECT_EQ(lower > 0, c.marked);
    }
}

TEST(CatalogueListView, ReadingsOffDrawNoReadingsButKeepTheLineHeight) {
    ListView on({MakeWork(1, 1, "なし", "なし")});
    ListView off({MakeWork(1, 1, "なし", "なし")}, "[Setting]\r\nRubiAuthor=0\r\nRubiProduct=0\r\n");
    EXPECT_EQ(off.data->model.lineHeight, on.data->model.lineHeight);
    const CatalogueListFont& f = *on.data->model.font;
    EXPECT_EQ(on.data->model.lineHeight, f.readingLeading + f.readingAscent + f.readingDescent + f.lineLeading +
                                             f.lineAscent + f.lineDescent);
    for (ListView* v : {&on, &off}) {
        v->Query(true);
        v->Draw();
    }
    // The reading band of both lines (right of the marks and boxes): ink only with the readings on.
    auto grey = [](ListView& v) {
        const CatalogueRow* r = v.Row(1);
        const CatalogueListModel& m = v.data->model;
        const CatalogueListFont& font = *m.font;
        const int band = font.readingLeading + font.readingAscent + font.readingDescent;
        const int h = m.lineHeight;
        const int nameX = m.columnX[0] + r->markWidth + r->authorBoxWidth;
        const int titleX = m.columnX[2] + r->workBoxWidth;
        return v.canvas.Ink(nameX, r->top, m.columnX[1], r->top + band) +
               v.canvas.Ink(titleX, r->top + h, m.columnX[3], r->top + h + band);
    };
    EXPECT_GT(grey(on), 0);
    EXPECT_EQ(grey(off), 0);
}

TEST(CatalogueListView, AReadingWiderThanItsFirstPartIsOnePieceElseSplit) {
    struct Case {
        int32_t mainWidth, readingWidth;
        const char16_t *first, *second;
        std::vector<ReadingPiece> pieces;
    };
    const Case cases[] = {
        {30, 40, u"やまだ", u"いちろう", {{0, u"やまだ いちろう"}}},      // reading wider: one piece
        {50, 40, u"やま", u"いちろう", {{0, u"やま"}, {50, u"いちろう"}}}, // narrower: split over the second part
        {40, 40, u"やま", u"はな", {{0, u"やま"}, {40, u"はな"}}},         // equal widths split too
        {0, 40, u"はる", u"", {{0, u"はる"}}},                             // no second part
    };
    for (const Case& c : cases) {
        const auto got = SplitReading(c.mainWidth, c.readingWidth, c.first, c.second);
        ASSERT_EQ(got.size(), c.pieces.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].dx, c.pieces[i].dx);
            EXPECT_EQ(got[i].text, c.pieces[i].text);
        }
    }
}

TEST(CatalogueListView, PageCountsTakeACommaPerThreeDigits) {
    const std::pair<int32_t, const char16_t*> cases[] = {
        {0, u"0"}, {999, u"999"}, {1000, u"1,000"}, {123456, u"123,456"}, {1234567, u"1,234,567"},
        {-1234, u"-1,234"}};
    for (auto [value, text] : cases)
        EXPECT_EQ(FormatPageCount(value), text) << value;
}

TEST(CatalogueListView, ARankOfMinusOneDrawsNothingInItsColumn) {
    ListView v({MakeWork(1, 1, "なし", "なし"), MakeWork(2, 1, "なし", "なし")});
    v.Query(true);
    v.Row(1)->rank = -1;
    v.Row(2)->rank = 7;
    v.Draw();
    const CatalogueListModel& m = v.data->model;
    auto ink = [&](const CatalogueRow* r) {
        const int top = r->authorRow ? r->top + m.lineHeight : r->top;
        return v.canvas.Count(m.columnX[8] + 1, top, m.columnX[9], r->bottom, 0x000000, 200);
    };
    EXPECT_EQ(ink(v.Row(1)), 0);
    EXPECT_GT(ink(v.Row(2)), 0);
}

TEST(CatalogueListView, ADividerStopsFiftyPixelsRightOfItsNeighbourAndMovesTheRest) {
    ListView v({MakeWork(1, 1, "なし", "なし")});
    CatalogueListModel& m = v.data->model;
    const int32_t before[10] = {0, 153, 210, 633, 720, 840, 933, 1000, 1106, 1193};
    m.columnDrag = 1;
    m.dragDivider = 3;
    int32_t redraw[4];
    // Dragged to 270 (60 right of divider 2): divider 3 at 270, every later one 363 to the left.
    EXPECT_EQ(TrackCatalogueHover(m, {270, 100}, v.scroll, redraw), 0);
    EXPECT_EQ(m.columnX[3], 270);
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(m.columnX[i], before[i] - 363) << i;
    EXPECT_EQ(m.columnX[2], before[2]);
    // Closer than 50 to divider 2: nothing moves.
    EXPECT_EQ(TrackCatalogueHover(m, {259, 100}, v.scroll, redraw), 0);
    EXPECT_EQ(m.columnX[3], 270);
    // Exactly 50 is allowed; the whole list area is to be drawn again.
    EXPECT_EQ(TrackCatalogueHover(m, {260, 100}, v.scroll, redraw), 0);
    EXPECT_EQ(m.columnX[3], 260);
    EXPECT_EQ(m.columnX[9], before[9] - 373);
    EXPECT_EQ(redraw[1], m.listTop);
    EXPECT_EQ(redraw[3], m.listBottom - m.bottomInset);
}

TEST(CatalogueListView, HoverFindsNamesTitlesAndDividers) {
    ListView v({MakeWork(1, 1, "なし", "なし")});
    v.Query(true);
    v.Draw(); // records the widths the hit tests use
    CatalogueListModel& m = v.data->model;
    CatalogueRow* r = v.Row(1);
    int32_t redraw[4];
    const int nameX = m.columnX[0] + r->markWidth + r->authorBoxWidth + 2;
    EXPECT_EQ(TrackCatalogueHover(m, {nameX, r->top + 2}, v.scroll, redraw), 1);
    EXPECT_TRUE(r->authorHover);
    EXPECT_EQ(m.hoverRow, r);
    EXPECT_EQ(redraw[1], r->top);
    // The title of the work line.
    const int titleX = m.columnX[2] + r->workBoxWidth + 2;
    EXPECT_EQ(TrackCatalogueHover(m, {titleX, r->top + m.lineHeight + 2}, v.scroll, redraw), 1);
    EXPECT_FALSE(r->authorHover);
    EXPECT_TRUE(r->titleHover);
    // Off the links: the old hover row is to be drawn again.
    EXPECT_EQ(TrackCatalogueHover(m, {m.columnX[5] + 3, r->top + 2}, v.scroll, redraw), 2);
    EXPECT_FALSE(r->titleHover);
    EXPECT_EQ(m.hoverRow, nullptr);
    EXPECT_EQ(redraw[1], r->top);
    // In the header near a divider, and the cursor area.
    EXPECT_EQ(TrackCatalogueHover(m, {m.columnX[4] + 4, 2}, v.scroll, redraw), 0);
    EXPECT_FALSE(IsArrowCursorArea(m, {m.columnX[4] - 5, 2}, v.scroll));
    EXPECT_TRUE(IsArrowCursorArea(m, {m.columnX[4] + 20, 2}, v.scroll));
    EXPECT_TRUE(IsArrowCursorArea(m, {100, kHeight - 5}, v.scroll));
    EXPECT_FALSE(IsArrowCursorArea(m, {100, 100}, v.scroll));
}

// At every edge and two scroll positions, the first row drawn (and looked at under the pointer) is the
// last one that ends at or above the edge, or the first row: as a walk over the rows finds it.
TEST(CatalogueListView, TheFirstVisibleRowAgreesWithAWalk) {
    std::vector<Work> works;
    for (int i = 1; i <= 12; ++i)
        works.push_back(MakeWork(i, i, "なし", "なし"));
    ListView v(works);
    v.Query(true);
    const CatalogueListModel& m = v.data->model;
    ASSERT_EQ(m.rowIndex.size(), 12u);
    for (int32_t scrollY : {0, 45}) {
        for (int32_t edge = -5; edge <= m.lastRow->bottom + 5; ++edge) {
            size_t expected = 0, k = 0;
            for (const CatalogueRow* r = m.firstRow; r; r = r->next, ++k)
                if (r->bottom - scrollY <= edge) expected = k;
            ASSERT_EQ(FirstVisibleIndex(m, edge, scrollY), expected)
                << "edge " << edge << " scroll " << scrollY;
        }
    }
}

TEST(CatalogueListView, AFontChangeKeepsTheTopRow) {
    std::vector<Work> works;
    for (int i = 1; i <= 30; ++i)
        works.push_back(MakeWork(i, 1, "なし", "なし"));
    ListView v(works);
    v.Query(true);
    CatalogueListModel& m = v.data->model;
    const CatalogueRow* tenth = v.Row(10);
    v.scroll[1] = tenth->top - m.headerHeight;
    const int64_t anchor = tenth->rowId;
    m.font->pointSize = 20;
    RebuildCatalogueListFonts(*m.font, 96);
    const int32_t oldHeight = m.lineHeight;
    MeasureCatalogueListFonts(m, v.canvas.dc);
    EXPECT_GT(m.lineHeight, oldHeight);
    RelayoutForFontChange(m, 0, v.scroll);
    EXPECT_EQ(m.headerHeight, m.font->mainAscent + m.font->mainDescent);
    EXPECT_EQ(CatalogueAnchorRowId(m, v.scroll[1]), anchor);
}

} // namespace
