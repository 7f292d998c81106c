// Links found by the link pattern after a layout, over the scripted composer (one unit per character,
// eight characters a display line, eight lines a page): matches over line, area and page breaks,
// refused pieces, empty matches, and patterns that do not compile.
#include "pageview/pattern_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/display_line.h"
#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "settings/app_settings.h"
#include "support/scripted_composer.h"

namespace pageview {
namespace {

using testing::PaginationBench;

// One marked stretch on one display line. The pointers are borrowed from the bench's lines, so a
// piece is good only until those lines are laid out again or the range is taken off.
struct Piece {
    int page;
    const compose::DisplayLine* line;
    const compose::MarkRange* range;
};

// Walks the pages from the first with a page number counted from 1, so the pieces come out in
// document order. A link broken over lines yields one piece for each line it touches.
std::vector<Piece> PatternPieces(const PaginationBench& b) {
    std::vector<Piece> out;
    int n = 1;
    for (const PageFrame* p = b.view.firstPage; p; p = p->next, ++n)
        ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            // Annotation links and pattern links sit in the same list of a line, so the kind has
            // to be checked for each range.
            for (const compose::MarkRange* r = l.markRanges.get(); r; r = r->next.get())
                if (r->kind == compose::kMarkPatternLink) out.push_back({n, &l, r});
            return true;
        });
    return out;
}

// The texts of the links in document order (a link's first piece holds its text).
std::vector<std::u16string> LinkTexts(const PaginationBench& b) {
    std::vector<std::u16string> out;
    for (const Piece& p : PatternPieces(b))
        if (p.range->textLength > 0) out.push_back(p.range->text);
    return out;
}

// Lays the text out in its constructor, so a test starts with a finished layout. The view points
// at the member app and the hook captures this, so the object has to stay where it was built; a
// copy would still refer to the first one.
struct Laid {
    PaginationBench bench{10, 10};
    settings::AppSettings app;
    bool finished = false;

    Laid(const std::vector<std::u16string>& lines,
         const std::u16string& pattern = settings::kDefaultLinkPattern, bool disable = false) {
        std::copy(pattern.begin(), pattern.end(), app.linkPattern);
        bench.view.settings = &app;
        bench.ws.DisableHyperlink = disable ? 1 : 0;
        // Set before Paginate, like the settings pointer and the disable switch, because the
        // layout run below is what uses them.
        bench.paginator.hooks.finished = [this] { finished = true; };
        bench.SetText(lines);
        bench.Paginate();
    }
};

// Each case gives the texts of the links and the number of pieces. In the page break case 60
// filler characters leave four places on the eighth line, so "http" ends page 1 and "://xyz" opens
// page 2: one link, two pieces. For "b\s*a" the line break would count as white space, yet no link
// may come of it, because a match does not go past its source line.
TEST(PatternLinks, MatchesBecomeLinksOverEveryBreak) {
    const std::u16string filler(60, u'あ');
    struct Case {
        const char* name;
        std::vector<std::u16string> lines;
        std::u16string pattern;
        bool disable;
        std::vector<std::u16string> links;
        size_t pieces;
    } const cases[] = {
        {"addresses with a scheme and a double slash",
         {u"http://a", u"https://b", u"www.c.jp", u"http:/d", u"ftp://e"},
         settings::kDefaultLinkPattern,
         false,
         {u"http://a", u"https://b"},
         3},
        {"an address from the last area of a page into the next page",
         {filler + u"http://xyz"},
         settings::kDefaultLinkPattern,
         false,
         {u"http://xyz"},
         2},
        {"hyperlinks disabled", {u"http://a", u"https://b"}, settings::kDefaultLinkPattern, true, {}, 0},
        {"an empty match counts as one character",
         {u"abc"},
         u"x*",
         false,
         {u"a", u"b", u"c", u"\r", u"\n"},
         5},
        {"a pattern that does not compile", {u"http://a", u"(abc"}, u"(abc", false, {}, 0},
        {"an empty pattern", {u"http://a"}, u"", false, {}, 0},
        {"a match ends at its line's break", {u"ab", u"ab"}, u"b\\s*a", false, {}, 0},
        {"a letter made optional begins no known match",
         {u"ttp://a", filler, u"http://b"},
         u"h?ttp://[a-z]+",
         false,
         {u"ttp://a", u"http://b"},
         2},
        {"alternatives begin with other letters",
         {u"ftp://e", filler, u"http://a"},
         u"ftp://[a-z]+|https?://[a-z]+",
         false,
         {u"ftp://e", u"http://a"},
         2},
        {"an address pages after the first",
         {filler, filler, filler, u"http://z"},
         settings::kDefaultLinkPattern,
         false,
         {u"http://z"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Laid laid(c.lines, c.pattern, c.disable);
        // Expected in each case, so the finished hook has to run even when hyperlinks are disabled
        // or the pattern does not compile.
        EXPECT_TRUE(laid.finished);
        EXPECT_GE(laid.bench.PageCount(), 1);
        EXPECT_EQ(LinkTexts(laid.bench), c.links);
        EXPECT_EQ(PatternPieces(laid.bench).size(), c.pieces);
    }
}

// The copied text resolves a gaiji note, so a letter the source line does not hold can begin a match.
TEST(PatternLinks, ALetterNamedByAGaijiNoteBeginsAnAddress) {
    DetachedLayout layout;
    layout.SetText(
        u"前文。\r\n見よ※［＃「ラテン小文字エイチ」、U+0068、1-1］ttps://g.jp/x を。\r\n後文。\r\n");
    layout.Build();
    layout.Paginate();
    std::vector<std::u16string> links;
    for (const PageFrame* p = layout.view.firstPage; p; p = p->next)
        ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            // Only the first piece of a link has a text length above zero, so a link broken over
            // lines is still collected once, wherever this layout breaks it.
            for (const compose::MarkRange* r = l.markRanges.get(); r; r = r->next.get())
                if (r->kind == compose::kMarkPatternLink && r->textLength > 0) links.push_back(r->text);
            return true;
        });
    // The expected text begins with the "h" that the source gives only as a note, which shows that
    // the match and the stored text both come from the resolved characters.
    EXPECT_EQ(links, std::vector<std::u16string>{u"https://g.jp/x"});
}

TEST(PatternLinks, AnAddressOverTwoLinesIsOneLinkOfTwoPieces) {
    Laid laid({u"see https://ab.jp/x now"});
    const std::vector<Piece> pieces = PatternPieces(laid.bench);
    ASSERT_EQ(pieces.size(), 3u); // "see http", "s://ab.j", "p/x"
    const compose::MarkRange& head = *pieces[0].range;
    EXPECT_EQ(head.start, 4);
    EXPECT_EQ(head.length, -1);
    EXPECT_EQ(head.text, u"https://ab.jp/x");
    // The fifteen characters are laid out as 4 + 8 + 3 over the three lines. The head piece keeps
    // the length of the whole link, not of its own part.
    EXPECT_EQ(head.textLength, 15);
    for (size_t i = 1; i < pieces.size(); ++i) {
        // A later piece starts at the line's first character and holds no text, which is how
        // LinkTexts tells it from the start of a link.
        EXPECT_EQ(pieces[i].range->start, 0);
        EXPECT_TRUE(pieces[i].range->text.empty());
        EXPECT_EQ(pieces[i].range->textLength, 0);
    }
    // Only the first piece opens to its line's end; the others keep their own lengths.
    EXPECT_EQ(pieces[1].range->length, 8);
    // "p/x" only; the " now" behind it on the same line stays outside the link.
    EXPECT_EQ(pieces[2].range->length, 3);
    EXPECT_NE(pieces[0].line, pieces[1].line);
}

TEST(PatternLinks, AnAddressOverAPageBreakIsFoundOnce) {
    Laid laid({std::u16string(62, u'あ') + u"http://xyz"});
    const std::vector<Piece> pieces = PatternPieces(laid.bench);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].page, 1);
    EXPECT_EQ(pieces[1].page, 2);
    EXPECT_EQ(pieces[0].range->start, 6);
    EXPECT_EQ(pieces[0].range->length, -1);
    EXPECT_EQ(pieces[0].range->text, u"http://xyz");
    EXPECT_EQ(pieces[1].range->start, 0);
    EXPECT_EQ(pieces[1].range->length, 8);
}

TEST(PatternLinks, APieceOverAnAnnotationLinkIsLeftOutTheOthersStay) {
    // Hyperlinks are disabled so that the layout itself marks nothing. The test can then put an
    // annotation link in place first and call the marking by hand.
    Laid laid({u"see https://ab.jp/x now"}, settings::kDefaultLinkPattern, true);
    ASSERT_TRUE(PatternPieces(laid.bench).empty());
    compose::DisplayLine* first = laid.bench.view.firstPage->firstArea->firstLine.get();
    // Covers the first six characters of "see http", so it overlaps the address, which starts at
    // character 4.
    compose::AddMarkRange(*first, std::u16string_view(u"note"), compose::kMarkLink, 0, 6, 0, 4);
    const PatternLinkCount count = MarkPatternLinks(laid.bench.view, settings::kDefaultLinkPattern, {});
    // The address still counts as one link although only two of its three pieces could be added.
    EXPECT_EQ(count.links, 1);
    EXPECT_EQ(count.pieces, 2);
    const std::vector<Piece> pieces = PatternPieces(laid.bench);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NE(pieces[0].line, first);
    // The first piece added carries the link's text.
    EXPECT_EQ(pieces[0].range->text, u"https://ab.jp/x");
    // The open length goes with the text to the first piece that was added, here the second line
    // of the address.
    EXPECT_EQ(pieces[0].range->length, -1);
    EXPECT_TRUE(pieces[1].range->text.empty());
    EXPECT_EQ(first->markRanges->kind, compose::kMarkLink);
    EXPECT_FALSE(first->markRanges->next);
}

TEST(PatternLinks, MarkingForgetsTheSearchHitAndStopsOnAClose) {
    std::vector<std::u16string> lines(40, u"http://a");
    Laid laid(lines, settings::kDefaultLinkPattern, true);
    ASSERT_GE(laid.bench.PageCount(), 4);
    PageView& view = laid.bench.view;
    // A search hit is planted on the first page to show that marking clears both the page and the
    // line.
    view.hitPage = view.firstPage;
    view.hitLine = view.firstPage->firstArea->firstLine.get();
    int pages = 0;
    // The callback is asked after each page and ends the walk by returning true. It does so on its
    // second call, when the second page is already marked, so two pages of eight links give 16.
    const PatternLinkCount count =
        MarkPatternLinks(view, settings::kDefaultLinkPattern, [&] { return ++pages == 2; });
    EXPECT_EQ(view.hitPage, nullptr);
    EXPECT_EQ(view.hitLine, nullptr);
    // Eight links a page; the walk ended after the second page.
    EXPECT_EQ(count.links, 16);
    EXPECT_EQ(count.pieces, 16);
    EXPECT_EQ(PatternPieces(laid.bench).back().page, 2);
}

// The links marked for a drawing ahead of the whole layout come off again, and only they: the annotation
// links stay, and marking the whole layout afterwards makes the same links as marking it once.
TEST(PatternLinks, LinksTakenOffLeaveTheLinesAsMarkingFoundThem) {
    Laid laid({u"see https://ab.jp/x now", u"http://cd", std::u16string(62, u'あ') + u"http://xyz"},
              settings::kDefaultLinkPattern, true);
    ASSERT_TRUE(PatternPieces(laid.bench).empty());
    compose::DisplayLine* first = laid.bench.view.firstPage->firstArea->firstLine.get();
    // Covers only two characters, so it stays clear of the address at character 4 and all three
    // links can be marked beside it.
    compose::AddMarkRange(*first, std::u16string_view(u"note"), compose::kMarkLink, 0, 2, 0, 4);
    // Holds copies of the values. The ranges are removed and made anew between the two snapshots,
    // so the pointers in Piece could not be compared.
    struct Seen {
        int page;
        int16_t start, length;
        std::u16string text;
        bool operator==(const Seen&) const = default;
    };
    auto seen = [&] {
        std::vector<Seen> out;
        for (const Piece& p : PatternPieces(laid.bench))
            out.push_back({p.page, p.range->start, p.range->length, p.range->text});
        return out;
    };
    const PatternLinkCount once = MarkPatternLinks(laid.bench.view, settings::kDefaultLinkPattern, {});
    const std::vector<Seen> marked = seen();
    ASSERT_EQ(once.links, 3);
    RemovePatternLinks(laid.bench.view);
    EXPECT_TRUE(PatternPieces(laid.bench).empty());
    // The annotation link has to be the only range left on this line: removal goes by kind and
    // does not empty the list.
    ASSERT_TRUE(first->markRanges);
    EXPECT_EQ(first->markRanges->kind, compose::kMarkLink);
    EXPECT_FALSE(first->markRanges->next);
    const PatternLinkCount again = MarkPatternLinks(laid.bench.view, settings::kDefaultLinkPattern, {});
    EXPECT_EQ(again.links, once.links);
    EXPECT_EQ(again.pieces, once.pieces);
    // Page, start, length and text of each piece have to match, so the removal left nothing behind
    // that changes a second marking.
    EXPECT_EQ(seen(), marked);
}

} // namespace
} // namespace pageview
