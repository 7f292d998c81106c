#include "pageview/pagination.h"

#include <gtest/gtest.h>

#include "compose/display_line.h"
#include "compose/navigation_records.h"
#include "pageview/page_index.h"
#include "pageview/page_text.h"
#include "pageview/view_position.h"
#include "support/scripted_composer.h"

namespace pageview {
namespace {

using testing::PaginationBench;

std::vector<std::u16string> Lines(int n, std::u16string_view stem = u"行") {
    std::vector<std::u16string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::u16string(stem) + static_cast<char16_t>(u'0' + i % 10));
    return out;
}

// 10 x 10 cm with 1 cm margins: areas of 8 x 8 units, eight lines of eight characters.
TEST(Pagination, ProgressOnlyForLongTexts) {
    struct Case {
        int lines;
        int perBlock;
        bool shown;
    } cases[] = {{200, 1024, false}, {201, 1024, true}, {4, 2, true}};
    for (const Case& c : cases) {
        PaginationBench b(10, 10);
        b.SetText(Lines(c.lines), c.perBlock);
        b.Paginate();
        EXPECT_EQ(!b.captions.empty(), c.shown) << c.lines << " lines";
        if (c.shown) {
            EXPECT_EQ(b.captions[0], u"ページ作成中");
            EXPECT_EQ(b.hidden, 1);
            if (c.lines > 8) { EXPECT_FALSE(b.percents.empty()); } // one percent step per page at most
            for (size_t i = 1; i < b.percents.size(); ++i)
                EXPECT_GT(b.percents[i], b.percents[i - 1]);
            for (int p : b.percents)
                EXPECT_LE(p, 100);
        }
    }
}

// The share of the text passed counts each block as 1024 lines: 40 lines in blocks of four make
// 9 x 1024 + 4 = 9220, and each page of eight lines passes two more blocks (2048 x 100 / 9220 = 22.2).
TEST(Pagination, ProgressCountsTheBlocksPassed) {
    PaginationBench b(10, 10);
    b.SetText(Lines(40), 4);
    b.Paginate();
    ASSERT_EQ(b.PageCount(), 5);
    EXPECT_EQ(b.percents, (std::vector<int>{22, 44, 66, 88}));
}

TEST(Pagination, LinesFillAreasAndCarryOver) {
    PaginationBench b(10, 10);
    b.SetText(Lines(9));
    b.Paginate();
    ASSERT_EQ(b.PageCount(), 2);
    EXPECT_EQ(b.LinesOnPage(1), 8);
    EXPECT_EQ(b.LinesOnPage(2), 1);
    EXPECT_EQ(b.PageText(2), u"行8\r\n");
    // Same size next area: the line that did not fit was composed once.
    int ninth = 0;
    for (const auto& c : b.calls)
        ninth += c.line == 8;
    EXPECT_EQ(ninth, 1);
    EXPECT_EQ(b.view.pageCount, 2);
}

TEST(Pagination, LongLineContinuesAcrossLinesAndAreas) {
    PaginationBench b(10, 10, 1); // two columns of 3.75 units: three characters a line
    b.SetText({std::u16string(50, u'あ')});
    b.Paginate();
    // 50 characters in lines of three: 17 display lines, eight per column.
    int total = 0;
    for (int p = 1; p <= b.PageCount(); ++p)
        total += b.LinesOnPage(p);
    EXPECT_EQ(total, 17);
    const TextArea& second = *b.Page(1)->firstArea->next;
    EXPECT_EQ(second.firstLine->lineFlags & 0x3, 0x3); // continues and is continued
    EXPECT_EQ(b.Page(1)->firstArea->firstLine->lineFlags & 0x2, 0);
}

TEST(Pagination, RecomposesForANextAreaOfAnotherSize) {
    // Continue mode on a page followed by a page of another format: the line that does not fit is
    // composed again with the next page's line length.
    PaginationBench b(10, 10);
    PageFormat other = b.Format();
    SetPaperSize(other, 14, 10);
    ComputeTextAreaSize(other);
    b.SetText(Lines(9));
    PageFrame* first = b.view.firstPage;
    PageFrame* next = AppendPageFrame(b.view);
    next->format = &other;
    b.view.currentPage = first;
    PaginateDocument(b.view, b.paginator, {b.store.firstBlock, 0, 0}, b.ws, 1, b.state, 1, 9);
    std::vector<double> lengths;
    for (const auto& c : b.calls)
        if (c.line == 8) lengths.push_back(c.lineLength);
    EXPECT_EQ(lengths, (std::vector<double>{8.0, 12.0}));
}

TEST(Pagination, PageBreakAfterAFullPageLeavesNoBlankPage) {
    PaginationBench b(10, 10);
    std::vector<std::u16string> text = Lines(8);
    text.push_back(u"［＃改ページ］");
    text.push_back(u"次");
    b.SetText(text);
    b.Paginate();
    ASSERT_EQ(b.PageCount(), 2);
    EXPECT_EQ(b.PageText(2), u"次\r\n");
}

TEST(Pagination, NewLeafKeepsParityOnPaper) {
    struct Case {
        int16_t paper;
        std::vector<std::u16string> text;
        std::vector<int> linesPerPage;
    } cases[] = {
        // Paper: the text after 改丁 would start on page 2, so page 2 stays blank.
        {kPaperCustom, {u"甲", u"［＃改丁］", u"乙"}, {2, 0, 1}},
        // Paper: it would start on page 3 anyway.
        {kPaperCustom, {u"甲", u"［＃改ページ］", u"乙", u"［＃改丁］", u"丙"}, {2, 2, 1}},
        // Screen pages: a plain page break.
        {kPaperScreen, {u"甲", u"［＃改丁］", u"乙"}, {2, 1}},
        // 改見開き is a plain page break but in spread mode, where it leaves a page blank rather than let
        // the text go on on an even page.
        {kPaperCustom, {u"甲", u"［＃改ページ］", u"乙", u"［＃改見開き］", u"丙"}, {2, 2, 1}},
        {kPaperSpread, {u"甲", u"［＃改見開き］", u"乙"}, {2, 0, 1}},
        {kPaperSpread, {u"甲", u"［＃改ページ］", u"乙", u"［＃改見開き］", u"丙"}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        PaginationBench b(10, 10);
        b.Format().PageSizeSel = c.paper;
        b.SetText(c.text);
        b.Paginate();
        std::vector<int> lines;
        for (int p = 1; p <= b.PageCount(); ++p)
            lines.push_back(b.LinesOnPage(p));
        EXPECT_EQ(lines, c.linesPerPage) << "paper " << c.paper << ", " << c.text.size() << " lines";
    }
}

TEST(Pagination, CoverPageAndTheBlankPageBehindIt) {
    PaginationBench b(10, 10);
    b.ws.AozoraCover = 1;
    b.SetText({u"題名", u"著者", u"［＃表紙］", u"本文"});
    b.Paginate();
    ASSERT_EQ(b.PageCount(), 3);
    EXPECT_EQ(b.view.coverPages, 2);
    EXPECT_EQ(b.LinesOnPage(2), 0);
    EXPECT_EQ(b.PageText(3), u"本文\r\n");
    EXPECT_EQ(ShownPageNumber(b.view, 3), 1);

    PaginationBench spread(10, 10);
    spread.Format().PageSizeSel = kPaperSpread;
    spread.ws.AozoraCover = 1;
    spread.SetText({u"題名", u"［＃表紙］", u"本文"});
    spread.Paginate();
    EXPECT_EQ(spread.view.coverPages, 1);
    EXPECT_EQ(spread.PageCount(), 2);
}

TEST(Pagination, HeadingThatMovesOnIsNotTheRunningHeadBefore) {
    for (const char16_t level : {u'1', u'2', u'3'}) {
        SCOPED_TRACE(static_cast<char>(level));
        PaginationBench b(10, 10);
        const std::u16string note = std::u16string(u"［＃見出し") + level + u"］";
        std::vector<std::u16string> text = {note + u"第一"};
        for (auto& l : Lines(7))
            text.push_back(l);
        text.push_back(note + u"第二"); // the ninth line moves to page 2
        text.push_back(u"末");
        b.SetText(text);
        b.Paginate();
        ASSERT_EQ(b.PageCount(), 2);
        ASSERT_EQ(b.view.headings.entries.size(), 2u);
        EXPECT_EQ(b.Page(1)->runningHead, 0);
        EXPECT_EQ(b.Page(2)->runningHead, 1);
        EXPECT_EQ(b.view.headingPages, (std::vector<int32_t>{1, 2}));

        b.ws.HeadingPriority = 1;
        b.Paginate();
        EXPECT_EQ(b.Page(1)->runningHead, 0);
    }
}

TEST(Pagination, EveryUnitOnceInOrder) {
    std::vector<std::u16string> text = {u"［＃見出し2］章",
                                        std::u16string(30, u'長'),
                                        u"",
                                        u"［＃改ページ］",
                                        u"短い",
                                        u"［＃改段］",
                                        u"段の後",
                                        u"［＃改丁］",
                                        u"丁の後"};
    for (auto& l : Lines(40, u"文章の行"))
        text.push_back(l);
    for (int16_t direction : {0, 1}) {
        for (int16_t pattern = 0; pattern <= 6; ++pattern) {
            PaginationBench b(12, 10, pattern, direction);
            b.SetText(text, 16);
            b.Paginate();
            std::u16string all, want;
            for (int p = 1; p <= b.PageCount(); ++p)
                all += b.PageText(p);
            for (const text::TextBlock* blk = b.store.firstBlock; blk; blk = blk->next)
                for (int i = 0; i < blk->lineCount; ++i)
                    want += text::LineText(*blk, i);
            EXPECT_EQ(all, want) << "pattern " << pattern << " direction " << direction;
        }
    }
}

TEST(Pagination, WholeAreaModeCollectsTheWholePage) {
    PaginationBench b(10, 10, 1);
    b.SetText({u"一", u"［＃改段］", u"二"});
    b.Paginate();
    ASSERT_EQ(b.PageCount(), 1);
    PageTextBuffer out;
    PageTextWalk walk;
    CollectPageText(*b.Page(1), walk, out, true, {.all = true});
    EXPECT_EQ(out.text.text, u"一\r\n［＃改段］\r\n二\r\n");
    EXPECT_EQ(out.lines.size(), out.text.text.size());

    PageTextBuffer para;
    PageTextWalk paraWalk;
    CollectPageText(*b.Page(1), paraWalk, para, false, {.all = true});
    EXPECT_EQ(para.text.text, u"一\r\n［＃改段］\r\n");
    EXPECT_EQ(paraWalk.endKind, 2);
    EXPECT_EQ(paraWalk.continueFlag, 0);
}

TEST(Pagination, RelayoutStartsAfresh) {
    PaginationBench b(10, 10);
    b.SetText(Lines(20));
    b.Paginate();
    int pages = b.PageCount();
    b.Paginate();
    EXPECT_EQ(b.PageCount(), pages);
    EXPECT_EQ(b.view.pageCount, pages);
    EXPECT_EQ(b.view.laidOut, 1);
}

TEST(Pagination, CloseRequestStopsAfterThePage) {
    PaginationBench b(10, 10);
    b.SetText(Lines(40));
    b.paginator.hooks.closeRequested = [] { return true; };
    b.Paginate();
    EXPECT_EQ(b.PageCount(), 2); // the first page and the one appended for the text after it
    EXPECT_EQ(b.hidden, 0);
}

TEST(Pagination, RunningHeadChoice) {
    PageView view;
    EXPECT_EQ(ChooseRunningHead(view, 0, 0), -1);
    view.headings.Add(2, 0, u"a");
    view.headings.Add(1, 5, u"b");
    view.headings.Add(2, 9, u"c");
    EXPECT_EQ(ChooseRunningHead(view, 0, 0), 1);
    EXPECT_EQ(ChooseRunningHead(view, 1, 0), 2);
    EXPECT_EQ(ChooseRunningHead(view, 1, compose::ParagraphFlags::Heading2Recorded), 1);
    EXPECT_EQ(ChooseRunningHead(view, 0, compose::ParagraphFlags::Heading1Recorded), -1);
    EXPECT_EQ(ChooseRunningHead(view, 0, compose::ParagraphFlags::Heading2Recorded), 1);
}

// A new layout drops the animated images of the old one: they belong to lines that no longer exist.
TEST(Pagination, ResetFreesAnimationSlotsAndStopsTheTimer) {
    PaginationBench b(10, 10);
    b.SetText(Lines(3));
    b.Paginate();
    b.view.animations.timerStarted = 1;
    for (int i : {0, 3}) {
        render::AnimationSlot& slot = b.view.animations.slots[i];
        slot.key = 1000 + i;
        slot.frameCount = slot.currentFrame = 2;
        slot.lastChange = 77;
        slot.drawn = 1;
        slot.frames.resize(2);
    }
    b.Paginate(); // laid out already: starts with a reset
    EXPECT_EQ(b.view.animations.timerStarted, 0);
    for (const render::AnimationSlot& slot : b.view.animations.slots) {
        EXPECT_EQ(slot.key, -1);
        EXPECT_EQ(slot.frameCount + slot.currentFrame + slot.lastChange + slot.drawn, 0u);
        EXPECT_TRUE(slot.frames.empty());
    }
    EXPECT_EQ(b.PageCount(), 1);
}

TEST(Pagination, StopsAtTheLastPageTheIndexHolds) {
    PaginationBench b(10, 10);
    b.SetText(Lines(30));
    b.view.pageIndex.resize(kPageIndexMaxPages, b.view.pageIndex.front());
    b.view.pageCount = static_cast<int32_t>(kPageIndexMaxPages);
    PaginateDocument(b.view, b.paginator, {b.store.firstBlock, 0, 0}, b.ws, 1, b.state, 1, 30);
    EXPECT_EQ(b.PageCount(), 1);
    EXPECT_EQ(b.LinesOnPage(1), 8);
    ASSERT_EQ(b.warnings.size(), 1u);
    EXPECT_EQ(b.warnings[0], kTooManyPagesMessage);
}

TEST(Pagination, ContentsOfABookWithoutHeadingNotesBecomeHeadings) {
    PaginationBench b(10, 10);
    b.SetText(Lines(20));
    compose::NavigationMode = true;
    // A target with a fragment is found by the file name its labels carry.
    compose::EpubNavEntries.navTargets = {u"a", u"missing", u"text/ch1.xhtml$p3"};
    compose::EpubNavEntries.navTitles = {u"第一章", u"第二章", u"第三章"};
    compose::AnchorPositionMap[u"a"] = static_cast<int32_t>(MakePosition(0, 9, 0));
    compose::AnchorPositionMap[u"ch1.xhtml$p3"] = static_cast<int32_t>(MakePosition(0, 9, 0));
    b.Paginate();
    compose::NavigationMode = false;
    ASSERT_EQ(b.view.headings.entries.size(), 3u);
    EXPECT_EQ(b.view.headings.entries[0].level, 2);
    EXPECT_EQ(b.view.headings.entries[0].text, u"第一章");
    EXPECT_EQ(b.view.headings.entries[1].position, 0);
    EXPECT_EQ(b.view.headings.entries[2].position, static_cast<int32_t>(MakePosition(0, 9, 0)));
    EXPECT_EQ(b.view.headingPages, (std::vector<int32_t>{2, 1, 2}));
    EXPECT_TRUE(compose::EpubNavEntries.navTargets.empty());
    EXPECT_TRUE(compose::AnchorPositionMap.empty());
}

} // namespace
} // namespace pageview
