// TextStore: a document's source text as a chain of TextBlocks of up to 1024 lines. A line is a chunk of
// at most 1024 UTF-16 units of the decoded text (not a paragraph): CR and LF stay inside the units, so
// readers find paragraph ends by scanning for them. All writers append at the end, so block numbers
// equal the blocks' positions in the chain.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace text {

inline constexpr int kLineUnits = 1024;  // most units in one line
inline constexpr int kBlockLines = 1024; // most lines in one block

// A line is one allocation: unit 0 holds the signed 16-bit count n, units 1..n the text.
using LineBuffer = std::unique_ptr<char16_t[]>;

struct TextBlock {
    int32_t number = 0;
    int16_t lineCount = 0;
    std::array<LineBuffer, kBlockLines> lines;
    TextBlock* next = nullptr;
    TextBlock* previous = nullptr;
};

struct TextStore {
    TextBlock* firstBlock = nullptr;
    TextBlock* lastBlock = nullptr;
    TextBlock* currentBlock = nullptr;
    int32_t nextBlockNumber = 0;
    // Owner of every block this holder appended; the chain pointers above only link them.
    std::vector<std::unique_ptr<TextBlock>> owned;
};

void InitTextStore(TextStore& store);
// Forgets the chain without freeing it (the blocks stay owned until FreeTextBlocks or destruction).
void ClearTextStore(TextStore& store);
// Appends a block after the current one with a first line of firstLineBytes bytes (2n + 2 for n units).
// False when that line cannot be allocated (the block stays in the chain with no lines).
bool AppendTextBlock(TextStore& store, int16_t firstLineBytes);
// Frees every line and block; the holder is left empty.
void FreeTextBlocks(TextStore& store);
// Moves the blocks of `from` after the last block of `store`, renumbered; `from` is left empty.
void AppendStoreBlocks(TextStore& store, TextStore& from);
void DestroyTextStore(std::unique_ptr<TextStore>& store);

// Adds a line with room for capacity units and a count of 0, following the writers' rule: a new block
// when startsBlock is set (which is then cleared) or when the current block is full. Returns the line's
// buffer (unit 0 is the count), or null when allocation failed.
char16_t* AddStoreLine(TextStore& store, bool& startsBlock, int capacity);
// Adds a line holding exactly these units; false when allocation failed.
bool AddStoreLine(TextStore& store, bool& startsBlock, std::u16string_view units);

inline int16_t LineCount(const char16_t* line) {
    return static_cast<int16_t>(line[0]);
}
inline void SetLineCount(char16_t* line, int n) {
    line[0] = static_cast<char16_t>(n);
}
// The units of a line of a block; empty for an index past the line count.
std::u16string_view LineText(const TextBlock& block, int index);

} // namespace text
