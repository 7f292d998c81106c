// The result list drawn into an off-screen window target: the line text placed and highlighted as the
// whole line measures, the text column widened by the longest line, and a scrolled paint (the kept
// picture shifted, only the band drawn) equal to a full paint at the new place.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>

#include "grep/grep_settings.h"
#include "grep/result_list.h"
#include "grep/result_list_view.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"
#include "support/grep_fixtures.h"

namespace grep::testing {
namespace {

namespace dw = platform::dwrite;

constexpr int kWidth = 900, kHeight = 400;

// Each test adds rows to a list styled at 96 dpi, calls Paint and reads the pixels back from a
// cairo image. List, view and target live through the whole test, so a paint can depend on the one
// before it.
class ResultListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpGrepPaths(u"\"" + folder.U16File("kibGrep") + u"\"", settings);
        LoadGrepSettings(settings, 96);
        ConstructResultList(list);
        platform::ComPtr<platform::IUnknown> unknown;
        dw::DWriteCreateFactory(dw::DWRITE_FACTORY_TYPE_SHARED, dw::IDWriteFactory4::kIid, unknown.Put());
        ASSERT_TRUE(unknown);
        unknown.As(&view.dwrite);
        platform::CopyToFixed(list.style.logFont.lfFaceName, platform::FixedView(settings.own.FaceNameMain));
        list.style.pointSize = settings.own.FontSizeMain;
        // The face name and size must be in the style before its layout is built, and the rows are
        // laid out from that. The scale of 1.0 is also the one WholeLineAdvances measures with;
        // the expected positions need both to agree.
        ASSERT_TRUE(BuildResultStyleLayout(list.style, view.dwrite.Get(), 96, 96, 1.0f));
        RelayoutResultRows(list);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory2::kIid, d2d.PutVoid());
        dw::D2D1_RENDER_TARGET_PROPERTIES props{};
        props.dpiX = props.dpiY = 96;
        // The cairo surface goes where the window handle belongs, so the drawing lands in memory
        // that Pixel can read.
        dw::D2D1_HWND_RENDER_TARGET_PROPERTIES hwnd{surface, {kWidth, kHeight}, 0};
        ASSERT_TRUE(platform::SUCCEEDED(d2d->CreateHwndRenderTarget(&props, &hwnd, target.Put())));
        target->CreateSolidColorBrush(dw::ColorF(0, 0, 0, 1), view.brush.Put());
        view.list = &list;
        view.settings = &settings;
        view.listRect = {0, 0, kWidth, kHeight};
        // Narrow columns so that the text column starts inside the picture.
        const int32_t columns[kColumnCount] = {0, 40, 120, 160, 200, 240, 600};
        std::copy(std::begin(columns), std::end(columns), list.columnPositions);
    }
    void TearDown() override {
        // The brush came from the target, so it and the snapshot go first; the surface goes last
        // because the target draws on it. After a failed SetUp it may still be null, which
        // cairo_surface_destroy accepts.
        view.snapshot.Reset();
        view.brush.Reset();
        target.Reset();
        cairo_surface_destroy(surface);
    }
    // The scroll distance is not a parameter: a test that wants the kept picture shifted sets
    // view.scrollDistanceX and scrollDistanceY before the call, to the same move it adds to
    // scrollX and scrollY.
    void Paint(int32_t scrollX, int32_t scrollY) {
        target->BeginDraw();
        DrawResultListHeader(view, target.Get(), scrollX);
        DrawResultList(view, target.Get(), scrollX, scrollY, 0);
        FillResultListFooter(view, target.Get());
        EXPECT_EQ(target->EndDraw(), platform::S_OK);
    }
    uint32_t Pixel(int x, int y) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // The stride counts bytes, so it is applied before the cast; x then counts four-byte
        // pixels. The mask drops the alpha byte.
        return reinterpret_cast<const uint32_t*>(data +
                                                 size_t(y) * cairo_image_surface_get_stride(surface))[x] &
               0xFFFFFF;
    }
    std::vector<uint32_t> Picture() {
        std::vector<uint32_t> out;
        // Row by row, so entry i is the pixel at x = i % kWidth, y = i / kWidth.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }
    // The advances of the whole line as one piece, as the list measured it before it drew pieces, and
    // their sum.
    std::vector<float> WholeLineAdvances(std::u16string_view text, double* width) {
        std::vector<float> advances(text.size() + 1);
        std::vector<int32_t> glyphs(text.size() + 1);
        GrepMeasureRunAdvances(text.data(), int32_t(text.size()), list.style, 1.0f, advances.data(),
                               glyphs.data());
        *width = 0;
        for (size_t i = 0; i < text.size(); ++i)
            *width += advances[i];
        return advances;
    }
    // x of the first pixel of the row (at y) in the highlight's tint, searching from `from`; -1 when none.
    int HighlightStart(int y, int from) {
        // Callers pass a column position minus the scroll, which turns negative once the column
        // starts left of the picture.
        for (int x = std::max(0, from); x < kWidth; ++x) {
            const uint32_t p = Pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Half of 112/224/254 and half of white give about 183/239/254, which passes all three
            // bounds. White fails on red (255) and black text fails on blue and green.
            if (b > 200 && g > 200 && r < 200) return x; // the highlight over white: 112/224/254 at 0.5
        }
        return -1;
    }

    TempFolder folder;
    GrepSettings settings;
    ResultList list;
    ResultListView view;
    cairo_surface_t* surface = nullptr;
    platform::ComPtr<dw::ID2D1Factory> d2d;
    platform::ComPtr<dw::ID2D1HwndRenderTarget> target;
};

// The count leaves out the line end. The phrase has 30 units, so LongLine(50) joins two copies,
// cuts the 60 units to 50 and returns 52 with CR LF. No character in it takes two units, so the
// cut splits none.
std::u16string LongLine(size_t units) {
    const std::u16string words = u"ラスコーリニコフは橋の上に立って、ネヴァ河の水を眺めていた。";
    std::u16string line;
    while (line.size() < units)
        line += words;
    line.resize(units);
    return line + u"\r\n";
}

TEST_F(ResultListViewTest, ALongLineIsPlacedAndHighlightedAsTheWholeLineMeasures) {
    const std::u16string line = LongLine(3000);
    const uint32_t file = AddHitFile(list, u"/t/a.txt", u"題", u"作");
    struct Case {
        int32_t matchStart;
    };
    const Case cases[] = {{5}, {700}, {2500}};
    for (const Case& k : cases)
        AppendHitRow(list, file, 1, line, {k.matchStart, 4});
    list.runFinished = 1;
    double width = 0;
    const std::vector<float> advances = WholeLineAdvances(line, &width);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].matchStart);
        double x = 0;
        for (int32_t u = 0; u < cases[i].matchStart; ++u)
            x += advances[size_t(u)];
        // Scrolled so that the match stands 100 pixels into the text column.
        const int32_t scrollX = std::max(0, static_cast<int32_t>(x) - 100);
        view.scrollDistanceX = 0;
        Paint(scrollX, 0);
        const HitRecord& row = list.records[i];
        const int y = row.top + 2;
        // A match more than 100 pixels into the line is expected at about 240 + 100 = 340,
        // whatever its distance. One nearer the start leaves scrollX at 0 and is expected at 240
        // plus its own offset.
        const int expected = static_cast<int>(list.columnPositions[5] + x - scrollX);
        EXPECT_NEAR(HighlightStart(y, list.columnPositions[5] - scrollX), expected, 1);
    }
    for (const HitRecord& row : list.records)
        EXPECT_NEAR(row.textWidth, width, 0.5f);
    EXPECT_EQ(list.columnPositions[6], 240 + static_cast<int32_t>(std::ceil(list.records[0].textWidth)) + 8);
}

TEST_F(ResultListViewTest, AMatchPastTheLastKeptUnitIsNotHighlighted) {
    const uint32_t file = AddHitFile(list, u"/t/a.txt", u"題", u"作");
    // The line has 16385 units before the cut. Its last kept unit is number 16383, the fourth of
    // the Japanese ones, and the fifth falls away. The first match covers the kept one, the second
    // the lost one.
    const std::u16string line = std::u16string(16380, u'a') + u"雪の駅まで";
    AppendHitRow(list, file, 1, line, {16383, 1});
    AddMatchToLastRow(list, {16384, 1});
    EXPECT_EQ(LineTextOf(list, list.records[0]).size(), size_t(kMaxLineTextUnits));
    double width = 0;
    const std::vector<float> advances = WholeLineAdvances(LineTextOf(list, list.records[0]), &width);
    Paint(0, 0);
    // Puts the right edge of the text column at x = 900 - 20 = 880, so that the end of the line is
    // inside the picture.
    const int32_t scrollX = list.columnPositions[6] - kWidth + 20;
    Paint(scrollX, 0);
    const int y = list.records[0].top + 2;
    const int start = HighlightStart(y, 0);
    // One unit highlighted: the last kept one, at the end of the line.
    EXPECT_NEAR(start, list.columnPositions[5] + width - advances[16383] - scrollX, 1);
    EXPECT_EQ(HighlightStart(y, start + static_cast<int>(advances[16383]) + 2), -1);
}

// Rows share their boundary line: a point on it belongs to the upper row, for the hover and for the
// click that opens a hit, at any vertical scroll.
TEST_F(ResultListViewTest, APointOnTheLineBetweenTwoRowsTakesTheUpperRow) {
    const uint32_t file = AddHitFile(list, u"/t/a.txt", u"題", u"作");
    for (int32_t line = 10; line < 13; ++line)
        AppendHitRow(list, file, line, u"雪の駅まで\r\n", {0, 1});
    list.runFinished = 1;
    std::vector<int32_t> opened;
    view.openHit = [&](std::u16string_view, int32_t line) { opened.push_back(line); };
    const HitRecord &first = list.records[0], &second = list.records[1], &third = list.records[2];
    ASSERT_EQ(first.bottom, second.top);
    ASSERT_EQ(second.bottom, third.top);
    // listY is measured in the unscrolled list, and the loop subtracts scrollY to get the window's
    // point. The last row owns its bottom line too, though no row follows it.
    const struct {
        int32_t listY, line;
    } cases[] = {{first.bottom, 10},
                 {first.bottom + 1, 11},
                 {second.bottom, 11},
                 {third.top + 1, 12},
                 {third.bottom, 12}};
    for (int32_t scrollY : {0, 5}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "scroll " << scrollY << " y " << c.listY);
            const platform::ui::Point p{300, c.listY - scrollY};
            // A point above this would fall on the header and say nothing about rows.
            ASSERT_GE(p.y, list.headerHeight);
            platform::ui::Rect out{};
            ASSERT_EQ(TrackResultListMouse(view, p, 0, scrollY, &out, false), 1);
            ASSERT_NE(list.hovered, nullptr);
            EXPECT_EQ(list.hovered->lineNumber, c.line);
            opened.clear();
            EXPECT_EQ(HitTestResultList(view, p, 0, scrollY, &out, false), 1);
            EXPECT_EQ(opened, std::vector<int32_t>{c.line});
        }
    }
    // The first row's top line, right under the header, is the first row's.
    ASSERT_EQ(first.top, list.headerHeight);
    const platform::ui::Point top{300, first.top};
    platform::ui::Rect out{};
    ASSERT_EQ(TrackResultListMouse(view, top, 0, 0, &out, false), 1);
    ASSERT_NE(list.hovered, nullptr);
    EXPECT_EQ(list.hovered->lineNumber, 10);
    opened.clear();
    EXPECT_EQ(HitTestResultList(view, top, 0, 0, &out, false), 1);
    EXPECT_EQ(opened, std::vector<int32_t>{10});
}

TEST_F(ResultListViewTest, AScrolledPaintShowsWhatAFullPaintShows) {
    const uint32_t file = AddHitFile(list, u"/t/a.txt", u"題", u"作");
    for (int i = 0; i < 60; ++i)
        AppendHitRow(list, file, i + 1, LongLine(50 + size_t(i) * 37), {i % 20, 3});
    list.runFinished = 1;
    const int32_t line = RowHeight(list);
    Paint(0, 0);
    Paint(0, 0);
    EXPECT_FALSE(view.snapshot) << "a full repaint keeps no copy";
    struct Step {
        int32_t dy, dx;
    };
    // Moves, not places: scrollY goes through 1, 4, 3, 3, 3 and 15 rows, while scrollX goes to 63
    // and back to 0. Both directions of both axes are covered.
    const Step steps[] = {{line, 0}, {line * 3, 0}, {-line, 0}, {0, 63}, {0, -63}, {line * 12, 0}};
    int32_t scrollX = 0, scrollY = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.dy) + "," + std::to_string(s.dx));
        scrollY += s.dy;
        scrollX += s.dx;
        view.scrollDistanceY = s.dy;
        view.scrollDistanceX = s.dx;
        Paint(scrollX, scrollY);
        EXPECT_TRUE(view.snapshot);
        const std::vector<uint32_t> scrolled = Picture();
        // Painted again at the same place without setting a distance, so this picture is the
        // reference for the shifted one before it.
        Paint(scrollX, scrollY);
        const std::vector<uint32_t> full = Picture();
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < full.size(); ++i)
            if (full[i] != scrolled[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << "first at x " << first % kWidth << " y " << first / kWidth;
    }
}

TEST_F(ResultListViewTest, RowsWhoseTextsAreOnDiskPaintAsRowsInMemory) {
    const int32_t columns[kColumnCount] = {0, 40, 120, 160, 200, 240, 600};
    const int32_t line = RowHeight(list);
    // Down the list, then far to the right where the long lines end.
    const std::pair<int32_t, int32_t> places[] = {{0, 0}, {0, line * 20}, {0, line * 55}, {1500, line * 30}};
    std::vector<std::vector<uint32_t>> pictures[2];
    for (bool onDisk : {false, true}) {
        ClearResultList(list);
        // Painting long lines widens the text column, so the second pass has to start from the
        // same columns as the first or its pictures would differ for that reason alone.
        std::copy(std::begin(columns), std::end(columns), list.columnPositions);
        if (onDisk) KeepTextsOnDisk(list, folder, 2048);
        const uint32_t file = AddHitFile(list, u"/t/a.txt", u"題", u"作");
        for (int i = 0; i < 80; ++i) {
            AppendHitRow(list, file, i + 1, LongLine(20 + size_t(i) * 53), {i % 20, 3});
            // The second match moves right with the row: for i = 79 the line has 4207 units and
            // the match starts at 3970. The place scrolled to 1500 thus has tinted text to
            // compare.
            AddMatchToLastRow(list, {20 + i * 50, 4});
        }
        list.runFinished = 1;
        EXPECT_EQ(bool(list.scratch), onDisk);
        for (const auto& [x, y] : places) {
            Paint(x, y);
            pictures[onDisk].push_back(Picture());
        }
    }
    for (size_t k = 0; k < std::size(places); ++k)
        EXPECT_TRUE(pictures[1][k] == pictures[0][k]) << k;
    // Two places must look different, or equal pictures above could just mean that nothing was
    // drawn.
    EXPECT_NE(pictures[0][0], pictures[0][1]);
}

} // namespace
} // namespace grep::testing
