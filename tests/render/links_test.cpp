/*
 * Covers links from the cutting of a single run up to complete drawn lines. A mark range splits a
 * run into pieces; those inside a link take its colour and add their rectangles to the range, and
 * flag 0x10 adds an underline. Ranges count source columns in UTF-16 units and form a chain owned
 * by the line. Colours and ranges must be in place before Draw, which fills in the rectangles
 * checked afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/links.h"
#include "support/line_fixture.h"

namespace render {
namespace {

struct Piece {
    int start, length, inside, left, right;
    bool operator==(const Piece& o) const {
        return start == o.start && length == o.length && inside == o.inside && left == o.left &&
               right == o.right;
    }
};

// Runs the split with fixed geometry and checks what holds for each segment: the top stays at 5
// and offset is the distance from the first segment. Widths come from the advances, not from the
// rectangle's right edge of 400: six characters end at 1130 + 60 = 1190.
std::vector<Piece> Split(int runStart, int runLength, int rangeStart, int rangeLength) {
    const std::vector<int32_t> advances(16, 10);
    RunSplit s;
    s.runStart = runStart;
    s.runLength = runLength;
    s.rangeStart = rangeStart;
    s.rangeLength = rangeLength;
    s.piece = {100, 5, 400, 25};
    s.penOffset = 30;
    s.advances = advances.data();
    s.origin = {1000, 0};
    // One range can cut a run into at most three pieces: before, inside and after.
    RunSegment seg[3];
    const int k = SplitRunByRange(s, seg);
    std::vector<Piece> out;
    for (int i = 0; i < k; ++i) {
        EXPECT_EQ(seg[i].rect.top, 5);
        EXPECT_EQ(seg[i].offset, seg[i].rect.left - seg[0].rect.left);
        out.push_back({seg[i].start, seg[i].length, seg[i].inside, seg[i].rect.left, seg[i].rect.right});
    }
    return out;
}

// A run of columns 10..15 (advances 10); the piece starts at 100 + origin 1000 + pen 30.
TEST(SplitRunByRange, BeforeInsideAfter) {
    struct Case {
        const char* name;
        // Counted in line columns, while a piece counts from the run, so start 12 becomes piece
        // start 2. A length of -1 leaves the range open.
        int start, length;
        std::vector<Piece> pieces;
    };
    // Ranges are clipped to the run. Start 8 with length 5 covers columns 8 to 12, of which 10 to
    // 12 are in the run: an inside piece of 3 characters from 1130 to 1160. Start 16 is the first
    // column past the run, which stays whole. Empty pieces are left out.
    const std::vector<Case> cases = {
        {"after the run", 16, 2, {{0, 6, 0, 1130, 1190}}},
        {"starts inside, reaches the end", 12, 10, {{0, 2, 0, 1130, 1150}, {2, 4, 1, 1150, 1190}}},
        {"inside the run", 12, 2, {{0, 2, 0, 1130, 1150}, {2, 2, 1, 1150, 1170}, {4, 2, 0, 1170, 1190}}},
        {"open from inside", 13, -1, {{0, 3, 0, 1130, 1160}, {3, 3, 1, 1160, 1190}}},
        {"at the run start, whole", 10, 6, {{0, 6, 1, 1130, 1190}}},
        {"at the run start, ends inside", 10, 2, {{0, 2, 1, 1130, 1150}, {2, 4, 0, 1150, 1190}}},
        {"before the run, ends inside", 8, 5, {{0, 3, 1, 1130, 1160}, {3, 3, 0, 1160, 1190}}},
        {"before the run, open", 8, -1, {{0, 6, 1, 1130, 1190}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Split(10, 6, c.start, c.length), c.pieces);
    }
}

// The first rectangle is stored in the range itself, so a link drawn in one piece needs no list
// node. Later ones go to the tail, which keeps the drawing order.
TEST(AppendMarkRect, FirstInlineThenListInOrder) {
    compose::MarkRange range;
    AppendMarkRect(range, {1, 2, 3, 4});
    AppendMarkRect(range, {5, 6, 7, 8});
    AppendMarkRect(range, {9, 10, 11, 12});
    EXPECT_EQ(range.firstRect.right, 3);
    ASSERT_NE(range.rects, nullptr);
    EXPECT_EQ(range.rects->rect.right, 7);
    ASSERT_NE(range.rects->next, nullptr);
    EXPECT_EQ(range.rects->next->rect.right, 11);
}

// Creates a range in the given slot, which owns it, and returns a reference so the next call can
// extend the chain through its next member. Anything the slot held is destroyed with its
// successors. Start and length are narrowed to 16 bits.
compose::MarkRange& AddRange(std::unique_ptr<compose::MarkRange>& slot, int start, int length, int16_t kind) {
    slot = std::make_unique<compose::MarkRange>();
    slot->start = static_cast<int16_t>(start);
    slot->length = static_cast<int16_t>(length);
    slot->kind = kind;
    return *slot;
}

// The main font measures 16 a unit; the horizontal band runs from 0 to 19.
TEST(DrawDisplayLine, SeveralLinksInOneRunAndOneLinkOverTwoRuns) {
    testing::LineFixture f(u"あいうえおかきくけこ", {{6}, {4}});
    f.settings.NormalColor.Hyperlink = {0, 0, 255};
    const platform::gfx::COLORREF link = platform::gfx::RGB(0, 0, 255);
    compose::MarkRange& first = AddRange(f.line.markRanges, 1, 1, compose::kMarkLink);
    compose::MarkRange& anchor = AddRange(first.next, 2, 1, compose::kMarkAnchor);
    compose::MarkRange& second = AddRange(anchor.next, 3, 1, compose::kMarkPatternLink | 0x10);
    // Columns 5 to 7 cross the run boundary at column 6, so this link is drawn as か and きく.
    compose::MarkRange& across = AddRange(second.next, 5, 3, compose::kMarkLink);
    f.Draw();
    ASSERT_EQ(f.DrawnTexts(),
              (std::vector<std::u16string>{u"あ", u"い", u"う", u"え", u"お", u"か", u"きく", u"けこ"}));
    // Column times 16: きく begins at column 6, hence 96, and けこ at column 8, hence 128.
    const std::vector<int> xs = {0, 16, 32, 48, 64, 80, 96, 128};
    const std::vector<bool> coloured = {false, true, false, true, false, true, true, false};
    for (size_t i = 0; i < xs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.surface.texts[i].x, xs[i]);
        EXPECT_EQ(f.surface.textColours[i] == link, coloured[i]);
    }
    EXPECT_EQ(first.firstRect.left, 16);
    EXPECT_EQ(first.firstRect.right, 32);
    EXPECT_EQ(anchor.firstRect.right, 0) << "anchors are never drawn as links";
    EXPECT_EQ(second.firstRect.left, 48);
    EXPECT_EQ(second.firstRect.right, 64);
    EXPECT_EQ(first.rects, nullptr);
    EXPECT_EQ(second.rects, nullptr);
    // One rectangle per drawn piece: the first inline, the second in the list.
    EXPECT_EQ(across.firstRect.left, 80);
    EXPECT_EQ(across.firstRect.right, 96);
    ASSERT_NE(across.rects, nullptr);
    EXPECT_EQ(across.rects->rect.left, 96);
    EXPECT_EQ(across.rects->rect.right, 128);
    EXPECT_EQ(across.rects->next, nullptr);
    // Only the hovered link is underlined, 2 pixels wide along the bottom.
    ASSERT_EQ(f.surface.segmentCalls.size(), 1u);
    EXPECT_EQ(f.surface.segmentCalls[0], (std::vector<Segment>{{{48, 19}, {64, 19}}}));
    EXPECT_EQ(f.surface.segmentPens[0].width, 2);
}

TEST(DrawDisplayLine, HoveredLinkInVerticalWritingIsUnderlinedOnTheRight) {
    testing::LineFixture f(u"前リンク後", {{5}}, true);
    // Length -1 takes in the four characters from column 1, so the box runs down the column from
    // 16 to 16 + 4 * 16 = 80.
    compose::MarkRange& range = AddRange(f.line.markRanges, 1, -1, compose::kMarkLink | 0x10);
    f.Draw();
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"前", u"リンク後"}));
    EXPECT_EQ(f.surface.texts[1].y, 16);
    EXPECT_EQ(range.firstRect.top, 16);
    EXPECT_EQ(range.firstRect.bottom, 80) << "open to the end of the line";
    ASSERT_EQ(f.surface.segmentCalls.size(), 1u);
    const Segment& under = f.surface.segmentCalls[0][0];
    EXPECT_EQ(under.from.x, range.firstRect.right);
    EXPECT_EQ(under.to.x, range.firstRect.right);
    EXPECT_EQ(under.from.y, 16);
    EXPECT_EQ(under.to.y, 80);
}


// The closing note's columns decide whether the piece belongs to the link, not those of the
// digits: a range over 8 to 16 colours it, one over 6 and 7 leaves it plain.
TEST(DrawDisplayLine, UprightPieceIsALinkWhenTheLinkCoversItsClosingNote) {
    const std::u16string open = u"［＃縦中横］", close = u"［＃縦中横終わり］";
    struct Case {
        const char* name;
        int start, length;
        bool linked;
    };
    // Columns: the opening note 0-5, the digits 6-7, the closing note 8-16.
    const std::vector<Case> cases = {
        {"covering the closing note", 8, 9, true},
        {"covering only the digits", 6, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LineFixture f(open + u"12" + close, {{6, 0x40}, {2, 0x4}, {9, 0x40}}, true);
        f.settings.NormalColor.Hyperlink = {0, 0, 255};
        compose::MarkRange& range = AddRange(f.line.markRanges, c.start, c.length, compose::kMarkLink);
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"12"}));
        EXPECT_EQ(f.surface.textColours[0] == platform::gfx::RGB(0, 0, 255), c.linked);
        const testing::TextCall& piece = f.surface.texts[0];
        if (c.linked) {
            EXPECT_EQ(range.firstRect.left, piece.x);
            EXPECT_EQ(range.firstRect.right, piece.x + 40);
            EXPECT_EQ(range.firstRect.top, 0);
            EXPECT_EQ(range.firstRect.bottom, 18) << "one upright cell";
        } else {
            EXPECT_EQ(range.firstRect.right, 0);
        }
    }
}


// Two digits set upright of themselves (automatic tate-chu-yoko) inside a link are drawn and recorded as
// the link, as a title like 第19話 is one link.
TEST(DrawDisplayLine, AnAutomaticUprightPieceInsideALinkIsPartOfIt) {
    struct Case {
        const char* name;
        int start, length;
        bool linked;
    };
    // The digits are columns 1 and 2. The first range spans 0 to 3 and takes them in; the second
    // starts at 3, on 話.
    const std::vector<Case> cases = {{"the whole title", 0, 4, true}, {"only the last character", 3, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LineFixture f(u"第19話", {{1}, {2, 0xF800}, {1}}, true);
        f.settings.AutoTate = 1;
        f.settings.AutoTateChars = 2;
        f.settings.NormalColor.Hyperlink = {0, 0, 255};
        compose::MarkRange& range = AddRange(f.line.markRanges, c.start, c.length, compose::kMarkLink);
        f.Draw();
        const std::vector<std::u16string> drawn = f.DrawnTexts();
        // Finding 19 as one text also shows that the digits were set as a single piece. Its index
        // then selects the matching entry in textColours.
        const auto digits = std::find(drawn.begin(), drawn.end(), u"19");
        ASSERT_NE(digits, drawn.end());
        const size_t i = static_cast<size_t>(digits - drawn.begin());
        EXPECT_EQ(f.surface.textColours[i] == platform::gfx::RGB(0, 0, 255), c.linked);
        // The piece's box is among the link's rectangles when it belongs to it.
        bool recorded = false;
        for (const compose::MarkRect* r = range.rects.get(); r; r = r->next.get())
            recorded |= r->rect.top == f.surface.texts[i].y;
        // The width test keeps an empty firstRect from counting as a match on its top edge alone.
        recorded |= range.firstRect.top == f.surface.texts[i].y && range.firstRect.right > range.firstRect.left;
        EXPECT_EQ(recorded, c.linked);
    }
}

TEST(DrawDisplayLine, LinksOverGaijiAndUprightText) {
    {
        // A gaiji character is drawn for its note, which never belongs to a link.
        const std::u16string note = u"［＃「口＋世」、U+546D、12-3］";
        // ※, flagged 0x2, and its note are drawn together as the one character named by U+546D.
        // The open link starts at column 0, yet colouring begins with 字.
        testing::LineFixture f(u"※" + note + u"字", {{1, 0x2}, {static_cast<int>(note.size()), 0x40}, {1}});
        f.settings.NormalColor.Hyperlink = {0, 0, 255};
        compose::MarkRange& range = AddRange(f.line.markRanges, 0, -1, compose::kMarkLink);
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"呭", u"字"}));
        EXPECT_NE(f.surface.textColours[0], platform::gfx::RGB(0, 0, 255));
        EXPECT_EQ(f.surface.textColours[1], platform::gfx::RGB(0, 0, 255));
        EXPECT_EQ(range.firstRect.left, 16) << "only the text after it is recorded";
        EXPECT_EQ(range.rects, nullptr);
    }
    {
        // Upright in a vertical column: the pieces follow each other along x.
        const std::u16string text = u"𠮟𠮟";
        // Each character is a surrogate pair, so the run has four units. Start 2 and length 2
        // cover the whole second character, and the cut falls between the pairs.
        testing::LineFixture f(text, {{4}}, true);
        AddRange(f.line.markRanges, 2, 2, compose::kMarkLink);
        f.Draw();
        ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"𠮟", u"𠮟"}));
        const testing::TextCall &a = f.surface.texts[0], &b = f.surface.texts[1];
        EXPECT_EQ(b.y, a.y);
        // Advances are kept per UTF-16 unit, so one character's width is the sum of two entries.
        EXPECT_EQ(b.x, a.x + a.advances[0] + a.advances[1]);
    }
}

} // namespace
} // namespace render
