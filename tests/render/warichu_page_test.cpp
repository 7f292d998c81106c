// Real layouts: a paragraph full of warichu keeps every column inside its page, because the rows are drawn
// as small as the layout measured them.
#include <gtest/gtest.h>

#include <string>

#include "pageview/detached_layout.h"
#include "pageview/page_draw_check.h"
#include "pageview/page_frame.h"

namespace render {
namespace {

std::u16string ParagraphWithWarichu() {
    std::u16string text;
    for (int i = 0; i < 12; ++i) {
        text += u"娘は初めて黄色い鑑札（［＃割り注］淫売婦の鑑札として町の役所が渡した黄色い紙［＃割り注終わ"
                u"り］）";
        text += u"をもって出かけて行ったのでございます。";
    }
    return text + u"\n";
}

TEST(WarichuPages, ColumnsWithWarichuStayOnTheirPages) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        pageview::DetachedLayout layout;
        layout.ws.DWriteFlag = 0;
        layout.ws.PageSizeSel = 7; // 10.5 x 14.8 cm
        layout.ws.PageUnit = 0;
        layout.ws.PageSizeX = 10.5;
        layout.ws.PageSizeY = 14.8;
        layout.ws.PageWay = 0;
        layout.SetVertical(vertical);
        layout.SetText(ParagraphWithWarichu());
        layout.Build();
        layout.Paginate();
        int pages = 0;
        for (pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
            ++pages;
            const pageview::PageInk ink = pageview::CheckPageInk(layout.view, *p, layout.ws);
            SCOPED_TRACE(::testing::Message() << "page " << pages << " outside " << ink.outsidePage);
            EXPECT_EQ(ink.outsidePage, 0);
            EXPECT_EQ(ink.linesInked, ink.linesWithText);
            EXPECT_GT(ink.insideAreas, 0);
        }
        EXPECT_GE(pages, 1);
    }
}

} // namespace
} // namespace render
