// The file's own line numbers of a stored text. A place is on line 1 + the line breaks before it (CR, LF,
// and CR LF counted once), whatever the layout later makes of those lines: a line of notes only, or one
// the layout hides, still takes its number, so a number means the same line to every program and editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "text/text_store.h"

namespace text {

class SourceLineIndex {
public:
    explicit SourceLineIndex(const TextStore& store);

    // The 1-based line of the unit at column of the block's line; a column past the line's end counts on
    // into the stored lines after it. A block of another store gives 1.
    int32_t LineAt(const TextBlock* block, int32_t line, int32_t column) const;
    // Where line n begins: its block, line in the block and column; the first unit for n of 1 or less,
    // the last unit of the text when it has fewer lines. False for an empty store.
    bool StartOf(int32_t n, const TextBlock*& block, int32_t& line, int32_t& column) const;

private:
    struct StoredLine {
        const TextBlock* block;
        int32_t index;
        int32_t number; // the line of its first unit
        bool afterCr;   // the line before ended with a CR, so a leading LF ends nothing
    };
    std::vector<StoredLine> lines_;
    std::unordered_map<const TextBlock*, size_t> firstOfBlock_;
    // The last place LineAt counted to: stored line, column, breaks before it, and whether a CR ended it.
    struct Counted {
        size_t line = SIZE_MAX;
        size_t column = 0;
        int32_t breaks = 0;
        bool afterCr = false;
    };
    mutable Counted last_;
    // The block LineAt was last asked about and its first stored line.
    mutable const TextBlock* lastBlock_ = nullptr;
    mutable size_t lastFirst_ = 0;
};

} // namespace text
