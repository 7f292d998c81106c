#include "text/text_position.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Block 2,048 is the first whose positions need more than 31 bits: they are stored as none instead of
// wrapping into negative or unrelated positions.
TEST(TextPosition, PositionsBeyond32BitsAreStoredAsNone) {
    struct Case {
        int32_t block, line, column;
        TextPosition stored;
    } cases[] = {
        {0, 0, 0, 0},
        {2047, 1023, 1023, INT32_MAX},
        {2048, 0, 0, kNoTextPosition},
        {5000, 7, 9, kNoTextPosition},
        {INT32_MAX / 2, 0, 0, kNoTextPosition},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeTextPosition(c.block, c.line, c.column), c.stored) << c.block;
        EXPECT_EQ(MakeWidePosition(c.block, c.line, c.column),
                  (int64_t{c.block} * 1024 + c.line) * 1024 + c.column);
    }
    EXPECT_EQ(StoredPosition(-5), kNoTextPosition);
    EXPECT_EQ(StoredPosition(int64_t{INT32_MAX} + 1), kNoTextPosition);
}

} // namespace
} // namespace text
