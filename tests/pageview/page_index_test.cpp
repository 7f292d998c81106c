#include "pageview/page_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "settings/scale_context.h"

namespace platform {
bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace platform

namespace pageview {
namespace {

// A view 600 px wide at 96 dpi with the main window's 0.125 cm page gap (5 px).
struct Surface {
    settings::ScaleContext scale;
    PageFormatList formats;
    PageView view;

    explicit Surface(int16_t direction, double sizeCm = 5.0) {
        settings::ConstructScaleContext(scale);
        settings::SetDeviceDpi(scale, 96, 96);
        PageFormat& f = AppendPageFormat(formats);
        SetPageFormatDefaults(f);
        SetPaperSize(f, sizeCm, sizeCm);
        f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 0.5;
        f.writingDirection = direction;
        ComputeTextAreaSize(f);
        view.scale = &scale;
        view.pageFormats = &formats;
        view.viewRect = {0, 0, 600, 400};
        view.pageGapX = view.pageGapY = 0.125;
    }

    PageFrame* Add(PageFormat* format = nullptr) {
        PageFrame* p = AppendPageFrame(view);
        p->format = format ? format : GetCurrentEntry(formats);
        PlaceCurrentPage(view, 0);
        return p;
    }
};

std::vector<platform::Rect> Rects(const PageView& view) {
    std::vector<platform::Rect> out;
    for (const PageFrame* p = view.firstPage; p; p = p->next)
        out.push_back({p->left, p->top, p->right, p->bottom});
    return out;
}

TEST(PageView, NewViewIsEmpty) {
    PageView view;
    EXPECT_EQ(view.firstPage, nullptr);
    EXPECT_EQ(view.pageCount, 0);
    for (int i = 0; i < kBookmarkSlots; ++i) {
        EXPECT_EQ(view.bookmarks[i].position, -1);
        EXPECT_EQ(view.bookmarks[i].page, 0);
        EXPECT_EQ(view.bookmarks[i].name[0], u'\0');
        EXPECT_EQ(view.bookmarkTags[i], -1);
    }
    for (const render::AnimationSlot& slot : view.animations.slots) {
        EXPECT_EQ(slot.key, -1);
        EXPECT_EQ(slot.drawn, 0);
        EXPECT_TRUE(slot.frames.empty());
    }
    EXPECT_EQ(view.animations.timerStarted, 0);
    ASSERT_NE(view.fontSets, nullptr);
    EXPECT_EQ(view.fontSets->head, nullptr);
    EXPECT_TRUE(view.headings.entries.empty());
    EXPECT_GE(view.headings.entries.capacity(), size_t{compose::HeadingTable::kMaxEntries});
    int32_t number = 7;
    EXPECT_EQ(FindPageAtPosition(view, {0, 0}, {0, 0}, number), nullptr);
    EXPECT_EQ(GetNextPageScroll(view, {0, 0}), 0);
    EXPECT_EQ(GetPrevPageScroll(view, {0, 0}), 0);
}

TEST(PageIndex, HorizontalRowsFillFromTheLeft) {
    Surface s(0);
    for (int i = 0; i < 4; ++i)
        s.Add();
    EXPECT_EQ(GetPageGapPixels(s.view).x, 5);
    EXPECT_EQ(Rects(s.view),
              (std::vector<platform::Rect>{
                  {0, 0, 189, 189}, {194, 0, 383, 189}, {388, 0, 577, 189}, {0, 194, 189, 383}}));
    EXPECT_EQ(s.view.pageCount, 4);
    EXPECT_EQ(s.view.layoutExtent, 577);
    EXPECT_EQ(s.view.pagesPlaced, 1);
    // The area of a placed page is laid out inside it.
    EXPECT_EQ(s.view.firstPage->next->firstArea->left, 194 + 19);
}

TEST(PageIndex, VerticalRowsFillFromTheRight) {
    Surface s(1);
    for (int i = 0; i < 4; ++i)
        s.Add();
    EXPECT_EQ(Rects(s.view),
              (std::vector<platform::Rect>{
                  {388, 0, 577, 189}, {194, 0, 383, 189}, {0, 0, 189, 189}, {388, 194, 577, 383}}));
    EXPECT_EQ(s.view.layoutExtent, 577);
}

TEST(PageIndex, ScrollBarWidthNarrowsTheRow) {
    Surface s(0);
    s.view.vScrollBarWidth = 30; // 577 + 5 + 189 > 570: the third page still fits, a fourth never did
    s.view.viewRect.right = 606;
    for (int i = 0; i < 3; ++i)
        s.Add();
    EXPECT_EQ(Rects(s.view)[2].top, 194);
    s.view.vScrollBarShown = 1; // a shown bar is already outside the client area
    RepositionPages(s.view);
    EXPECT_EQ(Rects(s.view)[2].top, 0);
}

// A page that ends exactly at the page area's right edge still belongs to the row; one pixel less and
// it starts the next row (from the left in horizontal writing, from the right in vertical writing).
TEST(PageIndex, APageEndingAtTheRightEdgeStaysInTheRow) {
    for (int16_t direction : {0, 1}) {
        for (int32_t right : {577, 576}) {
            SCOPED_TRACE(::testing::Message() << "direction " << direction << ", right edge " << right);
            Surface s(direction);
            s.view.viewRect.right = right;
            for (int i = 0; i < 3; ++i)
                s.Add();
            EXPECT_EQ(Rects(s.view)[2].top, right == 577 ? 0 : 194);
        }
    }
}

TEST(PageIndex, AnotherFormatOrDirectionStartsARow) {
    Surface s(1);
    PageFormat other = *GetCurrentEntry(s.formats); // same geometry, another record
    s.Add();
    s.Add(&other);
    EXPECT_EQ(Rects(s.view)[1].top, 194);

    Surface h(0);
    PageFormat vertical = *GetCurrentEntry(h.formats);
    vertical.writingDirection = 1;
    h.Add();
    h.Add(&vertical);
    EXPECT_EQ(Rects(h.view)[1].top, 194);
}

TEST(PageIndex, MarginSwapOnEvenPages) {
    Surface s(0);
    PageFormat& f = *GetCurrentEntry(s.formats);
    f.MargineSwap = 1;
    f.PageMargineLeft = 1.0;
    ComputeTextAreaSize(f);
    for (int i = 0; i < 4; ++i)
        s.Add();
    std::vector<int32_t> inset;
    for (const PageFrame* p = s.view.firstPage; p; p = p->next)
        inset.push_back(p->firstArea->left - p->left);
    EXPECT_EQ(inset, (std::vector<int32_t>{38, 19, 38, 19}));
}

TEST(PageIndex, FindPageAtPosition) {
    Surface s(0);
    for (int i = 0; i < 5; ++i)
        s.Add(); // rows: pages 1-3 bottom 189, pages 4-5 bottom 383
    int32_t n = 0;
    EXPECT_EQ(FindPageAtPosition(s.view, {0, -50}, {0, 0}, n), s.view.firstPage);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(FindPageAtPosition(s.view, {0, 100}, {0, 0}, n), s.view.firstPage);
    // On the second row's bottom edge: the row above.
    EXPECT_EQ(FindPageAtPosition(s.view, {0, 383}, {0, 0}, n), s.view.firstPage);
    EXPECT_EQ(n, 1);
    // Past the first row's bottom: the first page of the second row.
    PageFrame* fourth = s.view.firstPage->next->next->next;
    EXPECT_EQ(FindPageAtPosition(s.view, {0, 384}, {0, 0}, n), fourth);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(FindPageAtPosition(s.view, {0, 200}, {0, 194}, n), fourth); // scrolled by a row
}

// Over many rows, at every pixel and at two scroll positions, the search gives what a walk along the
// pages gives: the first page of the last row that ends above the point, else the first page.
TEST(PageIndex, FindPageAtPositionAgreesWithAWalkOverManyRows) {
    Surface s(0);
    for (int i = 0; i < 40; ++i)
        s.Add(); // 14 rows, the last of one page
    for (int32_t scroll : {0, 97}) {
        for (int32_t y = -10; y <= s.view.pageIndex.back().bottom + 10; ++y) {
            const PageFrame* expected = s.view.firstPage;
            int32_t expectedNumber = 1, number = 1;
            const PageFrame* rowStart = s.view.firstPage;
            int32_t rowNumber = 1;
            for (const PageFrame* p = s.view.firstPage; p; p = p->next, ++number) {
                if (p->top != rowStart->top) {
                    rowStart = p;
                    rowNumber = number;
                }
                if (p->bottom - scroll < y) {
                    expected = rowStart;
                    expectedNumber = rowNumber;
                }
            }
            int32_t found = 0;
            ASSERT_EQ(FindPageAtPosition(s.view, {0, y}, {0, scroll}, found), expected)
                << "y " << y << " scroll " << scroll;
            ASSERT_EQ(found, expectedNumber) << "y " << y << " scroll " << scroll;
        }
    }
}

TEST(PageIndex, RowSteps) {
    Surface s(0);
    for (int i = 0; i < 5; ++i)
        s.Add();
    EXPECT_EQ(GetNextPageScroll(s.view, {0, 0}), 194);
    EXPECT_EQ(GetNextPageScroll(s.view, {0, 194}), 0); // last row
    EXPECT_EQ(GetPrevPageScroll(s.view, {0, 194}), 194);
    EXPECT_EQ(GetPrevPageScroll(s.view, {0, 250}), 56); // back to the top of the row partly shown
    EXPECT_EQ(GetPrevPageScroll(s.view, {0, 0}), 0);
}

// A page touching the page area by its edge counts as in view: its top or left at the area's far edge,
// or its bottom or right one pixel before the area's near edge. One pixel further it is out of view.
TEST(PageIndex, PageAtTheEdgeOfTheAreaIsInView) {
    Surface s(0);
    s.Add();
    const PageFrame& p = *s.view.firstPage;
    const PageArea a = GetPageArea(s.view);
    struct Case {
        const char* what;
        platform::Point scroll;
        bool visible;
    } cases[] = {
        {"top at the bottom", {0, p.top - a.bottom}, true},
        {"top below the bottom", {0, p.top - a.bottom - 1}, false},
        {"bottom one above the top", {0, p.bottom - a.top + 1}, true},
        {"bottom two above the top", {0, p.bottom - a.top + 2}, false},
        {"left at the right", {p.left - a.right, 0}, true},
        {"left past the right", {p.left - a.right - 1, 0}, false},
        {"right one before the left", {p.right - a.left + 1, 0}, true},
        {"right two before the left", {p.right - a.left + 2, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsPageVisible(s.view, p, c.scroll), c.visible);
    }
}

TEST(PageIndex, GrowsPastTenThousandPagesKeepingEntries) {
    Surface s(0, 1.0);
    s.view.viewRect.right = 40; // one page a row
    for (size_t i = 0; i < kPageIndexFirstCapacity; ++i)
        s.Add();
    std::vector<PageIndexEntry> before = s.view.pageIndex;
    EXPECT_EQ(s.view.pageIndex.capacity(), kPageIndexFirstCapacity);
    s.Add();
    EXPECT_EQ(s.view.pageCount, 10001);
    EXPECT_GE(s.view.pageIndex.capacity(), kPageIndexMaxPages);
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(s.view.pageIndex[i].bottom, before[i].bottom);
        ASSERT_EQ(s.view.pageIndex[i].page, before[i].page);
    }
    EXPECT_EQ(s.view.pageIndex.back().page, s.view.lastPage);
}

TEST(PageIndex, RepositionKeepsTheCurrentPage) {
    Surface s(0);
    for (int i = 0; i < 4; ++i)
        s.Add();
    PageFrame* current = s.view.firstPage->next;
    s.view.currentPage = current;
    GetCurrentEntry(s.formats)->dpiX = GetCurrentEntry(s.formats)->dpiY = 192;
    RepositionPages(s.view);
    EXPECT_EQ(s.view.currentPage, current);
    EXPECT_EQ(Rects(s.view)[0].right, 378);
    EXPECT_EQ(Rects(s.view)[1].top, 387); // two pages of 378 do not fit in 600; the gap is 9 px now
    EXPECT_EQ(s.view.pageCount, 4);
}

} // namespace
} // namespace pageview
