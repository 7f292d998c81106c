// Real layouts drawn with GDI: every page with text has ink inside its text areas and none outside the
// page, in both writing directions and with several column patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw_check.h"
#include "pageview/page_frame.h"
#include "platform/base/strings.h"

namespace pageview {
namespace {

const std::u16string kLighthouse = platform::Utf8ToUtf16(REKTA_FIXTURES "/pageview/lighthouse_winter.txt");
// A page whose lines are centred across the area from a note after its first line.
const std::u16string kCentred = platform::Utf8ToUtf16(REKTA_FIXTURES "/pageview/centred_midpage.txt");

TEST(PageInk, EveryPageWithTextIsInkedInsideItsAreasOnly) {
    struct Case {
        bool vertical;
        int16_t pattern;
    };
    for (const Case c : {Case{true, 0}, Case{false, 0}, Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.vertical ? "vertical" : "horizontal") << " pattern " << c.pattern);
        DetachedLayout layout;
        layout.ws.DWriteFlag = 0;
        layout.ws.PageSizeSel = 7; // 10.5 x 14.8 cm
        layout.ws.PageUnit = 0;
        layout.ws.PageSizeX = 10.5;
        layout.ws.PageSizeY = 14.8;
        layout.ws.PageWay = 0;
        layout.ws.Pattern = c.pattern;
        layout.SetVertical(c.vertical);
        ASSERT_EQ(layout.LoadDocument(kLighthouse), 0);
        layout.Build();
        layout.Paginate();
        int pages = 0, withText = 0;
        for (PageFrame* p = layout.view.firstPage; p; p = p->next) {
            ++pages;
            const PageInk ink = CheckPageInk(layout.view, *p, layout.ws);
            SCOPED_TRACE(testing::Message()
                         << "page " << pages << " inside " << ink.insideAreas << " elsewhere "
                         << ink.elsewhereOnPage << " outside " << ink.outsidePage << " lines "
                         << ink.linesInked << "/" << ink.linesWithText);
            EXPECT_EQ(ink.outsidePage, 0);
            EXPECT_EQ(ink.linesInked, ink.linesWithText);
            if (ink.hasText) {
                ++withText;
                EXPECT_GT(ink.insideAreas, 0);
            }
        }
        EXPECT_GE(withText, 3); // the forced page start and the long second part give several pages
    }
}

TEST(PageInk, EmptyPagesAndPagesOfBlanksNeedNoInk) {
    DetachedLayout layout;
    layout.ws.DWriteFlag = 0;
    layout.SetVertical(true);
    layout.SetText(u"　　\n［＃改ページ］\n本文");
    layout.Build();
    layout.Paginate();
    ASSERT_NE(layout.view.firstPage, nullptr);
    const PageInk blank = CheckPageInk(layout.view, *layout.view.firstPage, layout.ws);
    EXPECT_FALSE(blank.hasText);
    EXPECT_TRUE(blank.Sound());
    ASSERT_NE(layout.view.firstPage->next, nullptr);
    const PageInk text = CheckPageInk(layout.view, *layout.view.firstPage->next, layout.ws);
    EXPECT_TRUE(text.hasText);
    EXPECT_GT(text.insideAreas, 0);
    EXPECT_TRUE(text.Sound());
}

// The lines after a mid-page centring note are drawn shifted across the area; the check looks for them
// where they were drawn, and still catches two of them drawn over each other.
TEST(PageInk, CentredLinesAreLookedForWhereTheyAreDrawn) {
    for (const bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        DetachedLayout layout;
        layout.ws.DWriteFlag = 0;
        layout.SetVertical(vertical);
        ASSERT_EQ(layout.LoadDocument(kCentred), 0);
        layout.Build();
        layout.Paginate();
        // The centred page is the one with the rule line; its lines of text, in order.
        PageFrame* centred = nullptr;
        std::vector<compose::DisplayLine*> withText;
        for (PageFrame* p = layout.view.firstPage; p; p = p->next) {
            const PageInk ink = CheckPageInk(layout.view, *p, layout.ws);
            SCOPED_TRACE(testing::Message() << "lines " << ink.linesInked << "/" << ink.linesWithText
                                            << " outside " << ink.outsidePage);
            EXPECT_TRUE(ink.Sound());
            std::vector<compose::DisplayLine*> lines;
            for (const TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
                uint32_t state = a->startRangeState;
                for (compose::DisplayLine* l = a->firstLine.get(); l; l = LineAfter(*l)) {
                    geometry::LineTextBuffer text;
                    geometry::CopyLineText(*l, text, {}, state);
                    if (text.text.find_first_not_of(u" \u3000\r\n") != std::u16string::npos)
                        lines.push_back(l);
                    if (text.text.find(u"――") != std::u16string::npos) centred = p;
                }
            }
            if (centred == p) withText = lines;
        }
        ASSERT_NE(centred, nullptr);
        ASSERT_GE(withText.size(), 3u);

        // Move the last line of text onto the one before it: that line's band is left empty.
        compose::DisplayLine* last = withText.back();
        compose::DisplayLine* before = withText[withText.size() - 2];
        ASSERT_EQ(LineAfter(*before), last);
        last->position = before->position;
        const PageInk overdrawn = CheckPageInk(layout.view, *centred, layout.ws);
        EXPECT_FALSE(overdrawn.Sound());
    }
}

} // namespace
} // namespace pageview
