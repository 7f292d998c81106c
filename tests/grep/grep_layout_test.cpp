/*
 * Lays short texts out through SearchLayout and checks the display lines, pages, cells and fonts
 * that come of it. A test calls Lay with a source text and then reads layout.doc, where pages hold
 * areas and areas hold lines; Lines flattens that chain and Cells adds up one line's runs. Another
 * Lay replaces the document, so pointers and references taken from the earlier one must not be
 * used after it.
 */
#include <gtest/gtest.h>

#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "geometry/line_text.h"
#include "settings/app_settings.h"
#include "support/grep_fixtures.h"

namespace {

using grep::testing::SearchLayout;

// The pointers are borrowed from doc. Lines come out in page order, so an index in the result is
// the line's place in the text.
std::vector<const compose::DisplayLine*> Lines(const grep::GrepDocument& doc) {
    std::vector<const compose::DisplayLine*> out;
    for (const pageview::PageFrame* p = doc.view.firstPage; p; p = p->next)
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get())
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = pageview::LineAfter(*l))
                out.push_back(l);
    return out;
}

// Line-end units are cells too: 300 characters with CR and LF give 302.
int32_t Cells(const compose::DisplayLine& l) {
    int32_t n = 0;
    for (const compose::TextRun* r = l.firstRun.get(); r; r = r->next.get())
        n += r->count;
    return n;
}

TEST(GrepLayout, LinesRunToTheirLineEnds) {
    SearchLayout layout;
    layout.Lay(std::u16string(300, u'字') + u"\r\n");
    auto lines = Lines(*layout.doc);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Cells(*lines[0]), 302);
    const compose::CellArray& cells = *layout.doc->view.cells;
    // The placeholder format's text area is 0 x 0: the line measure, which the CR cell carries, is 0.
    const int16_t measure = cells[300].slack;
    EXPECT_EQ(measure, 0);
    for (int i = 0; i < 302; ++i) {
        EXPECT_FLOAT_EQ(cells[static_cast<size_t>(i)].advance, compose::kSearchCellAdvance);
        EXPECT_FALSE(cells[static_cast<size_t>(i)].flags & 0x20) << i;
        if (i != 300) { EXPECT_EQ(cells[static_cast<size_t>(i)].slack, 0) << i; }
    }
    // The last line of a file has no line end: its last cell carries the measure.
    layout.Lay(u"末尾");
    // Read through layout.doc again, because cells was bound before this Lay; measure is a copy
    // and stays good.
    EXPECT_EQ((*layout.doc->view.cells)[1].slack, measure);
}

TEST(GrepLayout, EveryDisplayLineStartsAPageAndASecondFileFreesTheFirst) {
    SearchLayout layout;
    layout.Lay(u"一行目\r\n二行目\r\n三行目\r\n");
    EXPECT_EQ(Lines(*layout.doc).size(), 3u);
    EXPECT_EQ(grep::GrepPageCount(*layout.doc), 3);
    layout.Lay(u"別の本\r\n");
    EXPECT_EQ(Lines(*layout.doc).size(), 1u);
    EXPECT_EQ(grep::GrepPageCount(*layout.doc), 1);
}

TEST(GrepLayout, LongSourceLineContinuesOnLaterPages) {
    SearchLayout layout;
    // A display line holds at most 4,096 units: a longer source line goes on in later lines and pages.
    layout.Lay(std::u16string(9000, u'長') + u"\r\n次\r\n");
    auto lines = Lines(*layout.doc);
    // 9,000 characters with CR LF are 9,002 units, more than two lines of 4,096 can hold (8,192),
    // so they take three; the short second source line is the fourth.
    ASSERT_EQ(lines.size(), 4u);
    // Bit 0x1 is set on a line that goes on in the next, bit 0x2 on one that continues the line
    // before: first 0x1, middle 0x3, last 0x2.
    EXPECT_EQ(lines[0]->lineFlags & 0x3, 0x1);
    EXPECT_EQ(lines[1]->lineFlags & 0x3, 0x3);
    EXPECT_EQ(lines[2]->lineFlags & 0x3, 0x2);
    EXPECT_EQ(Cells(*lines[0]) + Cells(*lines[1]) + Cells(*lines[2]), 9002);
    EXPECT_EQ(grep::GrepPageCount(*layout.doc), 4);
}

TEST(GrepLayout, CopyAndCountAgreeAndUnitsCarryTheCountersLine) {
    SearchLayout layout;
    layout.Lay(u"一\r\n［＃ここから２字下げ］\r\n\r\n二《に》\r\n");
    geometry::LineTextBuffer buffer;
    struct Option {
        bool gaiji, accent;
    } options[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (Option o : options) {
        geometry::LineTextOptions opt;
        opt.gaiji = o.gaiji;
        opt.accent = o.accent;
        opt.lineNumbers = true;
        // Cleared for each option pair, so the checks after the loop see the text of the last pair
        // alone.
        buffer.Clear();
        int32_t line = 0;
        for (const compose::DisplayLine* l : Lines(*layout.doc)) {
            // Copying and counting each start from their own zero state; a shared one would let
            // the first call influence the second.
            uint32_t state = 0, state2 = 0;
            size_t before = buffer.text.size();
            buffer.lineCounter = ++line * 10; // the walk sets each display line's own number
            int32_t copied = geometry::CopyLineText(*l, buffer, opt, state);
            EXPECT_EQ(copied, static_cast<int32_t>(buffer.text.size() - before));
            EXPECT_EQ(geometry::CountLineCharacters(*l, opt, state2), copied);
        }
    }
    // The notes-only line copies nothing; a copied line end carries the number of the line it ends.
    EXPECT_EQ(buffer.text, u"一\r\n\r\n二\r\n");
    // The four lines are numbered 10 to 40. 20 is absent because line two copies nothing, and the
    // ruby of line four is left out, so 40 stands for three units only.
    EXPECT_EQ(buffer.lineNumbers, (std::vector<int32_t>{10, 10, 10, 30, 30, 40, 40, 40}));
}

TEST(GrepLayout, FontSetIsAGdiBuildOfTheViewerFontKeys) {
    struct Case {
        const char16_t* face;
        double size;
        uint8_t bold, directWrite;
        int32_t height, weight, escapement;
        int16_t writingMode;
    } cases[] = {
        {u"@X", 10.5, 0, 0, -14, 400, 2700, fonts::kVerticalWritingMode},
        {u"X", 10.5, 0, 0, -14, 400, 0, fonts::kHorizontalWritingMode},
        {u"@X", 10.5, 0, 1, -14, 400, 2700, fonts::kVerticalWritingMode},
        {u"@X", 10.5, 1, 0, -14, 700, 2700, fonts::kVerticalWritingMode},
        {u"X", 12.0, 0, 0, -16, 400, 0, fonts::kHorizontalWritingMode},
    };
    // Zero means not taken yet, which works because each ascent is checked to be above zero first.
    // The first plain vertical row sets the pair and the DirectWrite row is compared with it.
    double plainAscent = 0, plainDescent = 0;
    for (const Case& c : cases) {
        SearchLayout layout(true, 1, [&c](settings::WindowSettings& ws) {
            settings::SetText(ws.FaceNameMain, c.face);
            ws.FontSizeMain = c.size;
            ws.FaceMainBold = c.bold;
            ws.DWriteFlag = c.directWrite;
        });
        const fonts::FontSet* set = layout.doc->view.fontSets->current;
        ASSERT_NE(set, nullptr) << c.directWrite;
        EXPECT_FALSE(fonts::UsesDirectWrite(*set));
        EXPECT_NE(set->gdiFonts[fonts::Base], nullptr);
        // A negative height asks GDI for a character height in pixels: 10.5 points at 96 dpi are
        // 10.5 * 96 / 72 = 14, and 12 points are 16.
        EXPECT_EQ(set->logFont.lfHeight, c.height);
        EXPECT_EQ(set->logFont.lfWeight, c.weight);
        // Tenths of a degree: a face with a leading @ is turned by 270 degrees, others by none.
        EXPECT_EQ(set->logFont.lfEscapement, c.escapement);
        EXPECT_EQ(set->writingMode, c.writingMode);
        EXPECT_GT(set->ascent, 0);
        if (c.face[0] == u'@' && !c.bold) {
            // The DirectWrite switch changes nothing: the same GDI metrics.
            if (plainAscent == 0) plainAscent = set->ascent, plainDescent = set->descent;
            EXPECT_DOUBLE_EQ(set->ascent, plainAscent);
            EXPECT_DOUBLE_EQ(set->descent, plainDescent);
        }
    }
}

} // namespace
