// The source of a display line re-read run by run: the rest of its start line, then the following lines
// of the block, then the following blocks. Every walk of a line (drawing, measuring, text) reads it so.
#pragma once

#include "text/text_position.h"
#include "text/text_store.h"

namespace render::walk {

// Reads the source units of the line one run after another, across lines and blocks.
class SourceReader {
public:
    SourceReader(const text::TextBlock* block, int lineIndex, int charIndex)
        : block_(block), line_(lineIndex), index_(charIndex) {}
    // False when the source ends before count units were read.
    bool Read(int count, char16_t* out) {
        for (int n = 0; n < count; ++n) {
            while (true) {
                if (!block_) return false;
                const char16_t* units = line_ < block_->lineCount ? block_->lines[line_].get() : nullptr;
                if (units && index_ < text::LineCount(units)) {
                    out[n] = units[1 + index_++];
                    break;
                }
                index_ = 0;
                if (++line_ >= block_->lineCount) {
                    block_ = block_->next;
                    line_ = 0;
                }
            }
        }
        return true;
    }

    // Where the next unit is read from, as a 64-bit source position.
    int64_t Position() const { return text::MakeWidePosition(block_ ? block_->number : -1, line_, index_); }

private:
    const text::TextBlock* block_;
    int line_;
    int index_;
};

} // namespace render::walk
