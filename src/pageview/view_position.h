// Reading positions that survive a relayout. A position is the source place of a character packed as
// (block number x 1024 + line within the block) x 1024 + unit within the line; it is computed in 64 bits
// and stored in 32, where a position that does not fit is stored as none (-1).
#pragma once

#include <cstdint>

namespace pageview {

inline constexpr int32_t kNoPosition = -1;

constexpr int64_t MakePosition(int64_t block, int64_t line, int64_t column) {
    return (block * 1024 + line) * 1024 + column;
}

// The 32-bit form every stored position takes; kNoPosition when it does not fit.
constexpr int32_t StoredPosition(int64_t position) {
    return position < 0 || position > INT32_MAX ? kNoPosition : static_cast<int32_t>(position);
}

} // namespace pageview
