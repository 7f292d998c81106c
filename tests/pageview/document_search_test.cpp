// The search in the laid-out document over the scripted composer (one unit per character, one unit per
// line, so a test knows which page every character lands on): hits over page breaks, case folding,
// whole words, regular expressions, the current hit relative to the current page, progress, and the
// steps between hits.
#include "pageview/document_search.h"

#include <gtest/gtest.h>

#include "compose/display_line.h"
#include "pageview/find_engine.h"
#include "platform/base/strings.h"
#include "platform/regex/regex.h"
#include "platform/ui/message_box.h"
#include "support/scripted_composer.h"
#include "text/gaiji_tables.h"
#include "text/text_store.h"

namespace pageview {
namespace {

using testing::PaginationBench;

// 10 x 10 cm paper with 1 cm margins: eight lines of eight characters a page.
constexpr int kLinesPerPage = 8;

struct Search {
    PaginationBench bench;
    FindEngine engine;
    SearchCall call;

    explicit Search(int16_t pattern = 0) : bench(10, 10, pattern) {
        ConstructFindEngine(engine);
        call.hooks.showProgress = [this](const char16_t* c) { captions.emplace_back(c); };
        call.hooks.hideProgress = [this] { ++hidden; };
    }
    void Lay(const std::vector<std::u16string>& lines) {
        bench.SetText(lines);
        bench.Paginate();
        bench.view.currentPage = bench.view.firstPage;
    }
    // One line with no line break after it, as a file that ends without one.
    void LayOpenEnded(std::u16string_view line) {
        bench.SetText({});
        bool startsBlock = true;
        text::AddStoreLine(bench.store, startsBlock, line);
        bench.Paginate();
        bench.view.currentPage = bench.view.firstPage;
    }
    bool Run(std::u16string_view text, bool forward = true) {
        engine.block.SearchText.fill(0);
        platform::CopyToFixed(std::span<char16_t>(engine.block.SearchText), text);
        return SearchDocument(bench.view, engine, call, forward);
    }
    // Hit-start ranges in document order with their pages.
    std::vector<int> HitPages() const {
        std::vector<int> pages;
        int n = 1;
        for (const PageFrame* p = bench.view.firstPage; p; p = p->next, ++n)
            ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
                for (const compose::SelectionRange* r = l.selectionRanges.get(); r; r = r->next.get())
                    if (!r->head) pages.push_back(n);
                return true;
            });
        return pages;
    }
    int PageOf(const PageFrame* page) const {
        int n = 1;
        for (const PageFrame* p = bench.view.firstPage; p; p = p->next, ++n)
            if (p == page) return n;
        return 0;
    }
    std::vector<std::u16string> captions;
    int hidden = 0;
};

std::vector<std::u16string> Lines(int n, std::u16string_view fill = u"・") {
    return std::vector<std::u16string>(static_cast<size_t>(n), std::u16string(fill));
}

TEST(DocumentSearch, AHitOverAPageBreakIsTwoRangesTheSecondLinkedBack) {
    Search s;
    // One paragraph of 70 characters: the 64th closes page 1, the 65th opens page 2.
    std::u16string para(70, u'あ');
    para[63] = u'X';
    para[64] = u'Y';
    s.Lay({para});
    ASSERT_GE(s.bench.PageCount(), 2);
    EXPECT_TRUE(s.Run(u"XY"));
    EXPECT_EQ(s.HitPages(), std::vector<int>{1});
    const compose::DisplayLine* last = s.bench.view.firstPage->lastArea->lastLine;
    const compose::DisplayLine* first = s.bench.view.firstPage->next->firstArea->firstLine.get();
    ASSERT_TRUE(last->selectionRanges && first->selectionRanges);
    EXPECT_EQ(last->selectionRanges->start, 7);
    EXPECT_EQ(last->selectionRanges->length, 1);
    EXPECT_EQ(first->selectionRanges->start, 0);
    EXPECT_EQ(first->selectionRanges->length, 1);
    EXPECT_EQ(first->selectionRanges->head, last->selectionRanges.get());
    EXPECT_EQ(s.bench.view.currentHit, last->selectionRanges.get());
    EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 1);
    EXPECT_EQ(s.PageOf(s.bench.view.firstSelectedPage), 2); // the page of the hit's last line
}

TEST(DocumentSearch, OneParagraphOverManyPagesIsSearchedAreaByArea) {
    // Six pages of one paragraph: the areas after the first share its lines, and each still finds only
    // the hits that begin in it, the paragraph's start only where it starts, and a hit over a break once.
    std::u16string para(6 * 64 + 5, u'あ');
    para[0] = u'Z';
    const auto put = [&](size_t at, std::u16string_view w) { para.replace(at, w.size(), w); };
    put(10, u"HIT");
    put(2 * 64 + 20, u"HIT");
    put(2 * 64, u"Z");
    put(4 * 64 - 9, u"HIT"); // over the break of pages 4 and 5 (the line before the paragraph is on page 1)
    put(6 * 64 + 1, u"HIT");
    put(5 * 64 - 9, u"XXX"); // the first on page 5, the other two on page 6
    for (const bool regex : {false, true}) {
        SCOPED_TRACE(regex ? "regex" : "plain");
        Search s;
        s.Lay({u"前", para, u"後"});
        ASSERT_GE(s.bench.PageCount(), 7);
        s.engine.block.RegularExpression = regex ? 1 : 0;
        EXPECT_TRUE(s.Run(u"HIT"));
        EXPECT_EQ(s.HitPages(), (std::vector<int>{1, 3, 4, 7}));
        if (regex) {
            EXPECT_TRUE(s.Run(u"^Z"));
            EXPECT_EQ(s.HitPages(), std::vector<int>{1});
        }
        // Page 6 goes on after the hit that ran into it, not from its own start inside that hit.
        EXPECT_TRUE(s.Run(u"XX"));
        EXPECT_EQ(s.HitPages(), std::vector<int>{5});
    }
}

TEST(DocumentSearch, AParagraphEndingInAnAreaAndTheNextOneGoingOnAreBothSearched) {
    // Page 2 ends the paragraph page 1 began and begins one that goes on to page 3: its unit is not
    // the one of page 1, and hits of the second paragraph on page 2 and 3 are found.
    std::u16string first(100, u'あ'), second(100, u'い');
    second.replace(5, 3, u"HIT");
    second.replace(40, 3, u"HIT");
    Search s;
    s.Lay({first, second});
    ASSERT_GE(s.bench.PageCount(), 4);
    EXPECT_TRUE(s.Run(u"HIT"));
    EXPECT_EQ(s.HitPages(), (std::vector<int>{2, 3}));
}

TEST(DocumentSearch, CaseFoldingAndWholeWords) {
    struct Case {
        const char16_t* line;
        const char16_t* needle;
        uint8_t uppercase, word;
        size_t hits;
        bool openEnded = false; // the text ends with its last character, no line break after it
    } cases[] = {
        {u"ＡＢｃ", u"ａｂＣ", 0, 0, 1},  {u"ＡＢｃ", u"ａｂＣ", 1, 0, 0},
        {u"\u0178x", u"\u00FF", 0, 0, 1}, {u"\u00DF SS \u1E9E", u"\u00DF", 0, 0, 1},
        {u"abC", u"ABC", 0, 0, 1},        {u"abC", u"ABC", 1, 0, 0},
        {u"ab cd", u"ab", 0, 1, 1},       {u"x ab.", u"ab", 0, 1, 1},
        {u"xab", u"ab", 0, 1, 0},         {u"ab1", u"ab", 0, 1, 0},
        {u"ab-", u"ab", 0, 1, 0},         {u"_ab", u"ab", 0, 1, 0},
        {u"あab", u"ab", 0, 1, 0},        {u"ab\u3000", u"ab", 0, 1, 0},
        {u"(ab)", u"ab", 0, 1, 1},        {u"aaaa", u"aa", 1, 0, 2},
        {u"ab1", u"ab", 0, 1, 0, true},   {u"x ab", u"ab", 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.line) + " / " + platform::Utf16ToUtf8(c.needle));
        Search s;
        if (c.openEnded)
            s.LayOpenEnded(c.line);
        else
            s.Lay({c.line});
        s.engine.block.Uppercase = c.uppercase;
        s.engine.block.WordUnit = c.word;
        EXPECT_EQ(s.Run(c.needle), c.hits > 0);
        EXPECT_EQ(s.HitPages().size(), c.hits);
    }
}

TEST(DocumentSearch, RegularExpressionsSeeLineBreaks) {
    struct Case {
        std::vector<std::u16string> lines;
        const char16_t* pattern;
        size_t hits;
    } cases[] = {
        {{u"a", u"b"}, u"a.b", 0},     {{u"axb"}, u"a.b", 1},         {{u"xa", u"y"}, u"a$", 1},
        {{u"x", u"", u"y"}, u"^$", 0}, {{u"ab"}, u"(?=b)", 1},        {{u"abab"}, u"b", 2},
        {{u"Ab"}, u"ab", 1},           {{u"a", u"b"}, u"a\\r\\n", 1}, {{u"a", u"b"}, u"a\\r\\nb", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.pattern));
        Search s;
        s.Lay(c.lines);
        s.engine.block.RegularExpression = 1;
        s.Run(c.pattern);
        EXPECT_EQ(s.HitPages().size(), c.hits);
    }
    // An empty match marks the one character it stands before.
    Search s;
    s.Lay({u"ab"});
    s.engine.block.RegularExpression = 1;
    EXPECT_TRUE(s.Run(u"(?=b)"));
    const compose::SelectionRange* r = s.bench.view.firstPage->firstArea->firstLine->selectionRanges.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, 1);
    EXPECT_EQ(r->length, 1);
}

TEST(DocumentSearch, AnInvalidExpressionShowsOneBoxAndMarksNothing) {
    Search s;
    s.Lay(Lines(30, u"a(b"));
    s.engine.block.RegularExpression = 1;
    platform::ClearRecordedMessageBoxes();
    EXPECT_FALSE(s.Run(u"(b"));
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"正規表現");
    EXPECT_EQ(boxes[0].owner, platform::kNoWindow);
    EXPECT_TRUE(s.HitPages().empty());
}

TEST(DocumentSearch, LinesTooComplexEndTheSearchWithOneBox) {
    // Every line would spend the library's whole bound; the first that does ends the search with its
    // message, and hits before it stay marked.
    auto lines = Lines(40, std::u16string(62, u'a'));
    lines[0] = u"b";
    Search s;
    s.Lay(lines);
    s.engine.block.RegularExpression = 1;
    platform::ClearRecordedMessageBoxes();
    s.Run(u"(a*)*b");
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"正規表現");
    EXPECT_EQ(boxes[0].text, platform::kTooComplexMessage);
    EXPECT_EQ(s.HitPages().size(), 1u);
}

// Forty pages of eight one-line paragraphs; "HIT" on the given pages.
std::vector<std::u16string> HitsOn(std::initializer_list<int> pages, int total = 10) {
    auto lines = Lines(total * kLinesPerPage);
    for (int p : pages)
        lines[static_cast<size_t>((p - 1) * kLinesPerPage + 3)] = u"・HIT・";
    return lines;
}

PageFrame* PageAt(PaginationBench& b, int n) {
    return b.Page(n);
}

TEST(DocumentSearch, TheCurrentHitDependsOnTheCurrentPageAndDirection) {
    {
        Search s;
        s.Lay(HitsOn({2, 7}));
        s.bench.view.currentPage = PageAt(s.bench, 5);
        EXPECT_TRUE(s.Run(u"HIT"));
        EXPECT_EQ(s.HitPages(), (std::vector<int>{2, 7}));
        EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 7);
        EXPECT_EQ(s.PageOf(s.bench.view.currentPage), 7);
        EXPECT_LT(s.call.delta.y, 0); // the view moves down to page 7
    }
    {
        Search s;
        s.Lay(HitsOn({2}));
        s.bench.view.currentPage = PageAt(s.bench, 5);
        EXPECT_FALSE(s.Run(u"HIT"));
        EXPECT_EQ(s.HitPages(), std::vector<int>{2});
        EXPECT_EQ(s.bench.view.hitPage, nullptr);
        EXPECT_EQ(s.bench.view.currentHit, nullptr);
        EXPECT_EQ(s.call.delta.y, 0);
    }
    {
        Search s;
        s.Lay(HitsOn({2, 7}));
        s.bench.view.currentPage = PageAt(s.bench, 5);
        EXPECT_TRUE(s.Run(u"HIT", false));
        EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 2);
    }
    {
        // Two columns a page (eight one-line paragraphs each): backwards from page 2, the hit in its
        // second column is on the page and becomes current, not the one on page 1.
        Search s(1);
        auto lines = Lines(4 * 2 * kLinesPerPage);
        lines[3] = u"HIT";
        lines[3 * kLinesPerPage + 3] = u"HIT";
        s.Lay(lines);
        s.bench.view.currentPage = PageAt(s.bench, 2);
        ASSERT_NE(s.bench.view.currentPage->firstArea.get(), s.bench.view.currentPage->lastArea);
        EXPECT_TRUE(s.Run(u"HIT", false));
        EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 2);
        EXPECT_EQ(s.bench.view.hitArea, s.bench.view.currentPage->lastArea);
    }
    {
        // A hit on the page shown scrolls to that page's top, which it already shows: no delta.
        Search s;
        s.Lay(HitsOn({1}));
        EXPECT_TRUE(s.Run(u"HIT"));
        EXPECT_EQ(s.call.delta.y, 0);
    }
}

TEST(DocumentSearch, StepsBetweenHitsAndStartsAfreshFromAScrolledPage) {
    Search s;
    s.Lay(HitsOn({2, 3, 7}));
    ASSERT_TRUE(s.Run(u"HIT"));
    EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 2);
    EXPECT_TRUE(GoToNextHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 3);
    EXPECT_TRUE(GoToPrevHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 2);
    EXPECT_FALSE(GoToPrevHit(s.bench.view, s.call, false));
    // A scroll made page 6 current: the next step starts from its first area.
    s.bench.view.currentPage = PageAt(s.bench, 6);
    EXPECT_TRUE(GoToNextHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 7);
    EXPECT_FALSE(GoToNextHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.call.delta.y, 0);
    EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 7);
}

// The caller keeps one call over several steps: each step says afresh whether the page it went to has
// another PageFormat than the one shown, and a step that finds nothing says no change.
TEST(DocumentSearch, EachStepReportsAFormatChangeAfresh) {
    Search s;
    s.Lay(HitsOn({2, 3, 7}));
    PageFormat other = *PageAt(s.bench, 3)->format;
    PageAt(s.bench, 3)->format = &other;
    ASSERT_TRUE(s.Run(u"HIT"));
    EXPECT_EQ(s.call.formatChanged, 0);
    ASSERT_TRUE(GoToNextHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.call.formatChanged, 1);
    ASSERT_TRUE(GoToPrevHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.call.formatChanged, 1);
    EXPECT_FALSE(GoToPrevHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.call.formatChanged, 0);
    ASSERT_TRUE(GoToNextHit(s.bench.view, s.call, false));
    ASSERT_TRUE(GoToNextHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.PageOf(s.bench.view.hitPage), 7);
    EXPECT_EQ(s.call.formatChanged, 1);
    EXPECT_FALSE(GoToNextHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.call.formatChanged, 0);
}

TEST(DocumentSearch, TwoHitsOnOneLineAreSteppedOneByOne) {
    Search s;
    s.Lay({u"abab", u"x", u"ab"});
    ASSERT_TRUE(s.Run(u"ab"));
    const compose::DisplayLine* line = s.bench.view.firstPage->firstArea->firstLine.get();
    EXPECT_EQ(s.bench.view.currentHit, line->selectionRanges.get());
    ASSERT_TRUE(GoToNextHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.bench.view.currentHit, line->selectionRanges->next.get());
    ASSERT_TRUE(GoToNextHit(s.bench.view, s.call, false));
    EXPECT_NE(s.bench.view.hitLine, line);
    ASSERT_TRUE(GoToPrevHit(s.bench.view, s.call, false));
    EXPECT_EQ(s.bench.view.currentHit, line->selectionRanges->next.get());
    // In record mode a step skips the other ranges of the line.
    s.bench.view.currentHit = line->selectionRanges.get();
    s.bench.view.hitLine = const_cast<compose::DisplayLine*>(line);
    ASSERT_TRUE(GoToNextHit(s.bench.view, s.call, true));
    EXPECT_NE(s.bench.view.hitLine, line);
}

TEST(DocumentSearch, ProgressOnlyBeyondFiveHundredPages) {
    for (int pages : {500, 501}) {
        Search s;
        s.Lay(Lines(pages * kLinesPerPage));
        ASSERT_EQ(s.bench.PageCount(), pages);
        s.Run(u"・・");
        EXPECT_EQ(s.captions.size(), pages > 500 ? 1u : 0u);
        if (pages > 500) { EXPECT_EQ(s.captions[0], u"検索中"); }
        EXPECT_EQ(s.hidden, pages > 500 ? 1 : 0);
    }
}

TEST(DocumentSearch, ACloseRequestStopsTheSearch) {
    Search s;
    s.Lay(HitsOn({5}));
    int pagesDone = 0;
    s.call.hooks.closeRequested = [&] { return ++pagesDone >= 2; };
    EXPECT_FALSE(s.Run(u"HIT"));
    EXPECT_EQ(pagesDone, 2);
    EXPECT_TRUE(s.HitPages().empty());
}

TEST(DocumentSearch, ARelayoutForgetsTheCurrentHit) {
    Search s;
    s.Lay(HitsOn({2}));
    ASSERT_TRUE(s.Run(u"HIT"));
    ResetPagination(s.bench.view, 0);
    EXPECT_EQ(s.bench.view.currentHit, nullptr);
    EXPECT_EQ(s.bench.view.hitPage, nullptr);
    EXPECT_EQ(s.bench.view.hitLine, nullptr);
    EXPECT_EQ(s.bench.view.firstSelectedPage, nullptr);
}

TEST(DocumentSearch, AnEmptyTextFindsNothing) {
    Search s;
    s.Lay({u"abc"});
    EXPECT_FALSE(s.Run(u""));
    EXPECT_TRUE(s.HitPages().empty());
}

TEST(GaijiNotes, AQuotedMarkIsReadByTheWordsAfterIt) {
    std::u16string plain, quoted;
    ASSERT_TRUE(text::ResolveGaijiNote(u"［＃「尓－小」、12-3］", plain));
    ASSERT_TRUE(text::ResolveGaijiNote(u"［＃「※」は「尓－小」、12-3］", quoted));
    EXPECT_EQ(plain, quoted);
    EXPECT_FALSE(plain.empty());
}

} // namespace
} // namespace pageview
