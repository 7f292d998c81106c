/*
 * Lays small texts out, runs the grep search over them and checks the rows, ranges and message
 * boxes that come of it. The searches go through the fixture's Search, which lays the text out,
 * empties the shared result list, fills the request, runs the plain or the column search and
 * copies the list into Row values. Options live in the shared state, so a test sets them before it
 * calls Search, and they hold for its later calls until changed. The last test also lays its lines
 * out for the viewer and checks that a hit's line number leads there to the same source line.
 */
#include <gtest/gtest.h>

#include "grep/hit_search.h"
#include "grep/result_export.h"
#include "pageview/detached_layout.h"
#include "pageview/view_position.h"
#include "platform/regex/regex.h"
#include "platform/ui/message_box.h"
#include "support/grep_fixtures.h"

namespace {

using namespace grep;
using grep::testing::SearchLayout;

using grep::testing::Row;

class HitSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ConstructSearchDialogState(state);
        ConstructResultList(list);
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override { DestroyResultList(list); }

    // Runs one search and returns its rows as copies, which stay valid when the next call empties
    // the list. Mode 0 runs the plain or regular-expression search for needle; another mode runs
    // the column conditions held in state, for which the tests pass an empty needle. The code the
    // search returned is left in result.
    std::vector<Row> Search(std::u16string_view text, std::u16string_view needle, int mode = 0) {
        // Lay comes before the request is filled, since the request takes its document from the
        // layout.
        layout.Lay(text);
        ClearResultList(list);
        state.runSearchText = needle;
        HitSearchRequest q;
        q.document = layout.doc.get();
        q.state = &state;
        q.path = u"/t/a.txt";
        q.list = &list;
        layout.doc->startNewRecord = 1;
        result = mode == 0 ? GrepSearchDocument(q) : GrepSearchRecords(q);
        std::vector<Row> rows;
        for (const HitRecord* r = list.first; r; r = r->next) {
            Row row{r->lineNumber, LineTextOf(list, *r), {}};
            for (const MatchRange& m : MatchesOf(list, *r))
                row.ranges.push_back({m.start, m.length});
            rows.push_back(row);
        }
        return rows;
    }

    SearchLayout layout{true, 1};
    SearchDialogState state;
    ResultList list;
    int result = 0;
};

// The line holds 4095 x before ab, so the match covers units 4095 and 4096 and has to come back as
// one range {4095, 2}, counted from the start of the file's line and not of a display line. The
// row's text keeps its CR LF.
TEST_F(HitSearch, MatchAcrossDisplayLinesIsOneRowOfTheWholeLine) {
    std::u16string line = std::u16string(4095, u'x') + u"ab";
    auto rows = Search(u"前\r\n" + line + u"\r\n後\r\n", u"ab");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[0].text, line + u"\r\n");
    EXPECT_EQ(rows[0].ranges, (std::vector<std::pair<int32_t, int32_t>>{{4095, 2}}));
}

// Each case counts rows, not matches. With word on, brackets end a word but a hyphen does not, so
// (cat) is a hit and cat-dog is none. With upper at 0, full-width letters, é and É, and Ÿ and ÿ
// fold together. An empty needle finds nothing.
TEST_F(HitSearch, PlainMatchingRules) {
    struct Case {
        std::u16string text, needle;
        uint8_t word, upper;
        size_t rows;
    } cases[] = {
        {u"ａｂｃ\r\n", u"ＡＢＣ", 0, 0, 1},
        {u"é\r\n", u"É", 0, 0, 1},
        {u"Ÿ\r\n", u"ÿ", 0, 0, 1},
        {u"abc\r\n", u"ABC", 0, 1, 0},
        {u"(cat)\r\n", u"cat", 1, 0, 1},
        {u"x cat-dog\r\n", u"cat", 1, 0, 0},
        {u"cat is\r\n", u"cat", 1, 0, 1},
        {u"concat\r\n", u"cat", 1, 0, 0},
        {u"xcat\r\n", u"cat", 1, 0, 0}, // one unit after the start of the text
        // A text without a last line break: its end ends the word, or the word goes on.
        {u"x cat", u"cat", 1, 0, 1},
        {u"x cats", u"cat", 1, 0, 0},
        {u"x\r\n", u"", 0, 0, 0},
    };
    // Both options are written for every case, because state keeps them from one Search to the
    // next.
    for (const Case& c : cases) {
        state.WordUnit = c.word;
        state.Uppercase = c.upper;
        EXPECT_EQ(Search(c.text, c.needle).size(), c.rows) << platform::Utf16ToUtf8(c.text);
    }
}

TEST_F(HitSearch, RowsAndRanges) {
    auto rows = Search(u"ab ab\r\nab\r\n\r\nab\r\n", u"ab");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ranges.size(), 2u);
    EXPECT_EQ(rows[0].line, 1);
    EXPECT_EQ(rows[1].line, 2);
    EXPECT_EQ(rows[2].line, 4);
    // Hits never overlap: the next is looked for after the end of the last, as the viewer's find counts.
    using Ranges = std::vector<std::pair<int32_t, int32_t>>;
    struct Overlap {
        std::u16string_view text, needle;
        Ranges ranges;
    } overlaps[] = {
        {u"あああ\r\n", u"ああ", {{0, 2}}},
        {u"ああああ\r\n", u"ああ", {{0, 2}, {2, 2}}},
        {u"abababa\r\n", u"aba", {{0, 3}, {4, 3}}},
    };
    // In abababa the hit at 0 ends at 3, the search goes on from there and the next aba begins at
    // 4; the one at 2 overlaps the first and is passed over. In あああ one unit is left after the
    // first hit, too few for another.
    for (const Overlap& o : overlaps) {
        rows = Search(std::u16string(o.text), std::u16string(o.needle));
        ASSERT_EQ(rows.size(), 1u) << platform::Utf16ToUtf8(o.text);
        EXPECT_EQ(rows[0].ranges, o.ranges) << platform::Utf16ToUtf8(o.text);
    }
    // A line of notes only shows nothing but keeps its number: the numbers are the file's own.
    rows = Search(u"［＃ここから２字下げ］\r\nab\r\n", u"ab");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, 2);
}

TEST_F(HitSearch, RegularExpressions) {
    // The checks below need the regular-expression library, so the test stops here if its match
    // function is not there.
    ASSERT_NE(state.library.boMatch, nullptr);
    state.RegularExpression = 1;
    EXPECT_TRUE(Search(u"a\r\nb\r\n", u"a.b").empty());
    // The $ holds before the CR LF: in xa the a at offset 1 is a hit of length 1.
    auto rows = Search(u"xa\r\nb\r\n", u"a$");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ranges, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
    // x* matches the empty string at the start of ab, and the range stored for it has length 1 all
    // the same.
    rows = Search(u"ab\r\n", u"x*");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].ranges[0].second, 1);
    // An unclosed bracket does not compile: no rows, the failure code in result, and one message
    // box although the text has two lines.
    EXPECT_TRUE(Search(u"ab\r\ncd\r\n", u"(").empty());
    EXPECT_EQ(result, kSearchRegexFailed);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"正規表現");
}

TEST_F(HitSearch, ABacktrackingExpressionEndsTheSearchAsTooComplex) {
    // Over a long line this would backtrack for hours: the library's bound ends it with its message.
    state.RegularExpression = 1;
    // The x keeps the run of a from reaching the b, so a start among them fails only after the
    // ways to split the run are tried. The b at the end would match by itself, with the group
    // taken zero times; the empty result shows that the search ended before it got there.
    EXPECT_TRUE(Search(std::u16string(20000, u'a') + u"xb\r\n", u"(a*)*b").empty());
    EXPECT_EQ(result, kSearchRegexFailed);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"正規表現");
    EXPECT_EQ(boxes[0].text, platform::kTooComplexMessage);
}

TEST_F(HitSearch, ALineTooComplexAfterOthersEndsTheSearchWithTheMessage) {
    // The first call (on the title) succeeds; the first line of "a" runs out of steps and ends the search
    // at once, saying so, instead of every line spending the bound again and a box without text.
    state.RegularExpression = 1;
    std::u16string text = u"題名\r\n";
    for (int i = 0; i < 40; ++i)
        text += std::u16string(62, u'a') + u"\r\n";
    // None of these lines holds a b, so a search that ran to its end would be empty as well; the
    // code and the box tell the two apart.
    EXPECT_TRUE(Search(text, u"(a*)*b").empty());
    EXPECT_EQ(result, kSearchRegexFailed);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"正規表現");
    EXPECT_EQ(boxes[0].text, platform::kTooComplexMessage);
}

TEST_F(HitSearch, ColumnConditions) {
    auto& c = state.columns;
    c.text[0].Enabled = 1;
    c.text[0].Column = 40;
    c.text[0].Length = 1;
    // The line has 10 columns and the condition starts at 40, so it cannot hold.
    EXPECT_TRUE(Search(u"0123456789\r\n", u"", 1).empty());
    // Each condition is reset before the next kind is tried, since an enabled one would still take
    // part.
    c.text[0] = {};
    c.number[0].Enabled = 1;
    c.number[0].Column = 1;
    c.number[0].Length = 2;
    std::u16string zero = u"0";
    std::copy(zero.begin(), zero.end(), c.number[0].Value.begin());
    c.number[0].Operator = 3; // greater or equal
    // Column 1 with length 2 cuts out " 1", "1.", ".5" and "-3". A leading blank or a point with
    // no digit after it makes no number here, while .5 is one and is at least 0.
    auto rows = Search(u" 1.5\r\n1.  \r\n.5  \r\n-3  \r\n", u"", 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].line, 3); // " 1.5" and "1." fail the check; -3 is below 0
    c.number[0] = {};
    c.text[0].Enabled = 1;
    c.text[0].Column = 1;
    c.text[0].Length = 6;
    std::u16string abc = u"abc";
    std::copy(abc.begin(), abc.end(), c.text[0].Value.begin());
    c.text[0].Operator = 0;
    // The field is six wide and holds abc with three spaces, which compares equal to abc: trailing
    // spaces do not count. Operator 0, equal, therefore finds the line and operator 1, not equal,
    // does not.
    EXPECT_EQ(Search(u"abc   \r\n", u"", 1).size(), 1u);
    c.text[0].Operator = 1;
    EXPECT_EQ(Search(u"abc   \r\n", u"", 1).size(), 0u);
    // The operator is the last argument. Operator 9 gives false even for two equal strings.
    EXPECT_TRUE(GrepCompareStrings(u"abc", u"abd", 2));
    EXPECT_FALSE(GrepCompareStrings(u"abc", u"abc", 9));
}

// A regular-expression condition holds where its match begins at the column; the row highlights and
// exports what matched.
TEST_F(HitSearch, RegexColumnConditionIsAnchoredAtItsColumn) {
    ASSERT_NE(state.library.boMatch, nullptr);
    auto& r = state.columns.regex[0];
    r.Enabled = 1;
    r.Column = 3;
    std::u16string digits = u"[0-9]+";
    std::copy(digits.begin(), digits.end(), r.RegexPattern.begin());
    auto rows = Search(u"ab123\r\nabx12\r\n12abc\r\nab4x5\r\n", u"", 1);
    // Column 3 is offset 2. ab123 matches there with {2, 3} and ab4x5 with {2, 1}, its 5 being cut
    // off by the x. abx12 and 12abc have a letter at the column and digits elsewhere, so they give
    // no row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].line, 1);
    EXPECT_EQ(rows[0].ranges, (std::vector<std::pair<int32_t, int32_t>>{{2, 3}}));
    EXPECT_EQ(rows[1].line, 4);
    EXPECT_EQ(rows[1].ranges, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
    size_t bodyEnd = 0;
    // The line's text is the last tab-separated field of an exported row. Here it is 123 and the
    // line end, not ab123.
    const std::u16string exported = ResultExportRow(list, *list.first, 0, true, &bodyEnd);
    EXPECT_EQ(exported.substr(exported.rfind(u'\t') + 1), u"123\r\n");
}

// A hit handed over to the viewer opens at its line number: the viewer must count lines as the search
// does, or the reader lands on another line.
TEST_F(HitSearch, ViewerFindsTheSourceLineOfEveryHitsLineNumber) {
    const std::vector<std::u16string> lines = {
        u"冒頭目印0",
        u"［＃ここから２字下げ］",
        u"目印1 字下げの中",
        u"",
        u"漢字《かんじ》の目印2",
        u"［＃改ページ］",
        u"大見出し目印3［＃「大見出し目印3」は大見出し］",
        std::u16string(900, u'長') + u"目印4",
        u"［＃ここで字下げ終わり］",
        u"［＃挿絵（a.png）入る］",
        u"［＃３字下げ］目印5",
        u"｜青空《あおぞら》に目印6［＃「目印6」に傍点］",
        u"［＃地付き］目印7",
        u"※［＃「木＋吶のつくり」、第3水準1-85-54］目印8",
        u"最後の目印9",
    };
    // The search gets CR LF after each line and the viewer a line feed between lines with none
    // after the last, so both see the same lines in the same order.
    std::u16string grepText, viewerText;
    for (const std::u16string& l : lines) {
        grepText += l + u"\r\n";
        viewerText += (viewerText.empty() ? u"" : u"\n") + l;
    }
    auto rows = Search(grepText, u"目印");
    ASSERT_EQ(rows.size(), 10u);

    pageview::DetachedLayout viewer;
    viewer.SetText(viewerText);
    viewer.Build();
    viewer.Paginate();
    for (const Row& row : rows) {
        const size_t mark = row.text.find(u"目印");
        ASSERT_NE(mark, std::u16string::npos);
        // The mark and its digit, three units, name one source line. The row's whole text could
        // not be looked up in lines, as it is the shown text without the notation.
        const std::u16string marker = row.text.substr(mark, 3);
        size_t source = 0;
        while (source < lines.size() && lines[source].find(marker) == std::u16string::npos)
            ++source;
        // The number goes through the viewer's own conversion, and the position has to name the
        // index in lines. For mark 3 that is index 6, with a note line, an empty line and a page
        // break before it.
        const int64_t position = pageview::LineNumberToTextPosition(viewer.view, row.line);
        const auto stored = text::StoredPosition(position);
        EXPECT_EQ(text::TextPositionBlock(stored), 0);
        EXPECT_EQ(text::TextPositionLine(stored), static_cast<int32_t>(source))
            << platform::Utf16ToUtf8(marker) << " line " << row.line;
    }
}

} // namespace
