// Link pieces put into a line's range list: start order, refusal of any overlap or of a place after a
// range open to the line's end, and the text that only a link's first piece carries.
#include "geometry/link_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace geometry {
namespace {

// 36 characters, each telling its own index: digits at 0 to 9, letters from 10 on. A copy from 5
// of 20 units therefore runs from 5 to o.
const std::u16string kPageText = u"0123456789abcdefghijklmnopqrstuvwxyz";

// A length of -1 leaves the range open to the line's end.
struct Existing {
    int16_t start, length;
};

// Reads the starts in list order without sorting, so the comparison also proves where a piece was
// linked in.
std::vector<int16_t> Starts(const compose::DisplayLine& line) {
    std::vector<int16_t> out;
    for (const compose::MarkRange* r = line.markRanges.get(); r; r = r->next.get())
        out.push_back(r->start);
    return out;
}

// Adds the ranges in the order given; the cases list them by ascending start, which is the order
// the list is expected to have.
void Preset(compose::DisplayLine& line, const std::vector<Existing>& ranges) {
    for (const Existing& e : ranges)
        compose::AddMarkRange(line, std::u16string_view(u"note"), compose::kMarkLink, e.start, e.length, 0, 4);
}

TEST(LinkRange, APieceGoesWhereItOverlapsNothing) {
    struct Case {
        const char* name;
        std::vector<Existing> ranges;
        // A range ends before start + length. {10, 5} covers 10 to 14, so a piece at 15 fits and
        // one at 12 does not. Before {10, -1} a piece at 4 may have 6 units, up to 9, but a
        // seventh would touch 10.
        int16_t start, length;
        bool added;
        std::vector<int16_t> starts; // the list afterwards
    } const cases[] = {
        {"a line without ranges", {}, 5, 20, true, {5}},
        {"inside an annotation link", {{10, 5}}, 12, 6, false, {10}},
        {"in front of an annotation link", {{10, 5}}, 2, 6, true, {2, 10}},
        {"after an annotation link", {{10, 5}}, 15, 5, true, {10, 15}},
        {"between two ranges", {{0, 3}, {10, 2}}, 4, 6, true, {0, 4, 10}},
        {"touching both neighbours", {{0, 4}, {10, 2}}, 4, 6, true, {0, 4, 10}},
        {"across the second of two", {{0, 3}, {10, 2}}, 8, 3, false, {0, 10}},
        {"after a last range open to the end", {{10, -1}}, 12, 3, false, {10}},
        {"ending after an open first range's start", {{10, -1}}, 4, 7, false, {10}},
        {"ending at an open first range's start", {{10, -1}}, 4, 6, true, {4, 10}},
        {"before an open range that is not first", {{0, 3}, {10, -1}}, 5, 3, true, {0, 5, 10}},
        {"after an open range that is not last", {{0, -1}, {10, 2}}, 5, 3, false, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compose::DisplayLine line;
        Preset(line, c.ranges);
        // The null pointer stands where a later piece passes its link's first piece, so this piece
        // is itself the first and carries the text, here 20 units from index 5.
        compose::MarkRange* piece = InsertLinkRange(line, kPageText, c.start, c.length, nullptr, 5, 20);
        EXPECT_EQ(piece != nullptr, c.added);
        EXPECT_EQ(Starts(line), c.starts);
        // A refusal returns null and leaves the list as it was, so there is no piece to look into.
        if (!piece) continue;
        EXPECT_EQ(piece->start, c.start);
        EXPECT_EQ(piece->length, c.length);
        EXPECT_EQ(piece->kind, compose::kMarkPatternLink);
        EXPECT_EQ(piece->textLength, 20);
        EXPECT_EQ(piece->text, kPageText.substr(5, 20));
        EXPECT_EQ(piece->firstRect.right, 0);
        EXPECT_FALSE(piece->rects);
    }
}

// A link running over two lines has a piece on each. Adding the second sets the first one's length
// to -1, so this must wait until the second has found its place; otherwise a refusal would leave
// the first open with nothing following it.
TEST(LinkRange, ALaterPieceOpensTheFirstOnlyWhenItIsAdded) {
    compose::DisplayLine first, second, refusing;
    compose::MarkRange* head = InsertLinkRange(first, kPageText, 30, 6, nullptr, 0, 12);
    ASSERT_NE(head, nullptr);

    // The range covers 0 to 3 and so blocks the piece at 0 to 5 tried next.
    Preset(refusing, {{0, 4}});
    EXPECT_EQ(InsertLinkRange(refusing, kPageText, 0, 6, head, 0, 12), nullptr);
    EXPECT_EQ(head->length, 6);
    EXPECT_EQ(head->text, kPageText.substr(0, 12));
    EXPECT_EQ(Starts(refusing), std::vector<int16_t>{0});
    EXPECT_EQ(refusing.markRanges->length, 4);

    compose::MarkRange* tail = InsertLinkRange(second, kPageText, 0, 6, head, 0, 12);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(head->length, -1);
    EXPECT_EQ(head->textLength, 12);
    EXPECT_EQ(tail->start, 0);
    EXPECT_EQ(tail->length, 6);
    EXPECT_EQ(tail->textLength, 0);
    EXPECT_TRUE(tail->text.empty());
    EXPECT_EQ(tail->text.c_str()[0], u'\0');
}

TEST(LinkRange, TheCopyComesFromIndexAndCountClippedToTheText) {
    struct Case {
        // From index 34 two of the 36 characters remain, and from 40 none. A negative index is
        // raised to 0 and the count kept, so {-3, 2} gives "01".
        int32_t index, count;
        std::u16string text;
    } const cases[] = {
        {0, 3, u"012"},
        {34, 10, u"yz"},
        {40, 5, u""},
        {-3, 2, u"01"},
    };
    for (const Case& c : cases) {
        // Clipping touches the copied text alone; the start and length on the line stay 1 and 2.
        auto piece = NewLinkRange(kPageText, 1, 2, c.index, c.count);
        EXPECT_EQ(piece->text, c.text);
        EXPECT_EQ(piece->textLength, static_cast<int16_t>(c.text.size()));
        EXPECT_EQ(piece->start, 1);
        EXPECT_EQ(piece->length, 2);
    }
}

} // namespace
} // namespace geometry
