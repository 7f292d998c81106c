/*
 * Feeds short Japanese texts to the line composer and checks, unit by unit, how each cell comes
 * out: as text, hidden, grouped, or rewritten in place. The first two tests call the character
 * rules directly on small buffers. The later ones set options on a Harness, compose with Line or
 * Run, and read the snapshots by character or by index. Options are read when a line is composed,
 * so they must be set before the call, and several tests change one and compose again. The last
 * test builds pseudo-random texts and checks just sizes and unit counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compose/cell_rules.h"
#include "compose/line_flags.h"
#include "platform/chartype/chartype.h"
#include "support/compose_harness.h"
#include "text/gaiji_tables.h"

namespace compose {
namespace {

namespace cf = CharCellFlags;
namespace cs = CharCellStyle;
namespace ls = LayoutState;
namespace rs = RangeState;

using testing::Harness;
using testing::LineSnapshot;

// The class is returned, while the pending class goes in and out by reference. In the table a
// pending 9 gives way to class 1, 2 or 11 (漢 turns 9 into 1), but an earlier value stays (漢 leaves
// 2 alone). Classes 0, 3, 4 and 5 leave it as it was, and class 9 sets it back to 9, as 〆 does
// with 1.
TEST(CharacterType, ClassAndPendingClassPerUnit) {
    struct Case {
        char16_t unit;
        uint16_t pendingBefore;
        int cls;
        uint16_t pendingAfter;
    } cases[] = {
        {u' ', 9, 0, 9},  {u'　', 2, 0, 2}, {u'「', 9, 0, 9},  {u'）', 9, 0, 9},   {u'々', 0, 9, 9},
        {u'〆', 1, 9, 9}, {u'ヶ', 0, 9, 9}, {u'※', 3, 9, 9},   {u'ヿ', 9, 11, 11}, {u'ヿ', 0, 11, 0},
        {u'漢', 9, 1, 1}, {u'漢', 2, 1, 2}, {0xD842, 9, 1, 1}, {u'あ', 9, 3, 9},   {u'ア', 9, 4, 9},
        {u'Ａ', 9, 5, 9}, {u'〃', 9, 5, 9}, {u'《', 0, 5, 0},  {u'a', 9, 2, 2},    {u'a', 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(std::u16string(1, c.unit)));
        // Both arrays hold one unit, so the call at index 0 has to decide without looking at a
        // neighbour.
        const char16_t buffer[1] = {c.unit};
        const uint16_t types[1] = {platform::CharTypeCtype3(c.unit)};
        uint16_t pending = c.pendingBefore;
        EXPECT_EQ(ClassifyCharacterType(buffer, types, 0, pending), c.cls);
        EXPECT_EQ(pending, c.pendingAfter);
    }
}

// The fold rewrites full-width marks to ASCII in place and returns 1, or returns 0 and leaves the
// buffer alone. Two marks fold in any of the four mixes; three fold when all are ！, so ！！？ stays
// as it is.
TEST(CellRules, FoldExclamationAndVoicedMarks) {
    struct Case {
        std::u16string_view in;
        int count;
        int result;
        std::u16string_view out;
    } cases[] = {
        {u"！！！", 3, 1, u"!!!"}, {u"！！？", 3, 0, u"！！？"}, {u"！！", 2, 1, u"!!"},
        {u"！？", 2, 1, u"!?"},    {u"？！", 2, 1, u"?!"},       {u"？？", 2, 1, u"??"},
        {u"！あ", 2, 0, u"！あ"},  {u"！！", 1, 0, u"！！"},
    };
    for (const Case& c : cases) {
        // Three units fit the longest input. The count is passed apart from the text, so the last
        // row holds two marks but offers one, and nothing may fold.
        char16_t units[3] = {};
        std::copy(c.in.begin(), c.in.end(), units);
        EXPECT_EQ(FoldExclamationPair(units, c.count), c.result);
        EXPECT_EQ(std::u16string_view(units, c.in.size()), c.out);
    }
    // The index is that of the mark, not of its base. The spacing marks ゛ and ゜ at 1 and 3 are
    // replaced in this array by the combining U+3099 and U+309A, so the array must be writable.
    char16_t voiced[] = u"か゛は゜あ";
    EXPECT_EQ(CombineVoicedMark(voiced, 0), 0);
    EXPECT_EQ(CombineVoicedMark(voiced, 1), kVoicedMarkCombined);
    EXPECT_EQ(voiced[1], u'\u3099');
    EXPECT_EQ(CombineVoicedMark(voiced, 3), kVoicedMarkCombined);
    EXPECT_EQ(voiced[3], u'\u309A');
    EXPECT_EQ(CombineVoicedMark(voiced, 4), kVoicedMarkUnchanged);
}

// With AutoTateChars at 2, a run of two digits is set upright as a group and its cells lose Body,
// while the three digits of 123 stay plain text.
TEST(TateChuYoko, AutomaticGroupsOfShortRuns) {
    Harness h;
    h.settings.AutoTate = 1;
    h.settings.AutoTateChars = 2;
    h.settings.TateReplace = 0;
    LineSnapshot two = h.Line(u"第12回");
    // Comparing with the whole mask demands each bit of the flag; a plain truth test would pass on
    // a single one.
    EXPECT_EQ(two.Cell(u'1').flags & cf::AutoTateChuYoko, cf::AutoTateChuYoko);
    EXPECT_EQ(two.Cell(u'2').flags & cf::AutoTateChuYoko, cf::AutoTateChuYoko);
    EXPECT_FALSE(two.Cell(u'1').flags & cf::Body);
    LineSnapshot three = h.Line(u"第123回");
    EXPECT_TRUE(three.Cell(u'1').flags & cf::Body);
    EXPECT_FALSE(three.Cell(u'2').flags & cf::TateChuYoko);
    // The digits on either side of the point are short enough on their own, but a decimal number
    // must not be split into groups.
    LineSnapshot decimal = h.Line(u"第1.5回");
    EXPECT_FALSE(decimal.Cell(u'1').flags & cf::TateChuYoko);
    EXPECT_FALSE(decimal.Cell(u'5').flags & cf::TateChuYoko);
    // A line break closes a run just as a following character does.
    LineSnapshot lineEnd = h.Line(u"第12\n");
    EXPECT_TRUE(lineEnd.Cell(u'2').flags & cf::TateChuYoko);
    // The same text with the same settings stays plain once the line is horizontal.
    h.vertical = false;
    EXPECT_TRUE(h.Line(u"第12回").Cell(u'1').flags & cf::Body);
}

// AutoTate is off, so the grouping here comes from TateReplace. Runs of two and three marks are
// grouped; a run of four is left whole as text rather than cut into a group and a rest.
TEST(TateChuYoko, ExclamationPairsWithTateReplace) {
    Harness h;
    h.settings.AutoTate = 0;
    h.settings.TateReplace = 1;
    LineSnapshot pair = h.Line(u"あ！？い");
    EXPECT_TRUE(pair.Cell(u'！').flags & cf::TateChuYoko);
    EXPECT_TRUE(pair.Cell(u'？').flags & cf::TateChuYoko);
    LineSnapshot three = h.Line(u"あ！！！い");
    // The second argument of Cell picks among equal units, counted from 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(three.Cell(u'！', i).flags & cf::TateChuYoko);
    LineSnapshot four = h.Line(u"あ！！！！い");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(four.Cell(u'！', i).flags & cf::Body);
}

// With IgnoredNote at 1 an unrecognised note is shown as text, brackets included, so its ］ ends no
// hidden group. The five notes in the loop stay hidden even then and carry UnknownNote on their ］.
// With 0 the first note is hidden too.
TEST(IgnoredNotes, ShownUnlessTheRenderersReadThem) {
    Harness h;
    h.settings.IgnoredNote = 1;
    LineSnapshot shown = h.Line(u"前［＃ここに挿絵］後");
    EXPECT_TRUE(shown.Cell(u'［').flags & cf::Body);
    EXPECT_TRUE(shown.Cell(u'挿').flags & cf::Body);
    EXPECT_FALSE(shown.Cell(u'］').flags & cf::GroupEnd);
    for (const char16_t* kept : {u"彼［＃「彼」はママ］", u"甲［＃「甲」は底本では「乙」］",
                                 u"何［＃何？！］", u"何［＃what!?］", u"甲［＃「甲」に「乙」の注記］"}) {
        SCOPED_TRACE(testing::Describe(kept));
        LineSnapshot line = h.Line(kept);
        EXPECT_TRUE(line.Cell(u'］').flags & cf::Hidden);
        EXPECT_TRUE(line.Cell(u'］').styleFlags & cs::UnknownNote);
    }
    h.settings.IgnoredNote = 0;
    LineSnapshot hidden = h.Line(u"前［＃ここに挿絵］後");
    EXPECT_TRUE(hidden.Cell(u'挿').flags & cf::Hidden);
    EXPECT_TRUE(hidden.Cell(u'後').flags & cf::Body);
}

// The outcome of a note is stored on the ※ cell at index 0: a name, a plane 1 position or a
// Unicode value. When none of these is found, the whole note is shown as text.
TEST(GaijiNotes, ResolvedOrShown) {
    Harness h;
    LineSnapshot named = h.Line(u"※［＃「めへん＋匡」、第3水準1-88-81］");
    EXPECT_TRUE(named.cells[0].flags & cf::GaijiNamed);
    EXPECT_FALSE(named.cells[0].flags & cf::Body);
    EXPECT_EQ(text::GaijiDescription(named.cells[0].code), u"「めへん＋匡」");
    EXPECT_TRUE(named.Cell(u'］').flags & cf::Hidden);

    // The "「※」は" form names the character after its four units.
    for (const char16_t* quoted :
         {u"※［＃「※」は「めへん＋匡」、第3水準1-88-81］", u"※［＃「※」は小書き平仮名た、ページ数-行数］"}) {
        SCOPED_TRACE(testing::Describe(quoted));
        LineSnapshot line = h.Line(quoted);
        ASSERT_TRUE(line.cells[0].flags & cf::GaijiNamed);
        // Index 7 is the first unit after ※［＃「※」は, so it tells the two texts apart. A bracketed
        // name keeps its 「」 in the description; an unbracketed one runs up to the 、.
        EXPECT_EQ(text::GaijiDescription(line.cells[0].code), quoted[7] == u'「'
                                                                  ? std::u16string_view(u"「めへん＋匡」")
                                                                  : std::u16string_view(u"小書き平仮名た"));
    }

    // The first note also has a 第3水準 number but came out as a name; with 「ＸＹ」 the number decides.
    // Row 14, cell 1 gives code 1.
    LineSnapshot plane = h.Line(u"※［＃「ＸＹ」、第3水準1-14-1］");
    EXPECT_TRUE(plane.cells[0].flags & cf::GaijiPlane1);
    EXPECT_EQ(plane.cells[0].code, 1); // row index 0, cell 1

    // A value above U+FFFF is stored as a surrogate pair, high half in code and low half in value.
    // 0x20B9F less 0x10000 is 0x10B9F; its upper bits 0x42 give 0xD842 and its low ten bits 0x39F
    // give 0xDF9F.
    LineSnapshot code = h.Line(u"※［＃「ＸＹ」、U+20B9F、ページ数-行数］");
    EXPECT_TRUE(code.cells[0].flags & cf::GaijiUnicode);
    EXPECT_EQ(code.cells[0].code, 0xD842);
    EXPECT_EQ(code.cells[0].value, 0xDF9F);

    LineSnapshot unknown = h.Line(u"※［＃「ＸＹ」、ページ数-行数］");
    for (const CharCell& c : unknown.cells) {
        // Line break cells are skipped, since the Body check is meant for the units of the note.
        if (!(c.styleFlags & (cs::CarriageReturn | cs::LineFeed))) {
            EXPECT_TRUE(c.flags & cf::Body);
        }
    }
    EXPECT_FALSE(unknown.cells.back().flags & cf::GroupEnd);
}

// Replacements keep the number of units, so cells and text stay aligned: e' becomes é plus a
// zero-width U+200B, and ／″＼ becomes 〴, U+200B and 〵.
TEST(Classification, AccentsKunojitenAndVoicedMarks) {
    Harness h;
    LineSnapshot accent = h.Line(u"〔e'〕");
    EXPECT_EQ(accent.units.substr(0, 4), u"〔é\u200B〕");
    // Each bracket is a hidden group of its own, hence GroupEnd on both; the exact comparison also
    // rules out Body.
    EXPECT_EQ(accent.cells[0].flags, cf::Hidden | cf::GroupEnd);
    EXPECT_EQ(accent.cells[3].flags, cf::Hidden | cf::GroupEnd);
    EXPECT_TRUE(accent.cells[1].flags & cf::Body);
    // An accent bracket opened on one line closes on the next.
    testing::Composition open = h.Run(u"〔e'\na`〕");
    // rangeState is what holds once the line is done: the bracket is still open after the first
    // line and closed after the second, where a` is still converted.
    EXPECT_TRUE(open.lines[0].rangeState & rs::AccentOpen);
    EXPECT_FALSE(open.lines[1].rangeState & rs::AccentOpen);
    EXPECT_EQ(open.lines[1].units.substr(0, 2), u"à\u200B");

    // The marks start at index 2. Index 7 is the U+200B filler, and it carries Kunojiten like the
    // visible parts around it.
    LineSnapshot kunojiten = h.Line(u"時々／＼しみ／″＼");
    EXPECT_EQ(kunojiten.units.substr(2, 7), u"〳〵しみ〴\u200B〵");
    EXPECT_TRUE(kunojiten.cells[2].flags & cf::Kunojiten);
    EXPECT_FALSE(kunojiten.cells[2].flags & cf::Body);
    EXPECT_TRUE(kunojiten.cells[7].flags & cf::Kunojiten);

    // Base and mark are hidden together as one group that ends on the mark. 井 is a kanji as well,
    // yet the mark after it is hidden, unlike the one after 漢.
    LineSnapshot voiced = h.Line(u"か゛井゛漢゛");
    EXPECT_EQ(voiced.cells[0].flags, cf::Hidden | cf::StyledTarget);
    EXPECT_EQ(voiced.cells[1].flags, cf::Hidden | cf::StyledTarget | cf::GroupEnd);
    EXPECT_EQ(voiced.units[1], u'\u3099');
    EXPECT_TRUE(voiced.cells[3].flags & cf::Hidden);
    EXPECT_TRUE(voiced.cells[5].flags & cf::Body); // after a kanji the mark stays text
    // In a horizontal line the combined mark makes the line ask for shaping.
    h.vertical = false;
    EXPECT_TRUE(h.Line(u"か゛").rangeState & rs::NeedsShaping);
}

TEST(Classification, SidewaysScriptBreaksDashesAndTabs) {
    Harness h;
    h.settings.Separate = 1;
    h.settings.DashReplace = 1;
    LineSnapshot line = h.Line(u"時：漢Ab―\t");
    EXPECT_TRUE(line.Cell(u'：').flags & cf::Sideways);
    EXPECT_TRUE(line.Cell(u'：').styleFlags & cs::Yokogumi);
    EXPECT_TRUE(line.Cell(u'漢').flags & cf::ScriptBreak);
    // The break is set on the last unit of a run of one script, so b has it and A, followed by
    // another Latin letter, does not.
    EXPECT_TRUE(line.Cell(u'b').flags & cf::ScriptBreak);
    EXPECT_FALSE(line.Cell(u'A').flags & cf::ScriptBreak);
    // The mask tests two things at once: DashCell is set and Body is clear.
    EXPECT_EQ(line.Cell(u'―').flags & (cf::DashCell | cf::Body), cf::DashCell);
    EXPECT_EQ(line.Cell(u'\t').flags, cf::Tab);
    h.vertical = false;
    EXPECT_FALSE(h.Line(u"：").Cell(u'：').flags & cf::Sideways);
}

// The sideways list is read as it is at each line, wherever the unit stands in a run of plain units: a list
// changed in place between two lines of the same thread is not answered from what it held before.
TEST(Classification, SidewaysFollowTheListAsItIs) {
    Harness h;
    auto sideways = [&](std::u16string_view text) {
        const LineSnapshot line = h.Line(text);
        std::u16string out;
        // The loop is bounded by the input, not by the snapshot, and reads text and cells by the
        // same index.
        for (size_t i = 0; i < text.size(); ++i)
            if (line.cells[i].flags & cf::Sideways) out += text[i];
        return out;
    };
    // A reference to the harness's own array, so the edits below change the list in place between
    // two calls of Line.
    char16_t(&list)[128] = h.settings.Yokofont;
    ASSERT_NE(std::find(list, list + 128, u'：'), list + 128);
    EXPECT_EQ(sideways(u"：漢字：字漢："), u"：：：");
    // std::remove only moves the kept units forward; the tail it leaves must be zeroed, or old
    // entries would remain in the list.
    std::fill(std::remove(list, list + 128, u'：'), list + 128, u'\0');
    EXPECT_EQ(sideways(u"：漢字：字漢："), u"");
    // Shifts the list up by one to free slot 0, dropping the last entry. The ranges overlap with
    // the target further on, so the copy has to run from the back.
    std::copy_backward(list, list + 127, list + 128);
    list[0] = u'字';
    EXPECT_EQ(sideways(u"：漢字：字漢："), u"字字");
}

// Cells are addressed by index: 𠮷 takes 0 and 1, 葛 with its selector 2 to 4, the thumb and its
// skin tone 5 to 8, ☺ with its selector 9 and 10. The exact comparisons also show that these cells
// do not carry Body.
TEST(Classification, ClustersOfSurrogatesSelectorsAndEmoji) {
    Harness h;
    h.settings.Ligature = 1;
    LineSnapshot line = h.Line(u"𠮷葛\U000E0100👍🏽☺\uFE0F");
    // 𠮷: a pair.
    EXPECT_EQ(line.cells[0].flags, cf::ClusterMember | cf::ClusterStart);
    EXPECT_EQ(line.cells[1].flags, cf::ClusterMember | cf::ClusterEnd);
    // 葛 with a variation selector: one cluster of three units.
    EXPECT_EQ(line.cells[2].flags, cf::ClusterMember | cf::ClusterStart);
    EXPECT_EQ(line.cells[3].flags, cf::ClusterMember);
    EXPECT_EQ(line.cells[4].flags, cf::ClusterMember | cf::ClusterEnd);
    EXPECT_TRUE(line.cells[4].styleFlags & cs::IvsUnit);
    // 👍 with a skin tone: one joined cluster of four units.
    EXPECT_TRUE(line.cells[5].flags & cf::JoinedEmoji);
    // The thumb's own pair ends here, but the skin tone continues the cluster.
    EXPECT_FALSE(line.cells[6].flags & cf::ClusterEnd);
    EXPECT_EQ(line.cells[8].flags, cf::ClusterMember | cf::ClusterEnd | cf::JoinedEmoji);
    // ☺ with a presentation selector.
    EXPECT_EQ(line.cells[9].flags, cf::ClusterMember | cf::ClusterStart | cf::JoinedEmoji);
    EXPECT_EQ(line.cells[10].flags, cf::ClusterMember | cf::ClusterEnd | cf::JoinedEmoji);
}

TEST(Classification, LineEndsAndTheUnitLimit) {
    Harness h;
    // Three things end a line here: a lone \r, the ［＃改行］ note and \n. The note splits the line
    // without LineEndReached.
    testing::Composition cr = h.Run(u"甲\r乙［＃改行］丙［＃太字］丁\n戊");
    ASSERT_EQ(cr.lines.size(), 4u);
    EXPECT_EQ(cr.lines[0].units, u"甲\r");
    EXPECT_TRUE(cr.lines[0].result & LineComposeResult::LineEndReached);
    EXPECT_EQ(cr.lines[1].units, u"乙［＃改行］");
    EXPECT_FALSE(cr.lines[1].result & LineComposeResult::LineEndReached);
    EXPECT_TRUE(cr.lines[2].Cell(u'丁').styleFlags & cs::Bold);
    EXPECT_FALSE(cr.lines[3].Cell(u'戊').styleFlags & cs::Bold); // a one-line bold ends with its line
    EXPECT_TRUE(cr.lines[3].cells.back().styleFlags & cs::TextEnd);

    // The pair begins on the last unit below the limit. It is not cut in half, so the line grows
    // to 4095 + 2 = 4097 units and the next starts with い. Without a pair at the edge, 5000 units
    // split into 4096 and 904.
    std::u16string longLine(kCellLimit - 1, u'あ');
    longLine += u"𠮷いう";
    testing::Composition split = h.Run(longLine);
    ASSERT_EQ(split.lines.size(), 2u);
    EXPECT_EQ(split.lines[0].units.size(), 4097u);
    EXPECT_EQ(split.lines[1].units, u"いう");
    testing::Composition plain = h.Run(std::u16string(5000, u'あ'));
    EXPECT_EQ(plain.lines[0].units.size(), 4096u);
    EXPECT_EQ(plain.lines[1].units.size(), 904u);
}

// "《" directly followed by "》" names the brackets (the legend line "《》：ルビ"): both are text, and a
// "｜" before them stays text too. Every other "《" opens a reading as before.
TEST(Ruby, EmptyBracketsAreTextNotARuby) {
    struct Case {
        std::u16string_view text;
        int bracketsShown; // visible "《" and "》" cells
        bool barShown;     // the "｜" stays text
        std::u16string_view hiddenReading;
    } cases[] = {
        {u"《》：ルビ", 2, false, u""},
        {u"（例）頗《すこぶ》る", 0, false, u"すこぶ"},
        {u"｜：ルビの付く文字列の始まり", 0, true, u""},
        {u"福沢諭吉｜記《しるす》", 0, false, u"しるす"},
        {u"｜《》記", 2, true, u""},
        {u"《》：ルビ、頗《すこぶ》る", 2, false, u"すこぶ"},
        {u"《《》》", 1, false, u""}, // a reading that holds "《": the first "》" closes it
    };
    for (bool vertical : {true, false}) {
        Harness h;
        h.vertical = vertical;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Describe(c.text));
            const LineSnapshot line = h.Line(c.text);
            int shown = 0;
            for (size_t i = 0; i < line.units.size(); ++i) {
                const char16_t u = line.units[i];
                // A bracket counts as shown when it has Body and is not hidden as well.
                if ((u == u'《' || u == u'》') && (line.cells[i].flags & cf::Body) &&
                    !(line.cells[i].flags & cf::Hidden))
                    ++shown;
            }
            EXPECT_EQ(shown, c.bracketsShown);
            if (c.text.find(u'｜') != std::u16string_view::npos) {
                EXPECT_EQ((line.Cell(u'｜').flags & cf::Hidden) == 0, c.barShown);
            }
            // Cell looks a unit up by value, so the readings in the table use kana that stand
            // nowhere else in their text.
            for (char16_t u : c.hiddenReading)
                EXPECT_TRUE(line.Cell(u).flags & cf::Hidden);
        }
    }
}

// The library's front matter: the title lines, and the explanation block between two separator lines,
// which is hidden when comments are off.
TEST(FrontMatter, TitleLinesAndTheExplanationBlock) {
    Harness h;
    // State 0 starts the text at its front matter, which the title and explanation checks depend
    // on.
    h.layoutState = 0;
    h.settings.AozoraComment = 0;
    h.settings.AozoraCover = 1;
    const std::u16string ten(10, u'-');
    testing::Composition c = h.Run(u"題名\n著者\n\n" + ten + u"\n《》：ルビ［＃注］\n" + ten + u"\n\n本文");
    ASSERT_EQ(c.titles.count, 2);
    EXPECT_EQ(c.titles.lines[0], u"題名");
    EXPECT_EQ(c.titles.lines[1], u"著者");
    // The input has eight lines, but the empty one after the second separator is joined to it,
    // which leaves seven.
    ASSERT_EQ(c.lines.size(), 7u);
    for (int i : {3, 4, 5}) {
        SCOPED_TRACE(i);
        // Its text is hidden as one group; the line break after it stays as it is.
        const testing::LineSnapshot& line = c.lines[i];
        // Finds the first break, because the sixth line holds two of them.
        const size_t end = line.units.find(u'\r');
        ASSERT_NE(end, std::u16string::npos);
        for (size_t k = 0; k < end; ++k)
            EXPECT_TRUE(line.cells[k].flags & cf::Hidden) << k;
        EXPECT_TRUE(line.cells[end - 1].flags & cf::GroupEnd);
        EXPECT_FALSE(line.cells[end].flags & cf::Hidden);
    }
    EXPECT_EQ(c.lines[5].layoutState & ls::FrontMatterMask, 3u);
    EXPECT_TRUE(c.lines[5].layoutState & ls::NewPage); // the body starts on a new page
    EXPECT_EQ(c.lines[5].units, ten + u"\r\n\r\n");    // with the empty line after the cover
    EXPECT_TRUE(c.lines[6].Cell(u'本').flags & cf::Body);

    // Nine dashes are no separator: no explanation block follows.
    const std::u16string nine(9, u'-');
    testing::Composition none = h.Run(u"題名\n\n" + nine + u"\n説明\n");
    // Guards the indexes used below without fixing whether the final newline yields one more line.
    ASSERT_GE(none.lines.size(), 4u);
    EXPECT_TRUE(none.lines[2].paragraphFlags & ParagraphFlags::NoExplanationBlock);
    EXPECT_TRUE(none.lines[3].Cell(u'説').flags & cf::Body);
}

} // namespace
} // namespace compose

namespace compose {
namespace {

// Texts made of the notation's specials in every order: each unit is classified exactly once, no line
// passes its capacity, and nothing reads outside its buffers (the sanitizers watch).
TEST(BadInput, ScrambledNotationNeverBreaksTheWalk) {
    static const char16_t kHigh = 0xD842, kLow = 0xDF9F; // lone halves of a pair
    const std::u16string_view kPieces[] = {
        u"［",           u"＃",         u"］",
        u"《",           u"》",         u"｜",
        u"「",           u"」",         u"〔",
        u"〕",           u"※",          u"\r",
        u"\n",           u"\t",         u"e'",
        u"１",           u"12",         u"！？",
        u"／＼",         u"゛",         {&kHigh, 1},
        {&kLow, 1},      u"\U000E0100", u"\u200D",
        u"傍点",         u"に傍点",     u"終わり",
        u"ここから",     u"字下げ",     u"罫囲み",
        u"a href=",      u"label id=",  u"（a.png）入る",
        u"キャプション", u"見出し",     u"割り注",
        u"縦中横",       u"U+20B9F",    u"第3水準1-14-1",
        u"----------",   u"漢",
    };
    // A fixed seed gives the same texts on each run, so a failing round can be repeated. The
    // arithmetic is unsigned and wraps, and the upper 16 bits are used.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 60; ++round) {
        std::u16string text;
        // Rounds 9, 19 and so on up to 59 pass the unit limit, so long texts are split as well.
        // The others aim at 40 to 439 units and may overshoot, since whole pieces are appended.
        const size_t length = round % 10 == 9 ? 9000 : 40 + next() % 400;
        while (text.size() < length)
            text += kPieces[next() % std::size(kPieces)];
        for (bool vertical : {true, false}) {
            Harness h;
            h.vertical = vertical;
            // Odd rounds start in the front matter, even ones in the state reached after it. The
            // long rounds are odd, so they start at 0.
            h.layoutState = round % 2 ? 0 : 3;
            h.settings.AutoTate = 1;
            h.settings.Ligature = 1;
            h.settings.DashReplace = 1;
            testing::Composition c = h.Run(text);
            size_t units = 0;
            for (const testing::LineSnapshot& line : c.lines) {
                EXPECT_LE(line.units.size(), static_cast<size_t>(kCellCapacity));
                // An empty line would mean that the walk took in nothing.
                EXPECT_FALSE(line.units.empty());
                units += line.units.size();
            }
            size_t crlf = 0;
            for (char16_t u : text)
                crlf += u == u'\n';
            // Each \n comes out as \r\n and adds one unit, while a lone \r stays one: 甲\n is two
            // units in and three out. The other rewrites keep the count, so the total shows that
            // no unit was lost or taken twice.
            EXPECT_EQ(units, text.size() + crlf) << "round " << round;
        }
    }
}

} // namespace
} // namespace compose
