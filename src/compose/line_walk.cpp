#include "compose/line_walk.h"

#include "compose/classify_line.h"

namespace compose {

LineWalk::LineWalk(const text::TextStore& store, const fonts::FontSetList& fontSets, fonts::FontSetKey key,
                   const settings::WindowSettings& settings, std::u16string_view documentPath)
    : fontSets_(fontSets), key_(key), settings_(settings), documentPath_(documentPath),
      buffer_(std::make_unique<WorkBuffer>()), cells_(std::make_unique<CellArray>()),
      next_(store.firstBlock, 0, 0) {
    for (int i = 0; i < kCellLimit; ++i)
        (*cells_)[i].fontKey = key_;
}

bool LineWalk::Next() {
    if (next_.AtEnd()) return false;
    // The page view acts on the breaks and clears them, and clears the box bits after every line, before it
    // composes the next one.
    state.layoutState &=
        ~(LayoutState::NewSpread | LayoutState::NewPage | LayoutState::NewColumn | LayoutState::NewLeaf);
    if (state.rangeState & RangeState::BoxExtentsUpdated) {
        state.rangeState &= ~(RangeState::BoxExtentsUpdated | RangeState::BlockBoxFirstLine);
    }
    line_ = std::make_unique<DisplayLine>();
    line_->firstRun = std::make_unique<TextRun>();
    line_->textBlock = next_.block();
    line_->lineIndex = static_cast<int16_t>(next_.line());
    line_->charIndex = static_cast<int16_t>(next_.pos());
    blockNumber_ = next_.block()->number;
    ComposeContext ctx{*line_,        *buffer_, *cells_, fontSets_,    settings_, state,
                       documentPath_, headings, titles,  blockNumber_, false};
    result_ = 0;
    count_ = ClassifyLineCells(ctx, result_);
    for (int i = 0; i < count_ && !next_.AtEnd(); ++i)
        next_.Next();
    if (count_ == 0) {
        // Nothing was read (no block): move on so that the walk always ends.
        next_.Next();
    }
    // The next display line starts with its first cell's font again.
    for (int i = 0; i <= count_ && i < kCellCapacity; ++i)
        (*cells_)[i].fontKey = key_;
    return true;
}

} // namespace compose
