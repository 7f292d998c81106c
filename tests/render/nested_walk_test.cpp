/*
 * Draws lines built by hand from source text and runs, then checks what happens to ruby whose base
 * is the target of a quoted note. Each test sets the ruby settings, calls Draw once and reads back
 * the recorded calls. The cases differ in whether the note follows the ruby, comes before it or is
 * absent, which decides if the ruby waits.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "support/line_fixture.h"

namespace render {
namespace {

using testing::Count;
using testing::LineFixture;
using testing::RunSpec;

// Matches the whole text of a call and returns the first hit, or null. The pointer refers into the
// fixture's recorded calls, so it must not outlive them or a further Draw.
const testing::TextCall* Find(const LineFixture& f, const std::u16string& text) {
    for (const auto& t : f.surface.texts)
        if (t.text == text) return &t;
    return nullptr;
}

int Sum(const std::vector<int32_t>& v) {
    return std::accumulate(v.begin(), v.end(), 0);
}

// 前｜漢字《かんじ》 with the note that sets 漢字 small: the ruby waits for the note, whose nested walk
// draws the piece and its ruby; what lies before the piece is drawn, filled and recorded once.
TEST(DrawDisplayLine, NestedPieceDrawsOnlyThePieceAndKeepsTheLinksOfTheCaller) {
    const std::u16string note = u"［＃「漢字」は上付き小文字］";
    // The run lengths must add up to the source in order: 《かんじ》 is 3 characters plus 2 brackets,
    // hence 5. Here 0x4 marks the piece the note quotes, and 0x40 the notation.
    LineFixture f(u"前｜漢字《かんじ》" + note + u"後",
                  {{1}, {1, 0x40}, {2, 0x4}, {5, 0x40}, {Count(note), 0x40}, {1}});
    f.settings.Rubi = 1;
    f.settings.RubiCentering = 3;
    f.carried.nextLineShift = 1; // the line starts one cell in: the nested walk must start there too
    f.line.selectionRanges = std::make_unique<compose::SelectionRange>();
    f.line.selectionRanges->length = 1;
    auto& link = f.line.markRanges;
    link = std::make_unique<compose::MarkRange>();
    link->kind = compose::kMarkLink;
    link->start = 0;
    link->length = 1;
    f.Draw();

    // Stops the test on a mismatch, so the Find results below can be dereferenced without null
    // checks.
    ASSERT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"前", u"漢字", u"かんじ", u"後"}))
        << "nothing before the piece is drawn twice";
    EXPECT_EQ(f.surface.fills.size(), 1u) << "the selection before the piece is filled once";
    // The link covers only 前: one cell of 16 for the shift, then 16 for the character, giving 16
    // to 32.
    EXPECT_EQ(link->firstRect.left, 16);
    EXPECT_EQ(link->firstRect.right, 32);
    EXPECT_EQ(link->rects, nullptr) << "the caller's rectangle is neither cleared nor recorded again";

    const testing::TextCall* piece = Find(f, u"漢字");
    const testing::TextCall* ruby = Find(f, u"かんじ");
    const testing::TextCall* after = Find(f, u"後");
    EXPECT_EQ(piece->x, 32) << "the nested walk reaches the caller's pen";
    const int base = Sum(piece->advances);
    // A ruby 60 wide over a piece 40 wide would start 10 before it.
    EXPECT_EQ(ruby->x, piece->x - (Sum(ruby->advances) - base) / 2) << "centred on the piece";
    EXPECT_EQ(after->x, piece->x + base) << "the caller goes on from the nested walk's pen";
    // Drawing the line uses up the carried shift.
    EXPECT_EQ(f.carried.nextLineShift, 0);
    EXPECT_EQ(f.surface.font(), f.set->gdiFonts[fonts::Base]);
}

TEST(DrawDisplayLine, RubyOverQuotedTargets) {
    struct Case {
        const char* name;
        std::u16string source;
        std::vector<RunSpec> runs;
        std::vector<std::u16string> drawn;
    };
    const std::u16string bold = u"［＃「漢字」は太字］";
    // Both targets carry 0x4; the second also sets a third run value, 0x20, and that makes the
    // walk draw it without waiting for its note.
    const std::vector<Case> cases = {
        {"the note never comes: neither piece nor ruby",
         u"前漢字《かんじ》",
         {{1}, {2, 0x4}, {5, 0x40}},
         {u"前"}},
        {"a target drawn as text in its own font takes its ruby at once",
         u"漢字《かんじ》" + bold,
         {{2, 0x4, 0x20}, {5, 0x40}, {Count(bold), 0x40}},
         {u"漢字", u"かんじ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFixture f(c.source, c.runs);
        f.settings.Rubi = 1;
        f.Draw();
        EXPECT_EQ(f.DrawnTexts(), c.drawn);
    }
}

TEST(DrawDisplayLine, RubyAfterAnUprightNoteStandsOnThePiece) {
    // The note drew its target, so the ruby that follows it is not deferred.
    const std::u16string note = u"［＃「12」は縦中横］";
    LineFixture f(u"12" + note + u"《じゅうに》", {{2, 0x4}, {Count(note), 0x40}, {6, 0x40}}, true);
    f.settings.Rubi = 1;
    f.Draw();
    EXPECT_EQ(f.DrawnTexts(), (std::vector<std::u16string>{u"12", u"じゅうに"}));
}

} // namespace
} // namespace render
