// The search layout's own cell and run bits and its range tracking at a cut: what a viewer would draw
// differently, and what the next display line starts from.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "compose/cell_rules.h"
#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "compose/line_runs.h"
#include "fonts/font_set.h"
#include "grep/engine/grep_range_tracker.h"
#include "support/grep_fixtures.h"

namespace {

namespace cf = compose::CharCellFlags;
namespace cs = compose::CharCellStyle;
namespace rs = compose::RangeState;
using grep::testing::SearchLayout;

// One run's worth of text. In the cases below a bracket counts as an accent bracket only when its
// run carries 0x40; the same character without it changes nothing.
struct Piece {
    std::u16string text;
    uint16_t runFlags = 0;
};

// A moved tail: every piece is one run, the first at index 0.
struct MovedTail {
    compose::DisplayLine line;
    std::unique_ptr<compose::WorkBuffer> text = std::make_unique<compose::WorkBuffer>();
    // The runs point at these two sets, so a MovedTail has to stay where it was built for as long
    // as its runs are used.
    fonts::FontSet vertical, horizontal;

    MovedTail(std::initializer_list<Piece> pieces, bool inVertical) {
        vertical.writingMode = fonts::kVerticalWritingMode;
        horizontal.writingMode = fonts::kHorizontalWritingMode;
        size_t at = 0;
        compose::TextRun* last = nullptr;
        // The texts are laid end to end in the buffer from index 0 and each run records just its
        // length, so a run's position is the sum of the counts before it.
        for (const Piece& p : pieces) {
            std::copy(p.text.begin(), p.text.end(), text->begin() + static_cast<std::ptrdiff_t>(at));
            at += p.text.size();
            auto run = std::make_unique<compose::TextRun>();
            run->count = static_cast<int16_t>(p.text.size());
            run->flags = p.runFlags;
            run->fontSet = inVertical ? &vertical : &horizontal;
            // Taken before the move, which leaves run empty; last needs the address to hang the
            // next run on.
            compose::TextRun* raw = run.get();
            if (last)
                last->next = std::move(run);
            else
                line.firstRun = std::move(run);
            last = raw;
        }
    }
    // Gives back the range state after tracking. The indent is a throwaway here, so a test of the
    // indent has to call the tracker itself.
    uint32_t Track(uint32_t range, uint16_t result = 0) {
        uint16_t indent = 0;
        grep::GrepTrackRangeAnnotations(line, *text, 0, line.firstRun.get(), range, indent, result);
        return range;
    }
};

// A start note in the tail clears its range bit, since the next line meets the note again; an end
// note sets the bit, since the range is still open at the cut. The result must be as if the notes
// were undone from last to first: with a bold start and end both moved, the end sets Bold and the
// start clears it, 0 to 0. In the other order Bold would stay on.
TEST(GrepComposer, RangeTrackingPutsTheOpenRangesBackToTheCut) {
    struct Case {
        const char* what;
        std::initializer_list<Piece> pieces;
        bool vertical;
        // before is the state with the whole tail read, after the state at the cut, where the next
        // line starts. The vertical flag matters for tate-chu-yoko and horizontal setting, whose
        // notes change nothing in a horizontal line.
        uint32_t before, after;
    } cases[] = {
        {"tate-chu-yoko start moves (vertical)",
         {{u"字"}, {u"［＃縦中横］"}, {u"12"}},
         true,
         rs::TateChuYoko,
         0},
        {"tate-chu-yoko start moves (horizontal)",
         {{u"字"}, {u"［＃縦中横］"}, {u"12"}},
         false,
         rs::TateChuYoko,
         rs::TateChuYoko},
        {"tate-chu-yoko end only", {{u"12"}, {u"［＃縦中横終わり］"}}, true, 0, rs::TateChuYoko},
        {"bold start and end moved", {{u"［＃太字］"}, {u"字"}, {u"［＃太字終わり］"}}, false, 0, 0},
        {"bold start moved, still open", {{u"［＃太字］"}, {u"字"}}, false, rs::Bold, 0},
        {"bold end only", {{u"字"}, {u"［＃太字終わり］"}}, false, 0, rs::Bold},
        {"gothic shares bold's mark", {{u"［＃太字］"}, {u"字"}, {u"［＃ゴシック体終わり］"}}, false, 0, 0},
        {"italic end only", {{u"［＃斜体終わり］"}}, false, 0, rs::Italic},
        {"right small end only", {{u"［＃行右小書き終わり］"}}, false, 0, rs::SmallRight},
        {"subscript end only", {{u"［＃下付き小文字終わり］"}}, false, 0, rs::SmallLeft},
        {"horizontal set end (vertical)", {{u"［＃横組み終わり］"}}, true, 0, rs::Yokogumi},
        {"horizontal set end (horizontal)", {{u"［＃横組み終わり］"}}, false, 0, 0},
        {"one-digit size start", {{u"［＃３段階大きな文字］"}, {u"字"}}, false, rs::Larger, 0},
        {"size step 10 start", {{u"［＃１０段階大きな文字］"}, {u"字"}}, false, rs::Larger, 0},
        {"other 12-unit size note", {{u"［＃１１段階大きな文字］"}, {u"字"}}, false, rs::Larger, rs::Larger},
        {"larger end only", {{u"［＃大きな文字終わり］"}}, false, 0, rs::Larger},
        {"smaller step 10 start", {{u"［＃１０段階小さな文字］"}}, false, rs::Smaller, 0},
        {"smaller end only", {{u"［＃小さな文字終わり］"}}, false, 0, rs::Smaller},
        {"box end only", {{u"［＃罫囲み終わり］"}}, false, 0, rs::InlineBox},
        {"accent bracket closes", {{u"e"}, {u"〕", 0x40}}, false, 0, rs::AccentOpen},
        {"accent bracket opens and closes", {{u"〔", 0x40}, {u"e"}, {u"〕", 0x40}}, false, 0, 0},
        {"plain bracket", {{u"〕"}}, false, 0, 0},
        {"a note of the text is no range", {{u"［＃太字］です"}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        MovedTail tail(c.pieces, c.vertical);
        EXPECT_EQ(tail.Track(c.before), c.after) << c.what;
    }
}

TEST(GrepComposer, RangeTrackingDropsLinksOnceAndClearsTheBottomAlignment) {
    // Lists start and length of the mark ranges in chain order; a length of -1 is a range still
    // open.
    auto ranges = [](const compose::DisplayLine& l) {
        std::vector<std::pair<int16_t, int16_t>> out;
        for (const compose::MarkRange* m = l.markRanges.get(); m; m = m->next.get())
            out.push_back({m->start, m->length});
        return out;
    };
    for (const char16_t* note : {u"［＃a href=\"x\"］", u"［＃a name=\"x\"］", u"［＃label id=\"x\"］"}) {
        for (uint16_t result : {uint16_t{0}, compose::LineComposeResult::DoesNotFit}) {
            MovedTail tail({{u"前"}, {note}, {u"字"}, {note}}, false);
            // A closed range ahead of the tail's first link note, then two open ones. The closed
            // one has to survive while both open ones go.
            compose::AddMarkRange(tail.line, *tail.text, compose::kMarkLink, 0, 1, 0, 0);
            compose::AddMarkRange(tail.line, *tail.text, compose::kMarkLink, 1, -1, 0, 0);
            compose::AddMarkRange(tail.line, *tail.text, compose::kMarkLink, 3, -1, 0, 0);
            tail.Track(0, result);
            // The first link note of the tail drops its range and every later one; a line that did not fit
            // keeps them.
            if (result == 0)
                EXPECT_EQ(ranges(tail.line), (std::vector<std::pair<int16_t, int16_t>>{{0, 1}}));
            else
                EXPECT_EQ(ranges(tail.line).size(), 3u);
        }
    }
    {
        // The link's end moves to the next line while its start stays, so the closed length 1 has
        // to turn back into -1.
        MovedTail tail({{u"字"}, {u"［＃a href終わり］"}}, false);
        compose::AddMarkRange(tail.line, *tail.text, compose::kMarkLink, 0, 1, 0, 0);
        tail.Track(0);
        EXPECT_EQ(ranges(tail.line), (std::vector<std::pair<int16_t, int16_t>>{{0, -1}})); // open again
    }
    {
        // Both notes of the name are in the tail, and its closed range must be neither dropped nor
        // reopened.
        MovedTail tail({{u"［＃a name=\"y\"］"}, {u"字"}, {u"［＃a name終わり］"}}, false);
        compose::AddMarkRange(tail.line, *tail.text, compose::kMarkAnchor, 5, 1, 0, 0);
        tail.Track(0);
        EXPECT_EQ(ranges(tail.line), (std::vector<std::pair<int16_t, int16_t>>{{5, 1}}));
    }
    for (const char16_t* note : {u"［＃地付き］", u"［＃地から３字上げ］", u"［＃地から１０字上げ］"}) {
        MovedTail tail({{u"字"}, {note}}, false);
        uint32_t range = 0;
        // Both bytes are filled so that the check can tell them apart: the high one must be
        // cleared by the note, and the low one, 0x12, must come through untouched.
        uint16_t indent = 0xAB12;
        grep::GrepTrackRangeAnnotations(tail.line, *tail.text, 0, tail.line.firstRun.get(), range, indent, 0);
        EXPECT_EQ(indent, 0x0012);
    }
}

// The runs of one line with the index of each one's first cell; runs and firstCell run in
// parallel. The pointers belong to the document, so this is good only while that line exists.
struct LaidLine {
    std::vector<const compose::TextRun*> runs;
    std::vector<int> firstCell;
    const compose::DisplayLine* line = nullptr;
    // The run holding cell i.
    const compose::TextRun* RunOf(int i) const {
        // A run covers its first cell up to, not including, first cell plus count: with runs of 1
        // and 2 cells, cell 2 falls in the second, as 1 <= 2 < 3. A cell past the last run gives
        // null.
        for (size_t k = 0; k < runs.size(); ++k)
            if (i >= firstCell[k] && i < firstCell[k] + runs[k]->count) return runs[k];
        return nullptr;
    }
};

// Adding up the run counts gives cell indexes because the document's first line starts at cell 0.
// The document must have been laid out, as the page and area are followed unchecked.
LaidLine FirstLine(const grep::GrepDocument& doc) {
    LaidLine out;
    out.line = doc.view.firstPage->firstArea->firstLine.get();
    int at = 0;
    for (const compose::TextRun* r = out.line->firstRun.get(); r; r = r->next.get()) {
        out.runs.push_back(r);
        out.firstCell.push_back(at);
        at += r->count;
    }
    return out;
}

TEST(GrepComposer, QuotingNotesLeaveOnlyTheStyleKindBit) {
    SearchLayout layout; // vertical
    // Two notes name the same target, cells 1 and 2. The bold kind is what remains in code, and
    // the tate-chu-yoko note leaves no flag behind.
    layout.Lay(u"あ12い［＃「12」は縦中横］［＃「12」は太字］");
    const compose::CellArray& cells = *layout.doc->view.cells;
    LaidLine laid = FirstLine(*layout.doc);
    for (int i : {1, 2}) {
        const compose::CharCell& c = cells[static_cast<size_t>(i)];
        EXPECT_EQ(c.code, compose::kTargetBold) << i;
        EXPECT_TRUE(c.flags & cf::StyledTarget) << i;
        EXPECT_FALSE(c.flags & cf::TateChuYoko) << i;
        EXPECT_FALSE(c.styleFlags & cs::Bold) << i; // the viewer's bold second-word bit
        ASSERT_NE(laid.RunOf(i), nullptr);
        // 0xFA14 is 0xF800 together with 0x214. The mask lets the run's other bits be anything but
        // demands that the 0xF800 part is absent.
        EXPECT_EQ(laid.RunOf(i)->flags & 0xFA14, 0x214) << i; // not the viewer's 0xFA14
    }
    // Laid out anew, so the cells are fetched again through the document and laid is no longer
    // used.
    layout.Lay(u"あab［＃「ab」は斜体］");
    for (int i : {1, 2}) {
        const compose::CharCell& c = (*layout.doc->view.cells)[static_cast<size_t>(i)];
        EXPECT_EQ(c.code, compose::kTargetItalic);
        EXPECT_FALSE(c.styleFlags & cs::Italic); // the viewer sets it
    }
    // A larger-text target keeps the shared second-word bits.
    layout.Lay(u"あ大［＃「大」は２段階大きな文字］");
    EXPECT_EQ((*layout.doc->view.cells)[1].code, compose::kTargetLarger);
    EXPECT_TRUE((*layout.doc->view.cells)[1].styleFlags & cs::Larger);
}

TEST(GrepComposer, AShortSizeEndNoteCopiesNoStep) {
    SearchLayout layout;
    const std::u16string start = u"［＃３段階大きな文字］", end = u"［＃大きな文字終わり］";
    layout.Lay(start + u"大" + end + u"次");
    const compose::CellArray& cells = *layout.doc->view.cells;
    // Notes keep a cell for each of their units. The start note takes cells 0 to 10, the enlarged
    // character 11 and the end note 12 to 22, so closing is 22, its last bracket, and the next
    // character is 23.
    const size_t closing = start.size() + 1 + end.size() - 1;
    EXPECT_EQ(cells[closing].step, 0);            // the viewer copies the step here
    EXPECT_GT(cells[start.size()].step & 0xF, 0); // the text inside has its step
    const compose::CharCell& after = cells[closing + 1];
    EXPECT_FALSE(after.styleFlags & (cs::Larger | cs::Smaller));
    EXPECT_EQ(after.step, 0);
}

TEST(GrepComposer, AutomaticTateChuYokoKeepsTheStyleKindAndItsRunIs0xF800Only) {
    // Nothing is laid out in it; it just lends its font sets to the run building below.
    SearchLayout layout;
    const std::u16string text = u"！？あ";
    settings::WindowSettings ws{};
    ws.TateReplace = 1;
    for (bool search : {true, false}) {
        auto cells = std::make_unique<compose::CellArray>();
        for (size_t i = 0; i < text.size(); ++i)
            (*cells)[i].flags = cf::Body;
        (*cells)[0].code = (*cells)[1].code = compose::kTargetBold;
        compose::ApplyTateChuYoko(text.data(), cells->data(), 2, 0, ws, search);
        // Compared with the whole mask, so that a cell with only some of its bits set would fail.
        EXPECT_EQ((*cells)[0].flags & cf::AutoTateChuYoko, cf::AutoTateChuYoko);
        EXPECT_EQ((*cells)[1].code, search ? compose::kTargetBold : 0);
        // The kind kept, the search runs drop it; the viewer's runs would add 0x214 for it.
        (*cells)[0].code = (*cells)[1].code = compose::kTargetBold;
        // The viewer's pass has just cleared the code, so it was put back above; both passes thus
        // build their runs from equal kinds.
        compose::DisplayLine line;
        line.firstRun = std::make_unique<compose::TextRun>();
        compose::BuildLineRuns(line, 3, *cells, *layout.doc->view.fontSets, search);
        // The two joined marks form the first run, and the third character has to stay out of it.
        EXPECT_EQ(line.firstRun->count, 2);
        EXPECT_EQ(line.firstRun->flags, search ? 0xF800 : 0xFA14);
        EXPECT_EQ(line.firstRun->targetStyle, 0);
    }
}

TEST(GrepComposer, AnEmptyLineCountsForItsBoxedBlock) {
    // The area after an empty line starts with the box extents marked updated, inside a boxed block
    // with Aozora on only.
    auto marked = [](uint8_t aozora, std::u16string_view text) {
        // A fresh layout for each call, so no state is carried from one text to the next. Every
        // area of every page is looked at, as the mark may stand on any of them.
        SearchLayout layout(true, aozora);
        layout.Lay(text);
        bool any = false;
        for (const pageview::PageFrame* p = layout.doc->view.firstPage; p; p = p->next)
            for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get())
                any = any || (a->startRangeState & rs::BoxExtentsUpdated);
        return any;
    };
    // The empty line lies between two text lines inside the box. The checks then take away one
    // condition at a time: first the notation setting, then the box itself.
    const std::u16string boxed = u"［＃ここから罫囲み］\r\n字\r\n\r\n字\r\n［＃ここで罫囲み終わり］\r\n";
    EXPECT_TRUE(marked(1, boxed));
    EXPECT_FALSE(marked(0, boxed));
    EXPECT_FALSE(marked(1, u"字\r\n\r\n字\r\n"));
}

TEST(GrepComposer, LinkNotesWithoutNavigation) {
    SearchLayout layout;
    layout.Lay(u"前［＃label id=$$$navi page start］後");
    const compose::MarkRange* m = FirstLine(*layout.doc).line->markRanges.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, compose::kMarkLabel);
    // The mark's text is what follows id=, blanks included, up to the closing bracket.
    EXPECT_EQ(m->text, u"$$$navi page start");
    EXPECT_EQ(m->next, nullptr);
    // An end note with no start before it: the line counts as carrying on an earlier link, so the
    // range begins at 0.
    layout.Lay(u"前［＃a href終わり］後");
    m = FirstLine(*layout.doc).line->markRanges.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, compose::kMarkLinkContinued);
    EXPECT_EQ(m->start, 0);
    EXPECT_EQ(m->next, nullptr);
}

} // namespace
