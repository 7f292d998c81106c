#include <gtest/gtest.h>

#include "grep/result_list.h"

namespace {

using namespace grep;

TEST(ResultList, RowsGrowPastTheIndexCapacity) {
    ResultList list;
    ConstructResultList(list);
    list.style.ascent = 12;
    list.style.descent = 4;
    list.style.lineGap = 2.2;
    RelayoutResultRows(list);
    list.rowCapacity = 4; // lowered for the test
    uint32_t file = AddHitFile(list, u"/t/a.txt", u"題", u"作者");
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(AppendHitRow(list, file, i + 1, u"行\r\n", {0, 1}));
    EXPECT_EQ(list.rowCapacity, 16);
    EXPECT_EQ(list.count, 9);
    EXPECT_EQ(list.headerHeight, 16);
    EXPECT_EQ(RowHeight(list), 19);
    HitRecord* fifth = FindRowAtY(list, 16 + 19 * 4 + 3);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->number, 5);
    EXPECT_EQ(FindRowAtY(list, 3), nullptr);
    // A larger font moves every row below the new header.
    list.style.ascent = 20;
    RelayoutResultRows(list);
    EXPECT_EQ(list.first->top, 24);
    EXPECT_EQ(FindRowAtY(list, 24 + 27 * 4 + 1)->number, 5);
}

TEST(ResultList, HeightsRoundUpAndRangesMerge) {
    EXPECT_EQ(RoundUpHeight(18.2), 19);
    EXPECT_EQ(RoundUpHeight(18.0), 18);
    ResultList list;
    ConstructResultList(list);
    uint32_t file = AddHitFile(list, u"/a", u"", u"");
    ASSERT_TRUE(AppendHitRow(list, file, 1, u"abcdefgh", {0, 2}));
    AddMatchToLastRow(list, {1, 3}); // overlaps: widened to 0..4
    AddMatchToLastRow(list, {4, 1}); // touches: apart
    auto ranges = MatchesOf(list, *list.last);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].length, 4);
    EXPECT_EQ(ranges[1].start, 4);
    // A long line is kept cut.
    ASSERT_TRUE(AppendHitRow(list, file, 2, std::u16string(20000, u'x'), {19000, 1}));
    EXPECT_EQ(LineTextOf(*list.last).size(), 16384u);
    EXPECT_EQ(MatchesOf(list, *list.last)[0].start, 19000);
}

TEST(ResultList, StopsTakingRowsAtTheMemoryLimit) {
    ResultList list;
    ConstructResultList(list);
    list.memoryLimit = 3u << 20; // two text chunks
    uint32_t file = AddHitFile(list, u"/a", u"", u"");
    int added = 0;
    while (AppendHitRow(list, file, added + 1, std::u16string(1000, u'x'), {0, 1}))
        ++added;
    EXPECT_GT(added, 100);
    EXPECT_TRUE(list.tooManyHits);
    EXPECT_EQ(list.count, added);
    EXPECT_LE(list.memoryUsed, list.memoryLimit);
    ClearResultList(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_FALSE(list.tooManyHits);
}

} // namespace
