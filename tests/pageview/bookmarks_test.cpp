/*
 * Checks bookmark slots, the page number entry and the author line of a title page on hand-filled
 * objects, with no layout run. PrepareGoToPage derives the range from the view, StepGoToPage and
 * ConfirmGoToPage keep a number inside it, and ApplyGoToPage turns a number into a page and a
 * scroll offset. Numbers shown to the user leave out the cover pages, so with two covers the first
 * page is -1 and the third is 1.
 */
#include "pageview/bookmarks.h"

#include <gtest/gtest.h>

#include "pageview/page_view.h"
#include "pageview/title_page.h"
#include "pageview/view_position.h"

namespace pageview {
namespace {

// The positions differ from each other and from the 5 that is added later, because a position
// already held gets no new slot.
void Use(PageView& view, std::initializer_list<int> slots) {
    for (int i : slots)
        view.bookmarks[i].position = 1000 + i;
}

TEST(Bookmarks, SlotChoice) {
    struct Case {
        std::initializer_list<int> used;
        std::initializer_list<int> freed;
        int result;
        int slot; // where the new bookmark lands, -1 none
    } cases[] = {
        {{}, {}, kBookmarkStored, 0},
        {{0, 1, 2}, {1}, kBookmarkStored, 3},    // appended behind the last used slot
        {{0, 1, 2, 9}, {1}, kBookmarkStored, 1}, // the tenth is taken: the first gap
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, kBookmarksFull, -1},
    };
    for (const Case& c : cases) {
        PageView view;
        Use(view, c.used);
        // A position of -1 marks a slot as free.
        for (int i : c.freed)
            view.bookmarks[i].position = -1;
        EXPECT_EQ(AddBookmark(view, 5, 4), c.result);
        for (int i = 0; i < kBookmarkSlots; ++i) {
            if (i == c.slot) {
                EXPECT_EQ(view.bookmarks[i].position, 5);
                EXPECT_EQ(view.bookmarks[i].page, 4);
            } else {
                // The other slots are checked too, so a bookmark written twice or into the wrong
                // gap is noticed.
                EXPECT_NE(view.bookmarks[i].position, 5) << "slot " << i;
            }
        }
    }
}

TEST(Bookmarks, SamePositionAndCoverPagesAndWidePositions) {
    PageView view;
    view.coverPages = 2;
    view.bookmarks[3].position = 77;
    view.bookmarks[3].name[0] = u'x';
    // A position that is already held reports the same success as a new one.
    EXPECT_EQ(AddBookmark(view, 77, 9), kBookmarkStored);
    EXPECT_EQ(view.bookmarks[4].position, -1); // nothing added
    EXPECT_EQ(AddBookmark(view, 78, 5), kBookmarkStored);
    EXPECT_EQ(view.bookmarks[4].position, 78);
    // The stored page leaves out the covers: 5 - 2 = 3.
    EXPECT_EQ(view.bookmarks[4].page, 3);
    EXPECT_EQ(view.bookmarks[3].name[0], u'x');
    // A position past 32 bits is never stored as a wrapped value.
    EXPECT_EQ(AddBookmark(view, MakePosition(2048, 0, 0), 1), kBookmarkNotStorable);
    EXPECT_EQ(view.bookmarks[5].position, -1);
    // 2047 * 2^20 + 1023 * 2^10 + 1023 = 2^31 - 1, the last position that fits; 2048 in the first
    // part is already one too many.
    EXPECT_EQ(StoredPosition(MakePosition(2047, 1023, 1023)), INT32_MAX);
}

TEST(GoToPage, RangeWithCoverPages) {
    PageView view;
    view.coverPages = 2;
    view.pageCount = 5;
    view.currentPageNumber = 3;
    // With two covers, current page 3 becomes 1, and the range 1 to 5 becomes -1 to 3.
    GoToPageParams p = PrepareGoToPage(view);
    EXPECT_EQ(p.value, 1);
    EXPECT_EQ(p.minPage, -1);
    EXPECT_EQ(p.maxPage, 3);

    int32_t shown = 0;
    // A delta of -1 raises the number and 1 lowers it. The step starts from the text passed in,
    // not from p.value, which is still 1 here.
    EXPECT_TRUE(StepGoToPage(p, u"3", -1, shown)); // up at the top stays
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(StepGoToPage(p, u"-1", 1, shown)); // down at the bottom stays
    EXPECT_EQ(shown, -1);
    EXPECT_FALSE(StepGoToPage(p, u"2a", -1, shown));
    EXPECT_EQ(p.invalid, 1);
    EXPECT_FALSE(ConfirmGoToPage(p));

    // While invalid is set, confirming is refused; once it is cleared, a number out of range is
    // accepted and moved to the nearest end.
    p.invalid = 0;
    p.value = 99;
    EXPECT_TRUE(ConfirmGoToPage(p));
    EXPECT_EQ(p.result, 3);
    p.value = -40;
    EXPECT_TRUE(ConfirmGoToPage(p));
    EXPECT_EQ(p.result, -1);
}

TEST(GoToPage, NumberText) {
    struct Case {
        const char16_t* text;
        int32_t value;
        bool invalid;
    } cases[] = {{u"", 0, false},
                 {u"12", 12, false},
                 {u"-3", -3, false},
                 {u"12a", 12, true},
                 {u"a", 0, true},
                 {u"  7", 7, false},
                 {u"99999999999", INT32_MAX, false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so the parser must write it in both cases.
        bool invalid = !c.invalid;
        EXPECT_EQ(ParsePageNumberText(c.text, invalid), c.value);
        EXPECT_EQ(invalid, c.invalid);
    }
}

TEST(GoToPage, ApplyShowsThePageOfTheIndex) {
    PageView view;
    view.coverPages = 2;
    view.pageAreaOffsetY = 5;
    PageFrame pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i].top = 5 + 100 * i;
        view.pageIndex.push_back({pages[i].top + 90, &pages[i]});
    }
    view.pageCount = 5;
    int32_t scroll = -1;
    // Number 1 plus two covers is the third page, pages[2]. Its top of 205 less the area offset of
    // 5 gives the scroll of 200. Number 4 would be the sixth of five pages and is refused.
    EXPECT_TRUE(ApplyGoToPage(view, 1, scroll));
    EXPECT_EQ(view.currentPage, &pages[2]);
    EXPECT_EQ(view.currentPageNumber, 3);
    EXPECT_EQ(scroll, 200);
    EXPECT_FALSE(ApplyGoToPage(view, 4, scroll));
}

TEST(TitlePage, AuthorLine) {
    struct Case {
        std::vector<std::u16string> lines;
        // The zero-based index of the author's line. Lines at the end that name a translator,
        // editor or reviser are passed over, but never back to the title: 題, 甲譯, 乙編 gives 1, not
        // 0. Fewer than two lines, or nine, make no title page.
        int want;
    } cases[] = {
        {{u"題", u"著者"}, 1},
        {{u"題", u"著者", u"某訳"}, 1},
        {{u"題", u"副題", u"著者", u"某編", u"某校訂"}, 2},
        {{u"題", u"甲譯", u"乙編"}, 1},
        {{u"題", u"副題", u"著者"}, 2},
        {{}, kNotATitlePage},
        {{u"題"}, kNotATitlePage},
        {{u"題", u"副題", u"著者", u"甲訳", u"乙譯", u"丙編", u"丁校訂", u"戊編"}, 2},
        {std::vector<std::u16string>(9, u"行"), kNotATitlePage},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseTitlePageRoles(c.lines.data(), static_cast<int>(c.lines.size())), c.want)
            << c.lines.size() << " lines";
    }
}

} // namespace
} // namespace pageview
