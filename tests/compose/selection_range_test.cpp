/*
 * Inserts selection ranges into a display line and checks the list that results, then checks that
 * clearing empties it. The table test replays a series of insertions on a fresh line and compares
 * both the chain and the range returned by the last call. The other tests follow the head pointer
 * through insertions at both ends and clear a list of thousands of nodes.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "compose/selection_range.h"

namespace compose {
namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Follows the next pointers into plain pairs, so one comparison covers the starts, lengths, order
// and number of ranges, zero-length ones included.
Ranges ListOf(const DisplayLine& line) {
    Ranges ranges;
    for (const SelectionRange* r = line.selectionRanges.get(); r; r = r->next.get())
        ranges.emplace_back(r->start, r->length);
    return ranges;
}

struct Add {
    int start, length;
};

struct AddCase {
    const char* name;
    std::vector<Add> adds;
    int16_t merge;
    Ranges expected;
    std::pair<int, int> returned; // of the last call; {-1, -1} for null
};

// In "front cuts two" the new range covers 5 to 21. The range {10, 2} lies inside it and shrinks
// to length 0 at 22, and {20, 10} loses two units and becomes {22, 8}. The emptied range stays in
// the list.
TEST(AddSelectionRange, CasesOfInsertionMergeAndTrim) {
    const std::vector<AddCase> cases = {
        {"touching, merged", {{10, 3}, {13, 2}}, 1, {{10, 5}}, {10, 5}},
        {"touching, kept apart", {{10, 3}, {13, 2}}, 0, {{10, 3}, {13, 2}}, {13, 2}},
        {"inside the last", {{10, 5}, {12, 2}}, 1, {{10, 5}}, {-1, -1}},
        {"overlap appends the rest", {{10, 5}, {12, 6}}, 1, {{10, 5}, {15, 3}}, {15, 3}},
        {"overlap without merge", {{10, 5}, {12, 6}}, 0, {{10, 5}, {15, 3}}, {15, 3}},
        {"gap", {{10, 2}, {20, 2}}, 1, {{10, 2}, {20, 2}}, {20, 2}},
        {"front covers one", {{10, 2}, {20, 2}, {5, 10}}, 0, {{5, 10}, {15, 0}, {20, 2}}, {5, 10}},
        {"front cuts two", {{10, 2}, {20, 10}, {5, 17}}, 0, {{5, 17}, {22, 0}, {22, 8}}, {5, 17}},
        {"equal start is never put in front", {{10, 4}, {10, 6}}, 0, {{10, 4}, {14, 2}}, {14, 2}},
        {"equal start, shorter", {{10, 4}, {10, 2}}, 1, {{10, 4}}, {-1, -1}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayLine line;
        SelectionRange* got = nullptr;
        for (const Add& a : c.adds)
            got = AddSelectionRange(line, a.start, a.length, nullptr, c.merge);
        EXPECT_EQ(ListOf(line), c.expected);
        if (c.returned.first < 0) {
            EXPECT_EQ(got, nullptr);
        } else {
            // The ASSERT stops the test before the null pointer would be read below.
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::make_pair(int{got->start}, int{got->length}), c.returned);
        }
    }
}

TEST(AddSelectionRange, HeadOnlyInTheFirstRangeOfAnEmptyList) {
    SelectionRange outside;
    DisplayLine line;
    SelectionRange* first = AddSelectionRange(line, 4, 2, &outside, 0);
    EXPECT_EQ(first->head, &outside);
    SelectionRange* second = AddSelectionRange(line, 8, 2, &outside, 0);
    EXPECT_EQ(second->head, nullptr);
    // Becomes the first node, yet gets no head because the list already held two ranges.
    SelectionRange* front = AddSelectionRange(line, 0, 2, &outside, 0);
    EXPECT_EQ(front->head, nullptr);
}

TEST(ClearLineSelection, EmptiesAnyList) {
    DisplayLine line;
    ClearLineSelection(line);
    EXPECT_EQ(line.selectionRanges, nullptr);
    // Starts 0, 2, 4 and so on with length 1 leave a gap after each range, so nothing touches and
    // the list grows to 5000 nodes.
    for (int i = 0; i < 5000; ++i)
        AddSelectionRange(line, i * 2, 1, nullptr, 0);
    ClearLineSelection(line);
    EXPECT_EQ(line.selectionRanges, nullptr);
}

} // namespace
} // namespace compose
