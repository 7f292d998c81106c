#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/compose_line.h"
#include "pageview/detached_layout.h"
#include "support/layout_texts.h"

namespace pageview {
namespace {

using testing::LongParagraphs;
using testing::Plain;

// Many one-unit lines teach the guess a handful of units per row: the long line after them is first tried
// on far too short a start, and again from the cells of that try. Its ruby bases fall across row breaks,
// where fitting moves a break before the base and leaves its mark on the cells.
std::u16string RubyAfterShortLines() {
    std::u16string text = u"題\n\n";
    for (int k = 0; k < 12; ++k) {
        for (int i = 0; i < 8; ++i)
            text += u"あ\n";
        std::u16string paragraph = u"　";
        for (int i = 0; paragraph.size() < 1500; ++i)
            paragraph += Plain((i * 7 + k) % 29) + u"国境長大隧道《こっきょうちょうだいずいどう》";
        text += paragraph + u"\n";
    }
    return text;
}

// Each paragraph on a page of its own opens a range at its start and closes it a little further on each
// time, so that on some page the close lands in the rows past the area's end and on some in the row that
// the start leaves unfinished; the rest of the paragraph is plain. Under a block indent the size of the
// range's letters sets the indent of every row.
std::u16string RangeClosingPastTheArea(const char16_t* open, const char16_t* close, bool indented,
                                       size_t from, size_t to, size_t step, size_t rest) {
    std::u16string text = u"題\n\n";
    if (indented) text += u"［＃ここから２字下げ］\n";
    for (size_t x = from; x < to; x += step)
        text += u"［＃改ページ］\n　" + std::u16string(open) + Plain(x) + close + Plain(rest) + u"\n";
    if (indented) text += u"［＃ここで字下げ終わり］\n";
    return text;
}

// A tate-chu-yoko group near the start of a long line, made by each of its forms, and later in the same
// line digits, an exclamation pair or a Latin word that the classifier may group.
std::u16string GroupsEarlyAndLate() {
    static const char16_t* const kEarly[] = {u"［＃縦中横］34［＃縦中横終わり］", u"56［＃「56」は縦中横］",
                                             u"12時", u"なんだって！？"};
    static const char16_t* const kLate[] = {u"12時", u"なんだって！？", u"ABC station"};
    std::u16string text = u"題\n\n";
    for (const char16_t* early : kEarly) {
        for (const char16_t* late : kLate) {
            for (size_t k = 0; k < 3; ++k) {
                std::u16string paragraph = u"　" + Plain(k * 5) + early + Plain(900);
                text += paragraph + late + Plain(500) + u"\n\n";
            }
        }
    }
    return text;
}

// Long paragraphs, every other one with combining and spacing voiced marks from a little way in to its
// end: those are laid out whole, the plain ones from their start.
std::u16string VoicedMarksLater() {
    std::u16string text = u"題\n\n";
    for (size_t k = 0; k < 20; ++k) {
        std::u16string paragraph = u"　" + Plain(600 + k * 13);
        for (size_t j = 0; j < 12; ++j) {
            if (k % 2)
                paragraph += u"か゛" + Plain(17 + j) + u"は\u3099" + Plain(5) + u"カ\u309A";
            else
                paragraph += Plain(30 + j);
        }
        text += paragraph + u"\n\n";
    }
    return text;
}

// Notes of each kind that the classifier meets after the start of a long line: backward notes near their
// target and one whose target reaches back to the paragraph's first units, forward notes that change the
// state from there on (block indent, bold, larger letters left open), an inline note, one-place indents,
// a range note, a heading and a page break. In the first text they stand in the last units of paragraphs a
// few pages long, so that every page's start has them later; in the second they come from a little way in.
const char16_t* const kLaterNotes[] = {
    u"灯り［＃「灯り」に傍点］",
    u"駅［＃「停車場駅」に白ゴマ傍点］",
    u"［＃「駅」は太字］",
    u"［＃割り注］注の文［＃割り注終わり］",
    u"［＃ここから２字下げ］",
    u"［＃太字］",
    u"［＃２段階大きな文字］",
    u"［＃地付き］",
    u"［＃７字下げ］",
    u"［＃傍点］寒い夜［＃傍点終わり］",
    u"［＃縦中横］34［＃縦中横終わり］",
    u"第二章［＃「第二章」は中見出し］",
    u"［＃改ページ］",
    u"［＃ルビの「ていしゃば」はママ］",
};

std::u16string NotesAtTheEnd() {
    std::u16string text = u"題\n\n";
    for (size_t k = 0; k < std::size(kLaterNotes); ++k)
        text += u"　停車場" + Plain(1400 + k * 37) + kLaterNotes[k] + Plain(20) + u"\n\n";
    return text;
}

std::u16string NotesFromAWayIn() {
    std::u16string text = u"題\n\n";
    for (size_t k = 0; k < std::size(kLaterNotes); ++k)
        for (size_t at : {size_t{90}, size_t{380}, size_t{700}})
            text += u"　停車場" + Plain(at + k) + kLaterNotes[k] + Plain(900) + u"\n\n";
    return text;
}

// A digit in a paragraph's first rows that a tate-chu-yoko note near the paragraph's end takes as its
// target, with digits the classifier groups between them: the note leaves that group open, and measuring
// the later groups takes its advance.
std::u16string GroupOpenedByANoteLater() {
    std::u16string text = u"題\n\n";
    for (size_t k = 0; k < 12; ++k)
        text += u"　" + Plain(k * 3) + u"5" + Plain(700 + k * 29) + u"12時" + Plain(300) +
                u"［＃「5」は縦中横］" + Plain(20) + u"\n\n";
    return text;
}

// Pages filled by one-unit lines up to each count of rows, then a long paragraph: on some count the room
// left is less than a row, and the paragraph is laid out for the next area.
std::u16string LongLinesOpeningTheNextArea() {
    std::u16string text = u"題\n\n";
    for (int k = 1; k <= 24; ++k) {
        text += u"［＃改ページ］\n";
        for (int i = 0; i < k; ++i)
            text += u"あ\n";
        text += u"　" + Plain(1200) + u"\n";
    }
    return text;
}

struct Setting {
    bool vertical;
    uint8_t dwrite;
    double width, height;
    uint8_t kerning;
};

struct Layout {
    int32_t pages = 0;
    uint64_t starts = 0, records = 0;
};

Layout LayOut(const std::u16string& text, const Setting& c, bool startFirst) {
    compose::SetStartFirstComposition(startFirst);
    DetachedLayout layout;
    layout.SetText(text);
    layout.SetVertical(c.vertical);
    layout.ws.DWriteFlag = c.dwrite;
    layout.ws.Kerning = c.kerning;
    layout.ws.PageSizeSel = kPaperCustom;
    layout.ws.PageSizeX = c.width;
    layout.ws.PageSizeY = c.height;
    layout.ws.PageUnit = 0;
    layout.Build();
    layout.Paginate();
    compose::SetStartFirstComposition(true);
    EXPECT_TRUE(layout.PagesText() == layout.StoreText());
    return {layout.PageCount(), layout.PageStartsDigest(), layout.LineRecordsDigest()};
}

// A long line that its area cannot take whole is laid out from its start alone when that gives the same
// rows: pages, areas, lines, runs and marks are those of composing every line whole, on every setting.
TEST(StartFirstPagination, GivesTheLinesOfWholeLines) {
    const std::vector<Setting> six = {{true, 1, 10.5, 14.8, 0}, {false, 1, 10.5, 14.8, 0},
                                      {true, 0, 7.0, 9.0, 0},   {false, 0, 7.0, 9.0, 1},
                                      {true, 1, 7.0, 9.0, 1},   {false, 1, 14.8, 21.0, 0}};
    const std::vector<Setting> small = {
        {true, 0, 7.0, 9.0, 0}, {false, 0, 7.0, 9.0, 1}, {true, 1, 7.0, 9.0, 1}, {false, 1, 7.0, 9.0, 0}};
    const std::vector<Setting> vertical = {
        {true, 1, 10.5, 14.8, 0}, {true, 0, 10.5, 14.8, 0}, {true, 0, 7.0, 9.0, 0}, {true, 1, 7.0, 9.0, 1}};
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<Setting> settings;
        int32_t minPages;
    } cases[] = {
        {"mixed paragraphs", LongParagraphs(), six, 10},
        {"ruby after short lines", RubyAfterShortLines(), {six[0], six[1], six[2], six[3]}, 10},
        {"bold closing past the area",
         RangeClosingPastTheArea(u"［＃太字］", u"［＃太字終わり］", false, 120, 720, 5, 400), small, 100},
        {"larger letters closing past the area, indented",
         RangeClosingPastTheArea(u"［＃２段階大きな文字］", u"［＃大きな文字終わり］", true, 120, 420, 25,
                                 400),
         {six[0], six[1], six[2], six[3]},
         10},
        {"tate-chu-yoko early and late", GroupsEarlyAndLate(), vertical, 10},
        {"voiced marks later", VoicedMarksLater(), {six[0], six[1], six[2], six[3]}, 10},
        {"notes at the ends of long lines", NotesAtTheEnd(), {six[0], six[1], six[2], six[3]}, 10},
        {"notes from a way in", NotesFromAWayIn(), {six[0], six[1], six[2], six[3]}, 10},
        {"a group opened by a note later", GroupOpenedByANoteLater(), vertical, 10},
        {"long lines opening the next area",
         LongLinesOpeningTheNextArea(),
         {six[0], six[1], six[2], six[3]},
         40},
    };
    for (const Case& k : cases) {
        for (const Setting& c : k.settings) {
            SCOPED_TRACE(::testing::Message()
                         << k.name << ": vertical " << c.vertical << " dwrite " << int(c.dwrite) << " paper "
                         << c.width << "x" << c.height << " kerning " << int(c.kerning));
            const uint64_t before = compose::StartFirstLineCount();
            const Layout whole = LayOut(k.text, c, false);
            const Layout startFirst = LayOut(k.text, c, true);
            // The shortcut was taken, or the comparison shows nothing.
            EXPECT_GT(compose::StartFirstLineCount(), before);
            EXPECT_GT(whole.pages, k.minPages);
            EXPECT_EQ(startFirst.pages, whole.pages);
            EXPECT_EQ(startFirst.starts, whole.starts);
            EXPECT_EQ(startFirst.records, whole.records);
        }
    }
}

} // namespace
} // namespace pageview
