// The pre-filter of plain-text searches: a file it passes over holds no hit, whatever ruby, bars, notes,
// gaiji notes, accent sections or cut lines stand between the units of the hit; and searching only the
// display lines it names finds the rows a search of every line finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grep/engine/grep_line_skip.h"
#include "grep/hit_prefilter.h"
#include "grep/hit_search.h"
#include "pageview/line_composer.h"
#include "pageview/page_frame.h"
#include "support/grep_fixtures.h"
#include "platform/codepage/codepage.h"
#include "text/gaiji_tables.h"

namespace {

using namespace grep;
using grep::testing::SearchLayout;

using grep::testing::Row;

using grep::testing::ShiftJis;

// The bytes shown in pieces of at most piece bytes, each repeating the last byte of the one before.
bool BytesMayHold(const HitPrefilter& filter, const std::string& bytes, size_t piece = SIZE_MAX,
                  text::EncodingCode encoding = text::kEncodingShiftJis) {
    uint64_t seen = 0;
    for (size_t at = 0;; at += piece - 1) {
        const size_t n = std::min(piece, bytes.size() - at);
        if (filter.BytesMayHold(encoding, reinterpret_cast<const uint8_t*>(bytes.data()) + at, n, seen))
            return true;
        if (at + n >= bytes.size()) return false;
    }
}

class HitPrefilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConstructSearchDialogState(state);
        ConstructResultList(list);
    }
    void TearDown() override { DestroyResultList(list); }

    std::vector<Row> Search(const HitPrefilter* filter, int lineUnit, bool gaiji, bool accent,
                            SearchLayout* in = nullptr) {
        SearchLayout& l = in ? *in : layout;
        ClearResultList(list);
        HitSearchRequest q;
        q.document = l.doc.get();
        q.state = &state;
        q.path = u"/t/a.txt";
        q.list = &list;
        q.gaiji = gaiji;
        q.accent = accent;
        q.prefilter = filter;
        l.doc->startNewRecord = 1;
        l.doc->lastHitLine = 0;
        l.doc->lineUnit = lineUnit;
        GrepSearchDocument(q);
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
};

TEST_F(HitPrefilterTest, AFileIsPassedOverOnlyWhenItHoldsNoHit) {
    const std::u16string longLine = std::u16string(1020, u'x') + u"※［＃「口＋世」、U+546D］y\r\n";
    std::u16string longNeedle;
    for (int i = 0; i < 8; ++i)
        longNeedle += u"あいうえお"; // 40 units of five distinct ones

    struct Case {
        const char* name;
        std::u16string text, needle;
        bool caseSensitive, gaiji, accent;
        bool hits, mayHold;
    } cases[] = {
        {"plain", u"駅の停車場に着いた。\r\n", u"停車場", false, true, true, true, true},
        {"ruby inside the hit", u"停《てい》車場\r\n", u"停車場", false, true, true, true, true},
        {"bar and ruby", u"停｜車場《しゃじょう》\r\n", u"停車場", false, true, true, true, true},
        {"note inside the hit", u"停［＃「停」に傍点］車場\r\n", u"停車場", false, true, true, true, true},
        {"gaiji introducer and note", u"停※［＃「口＋世」、U+546D］車\r\n", u"停呭車", false, true, true,
         true, true},
        {"units apart", u"停車の場\r\n", u"停車場", false, true, true, false, false},
        {"units in another order", u"場車停。車場停。\r\n", u"停車場", false, true, true, false, false},
        {"a line end between", u"停\r\n車場\r\n", u"停車場", false, true, true, false, false},
        {"after the explanation block",
         u"題\r\n著者\r\n\r\n-------------------------------------------------------\r\n【記号】\r\n"
         u"-------------------------------------------------------\r\n停車場\r\n",
         u"停車場", false, true, true, true, true},
        {"a unit missing", u"停車\r\n", u"停車場", false, true, true, false, false},
        // The filter does not tell ruby from text: it lets this file through, the search finds nothing.
        {"only in the ruby", u"下人《げにん》\r\n", u"げにん", false, true, true, false, true},
        {"gaiji resolved", u"あ※［＃「口＋世」、U+546D］い\r\n", u"あ呭い", false, true, true, true, true},
        {"gaiji left as a note", u"あ※［＃「口＋世」、U+546D］い\r\n", u"あ呭い", false, false, true, false,
         false},
        {"gaiji note across stored lines", longLine, u"呭y", false, true, true, true, true},
        {"accent section", u"〔e'te'〕\r\n", u"été", false, true, true, true, true},
        {"accent option off", u"〔e'te'〕\r\n", u"été", false, true, false, false, false},
        {"folded case", u"Lois\r\n", u"LOIS", false, true, true, true, true},
        {"case kept", u"Lois\r\n", u"LOIS", true, true, true, false, false},
        {"cut display line", std::u16string(4095, u'x') + u"ab\r\n", u"xab", false, true, true, true, true},
        {"two units apart", u"停の車\r\n", u"停車", false, true, true, false, false},
        {"two units in the other order", u"車停\r\n", u"停車", false, true, true, false, false},
        {"a hit longer than 32 units", u"前" + longNeedle + u"後\r\n", longNeedle, false, true, true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout.Lay(c.text);
        state.runSearchText = c.needle;
        state.Uppercase = c.caseSensitive;
        const std::vector<Row> all = Search(nullptr, -1, c.gaiji, c.accent);
        EXPECT_EQ(!all.empty(), c.hits);
        const HitPrefilter filter(c.needle, c.caseSensitive, c.gaiji, c.accent);
        const HitPrefilter::FileVerdict v = filter.Check(layout.store);
        EXPECT_EQ(v.mayHold, c.mayHold);
        if (v.mayHold) {
            EXPECT_EQ(Search(&filter, v.lineUnit, c.gaiji, c.accent), all);
        }
        // Its bytes never pass over a file its text lets through.
        const std::string sjis = ShiftJis(c.text);
        if (v.mayHold) {
            std::u16string back(sjis.size(), u'\0');
            back.resize(static_cast<size_t>(platform::MultiByteToWideChar(
                platform::kCodePageShiftJis, sjis.data(), static_cast<int>(sjis.size()), back.data(),
                static_cast<int>(back.size()))));
            if (back == c.text) {
                EXPECT_TRUE(BytesMayHold(filter, sjis));
            }
        }
    }
}

TEST_F(HitPrefilterTest, AFilesBytesArePassedOverOnlyWhenNoneOfThemGivesAUnitOfTheText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string needle;
        bool caseSensitive, gaiji, accent;
        bool mayHold;
    } cases[] = {
        {"every unit", ShiftJis(u"駅の停車場。"), u"停車場", false, true, true, true},
        {"a unit missing", ShiftJis(u"駅の停車。"), u"停車場", false, true, true, false},
        {"units apart (the text decides)", ShiftJis(u"停の車場"), u"停車場", false, true, true, true},
        {"folded case", "Lois", u"LOIS", false, true, true, true},
        {"case kept", "Lois", u"LOIS", true, true, true, false},
        {"a gaiji note", ShiftJis(u"停車※［＃「口＋世」、U+546D］"), u"停車呭", false, true, true, true},
        {"a gaiji note, the option off", ShiftJis(u"停車※［＃「口＋世」、U+546D］"), u"停車呭", false, false,
         true, false},
        {"a note that names no code point", ShiftJis(u"停車［＃改ページ］"), u"停車場", false, true, true, false},
        {"a note and a U", ShiftJis(u"停車［＃改ページ］U"), u"停車場", false, true, true, false},
        {"a code-point note", ShiftJis(u"停車※［＃「土＋昜」、U+5834］"), u"停車場", false, true, true, true},
        {"a code-point note named in words", ShiftJis(u"停車※［＃「土＋昜」、unicode5834］"), u"停車場", false,
         true, true, true},
        {"a code-point note, the option off", ShiftJis(u"停車※［＃「土＋昜」、U+5834］"), u"停車場", false,
         false, true, false},
        {"an accent section", "\x81\x6B" "e'te'" "\x81\x6C", u"été", false, true, true, true},
        {"an accent section, the option off", "\x81\x6B" "e'te'" "\x81\x6C", u"été", false, true, false,
         false},
        {"only the section's end", "e'te'" "\x81\x6C", u"été", false, true, true, true},
        // Characters with two codes: the NEC row and the IBM extensions give the same units.
        {"because, NEC row 13", "\x87\x9A", u"∵", false, true, true, true},
        {"U+7E8A, NEC-selected IBM extension", "\xED\x40", u"纊", false, true, true, true},
        {"U+7E8A, IBM extension", "\xFA\x5C", u"纊", false, true, true, true},
        {"half-width katakana", "\xB6\xC5", u"ｶﾅ", false, true, true, true},
        {"a file of one byte", "a", u"a", false, true, true, true},
        {"the last byte", ShiftJis(u"停車") + "a", u"停a", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HitPrefilter filter(c.needle, c.caseSensitive, c.gaiji, c.accent);
        EXPECT_EQ(BytesMayHold(filter, c.bytes), c.mayHold);
        // Only Shift_JIS bytes are judged: any other encoding is let through before a byte is shown.
        uint64_t seen = 0;
        EXPECT_TRUE(filter.BytesMayHold(text::kEncodingUtf8, nullptr, 0, seen));
        EXPECT_FALSE(filter.BytesMayHold(text::kEncodingShiftJis, nullptr, 0, seen));
        // Shown in pieces of two bytes (each repeating one), it decides alike.
        if (c.bytes.size() >= 2) {
            EXPECT_EQ(BytesMayHold(filter, c.bytes, 2), c.mayHold);
        }
    }
    // A long file is looked through sixteen bytes at a time: a unit's bytes are found at every place,
    // across the sixteen-byte steps too, and to the last byte.
    const HitPrefilter filter(u"停a", false, true, true);
    const std::string tei = ShiftJis(u"停");
    for (size_t at = 0; at + 2 <= 50; ++at) {
        SCOPED_TRACE(at);
        std::string bytes(50, 'x');
        bytes.replace(at, 2, tei);
        bytes[at < 25 ? 49 : 0] = 'a';
        EXPECT_TRUE(BytesMayHold(filter, bytes));
        bytes[at < 25 ? 49 : 0] = 'x';
        EXPECT_FALSE(BytesMayHold(filter, bytes));
        bytes.replace(at, 2, "xx");
        bytes[at] = 'a';
        EXPECT_FALSE(BytesMayHold(filter, bytes));
    }
}

TEST_F(HitPrefilterTest, AGaijiNamedByItsDescriptionOrItsPlaneKeepsTheFile) {
    int row = 0;
    while (row < text::GaijiRowCount() && text::GaijiReplacement(row).size() != 1)
        ++row;
    ASSERT_LT(row, text::GaijiRowCount());
    const std::u16string named(text::GaijiReplacement(row));
    const std::u16string plane(text::JisPlaneCell(3, text::JisPlaneRowIndex(3, 85), 60));
    ASSERT_FALSE(plane.empty());
    struct Case {
        std::u16string text, needle;
    } cases[] = {
        {u"あ※［＃" + std::u16string(text::GaijiDescription(row)) + u"］い\r\n", u"あ" + named + u"い"},
        {u"う※［＃「ほげ」、第3水準1-85-60］え\r\n", u"う" + plane + u"え"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
        layout.Lay(c.text);
        state.runSearchText = c.needle;
        const std::vector<Row> all = Search(nullptr, -1, true, true);
        EXPECT_EQ(all.size(), 1u);
        const HitPrefilter filter(c.needle, false, true, true);
        const HitPrefilter::FileVerdict v = filter.Check(layout.store);
        EXPECT_TRUE(v.mayHold);
        EXPECT_EQ(Search(&filter, v.lineUnit, true, true), all);
    }
}

TEST_F(HitPrefilterTest, OnlyTheLinesThatMayHoldTheRarestUnitAreSearched) {
    std::u16string text = u"題\r\n著者\r\n\r\n";
    for (int i = 0; i < 40; ++i)
        text += u"場所と車と駅。\r\n";
    text += u"その停《てい》車場で降りた。\r\n停車場\r\n";
    layout.Lay(text);
    state.runSearchText = u"停車場";
    const std::vector<Row> all = Search(nullptr, -1, true, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].line, 44);
    EXPECT_EQ(all[1].line, 45);
    const HitPrefilter filter(u"停車場", false, true, true);
    const HitPrefilter::FileVerdict v = filter.Check(layout.store);
    ASSERT_TRUE(v.mayHold);
    ASSERT_GE(v.lineUnit, 0);
    EXPECT_EQ(Search(&filter, v.lineUnit, true, true), all);
    int lines = 0, read = 0;
    for (const pageview::PageFrame* p = layout.doc->view.firstPage; p; p = p->next)
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get())
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = pageview::LineAfter(*l)) {
                ++lines;
                read += filter.LineMayHold(*l, v.lineUnit);
            }
    EXPECT_GT(lines, 40);
    EXPECT_LE(read, 4); // 停 is the rarest unit: the two lines that hold it (and their neighbours at most)
}

// A long file whose start holds the text: its line unit is chosen from a stretch of it, and whichever
// unit of the text is chosen, the lines that hold it give every row.
TEST_F(HitPrefilterTest, AnyUnitOfTheTextChosenForALongFileFindsEveryRow) {
    std::u16string text = u"題\r\n著者\r\n\r\n停車場に着いた。\r\n";
    for (int i = 0; i < 2500; ++i)
        text += i % 97 == 0   ? u"その停《てい》車場で降りた。\r\n"
                : i % 13 == 0 ? u"車の停まる場所。\r\n"
                              : u"場所と車と駅。\r\n";
    layout.Lay(text);
    state.runSearchText = u"停車場";
    const std::vector<Row> all = Search(nullptr, -1, true, true);
    ASSERT_EQ(all.size(), 27u);
    const HitPrefilter filter(u"停車場", false, true, true);
    const HitPrefilter::FileVerdict v = filter.Check(layout.store);
    ASSERT_TRUE(v.mayHold);
    EXPECT_EQ(v.lineUnit, 0) << "停, the rarest in the stretch counted";
    for (int unit = 0; unit < 3; ++unit)
        EXPECT_EQ(Search(&filter, unit, true, true), all) << unit;
}

// The words an area starts from, as the text copy and the next lines read them.
struct AreaStart {
    uint32_t layout, range;
    uint16_t carry, flags;
    bool operator==(const AreaStart&) const = default;
};

std::vector<AreaStart> AreaStarts(const GrepDocument& doc, const HitPrefilter& filter, int lineUnit) {
    std::vector<AreaStart> starts;
    for (const pageview::PageFrame* p = doc.view.firstPage; p; p = p->next)
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get())
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = pageview::LineAfter(*l))
                if (filter.LineMayHold(*l, lineUnit)) {
                    starts.push_back(
                        {a->startLayoutState, a->startRangeState, a->startCarry, a->startParagraphFlags});
                    break;
                }
    return starts;
}

TEST_F(HitPrefilterTest, LinesThatCannotHoldTheLineUnitAreNotComposedAndTheHitsStayTheSame) {
    // Quiet lines (kana, kanji, ruby) stand between notes whose ranges, headings and hidden text go on
    // over them, and between the hits.
    std::u16string text = u"題\r\n著者\r\n\r\n-------------------------------------------------------\r\n"
                          u"【テキスト中に現れる記号について】\r\n"
                          u"-------------------------------------------------------\r\n";
    auto quiet = [&text](int n) {
        static const std::u16string_view kLines[] = {u"\r\n", u"　駅の前《まえ》で待った。\r\n",
                                                     u"場所と車と駅。\r\n",
                                                     u"Cafe' au lait ― ＡＢ１２ ○▼ 10 e`te'\r\n"};
        for (int i = 0; i < 4 * n; ++i)
            text += kLines[i % 4];
    };
    quiet(9);
    text += u"［＃ここから太字］\r\n";
    quiet(7);
    text += u"太字の停車場。\r\n［＃ここで太字終わり］\r\n";
    quiet(5);
    text += u"［＃ここから２字下げ］\r\n";
    quiet(6);
    text += u"下げた停車場\r\n［＃ここで字下げ終わり］\r\n［＃大見出し］\r\n";
    quiet(4);
    text += u"見出しの後の停《てい》車場\r\n［＃ここから罫囲み］\r\n";
    quiet(6);
    text += u"囲みの停車場\r\n［＃ここで罫囲み終わり］\r\n〔e'\r\n";
    quiet(4);
    text += u"te'〕停車場\r\n［＃ここから割り注］\r\n";
    quiet(3);
    text += u"割り注の停車場［＃ここで割り注終わり］\r\n";
    quiet(8);
    text += u"ＡＢ停車場ＣＤ\r\n";
    quiet(5);
    // A line longer than a display line holds: its quiet rest is part of its first part's hit.
    for (int i = 0; i < 3; ++i) {
        text += u"長い停車場" + std::u16string(5000, u'あ') + u"\r\n";
        quiet(1);
    }
    text += u"終わりの停車場";
    struct Case {
        const char* name;
        std::u16string needle;
        size_t rows;
    } cases[] = {{"plain", u"停車場", 8}, {"one unit", u"停", 8}, {"across a ruby", u"駅の前で", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.runSearchText = c.needle;
        const HitPrefilter filter(c.needle, false, true, true);
        layout.doc->layoutFilter = nullptr;
        const uint64_t composedBefore = pageview::ComposedLineCount();
        layout.Lay(text);
        const uint64_t composedAll = pageview::ComposedLineCount() - composedBefore;
        const HitPrefilter::FileVerdict v = filter.Check(layout.store);
        ASSERT_TRUE(v.mayHold);
        ASSERT_GE(v.lineUnit, 0);
        const std::vector<Row> all = Search(nullptr, -1, true, true);
        const std::vector<AreaStart> starts = AreaStarts(*layout.doc, filter, v.lineUnit);
        EXPECT_GE(all.size(), c.rows);

        layout.doc->lineUnit = v.lineUnit;
        layout.doc->layoutFilter = &filter;
        const int64_t skippedBefore = SkipFigures().skipped.load() + SkipFigures().fromSource.load();
        const uint64_t before = pageview::ComposedLineCount();
        layout.Lay(text);
        const uint64_t composed = pageview::ComposedLineCount() - before;
        EXPECT_LT(composed * 2, composedAll) << "most quiet lines are passed over";
        const int64_t skipped =
            SkipFigures().skipped.load() + SkipFigures().fromSource.load() - skippedBefore;
        EXPECT_EQ(composed + static_cast<uint64_t>(skipped), composedAll);
        EXPECT_EQ(AreaStarts(*layout.doc, filter, v.lineUnit), starts);
        EXPECT_EQ(Search(&filter, v.lineUnit, true, true), all);
        layout.doc->layoutFilter = nullptr;
    }
}

TEST_F(HitPrefilterTest, QuietLinesHoldingTheUnitsButNotTheTextAreNotComposed) {
    // Each kind of line stands many times over: lines whose units are the search text's but not in a
    // row are passed over; a hit across ruby marks and readings is still found at its own line.
    struct Kind {
        std::u16string_view line;
        bool hit;
    } kinds[] = {
        {u"停車の場《ば》に着いた。\r\n", false}, {u"場車停、車場の停。\r\n", false},
        {u"停車《ていしゃ》の場。\r\n", false},   {u"停《てい》車場に着いた。\r\n", true},
        {u"｜停車《ていしゃ》場に。\r\n", true},  {u"停車場《ていしゃじょう》へ。\r\n", true},
        {u"停《て｜い》車場。\r\n", true},
    };
    std::u16string text = u"題\r\n著者\r\n\r\n";
    std::vector<int> hitLines; // the independent count: the lines written with a hit
    int line = 3;
    for (int round = 0; round < 20; ++round)
        for (const Kind& k : kinds) {
            text += k.line;
            ++line;
            if (k.hit) hitLines.push_back(line);
        }
    text += u"終わり";
    state.runSearchText = u"停車場";
    const HitPrefilter filter(u"停車場", false, true, true);
    layout.doc->layoutFilter = nullptr;
    layout.Lay(text);
    const HitPrefilter::FileVerdict v = filter.Check(layout.store);
    ASSERT_TRUE(v.mayHold);
    const std::vector<Row> all = Search(nullptr, -1, true, true);
    std::vector<int> found;
    for (const Row& r : all)
        found.push_back(r.line);
    EXPECT_EQ(found, hitLines);

    layout.doc->lineUnit = v.lineUnit;
    layout.doc->layoutFilter = &filter;
    const uint64_t before = pageview::ComposedLineCount();
    const int64_t fromSource = SkipFigures().fromSource.load();
    layout.Lay(text);
    const uint64_t composed = pageview::ComposedLineCount() - before;
    // The hit lines, the front matter, the last line and the first of each kind (its record); only hit
    // lines are read from their source.
    EXPECT_LE(composed, hitLines.size() + 12);
    EXPECT_LE(SkipFigures().fromSource.load() - fromSource, static_cast<int64_t>(hitLines.size()));
    EXPECT_EQ(Search(&filter, v.lineUnit, true, true), all);
    layout.doc->layoutFilter = nullptr;
}

TEST_F(HitPrefilterTest, QuietHitLinesWithSimpleRubiesAreReadFromTheirSource) {
    // Each kind stands many times over, so that its state words have a record. Lines with a ruby on a
    // kanji or a barred base, or an emphasis note right after its target, are read from their source;
    // lines whose ruby marks show (an empty reading, a bar or a closing bracket alone, a reading after
    // kana), other notes, lines in a caption block or an open accent section are composed.
    struct Kind {
        std::u16string_view line;
        bool fromSource;
    } kinds[] = {
        {u"駅の停車場に着いた。\r\n", true},
        {u"停車場《ていしゃじょう》へ。\r\n", true},
        {u"｜停車《ていしゃ》場に。\r\n", true},
        {u"その｜ＡＢ停車場《えーびー》。\n", true},
        {u"場所と車と駅。\r\n", false},
        {u"停車場の《》記号。\r\n", false},
        {u"停車場｜の記号。\r\n", false},
        {u"停車場》の記号。\r\n", false},
        {u"あ《い》停車場。\r\n", false},
        {u"停《て｜い》車場。\r\n", false},
        {u"停車場Cafe' e'te\r\n", true},
        {u"停車場に着いた［＃「着いた」に傍点］。\r\n", true},
        {u"駅の停車場［＃「停車場」に傍点］、\r\n", true},
        {u"場所と［＃「場所と」に傍点］車。\r\n", false},
        {u"停車場の［＃「別の」に傍点］駅。\r\n", false},
        {u"停車場［＃「停車場」に白ゴマ傍点］\r\n", false},
    };
    auto rounds = [&](std::u16string& text, int n) {
        for (int round = 0; round < n; ++round)
            for (const Kind& k : kinds)
                text += k.line;
    };
    std::u16string text = u"題\r\n著者\r\n\r\n";
    rounds(text, 8);
    text += u"［＃ここからキャプション］\r\n";
    rounds(text, 3);
    text += u"［＃ここでキャプション終わり］\r\n〔e'\r\n";
    rounds(text, 3);
    text += u"〕\r\n";
    rounds(text, 3);
    text += u"終わり";
    size_t sourceKinds = 0;
    for (const Kind& k : kinds)
        sourceKinds += k.fromSource;
    state.runSearchText = u"停車場";
    const HitPrefilter filter(u"停車場", false, true, true);
    layout.doc->layoutFilter = nullptr;
    layout.Lay(text);
    const HitPrefilter::FileVerdict v = filter.Check(layout.store);
    ASSERT_TRUE(v.mayHold);
    const std::vector<Row> all = Search(nullptr, -1, true, true);
    ASSERT_GE(all.size(), 8u * 14u);
    std::u16string barred = all[2].text;
    while (!barred.empty() && (barred.back() == u'\r' || barred.back() == u'\n'))
        barred.pop_back();
    EXPECT_EQ(barred, u"停車場に。");

    layout.doc->lineUnit = v.lineUnit;
    layout.doc->layoutFilter = &filter;
    for (bool check : {false, true}) {
        SCOPED_TRACE(check ? "checked" : "read");
        SkipFigures().check = check;
        const int64_t fromSource = SkipFigures().fromSource.load();
        const int64_t mismatches = SkipFigures().mismatches.load();
        layout.Lay(text);
        SkipFigures().check = false;
        // Every line of those kinds after the first of its state words, outside the caption and accent.
        EXPECT_GE(SkipFigures().fromSource.load() - fromSource, static_cast<int64_t>(sourceKinds * 9));
        EXPECT_EQ(SkipFigures().mismatches.load() - mismatches, 0);
        EXPECT_EQ(Search(&filter, v.lineUnit, true, true), all);
    }
    layout.doc->layoutFilter = nullptr;

    // Without the notation the rubies and notes are text, read from the composed lines.
    SearchLayout plain{true, 0};
    plain.Lay(text);
    const std::vector<Row> shown = Search(nullptr, -1, true, true, &plain);
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Row& r) {
        return r.text.find(u"《ていしゃじょう》") != std::u16string::npos;
    }));
    plain.doc->lineUnit = v.lineUnit;
    plain.doc->layoutFilter = &filter;
    plain.Lay(text);
    EXPECT_EQ(Search(&filter, v.lineUnit, true, true, &plain), shown);
}

TEST_F(HitPrefilterTest, RegularExpressionsAndColumnSearchesAreNotFiltered) {
    state.runSearchText = u"停.場";
    state.RegularExpression = 1;
    EXPECT_EQ(HitPrefilter::ForRun(state, true, true), nullptr);
    state.RegularExpression = 0;
    state.searchMode = kColumnSearchMode;
    EXPECT_EQ(HitPrefilter::ForRun(state, true, true), nullptr);
    state.searchMode = kFileSearchMode;
    state.runSearchText.clear();
    EXPECT_EQ(HitPrefilter::ForRun(state, true, true), nullptr);
    state.runSearchText = u"停車場";
    EXPECT_NE(HitPrefilter::ForRun(state, true, true), nullptr);
}

} // namespace
