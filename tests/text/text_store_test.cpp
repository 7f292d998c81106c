/*
 * Fills text stores line by line and checks how lines are grouped into blocks, how the blocks are
 * chained, and what clearing and freeing leave behind. The last test checks the packing of block,
 * line and column into one position, which relies on the same limit of 1,024 lines a block.
 */
#include "text/text_store.h"

#include <gtest/gtest.h>

#include "text/text_position.h"

namespace text {
namespace {

TEST(TextStore, FirstBlockHoldsFirstLine) {
    TextStore store;
    InitTextStore(store);
    ASSERT_TRUE(AppendTextBlock(store, 10));
    ASSERT_NE(store.firstBlock, nullptr);
    EXPECT_EQ(store.firstBlock, store.lastBlock);
    EXPECT_EQ(store.firstBlock, store.currentBlock);
    EXPECT_EQ(store.firstBlock->number, 0);
    EXPECT_EQ(store.firstBlock->lineCount, 1);
    EXPECT_EQ(store.nextBlockNumber, 1);
}

TEST(TextStore, Line1025StartsSecondBlockLinkedBothWays) {
    TextStore store;
    bool startsBlock = true;
    for (int i = 0; i < 1025; ++i) {
        std::u16string units(static_cast<size_t>(i % 7), u'a' + i % 26);
        ASSERT_TRUE(AddStoreLine(store, startsBlock, units));
    }
    TextBlock* first = store.firstBlock;
    ASSERT_NE(first->next, nullptr);
    TextBlock* second = first->next;
    EXPECT_EQ(first->lineCount, 1024);
    EXPECT_EQ(second->number, 1);
    EXPECT_EQ(second->previous, first);
    EXPECT_EQ(store.lastBlock, second);
    EXPECT_EQ(second->lineCount, 1);
    EXPECT_EQ(LineText(*second, 0), std::u16string(1024 % 7, u'a' + 1024 % 26));
    EXPECT_EQ(LineText(*first, 3), u"ddd");
    // Valid indexes end at 1023; one past gives an empty text.
    EXPECT_TRUE(LineText(*first, 1024).empty());
}

TEST(TextStore, ClearForgetsChainAndFreeEmptiesHolder) {
    TextStore store;
    bool startsBlock = true;
    ASSERT_TRUE(AddStoreLine(store, startsBlock, u"abc"));
    // Clearing resets the chain and numbering only; the blocks stay in owned until FreeTextBlocks.
    ClearTextStore(store);
    EXPECT_EQ(store.firstBlock, nullptr);
    EXPECT_EQ(store.nextBlockNumber, 0);
    EXPECT_EQ(store.owned.size(), 1u); // not freed
    FreeTextBlocks(store);
    EXPECT_TRUE(store.owned.empty());
    EXPECT_EQ(store.currentBlock, nullptr);
}

TEST(TextPosition, PacksBlockLineColumn) {
    // Line and column at their maximum must not carry into the block: 4095 * 1024 + 1023 =
    // 4194303.
    TextPosition p = MakeTextPosition(3, 1023, 1023);
    EXPECT_EQ(p, (3 * 1024 + 1023) * 1024 + 1023);
    EXPECT_EQ(TextPositionBlock(p), 3);
    EXPECT_EQ(TextPositionLine(p), 1023);
    EXPECT_EQ(TextPositionColumn(p), 1023);
}

} // namespace
} // namespace text
