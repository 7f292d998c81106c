/*
 * Builds and reads a chain of text blocks whose lines are separate allocations with the unit count
 * in front. Writers go through AddStoreLine, which fills the current block and calls
 * AppendTextBlock when a new one is needed; LineText reads a line back. The owned vector holds the
 * blocks' lifetime while the chain pointers just link them, so resetting the pointers frees
 * nothing.
 */
#include "text/text_store.h"

#include <new>

namespace text {

namespace {

// One unit more than asked for, to hold the count in unit 0. The text units stay uninitialized, so
// a writer must fill them before raising the count.
LineBuffer AllocateLine(int units) {
    if (units < 0) return nullptr;
    LineBuffer line(new (std::nothrow) char16_t[static_cast<size_t>(units) + 1]);
    if (line) line[0] = 0;
    return line;
}

} // namespace

void InitTextStore(TextStore& store) {
    store.firstBlock = store.lastBlock = store.currentBlock = nullptr;
    store.nextBlockNumber = 0;
}

void ClearTextStore(TextStore& store) {
    InitTextStore(store);
}

bool AppendTextBlock(TextStore& store, int16_t firstLineBytes) {
    std::unique_ptr<TextBlock> owned(new (std::nothrow) TextBlock());
    if (!owned) return false;
    TextBlock* block = owned.get();
    // Owned before it is linked, so the block is released with the store even if its first line
    // fails below.
    store.owned.push_back(std::move(owned));
    TextBlock* current = store.currentBlock;
    if (current == nullptr) {
        store.firstBlock = store.lastBlock = block;
    } else {
        // Links the block in right behind the current one; lastBlock moves along if the current
        // block was the last.
        block->next = current->next;
        if (current->next) current->next->previous = block;
        current->next = block;
        block->previous = current;
        if (store.lastBlock == current) store.lastBlock = block;
    }
    block->number = store.nextBlockNumber++;
    store.currentBlock = block;
    // Undoes the 2n + 2 of the callers: 2050 bytes give 1024 units. Sizes below 2 are treated as
    // an empty line.
    int units = firstLineBytes / 2 - 1;
    block->lines[0] = AllocateLine(units < 0 ? 0 : units);
    if (!block->lines[0]) return false;
    block->lineCount = 1;
    return true;
}

void FreeTextBlocks(TextStore& store) {
    store.owned.clear();
    InitTextStore(store);
}

// With nextBlockNumber at 3, two incoming blocks become 3 and 4. Moving the owners leaves the
// blocks at their addresses, so the links stay valid. The two stores must be different objects,
// because the last loop appends to one owned vector while walking the other.
void AppendStoreBlocks(TextStore& store, TextStore& from) {
    for (TextBlock* b = from.firstBlock; b; b = b->next)
        b->number = store.nextBlockNumber++;
    if (from.firstBlock) {
        if (store.lastBlock) {
            store.lastBlock->next = from.firstBlock;
            from.firstBlock->previous = store.lastBlock;
        } else {
            store.firstBlock = from.firstBlock;
        }
        store.lastBlock = store.currentBlock = from.lastBlock;
    }
    for (auto& b : from.owned)
        store.owned.push_back(std::move(b));
    from.owned.clear();
    InitTextStore(from);
}

void DestroyTextStore(std::unique_ptr<TextStore>& store) {
    store.reset();
}

char16_t* AddStoreLine(TextStore& store, bool& startsBlock, int capacity) {
    int16_t bytes = static_cast<int16_t>(2 * capacity + 2);
    // The flag is cleared before allocating, so it is also consumed when the allocation fails.
    if (startsBlock || store.currentBlock == nullptr || store.currentBlock->lineCount >= kBlockLines) {
        startsBlock = false;
        if (!AppendTextBlock(store, bytes)) return nullptr;
        return store.currentBlock->lines[0].get();
    }
    TextBlock* block = store.currentBlock;
    LineBuffer line = AllocateLine(capacity);
    if (!line) return nullptr;
    char16_t* raw = line.get();
    block->lines[block->lineCount++] = std::move(line);
    return raw;
}

bool AddStoreLine(TextStore& store, bool& startsBlock, std::u16string_view units) {
    char16_t* line = AddStoreLine(store, startsBlock, static_cast<int>(units.size()));
    if (!line) return false;
    units.copy(line + 1, units.size());
    SetLineCount(line, static_cast<int>(units.size()));
    return true;
}

// The view points into the block's own buffer and ends with it. A negative count reads as empty.
std::u16string_view LineText(const TextBlock& block, int index) {
    if (index < 0 || index >= block.lineCount || !block.lines[index]) return {};
    const char16_t* line = block.lines[index].get();
    int n = LineCount(line);
    return std::u16string_view(line + 1, n < 0 ? 0 : static_cast<size_t>(n));
}

} // namespace text
