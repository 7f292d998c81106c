#include "pageview/view_position.h"

#include <gtest/gtest.h>

#include "compose/display_line.h"
#include "pageview/bookmarks.h"
#include "pageview/page_index.h"
#include "support/scripted_composer.h"

namespace pageview {
namespace {

using testing::PaginationBench;

std::vector<std::u16string> Numbered(int n) {
    std::vector<std::u16string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(u"行" + std::u16string(1, static_cast<char16_t>(u'Ａ' + i % 26)));
    return out;
}

// One page a row: 10 cm pages (378 px) in a view 400 px wide and high.
void OnePageARow(PaginationBench& b) {
    b.view.viewRect = {0, 0, 400, 400};
    RepositionPages(b.view);
}

// The page holding position: its own position is at or before it and the next page's after it.
bool Holds(const PageFrame* page, int64_t position) {
    if (!page || PagePosition(*page) > position) return false;
    for (const PageFrame* n = page->next; n; n = n->next) {
        int64_t p = PagePosition(*n);
        if (p >= 0) return p > position;
    }
    return true;
}

TEST(ViewPosition, RelayoutKeepsTheReadingPosition) {
    PaginationBench b(10, 10);
    b.SetText(Numbered(40));
    b.Paginate();
    OnePageARow(b);
    platform::Point scroll{0, 0};
    GoToPosition(b.view, MakePosition(0, 19, 0), scroll);
    EXPECT_TRUE(Holds(b.view.currentPage, MakePosition(0, 19, 0)));
    int32_t number = 0;
    int64_t end = 0;
    int64_t top = GetTopPosition(b.view, scroll, number, end);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(top, MakePosition(0, 16, 0));
    EXPECT_EQ(end, MakePosition(0, 32, 0)); // page 4 still shows; page 5 starts below the view

    // Larger areas hold more lines: the same character now lies on another page.
    SetPaperSize(b.Format(), 13, 13);
    ComputeTextAreaSize(b.Format());
    b.Paginate();
    OnePageARow(b);
    b.view.viewRect = {0, 0, 600, 500};
    RepositionPages(b.view);
    GoToPosition(b.view, top, scroll);
    EXPECT_TRUE(Holds(b.view.currentPage, top));
    EXPECT_EQ(scroll.y, b.view.currentPage->top);
}

TEST(ViewPosition, BlankPagesReadAsTheTextBeforeThem) {
    PaginationBench b(10, 10);
    b.SetText({u"甲", u"［＃改丁］", u"乙"}); // page 2 is blank
    b.Paginate();
    ASSERT_EQ(b.PageCount(), 3);
    OnePageARow(b);
    platform::Point scroll{0, b.Page(2)->top};
    int32_t number = 0;
    int64_t end = 0;
    int64_t top = GetTopPosition(b.view, scroll, number, end);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(top, LineEndPosition(*b.Page(1)->firstArea->lastLine)); // right behind page 1's last line
    GoToPosition(b.view, top, scroll);
    EXPECT_EQ(b.view.currentPage, b.Page(1));            // not the blank page
    GoToPosition(b.view, MakePosition(0, 0, 1), scroll); // inside the text of page 1
    EXPECT_EQ(b.view.currentPage, b.Page(1));
    GoToPosition(b.view, MakePosition(0, 2, 0), scroll);
    EXPECT_EQ(b.view.currentPage, b.Page(3));
    GoToPosition(b.view, MakePosition(9, 0, 0), scroll);
    EXPECT_EQ(b.view.currentPage, b.Page(3));
}

TEST(ViewPosition, LineNumbersMapToPages) {
    PaginationBench b(10, 10);
    std::vector<std::u16string> text = Numbered(30);
    text[5] = std::u16string(40, u'長'); // five display lines: line 7 begins mid-page
    b.SetText(text);
    b.Paginate();
    OnePageARow(b);
    for (int32_t n : {1, 2, 6, 7, 12, 30}) {
        int64_t pos = LineNumberToTextPosition(b.view, n);
        EXPECT_EQ(pos, MakePosition(0, n - 1, 0)) << "line " << n;
        platform::Point scroll{0, 0};
        GoToPosition(b.view, pos, scroll);
        EXPECT_TRUE(Holds(b.view.currentPage, pos)) << "line " << n;
        EXPECT_LE(GetTopLineNumber(b.view), n);
    }
    b.view.currentPage = b.Page(2);
    EXPECT_EQ(GetTopLineNumber(b.view), 6); // page 1: lines 1-5 and three rows of line 6
    EXPECT_EQ(LineNumberToTextPosition(b.view, 999),
              LineEndPosition(*b.Page(b.PageCount())->firstArea->lastLine) - 1);
}

TEST(ViewPosition, LineBreaksCountOnce) {
    PaginationBench b(10, 10);
    b.SetText({u"一\r\n", u"二\r", u"三\n", u"四\r\n", u"五"});
    b.Paginate();
    ASSERT_EQ(b.PageCount(), 1);
    EXPECT_EQ(LineNumberToTextPosition(b.view, 4), MakePosition(0, 3, 0));
    EXPECT_EQ(LineNumberToTextPosition(b.view, 5), MakePosition(0, 4, 0));
    AppendPageFrame(b.view)->format = &b.Format(); // an empty page after it
    b.view.currentPage = b.Page(2);
    EXPECT_EQ(GetTopLineNumber(b.view), 6);
}

// A stored line can hold several source lines (text is stored in pieces of a fixed size): a line that
// begins inside one begins after the break that ends the line before, whatever that break is.
TEST(ViewPosition, ALineInsideAStoredLineBeginsAfterTheBreakBeforeIt) {
    PaginationBench b(10, 10);
    b.SetText({u"一\r二\n三\r\n四", u"五"}); // the first stored line ends in CR LF as well
    b.Paginate();
    const struct {
        int32_t n;
        int64_t position;
    } cases[] = {
        {2, MakePosition(0, 0, 2)}, // after a CR alone
        {3, MakePosition(0, 0, 4)}, // after an LF alone
        {4, MakePosition(0, 0, 7)}, // after a CR LF pair, not between its two units
        {5, MakePosition(0, 1, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineNumberToTextPosition(b.view, c.n), c.position) << "line " << c.n;

    // The CR that ends line 1 is the last unit of page 1 (eight rows of eight): line 2 is on page 2.
    b.SetText({std::u16string(63, u'あ') + u"\r" + std::u16string(5, u'い')});
    b.Paginate();
    OnePageARow(b);
    ASSERT_EQ(b.PageCount(), 2);
    const int64_t second = LineNumberToTextPosition(b.view, 2);
    EXPECT_EQ(second, MakePosition(0, 0, 64));
    platform::Point scroll{0, 0};
    GoToPosition(b.view, second, scroll);
    EXPECT_EQ(b.view.currentPage, b.Page(2));
}

TEST(ViewPosition, HeadingAndBookmarkPages) {
    PaginationBench b(10, 10);
    std::vector<std::u16string> text = Numbered(8);
    text[0] = u"［＃見出し1］冒頭"; // page 1, first character
    text[3] = u"［＃見出し2］途中"; // page 1, middle
    text.push_back(u"［＃見出し1］二頁");
    for (auto& l : Numbered(3))
        text.push_back(l);
    b.SetText(text);
    b.view.bookmarks[0].position = static_cast<int32_t>(MakePosition(0, 8, 0));  // start of page 2
    b.view.bookmarks[1].position = static_cast<int32_t>(MakePosition(0, 10, 0)); // inside the last page
    b.view.bookmarks[2].position = static_cast<int32_t>(MakePosition(0, 2, 0));
    b.Paginate();
    ASSERT_EQ(b.PageCount(), 2);
    EXPECT_EQ(b.view.headingPages, (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(b.view.bookmarks[0].page, 2);
    EXPECT_EQ(b.view.bookmarks[1].page, 2); // the last page's number, not unassigned
    EXPECT_EQ(b.view.bookmarks[2].page, 1);
    EXPECT_EQ(b.view.bookmarks[3].page, -99); // free slots are marked unassigned
    EXPECT_EQ(b.view.headingsInOrder, 3);

    b.view.coverPages = 2;
    AssignHeadingPages(b.view);
    EXPECT_EQ(b.view.headingPages, (std::vector<int32_t>{-1, -1, 0}));
}

TEST(ViewPosition, CurrentHeadingIgnoresHeadingsOutOfOrder) {
    PaginationBench b(10, 10);
    b.SetText(Numbered(30));
    b.Paginate();
    OnePageARow(b);
    b.view.viewRect.bottom = 380; // one page starts in the view at a time
    b.view.headings.Add(2, static_cast<int32_t>(MakePosition(0, 0, 0)), u"a");
    b.view.headings.Add(2, static_cast<int32_t>(MakePosition(0, 9, 0)), u"b");
    b.view.headings.Add(2, static_cast<int32_t>(MakePosition(0, 1, 0)), u"c"); // falls back
    AssignHeadingPages(b.view);
    EXPECT_EQ(b.view.headingsInOrder, 2);
    EXPECT_EQ(FindHeadingForCurrentPage(b.view, {0, 0}), 0);
    EXPECT_EQ(FindHeadingForCurrentPage(b.view, {0, b.Page(2)->top}), 1);
    EXPECT_EQ(FindHeadingForCurrentPage(b.view, {0, b.Page(4)->top}), 1);
}

TEST(ViewPosition, StepsUpdatesAndPoints) {
    PaginationBench b(10, 10);
    b.SetText(Numbered(30));
    b.Paginate();
    OnePageARow(b);
    b.view.currentPage = b.Page(2);
    platform::Point change{9, 9};
    EXPECT_FALSE(StepPage(b.view, 0, change, {0, 0}));
    EXPECT_EQ(b.view.currentPage, b.Page(3)); // the same format
    EXPECT_EQ(change.y, -b.Page(3)->top);
    b.view.currentPage = b.view.lastPage;
    EXPECT_FALSE(StepPage(b.view, 0, change, {0, 0}));
    EXPECT_EQ(change.y, 0);
    EXPECT_EQ(b.view.currentPage, b.view.lastPage);

    uint8_t changed = 0;
    UpdateCurrentPage(b.view, {0, b.Page(2)->top + 100}, changed); // page 2 shows 283 px, page 3 the rest
    EXPECT_EQ(b.view.currentPage, b.Page(2));
    EXPECT_EQ(changed, 1);
    UpdateCurrentPage(b.view, {0, b.Page(2)->top + 300}, changed);
    EXPECT_EQ(b.view.currentPage, b.Page(3));

    float fraction[2] = {};
    PageFrame* hit = FindPageAtPoint(b.view, {0, 0}, {189, 189}, fraction, nullptr);
    EXPECT_EQ(hit, b.Page(1));
    EXPECT_NEAR(fraction[0], 0.5, 0.01);
    EXPECT_EQ(FindPageAtPoint(b.view, {0, 0}, {390, 10}, fraction, nullptr), nullptr);
}

TEST(ViewPosition, AnchorsAndSelections) {
    PaginationBench b(10, 10);
    b.SetText(Numbered(20));
    b.Paginate();
    OnePageARow(b);
    compose::DisplayLine& line = *b.Page(2)->firstArea->firstLine;
    compose::WorkBuffer buffer{};
    std::u16string_view id = u"ch2";
    std::copy(id.begin(), id.end(), buffer.begin());
    compose::AddMarkRange(line, buffer, compose::kMarkAnchor, 0, 1, 0, 3);
    platform::Point scroll{0, 0};
    EXPECT_FALSE(GoToAnchor(b.view, u"ch", scroll));
    EXPECT_TRUE(GoToAnchor(b.view, u"ch2", scroll));
    EXPECT_EQ(b.view.currentPage, b.Page(2));
    EXPECT_EQ(b.view.currentPageNumber, 2);
    EXPECT_EQ(scroll.y, b.Page(2)->top);

    EXPECT_FALSE(HasSelectedRanges(b.view));
    line.selectionRanges = std::make_unique<compose::SelectionRange>();
    EXPECT_TRUE(HasSelectedRanges(b.view));
    ClearSelectionRanges(b.view);
    EXPECT_FALSE(HasSelectedRanges(b.view));
}

TEST(ViewPosition, BookmarkAtTheTopOfTheView) {
    PaginationBench b(10, 10);
    b.SetText(Numbered(30));
    b.Paginate();
    OnePageARow(b);
    platform::Point scroll{0, b.Page(3)->top};
    int32_t number = 0;
    int64_t end = 0;
    int64_t top = GetTopPosition(b.view, scroll, number, end);
    EXPECT_EQ(AddBookmark(b.view, top, number), kBookmarkStored);
    EXPECT_EQ(b.view.bookmarks[0].page, 3);
    EXPECT_EQ(AddBookmark(b.view, top, number), kBookmarkStored);
    EXPECT_EQ(b.view.bookmarks[1].position, -1);
}

// While a layout runs, the view at a position is offered once every page it shows is laid out (the page
// the layout fills next lies below it), and then as the whole layout shows it; a view reaching the
// last page waits for the end. Blank pages count as laid out.
TEST(ViewPosition, AViewIsOfferedOnceItsPagesAreLaidOut) {
    struct Case {
        const char* name;
        std::vector<std::u16string> text;
        int line;
        int offeredWhenFilling; // the page being filled when the view is first offered, 0: never
    };
    std::vector<std::u16string> blank = Numbered(40);
    blank.insert(blank.begin() + 8, u"［＃改丁］"); // page 2 ends early, page 3 stays blank
    const Case cases[] = {
        {"the first page", Numbered(40), 0, 3},
        {"a page in the middle", Numbered(40), 19, 5},
        {"the last page", Numbered(40), 38, 0},
        {"the page before a blank page", blank, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaginationBench b(10, 10);
        b.SetText(c.text);
        b.view.viewRect = {0, 0, 400, 400}; // one page a row: a page and the top of the next in view
        const int64_t position = MakePosition(0, c.line, 0);
        const PageFrame* offered = nullptr;
        platform::Point offeredScroll{};
        int filling = 0, calls = 0;
        b.paginator.hooks.pageFilled = [&] {
            ++calls;
            const PageFrame& next = *b.view.currentPage;
            EXPECT_EQ(&next, b.view.lastPage);
            EXPECT_EQ(PagePosition(next), -1); // nothing laid out on it yet
            platform::Point scroll{0, 0};
            const PageFrame* shown = LaidOutViewAt(b.view, position, next, scroll);
            if (!shown) {
                EXPECT_EQ(scroll.y, 0);
                return;
            }
            if (!offered) {
                offered = shown;
                offeredScroll = scroll;
                filling = b.PageCount();
            }
        };
        b.Paginate();
        int textPages = 0; // a blank page is appended without being filled
        for (const PageFrame* p = b.view.firstPage; p; p = p->next)
            textPages += PagePosition(*p) >= 0 ? 1 : 0;
        EXPECT_EQ(calls, textPages - 1);
        EXPECT_EQ(filling, c.offeredWhenFilling);
        if (!c.offeredWhenFilling) continue;
        platform::Point scroll{0, 0};
        GoToPosition(b.view, position, scroll);
        EXPECT_EQ(offered, b.view.currentPage);
        EXPECT_EQ(offeredScroll.y, scroll.y);
    }
}

} // namespace
} // namespace pageview
