// The walk's rows: set-up, row extents and placement, the row start, font selection, range and block
// notes, ruled-block rules, warichu notes, and the run loop itself.
#pragma once

#include "render/line_walk_class.h"

namespace render::walk {

// Gives the paragraph's space before in the walk's unit. A character-based value is a multiple of
// the first run's font height, so 0.5 of a height of 18 gives 9. The first run and its font set
// are not tested here, since Run has already returned when either is null.
template <class Model> double LineWalk<Model>::SpacingBefore() const {
    const compose::ParagraphFormat* pf = r_.line->paragraphFormat;
    const compose::TextRun* first = r_.line->firstRun.get();
    if (!pf) return 0;
    if (pf->spacingUnit == compose::UnitCharacters) {
        const fonts::FontSet& set = *first->fontSet;
        double h = set.ascent + set.descent + set.leading;
        if (set.metricUnit != unit_) h = set.metricUnit == 0 ? h / 2.54 : h * 2.54;
        return h * pf->spaceBefore;
    }
    if (pf->spacingUnit == unit_) return pf->spaceBefore;
    // Reached when the units differ: a value in unit 0 is divided by 2.54 and another is
    // multiplied by it, so 5.08 in unit 0 becomes 2 in unit 1.
    return pf->spacingUnit == 0 ? pf->spaceBefore / 2.54 : pf->spaceBefore * 2.54;
}

// Rebuilds row_ from scratch, so everything PlaceRow stored for the previous row is lost. The
// extents call also returns the run that begins the next row, which End compares against to notice
// the row turn.
template <class Model> void LineWalk<Model>::MeasureRow(const compose::TextRun* first) {
    row_ = Row{};
    row_.next = compose::MeasureRunListExtents(*r_.line, first, *r_.scale, unit_, row_.ext, zoom_);
    const int32_t free = row_.ext.spaceSum;
    // Zoomed free space is cut to whole pixels, because the centring in StartRow halves it as an
    // integer.
    row_.freeSpace = zoom_ != 1 ? Model::Truncate(free * zoom_) : static_cast<Number>(free);
    bool ends = false;
    for (const compose::TextRun* run = first; run && run != row_.next; run = run->next.get())
        if (run->flags & (kRunLineEnd | 0x1)) ends = true;
    // A row counts as fitting when one of its own runs carries an end flag and its extents did not
    // go negative.
    row_.fits = ends && row_.ext.notNegative;
}

// Baseline, edges and band of the current row from the baseline offset.
template <class Model> void LineWalk<Model>::PlaceRow() {
    const compose::RowExtents& e = row_.ext;
    Number centring = 0;
    if (r_.carried->blockPlacement & 0x4000) {
        // In integers in both models.
        const int32_t extent = vertical_ ? r_.area.right - r_.area.left : r_.area.bottom - r_.area.top;
        // A block as large as the area, or larger, gets no centring, so it is never shifted
        // backwards. An extent of 500 with a block of 301 gives 199 / 2 = 99.
        if (extent > r_.blockWidth) centring = static_cast<Number>((extent - r_.blockWidth) / 2);
    }
    // Each edge is converted from the full offset rather than by adding converted parts, so
    // rounding does not accumulate from edge to edge.
    const double at = r_.line->position + baselineOffset_;
    row_.baseline = Across(at) + centring;
    row_.ascentEdge = Across(at - e.lastAscent) + centring;
    row_.topEdge = Across(at - e.ascent) + centring;
    row_.descentEdge = Across(at + e.lastDescent) + centring;
    row_.lowerEdge = Across(at + e.descent + e.leading) + centring;
    row_.ascent = Across(e.lastAscent);
    row_.descent = Across(e.lastDescent);
    row_.leading = Across(e.lastLeading);
    baseline_ = row_.baseline;
    const int ox = r_.origin.x, oy = r_.origin.y;
    platform::Rect& b = row_.band;
    if (vertical_) {
        // Vertical rows advance from right to left, so offsets are subtracted from the right side.
        // The descent edge is the larger offset and therefore becomes the left of the band.
        b.left = static_cast<int32_t>(r_.area.right - ox - row_.descentEdge);
        b.right = static_cast<int32_t>(r_.area.right - ox - row_.ascentEdge);
        b.top = r_.area.top - oy;
        // The band stops short by the end indent that StartRow stores, which is one reason
        // StartRow has to run before PlaceRow.
        b.bottom = static_cast<int32_t>(r_.area.bottom - oy - endIndent_);
    } else {
        b.left = r_.area.left - ox;
        b.right = static_cast<int32_t>(r_.area.right - ox - endIndent_);
        b.top = static_cast<int32_t>(r_.area.top - oy + row_.ascentEdge);
        b.bottom = static_cast<int32_t>(r_.area.top - oy + row_.descentEdge);
    }
}

// Where the pen starts on a row: indents, carried shifts, block indent or raise, alignment.
template <class Model> void LineWalk<Model>::StartRow(const compose::TextRun* run) {
    // Measuring comes first because the end push, the block raise and the alignment below all
    // spend the free space found here.
    MeasureRow(run);
    pen_ = 0;
    mainEnd_ = otherEnd_ = Model::kFarBefore;
    pendingRubyRun_ = nullptr;
    restart_ = true;
    rowDrawn_.clear();
    const compose::ParagraphFormat* pf = r_.line->paragraphFormat;
    // A row takes the following-line indent when its first run has a level other than -1, or when
    // the whole line continues a paragraph.
    const bool continuation = run->level != -1 || (r_.line->lineFlags & compose::kLineContinuesParagraph);
    const int alignment = pf ? pf->alignment : 0;
    const bool centredOrEnd = alignment == compose::AlignCentre || alignment == compose::AlignEnd;
    if (pf) {
        pen_ += AlongX(continuation ? pf->lineFollowingIndent : pf->lineFirstLineIndent);
        endIndent_ = AlongX(pf->lineEndIndent);
    }
    // The start shift outlives the row: it comes from the carried shift or from a block note, and
    // every later row of the walk adds it again.
    pen_ += startShift_;
    rowLevel_ = run->level;
    rowVisible_ = false;
    blockOffset_ = 0;
    const bool shiftGiven = shiftLow_ != 0 || startShift_ != 0;
    const int indentCells = continuation ? wrapCells_ : firstCells_;
    // Centred and end-aligned rows are left out because the alignment steps below spend the same
    // free space. The indent cells are added just when no explicit start count was given.
    if (shiftHigh_ >= 1 && !centredOrEnd) {
        if (shiftLow_ == 0) pen_ += Cells(indentCells);
        pen_ += row_.freeSpace;
    } else if ((blockIndent_ & compose::LayoutState::BlockIndent) && !shiftGiven) {
        // The offset is remembered so that a later line-indent note can take it back out of the
        // pen.
        blockOffset_ = Cells(indentCells);
        pen_ += blockOffset_;
    }
    if ((blockIndent_ & compose::LayoutState::BlockRaise) && !shiftGiven && !centredOrEnd) {
        // Raises the row from the line end by a number of cells. With 200 free, a cell of 10.5 and
        // 3 cells, 31.5 is cut to 31 and the pen moves 169.
        blockOffset_ = row_.freeSpace - Model::Truncate((run0Spacing_ * zoom_ + widthA_) * raiseCells_);
        pen_ += blockOffset_;
    }
    // Integer halving in both models: the free space is a whole number of pixels.
    if (alignment == compose::AlignCentre)
        pen_ += static_cast<Number>(static_cast<int32_t>(row_.freeSpace) / 2);
    if (alignment == compose::AlignEnd) pen_ += row_.freeSpace;
    // A warichu note still open from an earlier row must learn its new start, and the pen is final
    // only after all the shifts above.
    if (r_.carried->rangeState & RS::Warichu) warichu_.RowStarted(pen_);
}

// Selects a font only when it differs from the current one. The text alignment is set on every
// call, since two choices can share a font and still align differently.
template <class Model>
void LineWalk<Model>::SelectChoice(const fonts::FontSet& set, const FontChoice& choice) {
    const Font font = Model::FontOf(set, choice);
    if (font != selected_) {
        const Font before = s_.SelectFont(font);
        // Keeps just the first font displaced, the one that was selected before the walk; later
        // swaps displace the walk's own fonts.
        if (!displaced_) displaced_ = before;
        selected_ = font;
    }
    s_.SetTextAlign(choice.leftAligned ? gfx::TA_LEFT : gfx::TA_BASELINE);
}

template <class Model> void LineWalk<Model>::BlockNoteEffects(const BlockNoteEffect& effect) {
    // Zero is a real indent that sends the row back to its unshifted start; a negative value means
    // the note sets none.
    if (effect.lineIndent >= 0) {
        // The row starts that many cells in, whatever block offset it started with.
        const double v = (run0Spacing_ * zoom_ + widthA_) * effect.lineIndent;
        // GDI keeps the shift in 16 bits with the fraction carried; Direct2D keeps it whole.
        const Number whole = Model::kFloat ? Model::Whole(v) : static_cast<int16_t>(Model::Truncate(v));
        // The fraction lost in the shift is collected rather than dropped: in GDI a shift of 31.5
        // moves the pen 31 and leaves 0.5 in carry_.
        carry_ += v - Model::Whole(v);
        // The new shift replaces the block offset instead of adding to it. With an offset of 21
        // and a shift of 31 the pen moves 10; the offset is then zeroed so that a second note
        // cannot subtract it again.
        pen_ += whole - blockOffset_;
        startShift_ = whole;
        shiftLow_ = effect.lineIndent; // the row's start count: a later push to the line end adds no cells
        blockOffset_ = 0;
        restart_ = true;
    }
    if (effect.endPush > 0) {
        shiftHigh_ = effect.endPush;
        // The push is made once per row level, so a repeated note on the same row does not add the
        // free space twice. The stored shiftHigh_ makes StartRow push the following rows.
        if (rowLevel_ != endPushRow_) {
            const compose::ParagraphFormat* pf = r_.line->paragraphFormat;
            const int alignment = pf ? pf->alignment : 0;
            if (alignment != compose::AlignCentre && alignment != compose::AlignEnd) pen_ += row_.freeSpace;
            endPushRow_ = rowLevel_;
            restart_ = true;
        }
    }
    if (effect.closingRule) {
        const Segment rule = ClosingRule(RuledRowNow(), rowVisible_);
        DrawRules(&rule, 1);
        // Leaves the end caps pending for DrawEndCaps, which clears the flag once it has drawn
        // them.
        if (rowVisible_) r_.carried->rangeState |= RS::BlockBoxStarts;
    }
}

// Copies the current row's geometry for the rule helpers, so it is valid only after PlaceRow has
// filled in the edges.
template <class Model> RuledRow LineWalk<Model>::RuledRowNow() const {
    RuledRow r;
    r.vertical = vertical_;
    r.area = r_.area;
    r.origin = r_.origin;
    r.topEdge = row_.topEdge;
    r.lowerEdge = row_.lowerEdge;
    r.leading = row_.leading;
    // GDI halves the integer ascent; Direct2D takes A x 0.5.
    r.half = row_.ascent / Number(2);
    r.start = Model::Truncate(r_.ruledStart * zoom_);
    r.end = Model::Truncate(r_.ruledEnd * zoom_);
    return r;
}

template <class Model> void LineWalk<Model>::DrawRules(const Segment* segments, int count) {
    const PenSpec pen{Colour(settings_.NormalColor.Rule), gfx::PS_SOLID,
                      Model::RulePen(r_.scale->deviceToBaseX, zoom_)};
    s_.DrawLines(pen, segments, count);
}

// At a row turn the caps need visible content plus an open or pending box. At the line end a
// pending box is enough even on an empty row. A pending flag that is not due stays set for a later
// row.
template <class Model> void LineWalk<Model>::DrawEndCaps(bool lineEnd) {
    uint32_t& state = r_.carried->rangeState;
    const bool open = (state & RS::BlockBox) != 0, pending = (state & RS::BlockBoxStarts) != 0;
    const bool due = lineEnd ? (rowVisible_ && open) || pending : rowVisible_ && (open || pending);
    if (!due) return;
    const std::array<Segment, 2> caps = EndCaps(RuledRowNow());
    DrawRules(caps.data(), 2);
    state &= ~RS::BlockBoxStarts;
}

// Closing acts only if a note was open, so a stray closing note changes neither the placement nor
// restart_.
template <class Model> void LineWalk<Model>::WarichuNote(bool open, bool wasOpen) {
    // Side text over the rows is placed from the rows' own points.
    if (open) {
        warichu_.Open(pen_);
        restart_ = true;
    } else if (wasOpen) {
        warichu_.Close(pen_);
        restart_ = true;
    }
}

// Walks one line and returns the pen position when stopped at the stop run, or 0 when the line is
// finished or has no usable first run. The set-up order matters: font, cell width, carried shifts
// and block indents must be in place before StartRow reads them.
template <class Model> typename Model::Number LineWalk<Model>::Run() {
    compose::DisplayLine& line = *r_.line;
    const compose::TextRun* first = line.firstRun.get();
    if (!first || !first->fontSet) return 0;
    // Taken before the steps below start changing the carried state.
    initial_ = *r_.carried;
    // For a nonzero level the gate stays shut until Begin meets the start run.
    gate_.SetOpen(r_.level == 0);
    annotation_ = settings_.Aozora != 0;
    // A face name beginning with @ is the Windows convention for a font set in vertical columns.
    vertical_ = first->fontSet->logFont.lfFaceName[0] == u'@';
    unit_ = r_.unitMode != 0 ? 1 : 0;
    zoom_ = LineZoomFactor(*r_.scale, vertical_ ? r_.zoomY : r_.zoomX);
    run0Spacing_ = first->fontSet->Spacing;
    SelectChoice(*first->fontSet, InitialFontChoice(r_.carried->rangeState));
    // Overrides the alignment SelectChoice has just set, so the walk begins on the baseline
    // whatever the initial choice was.
    s_.SetTextAlign(gfx::TA_BASELINE);
    s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    r_.carried->rangeState &= ~RS::BlockIndentStarts;
    {
        static constexpr char16_t kA[] = u"あ";
        Number ext[1];
        Number w = 0;
        // Measured with the first run's font already selected. This width plus the zoomed run
        // spacing is the cell that every indent count is multiplied by.
        s_.Measure(kA, 1, ext, w);
        widthA_ = w;
    }
    if (r_.carried->nextLineShift != 0) {
        // The low byte is a start count in cells and the high byte an end push: 0x0103 gives 3
        // cells and a push of 1. The shift is used once and then zeroed, so it does not reach the
        // next line.
        const uint16_t shift = static_cast<uint16_t>(r_.carried->nextLineShift);
        shiftLow_ = shift & 0xFF;
        shiftHigh_ = shift >> 8;
        const double v = shiftLow_ * (run0Spacing_ * zoom_ + widthA_);
        startShift_ = Model::Whole(v);
        carry_ = v - startShift_;
        r_.carried->nextLineShift = 0;
    }
    blockIndent_ = static_cast<uint32_t>(r_.carried->blockIndent);
    // Both indents are five-bit fields, so each holds 0 to 31 cells.
    firstCells_ = (blockIndent_ >> compose::LayoutState::FirstIndentShift) & 0x1F;
    wrapCells_ = (blockIndent_ >> compose::LayoutState::WrapIndentShift) & 0x1F;
    raiseCells_ = r_.carried->blockPlacement & 0xFF;
    selection_ = SelectionCursor(line.selectionRanges.get(), r_.currentRange);
    StartRow(first);
    const double before = (line.lineFlags & compose::kLineContinuesParagraph) ? 0 : SpacingBefore();
    // A line at or above position zero uses the last ascent instead of the full one. Space before
    // is left out when the line continues a paragraph.
    baselineOffset_ = (line.position <= 0 ? row_.ext.lastAscent : row_.ext.ascent) + before;
    PlaceRow();
    RunWalkSetup setup;
    setup.annotation = annotation_;
    setup.vertical = vertical_;
    // One unit is held back for the terminator that Begin writes after the text.
    setup.capacity = kTextCapacity - 1;
    setup.carried = r_.carried;
    setup.settings = &settings_;
    setup.accentState = annotation_ ? &r_.carried->rangeState : nullptr;
    setup.accent = (r_.carried->rangeState & RS::AccentOpen) != 0;
    setup.level = r_.level;
    setup.startRun = r_.startRun;
    setup.stopRun = r_.stopRun;
    RunSteps steps{{}, *this};
    // A stopped walk returns without calling Finish here, since the back end's Stop does that.
    // Closing caps are drawn only on the default path, not when the source ends.
    switch (WalkLineRuns(line, setup, steps)) {
    case RunWalkEnd::Stopped:
        return pen_;
    case RunWalkEnd::SourceEnded:
        Finish();
        return 0;
    default:
        DrawEndCaps(true);
        Finish();
        return 0;
    }
}

// The drawing back end of the run walk.
template <class Model> struct LineWalk<Model>::RunSteps : RunBackEndBase {
    LineWalk& w;
    // The first two are set by Begin for each run and read by Text; linksReset lasts for the whole
    // walk.
    bool dash = false, upright = false, drawn = false, linksReset = false;

    char16_t* Units(int) { return w.text_.data(); }

    // Prepares one run and returns whether it is to be drawn. The row, gate and warichu state are
    // updated either way, because later runs depend on them.
    bool Begin(RunStep& step) {
        const compose::TextRun* run = step.run;
        const int count = step.count;
        w.reader_ = step.reader;
        w.text_[count] = 0;
        // A single digit with this flag pattern is replaced by a character from the Roman numerals
        // that start at U+2160.
        if (w.annotation_ && (run->flags & 0x214) == 0x14 && count == 1)
            w.text_[0] = static_cast<char16_t>(0x2160 + text::DigitToIndex(w.text_[0]));
        const bool markup = (run->flags & kRunMarkup) != 0;
        dash = w.annotation_ && w.settings_.DashReplace && !markup && count > 0 && w.text_[0] == 0x2015;
        // Only GDI sets a vertical run that begins with a surrogate pair upright; DirectWrite's analysis
        // turns such glyphs for the column itself.
        upright = !Model::kFloat && w.vertical_ && count >= 2 && w.text_[0] >= 0xD800 && w.text_[0] <= 0xDBFF;
        w.current_ = run;
        w.uprightRun_ = upright;
        if (w.r_.level != 0 && run == w.r_.startRun) w.gate_.SetOpen(true);
        // Line ends and markup do not make a row visible, so a row holding nothing else gets no
        // caps at a row turn.
        if (!(run->flags & (kRunLineEnd | kRunMarkup))) w.rowVisible_ = true;
        platform::Rect overlap{};
        compose::DisplayLine& line = *w.r_.line;
        // A line with mark ranges counts as drawn even when its band lies outside the clip.
        drawn = settings::IntersectRects(w.row_.band, w.r_.clip, overlap) || line.markRanges;
        // Done once per walk, at the first drawn run, so that rectangles are not cleared again
        // after later runs.
        if (drawn && !linksReset) {
            linksReset = true;
            w.linkCursor_ = line.markRanges.get();
            if (w.r_.level == 0 && !w.r_.pieces)
                for (compose::MarkRange* m = line.markRanges.get(); m; m = m->next.get())
                    if ((m->kind & 0xF) < 10) ClearMarkRects(*m);
        }
        if (w.warichu_.BeforeRun(run->flags, (w.r_.carried->rangeState & RS::Warichu) != 0, w.pen_))
            w.restart_ = true;
        w.startReached_ = step.startReached;
        // Undrawn, only the notes are read, so that the carried values stay right for the next lines.
        return drawn;
    }

    void Marker(RunStep& step) {
        // Nothing of the marker is drawn; the note after it names the character.
        w.smallShift_ = w.kaeritenShift_ = 0;
        // Survives the marker's own End and is cleared by the End of the next run that is not a
        // marker, so the note that follows can still see it.
        w.afterGaijiMarker_ = true;
        w.markerRow2_ = (step.run->flags & 0x400) && (w.r_.carried->rangeState & RS::Warichu);
    }

    void Tab(RunStep& step) {
        const compose::TextRun* run = step.run;
        if (run->fontSet) {
            const Number average = w.Metric(*run->fontSet, run->fontSet->aveCharWidth, true);
            // The cell is no wider than the tab itself: an average of 8 with a space of 5 gives 5.
            // The pen still advances by the full space below.
            const Number one[1] = {std::min<Number>(average, static_cast<Number>(run->space))};
            w.Highlight(1, w.PenPoint(), one, w.row_.band, false, false);
            w.Place(false, w.column_, 1, w.PenPoint(), one, w.row_.band, false, true);
        }
        if (w.settings_.Tab) w.DrawMark(*run, false);
        w.kaeritenShift_ = 0;
        w.pen_ += run->space;
    }

    void LineEnd(RunStep& step) {
        const compose::TextRun* run = step.run;
        const bool skipped = w.annotation_ && !step.visible && !step.first;
        if (!skipped && w.r_.imageOut && w.r_.imageOut->kind == 1) w.r_.imageOut->kind = 2;
        if (!skipped && run->fontSet) {
            const Number one[1] = {w.Metric(*run->fontSet, run->fontSet->aveCharWidth, true)};
            w.Highlight(1, w.PenPoint(), one, w.row_.band, false, false);
            // The line break's positions (CR LF) share the cell.
            std::array<Number, 4> cell{};
            cell[0] = one[0];
            // The clamp matches the four widths in cell. A CR LF pair with a width of 8 is placed
            // as 8 and 0, so both positions fall in one cell.
            w.Place(false, w.column_, std::clamp<int>(run->count, 1, 4), w.PenPoint(), cell.data(),
                    w.row_.band, true);
        }
        if (!skipped && w.settings_.Return) w.DrawMark(*run, true);
    }

    void Markup(RunStep& step) {
        // The caption range is tried first, and DrawMarkup runs only when that declines the run.
        if (w.annotation_ && step.dashState != 2 && !w.DrawCaptionRange(*step.run, step.count))
            w.DrawMarkup(*step.run, step.count, step.kunojiten, step.startReached);
    }

    void Text(RunStep& step) {
        const compose::TextRun* run = step.run;
        const uint32_t state = w.r_.carried->rangeState;
        if ((run->flags & kRunQuotedTarget) &&
            (!(run->flags & kRunSpecial) || ((run->flags & 0x210) == 0x210 && (state & RS::TateChuYoko))) &&
            !step.startReached && (!(run->targetStyle & 0xE0) || (state & RS::TateChuYoko))) {
            // The note that follows draws its target; inside a tate-chu-yoko group it is gathered.
            if (state & RS::TateChuYoko) {
                const int before = w.pieceCount_;
                // Gathers at most 20 units per group and drops the rest.
                for (int i = 0; i < step.count && w.pieceCount_ < 20; ++i)
                    w.piece_[w.pieceCount_++] = w.text_[i];
                // Records the column, the units kept and the units the run had. With 18 already
                // gathered, a run of 4 keeps 2 and is stored as 2 of 4; a run that finds no room
                // is still recorded with 0 kept.
                if (w.pieceRunCount_ < static_cast<int>(w.pieceRuns_.size()) &&
                    (w.pieceCount_ > before || step.count > 0))
                    w.pieceRuns_[static_cast<size_t>(w.pieceRunCount_++)] = {
                        w.column_, w.pieceCount_ - before, step.count};
            }
            return;
        }
        w.DrawTextRun(*run, step.count, upright, dash, step.kunojiten);
    }

    bool TakesMarkup(RunStep& step) { return w.TakeImageRun(*step.run, step.count); }
    void Warichu(bool open, bool wasOpen) { w.WarichuNote(open, wasOpen); }
    void BlockNote(const BlockNoteEffect& effect) { w.BlockNoteEffects(effect); }

    bool End(RunStep& step) {
        const compose::TextRun* run = step.run;
        if (!(run->flags & kRunMarkup)) {
            w.walkedText_ = w.walkedSinceNote_ = true;
            w.lastWalked_ = run;
            w.lastWalkedColumn_ = w.column_;
        }
        // The opening rule waits for the first row with visible content, then the flag is cleared
        // so that it is drawn once.
        if (w.rowVisible_ && (w.r_.carried->rangeState & RS::BlockBoxFirstLine)) {
            const Segment rule = OpeningRule(w.RuledRowNow());
            w.DrawRules(&rule, 1);
            w.r_.carried->rangeState &= ~RS::BlockBoxFirstLine;
        }
        if (!(run->flags & kRunGaijiMarker)) w.afterGaijiMarker_ = w.markerRow2_ = false;
        // Advances by the run's own count, not the step's, and also for runs that were not drawn,
        // so columns stay in step with the line.
        w.column_ += run->count;
        if (w.r_.pieces && w.r_.pieces->Done()) return false;
        const compose::TextRun* next = run->next.get();
        // Row turn. The caps belong to the finished row and must be drawn before StartRow replaces
        // row_; PlaceRow comes last because it needs both the new extents and the new offset.
        if (next && next == w.row_.next) {
            w.DrawEndCaps(false);
            const compose::RowExtents finished = w.row_.ext;
            w.StartRow(next);
            // An image taller than its row's text sets the advance alone: 40 against 12 + 4 + 2
            // moves 40. Otherwise the finished descent is added to the new row's ascent and
            // leading, for example 4 + 12 + 2 = 18.
            if (finished.image > finished.ascent + finished.descent + finished.leading)
                w.baselineOffset_ += finished.image;
            else
                w.baselineOffset_ += finished.descent + w.row_.ext.ascent + w.row_.ext.leading;
            w.PlaceRow();
        }
        return true;
    }

    void Stop() { w.Finish(); }
};

} // namespace render::walk
