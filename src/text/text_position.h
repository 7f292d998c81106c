// TextPosition: a document position packed into 32 bits as
// (block number × 1024 + line within the block) × 1024 + unit within the line.
// Ten bits of column is why no writer of the store may make a line longer than 1024 units.
#pragma once

#include <cstdint>

namespace text {

using TextPosition = int32_t;

constexpr TextPosition MakeTextPosition(int32_t block, int32_t line, int32_t column) {
    return (block * 1024 + line) * 1024 + column;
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
