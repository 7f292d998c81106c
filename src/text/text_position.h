// TextPosition: a document position packed into 32 bits as
// (block number × 1024 + line within the block) × 1024 + unit within the line.
// Ten bits of column is why no writer of the store may make a line longer than 1024 units.
// Positions are computed in 64 bits; from block 2,048 on they no longer fit 32 and are stored as none.
#pragma once

#include <cstdint>

namespace text {

using TextPosition = int32_t;

inline constexpr TextPosition kNoTextPosition = -1;

constexpr int64_t MakeWidePosition(int64_t block, int64_t line, int64_t column) {
    return (block * 1024 + line) * 1024 + column;
}
// The 32-bit form every stored position takes; kNoTextPosition when it does not fit.
constexpr TextPosition StoredPosition(int64_t position) {
    return position < 0 || position > INT32_MAX ? kNoTextPosition : static_cast<TextPosition>(position);
}
constexpr TextPosition MakeTextPosition(int32_t block, int32_t line, int32_t column) {
    return StoredPosition(MakeWidePosition(block, line, column));
}
constexpr int32_t TextPositionBlock(TextPosition p) {
    return p / (1024 * 1024);
}
constexpr int32_t TextPositionLine(TextPosition p) {
    return (p / 1024) % 1024;
}
constexpr int32_t TextPositionColumn(TextPosition p) {
    return p % 1024;
}

} // namespace text
