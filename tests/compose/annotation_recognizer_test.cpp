/*
 * Checks how the composer reads notes, in more detail than one example per form. Most tests feed
 * source text to a Harness: Line composes one line and returns its cells and closing state, while
 * Run composes several lines and also returns headings and marks. Direction, settings, starting
 * state and document path are set on the harness before the call. The navigation test also uses
 * process-wide variables, which it resets at its end. The image tests partly call the path and
 * name functions directly and partly use a real bitmap in a temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compose/inline_image.h"
#include "compose/line_flags.h"
#include "compose/navigation_records.h"
#include "platform/base/strings.h"
#include "settings/work_folder.h"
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

// The indent is a five-bit field inside the layout state, so it holds 0 to 31. That limit is why
// the table below expects an indent of 32 to have no effect.
int FirstIndent(uint32_t layout) {
    return (layout >> ls::FirstIndentShift) & 0x1F;
}
// The indent of the wrapped lines has its own five-bit field, so it can differ from the first
// line's.
int WrapIndent(uint32_t layout) {
    return (layout >> ls::WrapIndentShift) & 0x1F;
}

TEST(BackwardNotes, TargetIsTheLatestMatchBeforeTheNote) {
    Harness h;
    LineSnapshot only = h.Line(u"甲乙［＃「乙」に傍点］");
    EXPECT_TRUE(only.Cell(u'乙').flags & cf::Emphasis);
    EXPECT_FALSE(only.Cell(u'甲').flags & cf::Emphasis);

    // The target need not touch the note: 甲 stands between them, and the search has to pass over
    // it without marking it.
    LineSnapshot passing = h.Line(u"乙甲［＃「乙」に傍点］");
    EXPECT_TRUE(passing.Cell(u'乙').flags & cf::Emphasis);
    EXPECT_FALSE(passing.Cell(u'甲').flags & cf::Emphasis);

    // The reading in 《》 lies between the target and the note, so matching has to skip it. Both
    // base characters get the line, while the reading stays hidden and unmarked.
    LineSnapshot ruby = h.Line(u"漢字《かんじ》［＃「漢字」に傍線］");
    EXPECT_TRUE(ruby.Cell(u'漢').flags & cf::SideLine);
    EXPECT_TRUE(ruby.Cell(u'字').flags & cf::SideLine);
    EXPECT_FALSE(ruby.Cell(u'か').flags & cf::SideLine);
    EXPECT_TRUE(ruby.Cell(u'か').flags & cf::Hidden);

    // A target that is not found changes nothing and is still recognised.
    LineSnapshot missing = h.Line(u"甲［＃「乙」に傍点］");
    EXPECT_TRUE(missing.NotesRecognised());
    EXPECT_FALSE(missing.Cell(u'甲').flags & cf::Emphasis);
}

TEST(BackwardNotes, RomanNumeralAndStyledTargets) {
    Harness h;
    LineSnapshot roman = h.Line(u"２［＃「２」はローマ数字］");
    // The target cell's code records which kind of backward note applies to it, here the Roman
    // numeral and further down bold.
    EXPECT_EQ(roman.Cell(u'２').code, kTargetRomanNumeral);
    // The step is one less than the number written: ２ gives 1 here, ３段階 gives 2 and １０段階 gives 9.
    EXPECT_EQ(roman.LastClosing().step, 1);
    EXPECT_TRUE(roman.LastClosing().styleFlags & cs::RomanNumeral);

    LineSnapshot bold = h.Line(u"甲選考［＃「選考」は太字］");
    EXPECT_EQ(bold.Cell(u'選').code, kTargetBold);
    // The closing cell describes its target by length and start. In 甲選考 the target 選考 is two units
    // long and begins at index 1, after 甲.
    EXPECT_EQ(bold.LastClosing().targetLength, 2);
    EXPECT_EQ(bold.LastClosing().value, 1); // the first target character in the buffer

    LineSnapshot larger = h.Line(u"青空［＃「青空」は３段階大きな文字］");
    EXPECT_EQ(larger.Cell(u'青').step, 2);
    EXPECT_EQ(larger.LastClosing().step, 2);
    // A number of two full-width digits has to be read as a whole; taking just the first digit
    // would give step 0.
    LineSnapshot ten = h.Line(u"青空［＃「青空」は１０段階小さな文字］");
    EXPECT_EQ(ten.Cell(u'青').step, 9);
}

TEST(ForwardNotes, IndentsFromTheDigitTable) {
    // Without 折り返して the wrap indent equals the first, so ２字下げ gives 2 and 2. 改行天付き means a first
    // indent of 0, which still counts as an indent because the wrapped lines have one.
    struct Case {
        const char16_t* note;
        bool indent;
        int first, wrap;
    } cases[] = {
        {u"［＃ここから２字下げ］", true, 2, 2},
        {u"［＃ここから２字下げ、折り返して３字下げ］", true, 2, 3},
        {u"［＃ここから改行天付き、折り返して３字下げ］", true, 0, 3},
        {u"［＃ここから１０字下げ］", true, 10, 10},
        {u"［＃ここから10字下げ］", false, 0, 0},   // ASCII digits: recognised, no effect
        {u"［＃ここから４０字下げ］", false, 0, 0}, // past the 31 the state holds
        {u"［＃ここから３１字下げ］", true, 31, 31},
        {u"［＃ここから３２字下げ］", false, 0, 0},
        {u"［＃ここから３１字下げ、折り返して３１字下げ］", true, 31, 31},
        {u"［＃ここから改行天付き、折り返して３１字下げ］", true, 0, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.note));
        // A block indent stays open after its line, so a shared harness would carry one row's
        // indent into the next.
        Harness h;
        LineSnapshot line = h.Line(c.note);
        // Recognition and effect are separate here: the refused numbers still count as known notes
        // and stay hidden, but set no state.
        EXPECT_TRUE(line.NotesRecognised());
        EXPECT_EQ((line.layoutState & ls::BlockIndent) != 0, c.indent);
        EXPECT_EQ(FirstIndent(line.layoutState), c.first);
        EXPECT_EQ(WrapIndent(line.layoutState), c.wrap);
    }
    // Notes for a single line keep their number on the closing cell instead of in the layout
    // state. 地付き is a raise of 0.
    Harness h;
    EXPECT_EQ(h.Line(u"［＃３字下げ］灰").LastClosing().value, 3);
    EXPECT_EQ(h.Line(u"［＃地付き］灰").LastClosing().value, 0);
    EXPECT_EQ(h.Line(u"［＃地から１２字上げ］灰").LastClosing().value, 12);
    // A block raise is read from the low byte of the paragraph flags, so the mask drops the other
    // bits.
    EXPECT_EQ(h.Line(u"［＃ここから地から３字上げ］").paragraphFlags & 0xFF, 3);
}

// The largest number a note takes is read; one past it is not.
TEST(ForwardNotes, NumbersUpToTheLargestTheNoteTakes) {
    // The struct serves both tables: value is the closing cell's number for the line notes and the
    // line length for the second table.
    struct Case {
        const char16_t* note;
        bool recognised;
        int value;
    } lineNotes[] = {
        {u"［＃３１字下げ］灰", true, 31},
        {u"［＃天から３１字下げ］灰", true, 31},
        {u"［＃地から３１字上げ］灰", true, 31},
        {u"［＃３２字下げ］灰", false, 0},
        {u"［＃地から３２字上げ］灰", false, 0},
    };
    for (const Case& c : lineNotes) {
        SCOPED_TRACE(testing::Describe(c.note));
        Harness h;
        LineSnapshot line = h.Line(c.note);
        // Past the limit a single-line note is not recognised at all, unlike the block indents
        // above, which stay known but do nothing.
        EXPECT_EQ(line.NotesRecognised(), c.recognised);
        // A refused note has no number of its own, so there is nothing to compare on its closing
        // cell.
        if (c.recognised) {
            EXPECT_EQ(line.LastClosing().value, c.value);
        }
    }
    const Case lengths[] = {
        {u"［＃ここから６３字詰め］", true, 63},
        {u"［＃ここから６４字詰め］", false, 0},
    };
    for (const Case& c : lengths) {
        SCOPED_TRACE(testing::Describe(c.note));
        Harness h;
        LineSnapshot line = h.Line(c.note);
        EXPECT_EQ(line.NotesRecognised(), c.recognised);
        // A refused length must leave both the open bit and the number untouched. At ６３ the field
        // reads 63; at ６４ it reads 0.
        EXPECT_EQ((line.layoutState & ls::BlockLineLength) != 0, c.recognised);
        EXPECT_EQ(int((line.layoutState & ls::LineLengthBits) >> ls::LineLengthShift), c.value);
    }
}

TEST(ForwardNotes, EmphasisAndSideLineShareTheKind) {
    Harness h;
    // The two ranges overlap without nesting. 甲 gets emphasis of kind 2, then the side line opens,
    // then the emphasis closes while the side line is still open. There is one kind field for
    // both, so the end of the emphasis must reset it, or 丙 would be drawn with a side line of kind
    // 2.
    LineSnapshot line = h.Line(u"［＃丸傍点］甲［＃傍線］乙［＃丸傍点終わり］丙");
    EXPECT_EQ(line.Cell(u'甲').value, 2);
    EXPECT_TRUE(line.layoutState & ls::SideLineOpen);
    EXPECT_FALSE(line.layoutState & ls::EmphasisOpen);
    EXPECT_EQ(line.layoutState & ls::KindBits, 0u);
    // The side line goes on with kind 0.
    EXPECT_TRUE(line.Cell(u'丙').flags & cf::SideLine);
    EXPECT_EQ(line.Cell(u'丙').value, 0);
}

TEST(ForwardNotes, DirectionAndSettingsDecide) {
    Harness horizontal;
    horizontal.vertical = false;
    // In horizontal writing both notes are known and hidden but change nothing, as the text
    // already runs that way. 12 stays ordinary body text, and the unclosed ［＃横組み］ leaves no state
    // behind.
    LineSnapshot tcy = horizontal.Line(u"［＃縦中横］12［＃縦中横終わり］［＃横組み］ab");
    EXPECT_TRUE(tcy.NotesRecognised());
    EXPECT_FALSE(tcy.rangeState & (rs::TateChuYoko | rs::Yokogumi));
    EXPECT_TRUE(tcy.Cell(u'1').flags & cf::Body);

    // Captions hide only in vertical writing; elsewhere they are no note the composer knows.
    LineSnapshot caption = horizontal.Line(u"［＃キャプション］果実［＃キャプション終わり］");
    EXPECT_FALSE(caption.NotesRecognised());
    Harness vertical;
    // Without this bit the caption would remain visible text even in vertical writing.
    vertical.rangeState = rs::PictureAbove;
    LineSnapshot hidden = vertical.Line(u"［＃キャプション］果実［＃キャプション終わり］後");
    EXPECT_TRUE(hidden.Cell(u'果').flags & cf::Hidden);
    // The end note must stop the hiding on the same line, so text after it shows again.
    EXPECT_TRUE(hidden.Cell(u'後').flags & cf::Body);

    Harness noWarichu;
    noWarichu.settings.DisableWarichu = 1;
    LineSnapshot warichu = noWarichu.Line(u"［＃割り注］注［＃割り注終わり］");
    // Cell finds the first ［, which is the bracket of the note itself. Being body text, it shows
    // that the whole note is printed when the setting is off.
    EXPECT_TRUE(warichu.Cell(u'［').flags & cf::Body); // shown, as every unknown note
    EXPECT_FALSE(warichu.rangeState & rs::Warichu);
}

// A caption's text is hidden only where the renderer writes it under a picture: after an image note of an
// earlier source line whose picture no caption took yet. Anywhere else it stays text of its line.
TEST(Captions, TextIsHiddenOnlyUnderAPictureOfAnEarlierLine) {
    const std::u16string picture = u"［＃図（fig.png、横100×縦80）入る］";
    const std::u16string quoted = u"神戸［＃「神戸」はキャプション］";
    const std::u16string range = u"［＃キャプション］神戸［＃キャプション終わり］";
    // The line breaks matter: the opening note, the text and the end note are three source lines,
    // so the hiding has to last from one line to the next.
    const std::u16string block = u"［＃ここからキャプション］\n神戸\n［＃ここでキャプション終わり］";
    // The picture note contains no 神, so looking for that character finds the caption under test
    // and not the picture's own line.
    struct Case {
        const char* name;
        std::u16string text; // 神 is checked, where it first stands
        bool hidden;
        bool pictures = true; // the Picture setting
    };
    // Two things hide a caption: an image note on an earlier line, and no other caption having
    // used it since. The empty-line case shows that the picture is remembered past a blank line,
    // and the 甲 cases show that the first caption uses it up.
    const Case cases[] = {
        {"quoted, under a picture", picture + u"\n" + quoted, true},
        {"range, under a picture", picture + u"\n" + range, true},
        {"block, under a picture", picture + u"\n" + block + u"\n後", true},
        {"a line between keeps the picture's place", picture + u"\n\n" + quoted, true},
        {"quoted, no picture", quoted, false},
        {"range, no picture", u"前\n" + range, false},
        {"block, no picture", block, false},
        {"a picture on the caption's own line", picture + quoted, false},
        {"the picture's caption was taken", picture + u"\n甲［＃「甲」はキャプション］\n" + quoted, false},
        {"the picture's caption range was taken", picture + u"\n［＃キャプション］甲［＃キャプション終わり］\n" + range,
         false},
        {"pictures off", picture + u"\n" + quoted, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.settings.Picture = c.pictures;
        const testing::Composition out = h.Run(c.text);
        // Points into out.lines, so it is valid only while this round's composition lives.
        const LineSnapshot* line = nullptr;
        for (const LineSnapshot& l : out.lines)
            if (!line && l.units.find(u'神') != std::u16string::npos) line = &l;
        // Stops the test before the pointer is used if no composed line contains the character.
        ASSERT_TRUE(line);
        const CharCell& cell = line->Cell(u'神');
        EXPECT_EQ((cell.flags & cf::Hidden) != 0, c.hidden) << std::hex << cell.flags;
        // Hidden and Body have to be exact opposites. Checking both catches a cell that has
        // neither or both.
        EXPECT_EQ((cell.flags & cf::Body) != 0, !c.hidden) << std::hex << cell.flags;
        // Captions that stay visible must still be known notes, so only their text shows and not
        // the brackets. With pictures off this is not required.
        if (c.pictures) {
            EXPECT_TRUE(line->NotesRecognised());
        }
        // A range left open would hide the rest of the book, so the state after the last line is
        // checked even where nothing was hidden.
        EXPECT_FALSE(out.lines.back().rangeState & rs::HideText) << "no caption range stays open";
        // Only the block case has 後, a line after the end note; for the other texts this loop
        // checks nothing.
        for (const LineSnapshot& l : out.lines)
            if (l.units.find(u'後') != std::u16string::npos) {
                EXPECT_TRUE(l.Cell(u'後').flags & cf::Body);
            }
    }
}

TEST(ForwardNotes, CompoundBoxNoteOpensABoxWithoutIndent) {
    Harness h;
    testing::Composition c =
        h.Run(u"［＃ここから４字下げ、罫囲み］\n甲\n［＃ここで字下げ、罫囲み終わり］\n乙");
    // The text has three line breaks and none at the end, which gives four lines; the indexes
    // below rely on that.
    ASSERT_EQ(c.lines.size(), 4u);
    EXPECT_TRUE(c.lines[0].NotesRecognised());
    EXPECT_TRUE(c.lines[0].rangeState & rs::BlockBox);
    EXPECT_FALSE(c.lines[0].layoutState & ls::BlockIndent); // the compound indent is not read
    EXPECT_TRUE(c.lines[2].NotesRecognised());
    // The end note is compound as well, and it must close the box even though no indent was opened
    // with it.
    EXPECT_FALSE(c.lines[2].rangeState & rs::BlockBox);
    EXPECT_TRUE(c.lines[3].Cell(u'乙').flags & cf::Body);
}

TEST(BadNotes, OneBadNoteNeverSpoilsTheRest) {
    Harness h;
    h.settings.IgnoredNote = 0;
    // Each line holds a different mistake: end notes with nothing open, a note inside a note, a
    // note never closed, a lone ］, and stray ruby and quote signs with a note cut off by the end
    // of the text.
    testing::Composition c = h.Run(u"甲［＃傍点終わり］［＃ここで罫囲み終わり］［＃大見出し終わり］\n"
                                   u"［＃外［＃内］外］乙\n"
                                   u"［＃閉じない注記\n"
                                   u"］丙［＃「丙」に傍点］\n"
                                   u"》｜「」終［＃");
    ASSERT_EQ(c.lines.size(), 5u);
    EXPECT_TRUE(c.lines[0].Cell(u'甲').flags & cf::Body);
    // An end note without a beginning must not switch its range on or leave a kind behind for
    // later marks.
    EXPECT_EQ(c.lines[0].layoutState & (ls::EmphasisOpen | ls::KindBits), 0u);
    EXPECT_TRUE(c.lines[1].Cell(u'内').flags & cf::Hidden);
    EXPECT_TRUE(c.lines[1].Cell(u'乙').flags & cf::Body);
    EXPECT_TRUE(c.lines[2].Cell(u'閉').flags & cf::Hidden);
    // The unclosed note ends with its line: the next line is read as usual.
    EXPECT_TRUE(c.lines[3].Cell(u'］').flags & cf::Body);
    EXPECT_TRUE(c.lines[3].Cell(u'丙').flags & cf::Emphasis);
    EXPECT_TRUE(c.lines[4].Cell(u'終').flags & cf::Body);
    EXPECT_TRUE(c.lines[4].Cell(u'終').styleFlags == 0);
    // The last cell has to carry the end mark even when the text stops right after ［＃.
    EXPECT_TRUE(c.lines[4].cells.back().styleFlags & cs::TextEnd);
    // The stray ［＃大見出し終わり］ on the first line must not produce an empty heading.
    EXPECT_TRUE(c.headings.empty());
}

TEST(Headings, EntriesFromBackwardForwardAndBlockNotes) {
    Harness h;
    testing::Composition c = h.Run(u"［＃１字下げ］巻之一［＃「巻之一」は大見出し］\n"
                                   u"［＃中見出し］亜細亜《アジア》の曙［＃中見出し終わり］\n"
                                   u"［＃ここから小見出し］\n"
                                   u"\n"
                                   u"節の名\n"
                                   u"本文\n"
                                   u"［＃ここで小見出し終わり］");
    // The block on the third line stays open over 節の名 and 本文 but gives one heading: the empty line
    // is passed over, the first line with text is taken, and 本文 is left out.
    ASSERT_EQ(c.headings.size(), 3u);
    EXPECT_EQ(c.headings[0].level, 1);
    EXPECT_EQ(c.headings[0].text, u"巻之一");
    EXPECT_EQ(c.headings[1].level, 2);
    // The ruby reading is not part of the heading's text.
    EXPECT_EQ(c.headings[1].text, u"亜細亜の曙");
    EXPECT_EQ(c.headings[2].level, 3);
    EXPECT_EQ(c.headings[2].text, u"節の名");
    // A note's heading sits at its "］" less 6; a block heading at the start of its line.
    const int closeOfFirst =
        static_cast<int>(std::u16string_view(u"［＃１字下げ］巻之一［＃「巻之一」は大見出し").size());
    // The string above stops just before the closing ］, so its length is that bracket's index.
    // Seven units of indent note, three of 巻之一 and twelve of the heading note make 22, so the
    // position is 16.
    EXPECT_EQ(c.headings[0].position, closeOfFirst - 6);
    // Positions count units from the start of the text and not of the line, so the four lines
    // before the name, the empty one included, are added up.
    const int startOfName = static_cast<int>(c.lines[0].units.size() + c.lines[1].units.size() +
                                             c.lines[2].units.size() + c.lines[3].units.size());
    EXPECT_EQ(c.headings[2].position, startOfName);
}

// Each heading word gives its level, written before, after or around its text, on its own line or in
// the same line as the text that follows.
TEST(Headings, EachFormGivesItsLevel) {
    // The same-line forms (同行) share their level with the plain ones, although the layout treats
    // them differently.
    struct Case {
        const char16_t* text;
        int16_t level;
    } cases[] = {
        {u"甲［＃「甲」は大見出し］", 1},
        {u"甲［＃「甲」は中見出し］", 2},
        {u"甲［＃「甲」は小見出し］", 3},
        {u"甲［＃「甲」は同行大見出し］", 1},
        {u"甲［＃「甲」は同行中見出し］", 2},
        {u"甲［＃「甲」は同行小見出し］", 3},
        {u"［＃大見出し］甲［＃大見出し終わり］", 1},
        {u"［＃中見出し］甲［＃中見出し終わり］", 2},
        {u"［＃小見出し］甲［＃小見出し終わり］", 3},
        {u"［＃同行大見出し］甲［＃同行大見出し終わり］", 1},
        {u"［＃同行中見出し］甲［＃同行中見出し終わり］", 2},
        {u"［＃同行小見出し］甲［＃同行小見出し終わり］", 3},
        {u"［＃ここから大見出し］\n甲\n［＃ここで大見出し終わり］", 1},
        {u"［＃ここから中見出し］\n甲\n［＃ここで中見出し終わり］", 2},
        {u"［＃ここから小見出し］\n甲\n［＃ここで小見出し終わり］", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.text));
        Harness h;
        testing::Composition out = h.Run(c.text);
        // Exactly one entry: neither the end note of a range nor that of a block may add a second.
        ASSERT_EQ(out.headings.size(), 1u);
        EXPECT_EQ(out.headings[0].level, c.level);
        EXPECT_EQ(out.headings[0].text, u"甲");
    }
}

// The library writes its own specials as gaiji notes; they show as the character and never open a ruby
// or a note.
TEST(EscapedSpecials, ShowAsTheCharacter) {
    struct Case {
        const char16_t* note;
        std::u16string_view shown;
    } cases[] = {
        {u"※［＃始め二重山括弧、1-1-52］", u"《"},
        {u"※［＃終わり二重山括弧、1-1-53］", u"》"},
        {u"※［＃始め角括弧、1-1-46］", u"［"},
        {u"※［＃終わり角括弧、1-1-47］", u"］"},
        {u"※［＃始めきっこう（亀甲）括弧、1-1-44］", u"〔"},
        {u"※［＃終わりきっこう（亀甲）括弧、1-1-45］", u"〕"},
        {u"※［＃縦線、1-1-35］", u"｜"},
        {u"※［＃井げた、1-1-84］", u"＃"},
        {u"※［＃米印、1-2-8］", u"※"},
    };
    Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.note));
        // The ruby is added to see whether the special before it disturbs the reading. If
        // ※［＃始め二重山括弧…］ were taken as a real 《, the hiding would not match what is expected for 花
        // and は.
        LineSnapshot line = h.Line(std::u16string(c.note) + u"花《はな》");
        // The first cell is the ※ that introduces the note. It carries the code from which the
        // replacement text is looked up.
        const CharCell& intro = line.cells[0];
        ASSERT_TRUE(intro.flags & cf::GaijiNamed);
        EXPECT_EQ(text::GaijiReplacement(intro.code), c.shown);
        // The first ］ in the line closes the gaiji note; it must not be left visible next to the
        // character shown.
        EXPECT_TRUE(line.Cell(u'］').flags & cf::Hidden);
        EXPECT_TRUE(line.Cell(u'花').flags & cf::Body);
        EXPECT_TRUE(line.Cell(u'は').flags & cf::Hidden); // the real ruby after it still works
    }
    // The third line quotes its target as it stands in the source, gaiji notes included. The
    // composer must therefore not take the ］ of a quoted gaiji note for the end of the heading
    // note.
    testing::Composition c = h.Run(
        u"※［＃始め二重山括弧、1-1-52］本※［＃終わり二重山括弧、1-1-53］という\n"
        u"［＃中見出し］※［＃始め二重山括弧、1-1-52］本※［＃終わり二重山括弧、1-1-53］［＃中見出し終わり］\n"
        u"※［＃始め二重山括弧、1-1-52］本※［＃終わり二重山括弧、1-1-53］"
        u"［＃「※［＃始め二重山括弧、1-1-52］本※［＃終わり二重山括弧、1-1-53］」は中見出し］");
    // A real 《 would turn 本 into a hidden reading; as an escaped one it leaves 本 as body text.
    EXPECT_TRUE(c.lines[0].Cell(u'本').flags & cf::Body);
    EXPECT_TRUE(c.lines[0].Cell(u'と').flags & cf::Body);
    ASSERT_EQ(c.headings.size(), 2u);
    EXPECT_EQ(c.headings[0].text, u"《本》");
    // Both ways of writing the heading must give the same text, with each gaiji note replaced by
    // its character.
    EXPECT_EQ(c.headings[1].text, u"《本》");
}

TEST(ProgramNotes, LinksAnchorsAndLabels) {
    Harness h;
    testing::Composition c =
        h.Run(u"前［＃a href=chap1.xhtml］本文［＃a href終わり］後\n"
              u"［＃a href=http://x/］続く\n"
              u"まだ［＃a href終わり］［＃a name=n1］印［＃a name終わり］［＃label id=p$1］");
    ASSERT_EQ(c.lines[0].marks.size(), 1u);
    const testing::MarkSnapshot& link = c.lines[0].marks[0];
    EXPECT_EQ(link.kind, kMarkLink);
    EXPECT_EQ(link.text, u"chap1.xhtml");
    // 前 is at 0, the note opens at 1, and its last bracket is at 21 after the eleven units of
    // chap1.xhtml, so the linked text begins at 22.
    EXPECT_EQ(link.start, 22);                 // after the note's "］"
    EXPECT_EQ(link.length, 2);                 // up to the end note's "［"
    // A length of -1 means the link did not end on this line; the next line then gets a continued
    // mark of its own.
    EXPECT_EQ(c.lines[1].marks[0].length, -1); // open to the end of the line

    const auto& third = c.lines[2].marks;
    ASSERT_EQ(third.size(), 3u);
    EXPECT_EQ(third[0].kind, kMarkLinkContinued);
    EXPECT_EQ(third[0].start, 0);
    // The continuation covers まだ, the two units in front of the end note.
    EXPECT_EQ(third[0].length, 2);
    EXPECT_EQ(third[1].kind, kMarkAnchor);
    EXPECT_EQ(third[1].text, u"n1");
    // Unlike a link, an anchor's length includes its own note: twelve units of ［＃a name=n1］ plus
    // 印.
    EXPECT_EQ(third[1].length, 13); // from its note up to the end note
    EXPECT_EQ(third[2].kind, kMarkLabel);
    EXPECT_EQ(third[2].text, u"p$1");
}

// An anchor whose end note is on a later line covers its own note on its line; the later line gets a
// continuation up to the end note.
TEST(ProgramNotes, AnAnchorOpenAtTheLineEndCoversItsNote) {
    Harness h;
    testing::Composition c = h.Run(u"印［＃a name=n2］\n続き［＃a name終わり］");
    ASSERT_EQ(c.lines[0].marks.size(), 1u);
    const testing::MarkSnapshot& anchor = c.lines[0].marks[0];
    EXPECT_EQ(anchor.kind, kMarkAnchor);
    EXPECT_EQ(anchor.text, u"n2");
    // 印 is at 0, so the anchor starts at its note's ［ and not behind the note, even though no text
    // follows it on the line.
    EXPECT_EQ(anchor.start, 1);
    EXPECT_EQ(anchor.length, static_cast<int>(std::u16string_view(u"［＃a name=n2］").size()));
    ASSERT_EQ(c.lines[1].marks.size(), 1u);
    EXPECT_EQ(c.lines[1].marks[0].kind, kMarkAnchorContinued);
    EXPECT_EQ(c.lines[1].marks[0].start, 0);
    // 続き is two units long, and the end note itself is not counted.
    EXPECT_EQ(c.lines[1].marks[0].length, 2);
}

TEST(ProgramNotes, NavigationRecordsOfAnEpubBook) {
    // These are process-wide variables and not harness fields, so records left by an earlier test
    // have to be cleared before composing.
    NavigationMode = true;
    Epub3Navigation = true;
    ClearNavigationRecords();
    Harness h;
    h.documentPath = u"/books/kusa.epub";
    testing::Composition c =
        h.Run(u"［＃label id=$$$navi page start］\n"
              u"［＃a href=..ch1.xhtml］第一章《だいいっしょう》［＃a href終わり］\n"
              u"［＃a href=..ch2.xhtml］第二章［＃a href終わり］\n"
              u"［＃label id=$$$navi page end］\n"
              u"［＃a href=..ch3.xhtml］外［＃a href終わり］［＃label id=ch1.xhtml$top］");
    EXPECT_FALSE(InsideNavigationPage);
    // Only links between the two page labels are collected, so ch3 is missing. The two dots in
    // front of each target are dropped: ..ch1.xhtml is stored as ch1.xhtml.
    EXPECT_EQ(EpubNavEntries.navTargets, (std::vector<std::u16string>{u"ch1.xhtml", u"ch2.xhtml"}));
    // Titles are the link's text without its ruby reading.
    EXPECT_EQ(EpubNavEntries.navTitles, (std::vector<std::u16string>{u"第一章", u"第二章"}));
    ASSERT_EQ(AnchorPositionMap.count(u"ch1.xhtml$top"), 1u);
    EXPECT_GT(AnchorPositionMap[u"ch1.xhtml$top"], 0);
    // The labels that mark the navigation page are instructions and must not appear as places to
    // jump to.
    EXPECT_EQ(AnchorPositionMap.count(u"$$$navi page start"), 0u);
    EXPECT_TRUE(c.lines[1].Cell(u'］').styleFlags & cs::LinkStart);
    // Put back so that tests running later in the same process do not collect navigation entries.
    NavigationMode = false;
    Epub3Navigation = false;
    ClearNavigationRecords();
}

TEST(InlineImages, NamesStayInsideTheirFolder) {
    // For a book in ePub form the picture name is a full path into the work folder, while a text
    // file names its pictures relative to its own folder.
    const std::u16string work = settings::WorkFolder() + u"/ePub/OEBPS/img/p1.png";
    // A backslash counts as a folder separator and comes out as a slash. Climbing with .. and
    // absolute names are refused for a text file. For an ePub the path must lie below the work
    // folder itself: a folder whose name merely starts the same, with an x added, does not count.
    struct Case {
        std::u16string_view document;
        std::u16string name;
        bool allowed;
        std::u16string_view path;
    } cases[] = {
        {u"/books/text/work.txt", u"fig1.png", true, u"/books/text/fig1.png"},
        {u"/books/text/work.txt", u"img/fig1.png", true, u"/books/text/img/fig1.png"},
        {u"/books/text/work.txt", u"img\\fig1.png", true, u"/books/text/img/fig1.png"},
        {u"/books/text/work.txt", u"../secret.png", false, u""},
        {u"/books/text/work.txt", u"img/../../secret.png", false, u""},
        {u"/books/text/work.txt", u"/etc/secret.png", false, u""},
        {u"work.txt", u"fig1.png", false, u""}, // never relative to the current folder
        {u"/books/kusa.epub", work, true, work},
        {u"/books/kusa.epub", u"/home/user/secret.png", false, u""},
        {u"/books/kusa.epub", u"img/p1.png", false, u""},
        {u"/books/kusa.epub", settings::WorkFolder() + u"x/p1.png", false, u""}, // a sibling folder
        {u"/books/text/work.txt", std::u16string(252, u'a') + u".png", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.name));
        // The second member says that the name is too long. The last case, 252 letters plus .png,
        // makes 256 units and is refused for that reason.
        InlineImageName name{c.name, c.name.size() > kMaxImageNameUnits};
        std::u16string path;
        EXPECT_EQ(ResolveInlineImagePath(c.document, name, path), c.allowed);
        // The path is compared only on success; the refused rows say nothing about what it holds.
        if (c.allowed) {
            EXPECT_EQ(path, c.path);
        }
    }
}

TEST(InlineImages, FileNameIsFoundInTheNote) {
    // The name is what stands between the bracket and a known ending, in either bracket width and
    // either letter case. In 「（注）」の図（c.gif） the earlier bracket pair must not be mistaken for it.
    struct Case {
        std::u16string_view note;
        bool found;
        std::u16string_view name;
    } cases[] = {
        {u"［＃コンドル博士の図（fig47728_06.png、横320×縦322）入る］", true, u"fig47728_06.png"},
        {u"［＃図(a/b.JPEG)入る］", true, u"a/b.JPEG"},
        {u"［＃「（注）」の図（c.gif）入る］", true, u"c.gif"},
        {u"［＃挿絵（c.tiff）入る］", false, u""},
        {u"［＃挿絵入る］", false, u""},
        {u"［＃c.png入る］", false, u""}, // no opening bracket before the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Describe(c.note));
        WorkBuffer buffer{};
        std::copy(c.note.begin(), c.note.end(), buffer.begin());
        InlineImageName name;
        // The range runs from the opening ［ at 0 to the index of the closing ］, hence the size
        // less 1.
        EXPECT_EQ(FindInlineImageName(buffer, 0, static_cast<int>(c.note.size()) - 1, name), c.found);
        if (c.found) {
            EXPECT_EQ(name.name, c.name);
        }
    }
    // An overlong name is still an image note, one that shows nothing.
    Harness h;
    LineSnapshot line = h.Line(u"［＃図（" + std::u16string(256, u'a') + u".png）入る］");
    // The note keeps its image flag and so stays hidden; only its size drops to 0.
    EXPECT_TRUE(line.LastClosing().flags & cf::InlineImage);
    EXPECT_EQ(line.LastClosing().advance, 0.0f);
}

} // namespace
} // namespace compose

namespace compose {
namespace {

// A 24-bit BMP of the given size, written by the test.
void WriteBmp(const std::string& path, int32_t width, int32_t height) {
    // Rows in a BMP are padded to a multiple of four bytes. For width 5 that is 15 bytes rounded
    // up to 16, and with three rows the file has 54 + 48 = 102 bytes.
    const int32_t row = (width * 3 + 3) / 4 * 4;
    const int32_t size = 54 + row * height;
    std::vector<uint8_t> b(static_cast<size_t>(size), 0);
    // Copies the number in the machine's own byte order, which matches the format on little-endian
    // machines. memcpy is used because offsets such as 2 and 10 are not aligned for a 32-bit
    // write.
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    b[26] = 1;
    b[28] = 24;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

TEST(InlineImages, SizeOfTheNamedFileAlongAndAcrossTheLine) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/rekta-images-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    WriteBmp(std::string(folder) + "/fig.bmp", 5, 3);
    Harness h;
    // work.txt is never created; the path only tells the composer in which folder to look for
    // pictures.
    h.documentPath = platform::Utf8ToUtf16(std::string(folder) + "/work.txt");
    LineSnapshot vertical = h.Line(u"［＃図（fig.bmp、横5×縦3）入る］［＃図（none.bmp）入る］");
    EXPECT_EQ(vertical.LastClosing().advance, 0.0f); // a file that cannot be read: 0 × 0
    // The first ］ closes the note of the existing picture, while LastClosing above belongs to the
    // missing one.
    const CharCell& first = vertical.cells[vertical.units.find(u'］')];
    EXPECT_TRUE(first.flags & cf::InlineImage);
    EXPECT_EQ(first.advance, 3.0f); // along a vertical line: the height
    // The value holds the size across the line, here the width of 5. In horizontal writing the two
    // swap, giving an advance of 5 and a value of 3.
    EXPECT_EQ(first.value, 5);
    h.vertical = false;
    LineSnapshot horizontal = h.Line(u"［＃図（fig.bmp）入る］");
    EXPECT_EQ(horizontal.LastClosing().advance, 5.0f);
    EXPECT_EQ(horizontal.LastClosing().value, 3);
    h.settings.Picture = 0;
    EXPECT_TRUE(h.Line(u"［＃図（fig.bmp）入る］").Cell(u'［').flags & cf::Body); // no image: an unknown note
    // The file has to go first, because rmdir removes only an empty folder.
    std::remove((std::string(folder) + "/fig.bmp").c_str());
    rmdir(folder);
}

} // namespace
} // namespace compose

namespace compose {
namespace {

TEST(BackwardNotes, AccentTargetOfTateChuYoko) {
    Harness h;
    LineSnapshot line = h.Line(u"〔e'〕［＃「〔e'〕」は縦中横］");
    // The accent pair e' becomes é followed by a zero-width space. The line keeps its length that
    // way, and indexes into it stay valid.
    EXPECT_EQ(line.units.substr(0, 4), u"〔é\u200B〕");
    // The note quotes the target as typed, with e', yet it must still match the converted text.
    // Both cells of the pair are marked, the zero-width one included, so the group has no gap.
    EXPECT_TRUE(line.cells[1].flags & cf::TateChuYoko);
    EXPECT_TRUE(line.cells[2].flags & cf::TateChuYoko);
    EXPECT_TRUE(line.LastClosing().styleFlags & cs::TcyEnd);
}

} // namespace
} // namespace compose
