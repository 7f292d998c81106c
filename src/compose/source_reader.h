// Reads a document's source units from a position on, line after line and block after block, passing
// over empty lines: how classification walks the text store.
#pragma once

#include <string_view>

#include "text/text_store.h"

namespace compose {

class SourceReader {
public:
    SourceReader(const text::TextBlock* block, int line, int pos) : block_(block), line_(line), pos_(pos) {
        Settle();
    }
    bool AtEnd() const { return block_ == nullptr; }
    char16_t Peek() const { return units_[pos_]; }
    // The units from the position to the end of the store line at hand, and a step past them.
    std::u16string_view RestOfLine() const { return units_.substr(static_cast<size_t>(pos_)); }
    void NextLine() {
        pos_ = static_cast<int>(units_.size());
        Settle();
    }
    void Next() {
        // Within the line the view already holds, nothing needs looking up again.
        if (++pos_ < static_cast<int>(units_.size())) return;
        Settle();
    }
    // k steps at once, k at most the units left in the store line at hand.
    void Skip(int k) {
        pos_ += k;
        if (pos_ >= static_cast<int>(units_.size())) Settle();
    }
    const text::TextBlock* block() const { return block_; }
    int blocksAdvanced() const { return blocksAdvanced_; }
    int line() const { return line_; }
    int pos() const { return pos_; }

private:
    void Settle() {
        while (block_) {
            units_ = text::LineText(*block_, line_);
            if (pos_ >= 0 && static_cast<size_t>(pos_) < units_.size()) return;
            pos_ = 0;
            if (++line_ >= block_->lineCount) {
                block_ = block_->next;
                line_ = 0;
                ++blocksAdvanced_;
            }
        }
    }
    const text::TextBlock* block_;
    int line_;
    int pos_;
    int blocksAdvanced_ = 0;
    std::u16string_view units_;
};

} // namespace compose
