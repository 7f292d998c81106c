// The record search over the scripted composer: number, text and regular-expression conditions, the
// current record for the dialog's and the handed-over search, and a record that runs on into the next
// page and is examined there once more.
#include "pageview/record_search.h"

#include <gtest/gtest.h>

#include "compose/display_line.h"
#include "pageview/find_engine.h"
#include "platform/base/strings.h"
#include "support/scripted_composer.h"

namespace pageview {
namespace {

using testing::PaginationBench;

// 30 x 30 cm paper with 1 cm margins: 28 lines of 28 characters a page.
constexpr int kPerLine = 28;

// One laid-out document and one record search over it. A test calls Lay, fills condition slots,
// calls Run, then checks count and Marked. The count starts at -1, so a search that leaves it
// unset cannot pass for one that found nothing.
struct Records {
    PaginationBench bench{30, 30};
    FindEngine engine;
    SearchCall call;
    int32_t count = -1;

    Records() { ConstructFindEngine(engine); }
    // Paginating builds the pages, so the current page can be put on page 1 only afterwards; a
    // handed-over search starts from that page.
    void Lay(const std::vector<std::u16string>& lines) {
        bench.SetText(lines);
        bench.Paginate();
        bench.view.currentPage = bench.view.firstPage;
    }
    NumberCondition& Number(int i, int32_t column, int32_t length, std::u16string_view value, int16_t op) {
        NumberCondition& c = engine.columns.number[static_cast<size_t>(i)];
        c.Enabled = 1;
        c.Column = column;
        c.Length = length;
        platform::CopyToFixed(std::span<char16_t>(c.Value), value);
        c.Operator = op;
        return c;
    }
    TextCondition& Text(int i, int32_t column, int32_t length, std::u16string_view value, int16_t op) {
        TextCondition& c = engine.columns.text[static_cast<size_t>(i)];
        c.Enabled = 1;
        c.Column = column;
        c.Length = length;
        platform::CopyToFixed(std::span<char16_t>(c.Value), value);
        c.Operator = op;
        return c;
    }
    // Sets no length and no operator: the pattern itself decides how many characters are matched.
    RegexCondition& Regex(int i, int32_t column, std::u16string_view pattern) {
        RegexCondition& c = engine.columns.regex[static_cast<size_t>(i)];
        c.Enabled = 1;
        c.Column = column;
        platform::CopyToFixed(std::span<char16_t>(c.RegexPattern), pattern);
        return c;
    }
    bool Run(bool rerun = false) { return SearchRecords(bench.view, engine, call, count, rerun); }
    // The marked characters of each line that has any, in document order.
    std::vector<std::u16string> Marked() const {
        std::vector<std::u16string> out;
        for (const PageFrame* p = bench.view.firstPage; p; p = p->next)
            ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
                if (!l.selectionRanges) return true;
                std::u16string_view units = text::LineText(*l.textBlock, l.lineIndex);
                std::u16string m;
                // A range counts from the start of its display line, while units holds the whole
                // text line, so charIndex is added for records that wrap. The bar after each range
                // keeps neighbours apart: two fields give "01|9|", not "019".
                for (const compose::SelectionRange* r = l.selectionRanges.get(); r; r = r->next.get())
                    m += std::u16string(units.substr(static_cast<size_t>(l.charIndex + r->start),
                                                     static_cast<size_t>(r->length))) +
                         u"|";
                out.push_back(m);
                return true;
            });
        return out;
    }
};

TEST(RecordSearch, NumberConditionsCompareByValue) {
    // Each row lays out its records, sets one condition and names how many records pass. With
    // operator 2 and value 9, the field 10 passes and 09 does not: the comparison is numeric and
    // strict, whereas as text 10 would sort before 9. Fields such as "1,0" and "1 0" do not pass,
    // "0.5" equals ".50", and both signed zeros equal 0.
    struct Case {
        const char16_t* value;
        int16_t op;
        int32_t column, length;
        std::vector<std::u16string> records;
        int32_t count;
    } cases[] = {
        {u"100", 2, 6, 3, {u"ABCDE150XX", u"ABCDE099XX", u"ABCDE1,0XX", u"ABCDE1 0XX"}, 1},
        {u"-5", 2, 1, 3, {u"000", u"-09"}, 1},
        {u"0", 4, 1, 2, {u"-1", u"00", u"+1"}, 1},
        {u"9", 2, 1, 2, {u"10", u"09"}, 1},
        {u".50", 0, 1, 3, {u"0.5", u"0.6"}, 1},
        {u"0", 0, 1, 2, {u"-0", u"+0", u"01"}, 2},
        {u"5", 0, 1, 2, {u"5.", u"-"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.value));
        Records r;
        r.Lay(c.records);
        r.Number(0, c.column, c.length, c.value, c.op);
        EXPECT_EQ(r.Run(), c.count > 0);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.Marked().size(), static_cast<size_t>(c.count));
    }
    Records r;
    r.Lay({u"ABCDE150XX", u"ABCDE099XX"});
    // Columns count from 1: column 6 with length 3 in ABCDE150XX is exactly 150, and nothing
    // around the field is marked.
    r.Number(0, 6, 3, u"100", 2);
    r.Run();
    EXPECT_EQ(r.Marked(), std::vector<std::u16string>{u"150|"});
}

TEST(RecordSearch, TextConditionsPadWithBlanks) {
    {
        Records r;
        r.Lay({u"ABxx", u"CDxx", u"ABzz"});
        // Operator 1 is the opposite of 0, so only the CD record passes. The mark covers what the
        // record holds, not the value searched for.
        r.Text(0, 1, 2, u"AB", 1);
        r.Run();
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.Marked(), std::vector<std::u16string>{u"CD|"});
    }
    {
        Records r;
        r.Lay({u"ab  x", u"abc x"});
        // The value has two characters and the field four, so it is compared as "ab" plus two
        // blanks. "ab  " matches, "abc " does not, and the mark includes the blanks.
        r.Text(0, 1, 4, u"ab", 0);
        r.Run();
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.Marked(), std::vector<std::u16string>{u"ab  |"});
    }
}

TEST(RecordSearch, AColumnBeyondTheRecordFailsItAndNothingEnabledFindsNothing) {
    Records r;
    r.Lay({u"0123456789", u"0123456789012345678901"});
    r.Text(0, 1, 2, u"01", 0);
    // Column 20 lies past the ten characters of the first record, which therefore fails although
    // its first condition holds. In the second record it is the digit 9. All enabled conditions
    // must hold, and each one leaves its own mark.
    r.Text(1, 20, 1, u"9", 0);
    r.Run();
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.Marked(), std::vector<std::u16string>{u"01|9|"});

    Records none;
    none.Lay({u"0123456789"});
    EXPECT_FALSE(none.Run());
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.Marked().empty());
}

TEST(RecordSearch, RegularExpressionsMustBeginAtTheirColumn) {
    Records r;
    r.Lay({u"ab12", u"abxx", u"12ab"});
    // "12ab" also has digits, but at column 1; at column 3 it has a letter, so the match is not
    // looked for elsewhere in the record.
    r.Regex(0, 3, u"[0-9]+");
    r.Run();
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.Marked(), std::vector<std::u16string>{u"12|"});
}

TEST(RecordSearch, TheDialogSearchStartsAtTheDocumentAndTheHandedOverOneAtThePage) {
    std::vector<std::u16string> lines(28 * 4, u"..");
    lines[3] = u"OK";          // page 1
    lines[28 * 2 + 5] = u"OK"; // page 3
    for (bool rerun : {false, true}) {
        Records r;
        r.Lay(lines);
        ASSERT_GE(r.bench.PageCount(), 4);
        r.Text(0, 1, 2, u"OK", 0);
        // Both searches start with page 2 current, between the hits on pages 1 and 3. The dialog's
        // search ignores that and lands on page 1; the handed-over one lands on page 3. The count
        // is 2 either way, so the hit before the starting page is still counted.
        r.bench.view.currentPage = r.bench.Page(2);
        EXPECT_TRUE(r.Run(rerun));
        EXPECT_EQ(r.count, 2);
        EXPECT_EQ(r.bench.view.hitPage, r.bench.Page(rerun ? 3 : 1));
        EXPECT_EQ(r.engine.block.LastSearchText[0], 0);
    }
}

TEST(RecordSearch, TheRecordStepSkipsTheOtherFieldsOfTheLine) {
    Records r;
    r.Lay({u"AB-CD", u"xx", u"AB-CD"});
    r.Text(0, 1, 2, u"AB", 0);
    r.Text(1, 4, 2, u"CD", 0);
    ASSERT_TRUE(r.Run());
    // Two records, though four fields are marked: the count is of records.
    EXPECT_EQ(r.count, 2);
    const compose::DisplayLine* first = r.bench.view.firstPage->firstArea->firstLine.get();
    EXPECT_EQ(r.bench.view.hitLine, first);
    ASSERT_TRUE(GoToNextHit(r.bench.view, r.call, true));
    EXPECT_NE(r.bench.view.hitLine, first);
    // The step lands on the first marked field of the next record, passing over the CD field of
    // the line it left. With no third record the following step fails instead of wrapping round.
    EXPECT_EQ(r.bench.view.currentHit, r.bench.view.hitLine->selectionRanges.get());
    EXPECT_FALSE(GoToNextHit(r.bench.view, r.call, true));
}

TEST(RecordSearch, ARecordExaminedAgainInTheNextAreaKeepsItsEarlierHits) {
    // The record's first display line closes page 1, its last four characters open page 2.
    std::vector<std::u16string> lines(27, u"・");
    // The record has 32 characters. The 27 short lines before it leave one of the page's 28 lines,
    // which takes the 28 Qs.
    lines.push_back(std::u16string(kPerLine, u'Q') + u"abcd");
    Records r;
    r.Lay(lines);
    ASSERT_EQ(r.bench.PageCount(), 2);
    r.Regex(0, 1, u".");
    r.Text(0, 1, 30, u"Z", 1); // holds on the whole record, cannot fit the part on page 2
    r.Run();
    EXPECT_EQ(r.count, 1);
    const compose::DisplayLine* second = r.bench.Page(2)->firstArea->firstLine.get();
    ASSERT_TRUE(second->selectionRanges);
    EXPECT_EQ(second->selectionRanges->start, 0);
    // The text field covers characters 1 to 30: 28 on page 1 and the first two on page 2.
    // Examining the four characters on page 2 again fails the condition, but must not remove those
    // two marks.
    EXPECT_EQ(second->selectionRanges->length, 2);
}

} // namespace
} // namespace pageview
