#include <gtest/gtest.h>

#include "compose/line_metrics.h"
#include "pageview/detached_layout.h"
#include "platform/base/strings.h"

namespace pageview {
namespace {

const std::u16string kStory = platform::Utf8ToUtf16(REKTA_FIXTURES "/pageview/snow_station.txt");

// A short story with a title page, three headings, ruby, emphasis, a block indent and the page breaks
// 改ページ and 改丁, laid out with the platform's fonts on small paper so that it needs many pages.
TEST(ComposerPagination, EveryUnitLandsOnExactlyOnePage) {
    struct Case {
        bool vertical;
        uint8_t dwrite;
        int16_t pattern;
    } cases[] = {{true, 0, 0}, {false, 0, 0}, {true, 1, 0}, {false, 1, 0}, {true, 0, 1}, {false, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "vertical " << c.vertical << " dwrite " << int(c.dwrite) << " pattern " << c.pattern);
        DetachedLayout layout;
        ASSERT_EQ(layout.LoadDocument(kStory), 0);
        layout.SetVertical(c.vertical);
        layout.ws.DWriteFlag = c.dwrite;
        layout.ws.PageSizeSel = kPaperCustom;
        layout.ws.PageSizeX = 7.0;
        layout.ws.PageSizeY = 9.0;
        layout.ws.PageUnit = 0;
        layout.ws.Pattern = c.pattern;
        layout.Build();
        layout.Paginate();

        EXPECT_GT(layout.PageCount(), 3);
        EXPECT_EQ(layout.PageCount(), layout.view.pageCount);
        EXPECT_GT(layout.DisplayLineCount(), layout.PageCount());
        const std::u16string pages = layout.PagesText();
        EXPECT_EQ(pages.size(), layout.StoreText().size());
        EXPECT_TRUE(pages == layout.StoreText());

        // An area continued later (the scrapbook) starts after its last line by that line's measured
        // advance, so the measure must agree with the advance the composer placed the next line by.
        // Lines take room: no area holds more than its extent, and full areas are nearly full.
        int checked = 0;
        double fullest = 0;
        for (const PageFrame* p = layout.view.firstPage; p; p = p->next) {
            const double extent = c.vertical ? p->format->textAreaWidth : p->format->textAreaHeight;
            for (const TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
                EXPECT_LE(a->usedExtent, extent + 1e-9);
                fullest = std::max(fullest, a->usedExtent / extent);
                for (const compose::DisplayLine* l = a->firstLine.get(); l && l != a->lastLine;
                     l = LineAfter(*l)) {
                    const double advance = compose::MeasureLineAdvance(*l, layout.scale, 0, layout.ws);
                    EXPECT_NEAR(LineAfter(*l)->position, l->position + advance, 1e-6);
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 0);
        EXPECT_GT(fullest, 0.8);

        // Three headings, each starting a later page than the one before.
        ASSERT_EQ(layout.view.headings.entries.size(), 3u);
        ASSERT_EQ(layout.view.headingPages.size(), 3u);
        EXPECT_LT(layout.view.headingPages[0], layout.view.headingPages[1]);
        EXPECT_LT(layout.view.headingPages[1], layout.view.headingPages[2]);
    }
}

// Text set in code ends each line with one CR LF, whether its lines ended in LF or in CR LF.
TEST(ComposerPagination, TextSetInCodeKeepsOneLineEndPerLine) {
    DetachedLayout layout;
    layout.SetText(u"一\r\n二\n三");
    EXPECT_TRUE(layout.StoreText() == u"一\r\n二\r\n三\r\n");
}

// A named paper without a stored size (settings set in code) is laid out on that paper, not on pages
// without size (which once made thousands of empty pages).
TEST(ComposerPagination, ANamedPaperWithoutItsSizeLaysOutOnThatPaper) {
    for (int16_t sel = 0; sel <= 4; ++sel) {
        DetachedLayout layout;
        ASSERT_EQ(layout.LoadDocument(kStory), 0);
        layout.SetVertical(true);
        layout.ws.PageSizeSel = sel;
        layout.ws.PageSizeX = layout.ws.PageSizeY = 0;
        layout.Build();
        layout.Paginate();
        ASSERT_NE(layout.view.firstPage, nullptr) << sel;
        const PageFrame& first = *layout.view.firstPage;
        EXPECT_GT(first.right - first.left, 100) << sel;
        EXPECT_GT(first.bottom - first.top, 100) << sel;
        EXPECT_LT(layout.PageCount(), 20) << sel;
        EXPECT_EQ(layout.PagesText(), layout.StoreText()) << sel;
    }
}

// Laying the same document out twice in one view gives the same pages: nothing of the first run (cells,
// tab stops, selected fonts, headings) leaks into the second, and the device context gets back the font
// it held before each run.
TEST(ComposerPagination, RepeatedLayoutIsTheSame) {
    DetachedLayout layout;
    ASSERT_EQ(layout.LoadDocument(kStory), 0);
    layout.SetVertical(true);
    layout.ws.PageSizeSel = kPaperCustom;
    layout.ws.PageSizeX = 7.0;
    layout.ws.PageSizeY = 9.0;
    layout.Build();
    platform::gfx::HGDIOBJ held = platform::gfx::GetStockObject(platform::gfx::DEFAULT_GUI_FONT);
    platform::gfx::SelectObject(layout.paginator.dc, held);
    layout.Paginate();
    EXPECT_EQ(platform::gfx::SelectObject(layout.paginator.dc, held), held);
    const int32_t pages = layout.PageCount();
    const int64_t lines = layout.DisplayLineCount();
    layout.Paginate();
    EXPECT_EQ(platform::gfx::SelectObject(layout.paginator.dc, held), held);
    EXPECT_EQ(layout.PageCount(), pages);
    EXPECT_EQ(layout.DisplayLineCount(), lines);
    EXPECT_EQ(layout.view.headings.entries.size(), 3u);
}

} // namespace
} // namespace pageview
