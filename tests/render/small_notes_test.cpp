/*
 * Draws lines whose notes change how nearby text is shown: voiced kana, reading marks, text set
 * across or upright in a vertical column, emphasis on outside characters, small text and image
 * captions. Each test builds a LineFixture from source and runs, sets options or a selection,
 * draws once, and reads the recorded texts, fills or segments back in drawing order. Many notes
 * act on text quoted from earlier in the line, so the checks look at both the drawn piece and
 * where the pen goes next. Selection ranges count source units from the start of the line, markup
 * included.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/line_fixture.h"

namespace render {
namespace {

namespace gfx = platform::gfx;
using testing::Count;
using testing::LineFixture;
using testing::Style;
using testing::RunSpec;

// Vertical column: right edge 600, baseline 14 from it, ascent edge 0, descent edge 19, ascent 14,
// leading 0. The main font measures 16 a unit, every other font 20; an upright cell is 18 high.
TEST(DrawDisplayLine, KanaWithVoicedMarkStandsUpright) {
    // The kana and its mark are one run of two units but two calls: the kana upright from the
    // descent edge at 581, then the spacing form ゜ at 581 + 10 = 591. For a small kana the mark
    // also drops by a sixth of the ascent, 14 / 6 = 2, to 18.
    struct Case {
        const char* name;
        std::u16string kana;
        int markY;
    };
    const std::vector<Case> cases = {
        {"the mark beside the kana", u"か", 16},
        {"a small kana lowers its mark", u"っ", 16 + 14 / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"あ" + c.kana + u"\u309Aい", {{1}, {2, Style(0x40 | 0x80, 0)}, {1}}, true);
        f.settings.Dotmark = 1;
        f.settings.Font2Rate = 50;
        f.Draw();
        // The order matters, because the checks below pick calls by index: kana 1, its mark 2, the
        // emphasis dot 3 and the next character 4.
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"あ", c.kana, u"゜", u"﹅", u"い"}));
        const auto& kana = f.surface.texts[1];
        const auto& mark = f.surface.texts[2];
        EXPECT_EQ(kana.font, f.set->gdiFonts[fonts::Upright]);
        EXPECT_EQ(f.surface.textAligns[1], gfx::TA_LEFT);
        EXPECT_EQ(kana.x, 600 - 19);
        EXPECT_EQ(kana.y, 16);
        EXPECT_EQ(kana.advances, (std::vector<int32_t>{10}));
        EXPECT_EQ(mark.x, 600 - 19 + 14 * 3 / 4) << "three quarters of the ascent right of the kana";
        EXPECT_EQ(mark.y, c.markY);
        const auto& dot = f.surface.texts[3];
        EXPECT_EQ(dot.x, 600) << "one mark right of the column";
        // In whole numbers 50 * 10 / 200 is 2, so the dot starts at 18.
        EXPECT_EQ(dot.y, 16 + 50 * 10 / 200);
        EXPECT_EQ(f.surface.texts[4].y, 16 + 18) << "the pen moves one upright cell";
    }
}

// Both notes begin where the pen stood after 読, at 16, and the pen ends after the longer one. レ is
// 20 wide, so ム of 20 adds nothing and the next character is at 36; ムル of 40 adds 20 more and puts
// it at 56.
TEST(DrawDisplayLine, OkuriganaSharesTheKaeritenPlace) {
    struct Case {
        const char* name;
        std::u16string notes;
        std::vector<int> noteRuns;
        int okuriX;
        int next;
    };
    const std::u16string re = u"［＃レ］", mu = u"［＃（ム）］", muru = u"［＃（ムル）］";
    const std::vector<Case> cases = {
        {"alone", mu, {Count(mu)}, 16, 36},
        {"after a kaeriten: the same place, the pen moves once", re + mu, {Count(re), Count(mu)}, 16, 36},
        {"longer than the kaeriten: the pen moves by the excess", re + muru, {Count(re), Count(muru)}, 16, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RunSpec> runs = {{1}};
        for (int n : c.noteRuns)
            runs.push_back({n, 0x40});
        runs.push_back({1});
        LineFixture f(u"読" + c.notes + u"字", runs);
        f.Draw();
        // The okurigana is the call before the last, whether or not a kaeriten came before it, and
        // 字 is the last.
        const auto& okuri = f.surface.texts[f.surface.texts.size() - 2];
        EXPECT_EQ(okuri.font, f.set->gdiFonts[fonts::MainRate5]);
        EXPECT_EQ(okuri.x, c.okuriX);
        EXPECT_EQ(okuri.y, 14 / 3) << "a third of the ascent below the ascent edge";
        EXPECT_EQ(f.surface.texts.back().x, c.next);
    }
}

// AB is drawn once, in the rotated font, although it stands in the source both as its own run and
// in the note. The emphasis or side line of that run must therefore move to the drawn piece. The
// piece is 2 x 20 = 40 wide, so the line spans 16 to 56, two pixels right of the column edge at
// 600.
TEST(DrawDisplayLine, HorizontalNoteTakesTheMarksOfItsTarget) {
    const std::u16string note = u"［＃「AB」は横組み］";
    struct Case {
        const char* name;
        uint16_t targetFlags;
        std::vector<std::u16string> drawn;
        size_t lines;
    };
    const std::vector<Case> cases = {
        {"emphasis", Style(0x4 | 0x80, 0), {u"前", u"AB", u"﹅﹅", u"後"}, 0},
        {"side line", Style(0x4 | 0x100, 0), {u"前", u"AB", u"後"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(u"前AB" + note + u"後", {{1}, {2, c.targetFlags}, {Count(note), 0x40}, {1}}, true);
        f.settings.Dotmark = 1;
        f.settings.Linemark = 1;
        f.settings.Font2Rate = 50;
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), c.drawn);
        EXPECT_EQ(f.surface.texts[1].font, f.set->gdiFonts[fonts::Rotated]);
        EXPECT_EQ(f.surface.texts.back().y, 16 + 40) << "the pen moves by the note's width";
        if (c.drawn.size() == 4) {
            const auto& marks = f.surface.texts[2];
            EXPECT_EQ(marks.x, 600) << "right of the column";
            EXPECT_EQ(marks.y, 16 + 50 * 20 / 200);
            // Sharing the text's advances keeps each mark over its own letter.
            EXPECT_EQ(marks.advances, f.surface.texts[1].advances);
        }
        ASSERT_EQ(f.surface.segmentCalls.size(), c.lines);
        if (c.lines) { EXPECT_EQ(f.surface.segmentCalls[0], (std::vector<Segment>{{{602, 16}, {602, 56}}})); }
    }
}

TEST(DrawDisplayLine, GaijiEmphasisIsOneMarkMovedAwayOnBothSides) {
    // The character outside the basic plane is two units, one character: one mark.
    const std::u16string note = u"［＃「土＋口」、U+20B9F］";
    struct Case {
        const char* name;
        int kind;
        int y;
        uint32_t align;
    };
    // Horizontal: baseline 14, ascent 14, descent 5; the adjust is 10% of the ascent.
    const std::vector<Case> cases = {
        {"above", 2, static_cast<int>(14 - 14 + 1.4), gfx::TA_BOTTOM},
        {"below: away from the text, unlike a text run", 11, static_cast<int>(14 + 5 + 1.4), gfx::TA_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ※ run only stands in for the character in the note and isn't drawn itself, so the
        // two calls are the character and its mark. The emphasis style sits on the note's run, not
        // on the marker's.
        LineFixture f(u"※" + note, {{1, 0x2}, {Count(note), Style(0x40 | 0x80, c.kind)}});
        f.settings.Dotmark = 1;
        f.settings.DotmarkAdjust = 10;
        f.settings.Font2Rate = 50;
        f.Draw();
        ASSERT_EQ(f.surface.texts.size(), 2u);
        const auto& mark = f.surface.texts[1];
        EXPECT_EQ(mark.text, u"●");
        // The fractions are cut off: 1.4 gives 1 and 20.4 gives 20. With TA_BOTTOM that is the
        // foot of the mark, with TA_LEFT its top.
        EXPECT_EQ(mark.y, c.y);
        EXPECT_EQ(f.surface.textAligns[1], c.align);
    }
}


// The selection lies on the digits in the source, but they are shown by the note's upright piece,
// so the fill must follow that piece: 40 across for two digits, and one upright cell of 18 along
// the column from 16.
TEST(DrawDisplayLine, UprightNoteFillsTheSelectionOfItsTarget) {
    const std::u16string note = u"［＃「12」は縦中横］";
    LineFixture f(u"年12" + note, {{1}, {2, 0x4}, {Count(note), 0x40}}, true);
    f.line.selectionRanges = std::make_unique<compose::SelectionRange>();
    f.line.selectionRanges->start = 1; // the quoted 12
    f.line.selectionRanges->length = 2;
    f.Draw();
    ASSERT_EQ(f.surface.fills.size(), 1u);
    const auto& fill = f.surface.fills[0];
    EXPECT_FALSE(fill.blend);
    EXPECT_EQ(fill.rect.left, f.surface.texts[1].x);
    EXPECT_EQ(fill.rect.right, f.surface.texts[1].x + 40);
    EXPECT_EQ(fill.rect.top, 16);
    EXPECT_EQ(fill.rect.bottom, 16 + 18);
}

// A piece gathered between the range notes: each run fills the selection over its own share of the piece.
TEST(DrawDisplayLine, UprightRangeFillsTheSelectionRunByRun) {
    const std::u16string open = u"［＃縦中横］", close = u"［＃縦中横終わり］";
    const int first = Count(open); // column of "1"; "34" is the second run
    struct Case {
        const char* name;
        int start, length;
        // Offsets are 20 a digit. Selecting 2 and 3 crosses the run border at 40 and so gives two
        // fills that touch there, while a selection that begins in the opening note counts only
        // the digit it reaches.
        std::vector<std::pair<int, int>> spans; // left and right, from the piece's left edge
    };
    const Case cases[] = {
        {"the tail of one run and the head of the next", first + 1, 2, {{20, 40}, {40, 60}}},
        {"the whole piece", first, 4, {{0, 40}, {40, 80}}},
        {"from the opening note into the first run", 0, first + 1, {{0, 20}}},
        {"the second run only", first + 3, 1, {{60, 80}}},
        {"the closing note only", first + 4, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(open + u"12" + u"34" + close + u"月",
                      {{Count(open), 0x40}, {2, 0x4}, {2, 0x4}, {Count(close), 0x40}, {1}}, true);
        f.line.selectionRanges = std::make_unique<compose::SelectionRange>();
        f.line.selectionRanges->start = static_cast<int16_t>(c.start);
        f.line.selectionRanges->length = static_cast<int16_t>(c.length);
        f.Draw();
        // The two runs are drawn as one text, yet their fills are recorded separately.
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"1234", u"月"}));
        const auto& piece = f.surface.texts[0];
        ASSERT_EQ(f.surface.fills.size(), c.spans.size());
        for (size_t i = 0; i < c.spans.size(); ++i) {
            const auto& fill = f.surface.fills[i];
            EXPECT_FALSE(fill.blend);
            EXPECT_EQ(fill.rect.left, piece.x + c.spans[i].first);
            EXPECT_EQ(fill.rect.right, piece.x + c.spans[i].second);
            EXPECT_EQ(fill.rect.top, piece.y);
            EXPECT_EQ(fill.rect.bottom, piece.y + 18) << "one upright cell";
        }
    }
}

TEST(DrawDisplayLine, SmallNoteFillsTheSelectionOfItsTargetHalfTransparently) {
    const std::u16string sub = u"［＃「2」は下付き小文字］";
    // H takes 0 to 16, and the small 2 takes 20 from there, so the fill runs from 16 to 36. Across
    // the line half of 19 is 9 in whole numbers, which puts the top at 10.
    LineFixture f(u"H2" + sub + u"O", {{1}, {1, 0x4}, {Count(sub), 0x40}, {1}});
    f.settings.Font5Rate = 50;
    f.line.selectionRanges = std::make_unique<compose::SelectionRange>();
    f.line.selectionRanges->start = 1; // the quoted 2
    f.line.selectionRanges->length = 1;
    f.Draw();
    ASSERT_EQ(f.surface.fills.size(), 1u);
    const auto& fill = f.surface.fills[0];
    EXPECT_TRUE(fill.blend);
    // From the descent edge (19) inward by (ascent + descent) x 50%, along the small text.
    EXPECT_EQ(fill.rect.left, 16);
    EXPECT_EQ(fill.rect.right, 36);
    EXPECT_EQ(fill.rect.top, 19 - (14 + 5) / 2);
    EXPECT_EQ(fill.rect.bottom, 19);
}

// The caption is cut into pieces that fit the image: two characters take 40 of its 50 pixels and a
// third would need 60, so five characters make 2, 2 and 1. The first piece starts 10 below
// captionY and the others follow an upright cell of 18 apart.
TEST(DrawDisplayLine, CaptionUnderTheLastImage) {
    const std::u16string note = u"［＃「あいうえお」はキャプション］";
    struct Case {
        const char* name;
        int16_t kind;
        bool vertical;
        std::vector<std::u16string> drawn;
    };
    const std::vector<Case> cases = {
        {"split to the image's width", 2, true, {u"あい", u"うえ", u"お"}},
        {"no image before it", 0, true, {}},
        {"horizontal writing", 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(note, {{Count(note), 0x40}}, c.vertical);
        f.settings.Picture = 1;
        ImageRecord image;
        image.kind = c.kind;
        image.left = image.captionX = 300;
        image.top = 50;
        image.width = 50;
        image.height = 100;
        image.captionY = 150;
        f.request.imageOut = &image;
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), c.drawn);
        if (c.drawn.empty()) {
            // A caption that isn't drawn leaves the image record's kind as it was.
            EXPECT_EQ(image.kind, c.kind);
            continue;
        }
        // Drawing the caption clears the kind to 0, the value with which the second case draws
        // nothing, so one image takes one caption. captionY moves to 214, the end of the last
        // piece.
        EXPECT_EQ(image.kind, 0);
        const std::vector<int> ys = {160, 178, 196};
        for (size_t i = 0; i < ys.size(); ++i) {
            EXPECT_EQ(f.surface.texts[i].font, f.set->gdiFonts[fonts::Upright]);
            EXPECT_EQ(f.surface.texts[i].x, 300 + (50 - 40) / 2) << "every piece at the first one's x";
            EXPECT_EQ(f.surface.texts[i].y, ys[i]);
        }
        EXPECT_EQ(image.captionY, 150 + 10 + 3 * 18);
    }
}

} // namespace
} // namespace render
