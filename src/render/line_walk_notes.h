// Markup runs of the walk: the base segment, ruby, side notes, quoted notes, tate-chu-yoko, nested
// pieces, kaeriten, okurigana and source-text notes.
#pragma once

#include "render/line_walk_class.h"

namespace render::walk {


// Index of the "」" that closes the "「" at open (nested quotes counted), or npos.
inline size_t ClosingQuote(std::u16string_view s, size_t open) {
    // The count includes the quote at open itself, so open must point at a "「". In "「a「b」c」" from
    // 0, the "」" at 4 brings the depth back to 1 and the one at 6 to 0, so 6 is returned.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == u'「') ++depth;
        if (s[i] == u'」' && --depth == 0) return i;
    }
    // The quotes do not balance; both callers then return false, that is, they do not take the
    // note.
    return std::u16string_view::npos;
}

// The size test comes first because the subtraction is unsigned and would wrap for an s shorter
// than the tail.
inline bool EndsWith(std::u16string_view s, std::u16string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}


// Records units just drawn in two places: the base segment, over which the next ruby or note is
// placed, and rowDrawn_, which keeps each unit with its own position. Callers pass the advances as
// they moved the pen, because the width of a base is later summed from them.
template <class Model>
void LineWalk<Model>::AppendBase(const char16_t* text, const Number* advances, int count, Number x, Number y) {
    // The restart is lazy: ruby and notes only set restart_, so the old segment stays readable
    // until new text arrives, and the new segment takes its origin from that text's first unit.
    if (restart_) {
        segmentX_ = x;
        segmentY_ = y;
        baseCount_ = 0;
        restart_ = false;
    }
    // The segment holds at most kTextCapacity - 1 units; what goes beyond is left out of the base,
    // though it is already drawn.
    const int n = std::min(count, kTextCapacity - 1 - baseCount_);
    const uint8_t marks = MarksOfCurrentRun();
    Number along = vertical_ ? y : x;
    for (int i = 0; i < n; ++i) {
        baseText_[baseCount_ + i] = text[i];
        baseAdvances_[baseCount_ + i] = advances[i];
        baseMarks_[baseCount_ + i] = marks;
        // rowDrawn_ is not emptied by a segment restart, so a target that a ruby has split can
        // still be found in it. Its cross coordinate is x in vertical writing and y in horizontal.
        if (rowDrawn_.size() < kTextCapacity - 1)
            rowDrawn_.push_back({text[i], marks, along, advances[i], vertical_ ? x : y});
        along += advances[i];
    }
    baseCount_ += n;
}

// The sides on which the run being drawn gets emphasis marks.
template <class Model> uint8_t LineWalk<Model>::MarksOfCurrentRun() const {
    // Bit 0x80 of the run flags must be set for marks to count, besides the setting and an
    // annotation being present.
    if (!current_ || !annotation_ || !settings_.Dotmark || !(current_->flags & 0x80)) return 0;
    if (vertical_ && (r_.carried->rangeState & RS::TateChuYoko)) return 0;
    // Bits 11 to 15 of the flags hold the kind of mark: 0 to 8 stand on the main side, 9 and above
    // on the other. Flags 0x4880 give kind 9, hence kMarkOther.
    return ((current_->flags >> 11) & 0x1F) < 9 ? kMarkMain : kMarkOther;
}

// Signed size level: of the base run's own step, else of the range state.
template <class Model> int LineWalk<Model>::SizeLevel() const {
    // In targetStyle bit 0x80 means larger and 0x40 smaller, and the low four bits hold the step
    // less one: 0x81 gives 2, 0x42 gives -3. With neither bit set the range state decides.
    const uint8_t own = lastText_ ? lastText_->targetStyle : 0;
    if (own & 0x80) return (own & 0xF) + 1;
    if (own & 0x40) return -((own & 0xF) + 1);
    const uint32_t state = r_.carried->rangeState;
    // The shift is not masked, so the step has to be the topmost field of the range state; it too
    // is stored less one.
    const int step = static_cast<int>(state >> RS::StepShift) + 1;
    if (state & RS::Larger) return step;
    if (state & RS::Smaller) return -step;
    return 0;
}

// Sorts one markup run, whose units are in text_, by its form. The tests run in order and the
// first that fits ends the call; DrawSourceNote and DrawSideNote return false to let the next one
// try, and DrawQuotedNote comes last. A new kind of note has to be tested before any branch that
// would also accept it.
template <class Model>
void LineWalk<Model>::DrawMarkup(const compose::TextRun& run, int count, bool kunojiten, bool startReached) {
    if (afterGaijiMarker_ && count >= 3 && text_[0] == u'［' && text_[1] == u'＃' && run.fontSet) {
        // The note names the character that the marker before it stands for.
        GaijiGlyph glyph;
        // A note that names no known glyph draws nothing, but the small-text shifts are still
        // reset below.
        if (ResolveGaijiGlyph(std::u16string_view(text_.data(), static_cast<size_t>(count)), glyph)) {
            const int n = std::min<int>(static_cast<int>(glyph.text.size()), kTextCapacity - 1);
            std::copy_n(glyph.text.data(), n, text_.data());
            text_[n] = 0;
            // gaiji_ points at a local, so it must be cleared again before this block is left.
            gaiji_ = &glyph;
            DrawTextRun(run, n, vertical_ && glyph.upright, false, false);
            gaiji_ = nullptr;
        }
        smallShift_ = kaeritenShift_ = 0;
        return;
    }
    // The bar opens an explicit base: the next ruby covers the whole segment from here instead of
    // a start found by RubyBaseStart. A preceding quoted target is remembered in barRun_, so that
    // a piece put off for a small-text note can begin with it.
    if (count == 1 && text_[0] == u'｜') {
        explicitBase_ = true;
        restart_ = true;
        barRun_ = lastWalked_ && (lastWalked_->flags & (kRunQuotedTarget | kRunSpecial)) == kRunQuotedTarget
                      ? lastWalked_
                      : nullptr;
        return;
    }
    if (count >= 2 && text_[0] == u'《') {
        DrawRuby(run, text_.data(), count, vertical_ && kunojiten, startReached);
        return;
    }
    // A kaeriten note holds one unit, as in "［＃レ］" (count 4), or two units of which the second is
    // one of レ一二三, as in "［＃上レ］" (count 5). DrawKaeriten gets just those count - 3 units.
    const bool kaeriten = text_[0] == u'［' && count >= 4 && text_[1] == u'＃' && text_[count - 1] == u'］' &&
                          (count == 4 || (count == 5 && std::u16string_view(u"レ一二三").find(text_[3]) !=
                                                            std::u16string_view::npos));
    if (kaeriten && run.fontSet) {
        DrawKaeriten(*run.fontSet, text_.data() + 2, count - 3);
        return;
    }
    // A kana followed by a voiced or semi-voiced sound mark, combining (U+3099, U+309A) or spacing
    // (U+309B, U+309C), is drawn as two glyphs in one cell.
    if (vertical_ && count == 2 && run.fontSet && text_[1] >= 0x3099 && text_[1] <= 0x309C) {
        DrawVoicedKana(run);
        return;
    }
    if (count >= 5 && run.fontSet && text_[0] == u'［' && text_[1] == u'＃' && text_[2] == u'（' &&
        text_[count - 2] == u'）' && text_[count - 1] == u'］') {
        DrawOkurigana(run, count);
        return;
    }
    if (DrawSourceNote(run, count)) return;
    if (DrawSideNote(run, count)) return;
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    // From here units are collected, and the piece is drawn by the closing note, when its whole
    // width is known.
    if (note == u"［＃縦中横］") {
        pieceOpen_ = true;
        pieceCount_ = pieceRunCount_ = 0;
        pieceBold_ = pieceItalic_ = false;
        return;
    }
    if (note == u"［＃縦中横終わり］") {
        // In horizontal writing, or with nothing collected, no piece is drawn, but the collection
        // is closed and emptied below all the same.
        if (vertical_ && pieceOpen_ && pieceCount_ > 0 && run.fontSet) {
            const uint32_t state = r_.carried->rangeState;
            FontChoice choice;
            choice.leftAligned = true;
            // Bold wins over italic, whether it comes from a note inside the piece or from the
            // range around it.
            if (pieceBold_ || (state & RS::Bold))
                choice.variant = fonts::SubUpright;
            else if (pieceItalic_ || (state & RS::Italic))
                choice.variant = fonts::UprightItalic;
            else
                choice = UprightPieceChoice(state & ~RS::Bold, 0, 0, false, false);
            DrawUprightPiece(*run.fontSet, piece_.data(), pieceCount_, choice, true, pieceRuns_.data(),
                             pieceRunCount_);
        }
        pieceOpen_ = false;
        pieceCount_ = pieceRunCount_ = 0;
        pieceBold_ = pieceItalic_ = false;
        smallShift_ = kaeritenShift_ = 0;
        return;
    }
    // Here the note only marks the collected piece for its closing note. Control still passes to
    // DrawQuotedNote, which returns at once because the text does not begin with "［＃「", so the
    // small-text shifts stay as they are.
    if ((note == u"［＃太字］" || note == u"［＃斜体］") && (r_.carried->rangeState & RS::TateChuYoko))
        (note == u"［＃太字］" ? pieceBold_ : pieceItalic_) = true;
    DrawQuotedNote(run, count);
}

// A ruby has three ways out: it is kept for DrawPendingRuby, left to the nested walk that a
// small-text note starts, or placed over the base now. On each of them the segment restarts and
// the bar is forgotten, so the next ruby cannot reach back over this one's base.
template <class Model>
void LineWalk<Model>::DrawRuby(const compose::TextRun& run, const char16_t* units, int count, bool longMark,
                               bool startReached) {
    std::array<char16_t, kTextCapacity> marks{};
    SideText side;
    side.text.resize(static_cast<size_t>(count));
    bool overlay = false;
    // The first and last unit, the brackets of the ruby, are left out. What is kept goes to
    // side.text, which is sized to count beforehand and cut to n afterwards; marks runs parallel
    // to it.
    const int n = FilterCharacterTypes(units + 1, count - 2, side.text.data(), marks.data(), kTextCapacity - 1,
                                       vertical_, overlay);
    side.text.resize(static_cast<size_t>(n));
    // In a nested walk, text before the start run is not part of the piece, so its ruby is not
    // drawn.
    const bool nestedBefore = r_.level != 0 && !startReached;
    // A ruby over text that a later note sets small waits for that note, which draws both.
    const bool deferred = r_.level == 0 && lastWalked_ && walkedSinceNote_ &&
                          (lastWalked_->flags & (kRunQuotedTarget | kRunSpecial)) == kRunQuotedTarget &&
                          lastWalked_->targetStyle < 32;
    if (deferred && !SmallNoteAhead()) {
        // No small-text note draws the target: the note that sets it upright or horizontal draws it, and
        // the ruby after it.
        pendingRuby_.assign(units, static_cast<size_t>(count));
        // Only the run's address is kept, so the run must live until the note is handled. The
        // units had to be copied, because later runs are read into the same text_ buffer.
        pendingRubyRun_ = &run;
        pendingLongMark_ = longMark;
        restart_ = true;
        explicitBase_ = false;
        barRun_ = nullptr;
        return;
    }
    // Only the first ruby put off sets the start, so the nested walk begins at the earliest
    // waiting target and takes in those after it.
    if (deferred && !deferredStart_) deferredStart_ = barRun_ ? barRun_ : lastWalked_;
    int start = -1;
    // A start of -1 means that there is no base, and the ruby is dropped. After a bar the base is
    // the whole segment; otherwise RubyBaseStart finds where it begins in the segment.
    if (n > 0 && !nestedBefore && !deferred && walkedText_ && baseCount_ > 0)
        start = explicitBase_ ? 0 : RubyBaseStart(baseText_.data(), baseCount_);
    if (start >= 0 && run.fontSet) {
        side.baseStart = start;
        side.baseEnd = baseCount_;
        side.manyChars = n > 2;
        side.ruby = true;
        const uint32_t state = r_.carried->rangeState;
        // Level 31 is the nested walk that DrawSmallNote starts for upper small text; its ruby is
        // set against the small row, not the full one.
        side.smallRows = (state & (RS::SmallRight | RS::Warichu)) || (r_.level == 31 && startReached);
        if (overlay) side.overlay = marks.data();
        PlaceAndDraw(*run.fontSet, side, longMark);
    }
    restart_ = true;
    explicitBase_ = false;
    barRun_ = nullptr;
}

// Measures, spreads, raises to the side's end, and draws a side text over its base.
template <class Model>
void LineWalk<Model>::PlaceAndDraw(const fonts::FontSet& set, SideText& side, bool longMark) {
    // Two coordinates are worked out apart. Along the line, the text starts at its base less the
    // shift from PlaceSideText, but not before the end of the last text on its side. Across it,
    // the distance comes from the base's font metrics, the size level, the side and the emphasis
    // marks. Font and alignment are put back at the end and the colour is set to standard.
    const int n = static_cast<int>(side.text.size());
    if (n <= 0) return;
    Number offset = 0, baseWidth = 0;
    uint8_t marks = 0;
    Number along0 = vertical_ ? segmentY_ : segmentX_;
    double c0 = vertical_ ? segmentX_ : segmentY_;
    // Base indices count in rowDrawn_ or in the segment. A row unit knows its own position, so
    // offset stays 0; in the segment it is summed. With the segment at 100, advances of 16 and
    // baseStart 2, offset is 32 and the base begins at 132.
    if (side.fromRow) {
        along0 = rowDrawn_[static_cast<size_t>(side.baseStart)].along;
        c0 = rowDrawn_[static_cast<size_t>(side.baseStart)].cross;
        for (int i = side.baseStart; i < side.baseEnd; ++i) {
            baseWidth += rowDrawn_[static_cast<size_t>(i)].advance;
            marks |= rowDrawn_[static_cast<size_t>(i)].marks;
        }
    } else {
        for (int i = 0; i < side.baseStart; ++i)
            offset += baseAdvances_[i];
        for (int i = side.baseStart; i < side.baseEnd; ++i) {
            baseWidth += baseAdvances_[i];
            marks |= baseMarks_[i];
        }
    }
    // A ruby's base width loses one letter spacing, truncated in both models: a spacing of 1.5 at
    // zoom 1.5 is 2.25, so 2 pixels go.
    if (side.ruby && lastText_ && lastText_->fontSet)
        baseWidth -= Model::Truncate(lastText_->fontSet->Spacing * zoom_);
    const Font previous = s_.SelectFont(VariantFont(set, fonts::MainRate3));
    // The quoted-note callers pass longMark as false, so for a left ruby the text itself is
    // searched for the mark.
    if (side.rubyText && vertical_ && HoldsLongIterationMark(side.text)) longMark = true;
    std::vector<Number> advances(static_cast<size_t>(n));
    MeasureSideText(set, side.text.data(), n, longMark, advances.data());
    // Taken before PlaceSideText gets the advances, since the end of a "ママ" is reckoned with the
    // measured width and not the spread one.
    const Number secondMeasured = n > 1 ? advances[1] : 0;
    const SideTextPlacementOf<Number> placed = PlaceSideText<Number>(
        settings_.RubiCentering, baseWidth, advances.data(), side.text.data(), n, longMark, side.rule, side.manyChars);
    Number start = along0 + offset - placed.shift;
    // On a warichu's second row the small rows' side text stands on the other side.
    const bool secondRow = side.smallRows && (r_.carried->rangeState & RS::Warichu) && warichu_.SecondRow();
    // A reference, because the end is read here and written back below. Texts on one side push
    // each other along: a start of 90 after an end of 100 becomes 100, while the other side is not
    // affected. On a warichu's second row a main-side text counts on the other side, except "ママ".
    Number& end = side.mainSide && !(secondRow && !side.mama) ? mainEnd_ : otherEnd_;
    if (start < end) start = end;
    const double A = row_.ascent, D = row_.descent, L = row_.leading;
    const double R = settings_.RubiAdjust;
    // The size level moves the text with its base, but a "ママ" outside small rows ignores it.
    const int S = side.smallRows || !side.mama ? SizeLevel() : 0;
    // One fifteenth of the ascent per size step. The integer model truncates the quotient as well:
    // level 2 with ascent 20 gives 40 / 15 = 2, where the float model keeps 2.67.
    const double sa = Model::kFloat ? S * A / 15 : static_cast<int>(S * A) / 15;
    const double G0 = Model::kRubyLeading, G1 = Model::kLeftLeading;
    double across = 0;
    uint32_t align = gfx::TA_BOTTOM;
    // In all four cases RubiAdjust is a percentage of the ascent by which the text is drawn in
    // towards the base. Since x grows to the right and y downwards, the signs turn with both the
    // side and the writing direction.
    if (!side.mainSide) {
        align = gfx::TA_LEFT | gfx::TA_TOP;
        across = vertical_ ? A * R / 100 + (c0 - D) + G1 * L : c0 + D - A * R / 100 - 0.7 * L;
    } else if (secondRow) {
        align = gfx::TA_LEFT | gfx::TA_TOP;
        across = vertical_ ? A * R / 100 + (c0 - D) + 0.25 * A + L - sa
                           : c0 + D - A * R / 100 - 0.2 * A - 0.7 * L + sa;
    } else if (side.smallRows) {
        // Small rows leave out the full ascent of the last case, so the text stands closer in. In
        // that last case, vertical with c0 500, ascent 20, RubiAdjust 10, no leading and no size
        // level, across is 500 + 20 - 2 = 518.
        across = vertical_ ? c0 - A * R / 100 - G0 * L + sa : c0 + A * R / 100 + 0.7 * L - sa;
    } else {
        across = vertical_ ? c0 + A - A * R / 100 - G0 * L + sa : c0 - A + A * R / 100 + 0.7 * L - sa;
    }
    // Emphasis marks beside the base stand where the side text would: it moves out beyond them by the
    // mark face's height.
    const bool outerMain = side.mainSide && !secondRow;
    if (marks & (outerMain ? kMarkMain : kMarkOther)) {
        const double markHeight = (A + D) * settings_.Font2Rate / 100;
        // Outwards is right or up on the main side and left or down on the other, so the height is
        // added for main side with vertical or other side with horizontal. Ascent 20, descent 5
        // and a rate of 50 give 12.5.
        across += (outerMain == vertical_) ? markHeight : -markHeight;
    }
    const Number a = Model::Whole(across);
    const uint32_t previousAlign = s_.SetTextAlign(align);
    s_.SetTextColor(Colour(settings_.NormalColor.Rubi));
    // With the side texts switched off only the drawing is skipped; the end of the side is still
    // moved on below.
    if (settings_.Rubi) DrawSideText(set, a, start, side.text.data(), n, advances.data(), longMark);
    // The overlay marks share the text's advances, so each falls on its unit, and are set back
    // along the column by 0.45 of the ascent: 9 pixels for an ascent of 20.
    if (settings_.Rubi && side.overlay && vertical_)
        s_.DrawText(a, start - Model::Whole(0.45 * A), r_.clip, side.overlay, n, advances.data());
    // For "ママ" the end is the first unit's placed advance plus the second's measured one. For
    // other texts it is the placed extent, and the shift is added only where endWithShift asks for
    // it, as the notes do and ruby does not.
    if (side.mama)
        end = start + advances[0] + secondMeasured + placed.shift;
    else
        end = start + placed.extent + (side.endWithShift ? placed.shift : 0);
    s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
}

// Fills one advance per unit and returns their sum. The per-character way takes the ruby font to
// be selected on entry, changes fonts only where the kind of unit changes, and leaves the ruby
// font selected, which DrawSideText in turn relies on.
template <class Model>
typename Model::Number LineWalk<Model>::MeasureSideText(const fonts::FontSet& set, const char16_t* text, int n,
                                                        bool perCharacter, Number* advances) {
    if (n <= 0) return 0;
    if (!perCharacter) return MeasurePlain(text, n, advances);
    const RubyFontsOf<Font> fonts = RubyFonts(set);
    bool mark = false; // the ruby font is in place
    Number total = 0;
    for (int i = 0; i < n; ++i) {
        if (IsLongIterationMarkUnit(text[i]) != mark) {
            mark = !mark;
            s_.SelectFont(mark ? fonts.mark : fonts.ruby);
        }
        Number extent = 0;
        s_.Measure(text + i, 1, &extent, advances[i]);
        total += advances[i];
    }
    if (mark) s_.SelectFont(fonts.ruby);
    return total;
}

// Font changes fall at the same units as in MeasureSideText, so every glyph is drawn in the font
// it was measured with. The advances may have been spread since, and along follows them. The
// caller selects the font and sets alignment and colour.
template <class Model>
void LineWalk<Model>::DrawSideText(const fonts::FontSet& set, Number across, Number along, const char16_t* text,
                                   int n, const Number* advances, bool perCharacter) {
    if (!perCharacter) {
        if (vertical_)
            s_.DrawText(across, along, r_.clip, text, n, advances);
        else
            s_.DrawText(along, across, r_.clip, text, n, advances);
        return;
    }
    const RubyFontsOf<Font> fonts = RubyFonts(set);
    bool mark = false;
    for (int i = 0; i < n; ++i) {
        if (IsLongIterationMarkUnit(text[i]) != mark) {
            mark = !mark;
            s_.SelectFont(mark ? fonts.mark : fonts.ruby);
        }
        if (vertical_)
            s_.DrawText(across, along, r_.clip, text + i, 1, advances + i);
        else
            s_.DrawText(along, across, r_.clip, text + i, 1, advances + i);
        along += advances[i];
    }
    if (mark) s_.SelectFont(fonts.ruby);
}



// The side notes: "ママ" notes, notes and left ruby on a quoted target, and the ranges with a note.
template <class Model> bool LineWalk<Model>::DrawSideNote(const compose::TextRun& run, int count) {
    // True means that the note has been dealt with, even if nothing was drawn; false lets
    // DrawMarkup go on to DrawQuotedNote.
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    // An opening note only restarts the segment, so that the closing note finds its base from
    // index 0.
    if (note == u"［＃注記付き］" || note == u"［＃左に注記付き］" || note == u"［＃左にルビ付き］") {
        restart_ = true;
        return true;
    }
    if (!run.fontSet || !note.starts_with(u"［＃")) return false;
    SideText side;
    side.endWithShift = true;
    // Ranges with a note: the base is everything since the range began.
    const bool leftRange = note.starts_with(u"［＃左に「");
    if (EndsWith(note, u"」の注記付き終わり］") || (leftRange && EndsWith(note, u"」のルビ付き終わり］"))) {
        const bool ruby = EndsWith(note, u"」のルビ付き終わり］");
        side.rubyText = ruby;
        // Both tails are ten units long, the "」" included, so one offset serves for either.
        const size_t close = note.size() - 10; // the "」" before "の…付き終わり］"
        size_t open = std::u16string_view::npos;
        int depth = 0;
        // The matching "「" is looked for backwards, counting nested quotes and stopping short of
        // the "［＃". In "［＃「a「b」」…" with close at 7, the pair at 4 and 6 cancels out and open
        // becomes 2, which leaves "a「b」" as the text.
        for (size_t i = close; i-- > 2;) {
            if (note[i] == u'」') ++depth;
            if (note[i] == u'「') {
                if (depth == 0) {
                    open = i;
                    break;
                }
                --depth;
            }
        }
        if (open == std::u16string_view::npos) return false;
        const std::u16string_view y = note.substr(open + 1, close - open - 1);
        // A ruby is taken as written, while a note's text is stripped of annotations inside it.
        side.text = ruby ? std::u16string(y) : text::StripAnnotations(y, true);
        side.manyChars = y.size() > 2;
        side.mainSide = !leftRange;
        side.baseStart = 0;
        side.baseEnd = baseCount_;
    } else if (note.starts_with(u"［＃「")) {
        const size_t close = ClosingQuote(note, 2);
        if (close == std::u16string_view::npos) return false;
        const std::u16string_view x = note.substr(3, close - 3);
        const std::u16string_view rest = note.substr(close + 1);
        std::u16string target(x);
        if (rest == u"はママ］" || rest == u"の左にママ］") {
            side.text = u"ママ";
            side.mama = true;
            side.rule = SpreadRule::Mama;
            side.mainSide = rest == u"はママ］";
            // Small rows matter only to a "ママ" on the main side; one on the left keeps the
            // ordinary distance.
            side.smallRows = side.mainSide && ((r_.carried->rangeState & (RS::SmallRight | RS::Warichu)) ||
                                               (r_.level == 31 && startReached_));
            target = text::StripAnnotations(x, true);
        } else if ((rest.starts_with(u"に「") || rest.starts_with(u"の左に「")) &&
                   (EndsWith(rest, u"」の注記］") || EndsWith(rest, u"」のルビ］"))) {
            // The head is "に「" (2 units) or "の左に「" (4). For "に「かな」の注記］" the size is 9, and 9 - 2 -
            // 5 leaves the 2 units of the text.
            side.mainSide = rest[0] == u'に';
            const size_t from = side.mainSide ? 2 : 4;
            const size_t tail = 5; // "」の注記］" or "」のルビ］"
            side.rubyText = EndsWith(rest, u"」のルビ］");
            // Keeps the unsigned length below from wrapping when head and tail would overlap.
            if (rest.size() < from + tail) return false;
            side.text = std::u16string(rest.substr(from, rest.size() - from - tail));
            side.manyChars = side.text.size() >= 3;
            side.endWithShift = true;
        } else {
            return false;
        }
        // The last occurrence is the one nearest to the note, so a word repeated on the line gets
        // the note at its latest place.
        int at = FindLastOccurrence(baseText_.data(), baseCount_, target);
        if (at < 0 && !target.empty()) {
            // A ruby inside the target restarted the segment after its first characters: look in the
            // row's drawn text.
            std::u16string row;
            for (const DrawnUnit& d : rowDrawn_)
                row += d.unit;
            // row has one unit per entry of rowDrawn_, so an index into it is an index into
            // rowDrawn_ as well; fromRow tells PlaceAndDraw which of the two to use.
            at = FindLastOccurrence(row.data(), static_cast<int>(row.size()), target);
            side.fromRow = at >= 0;
        }
        if (at < 0) return true; // no such text drawn before: nothing, and nothing changes
        side.baseStart = at;
        side.baseEnd = at + static_cast<int>(target.size());
    } else {
        return false;
    }
    // A range that closes with nothing drawn in it has an empty segment and gets no text, but the
    // note is still taken and the segment restarts.
    if (walkedText_ && !side.text.empty() && (baseCount_ > 0 || side.fromRow))
        PlaceAndDraw(*run.fontSet, side, false);
    restart_ = true;
    return true;
}

// Draws units side by side across a vertical column as a single cell. Highlights are filled before
// the text so that they lie behind it; then the cell joins the base segment and the pen moves on
// by its height and the letter spacing. With pieceRuns the units come from several runs, each with
// its own column; without, they belong to column_.
template <class Model>
void LineWalk<Model>::DrawUprightPiece(const fonts::FontSet& set, const char16_t* units, int n,
                                       const FontChoice& choice, bool linked, const PieceRun* pieceRuns,
                                       int pieceRunCount, bool wholeSpacing) {
    if (n <= 0) return;
    const Font previous = s_.SelectFont(Model::FontOf(set, choice));
    const Number height = Model::PieceHeight(set, choice);
    std::array<Number, 24> advances{};
    // A piece shows at most 20 units; the rest are neither measured nor drawn. The buffers of 24
    // depend on this limit.
    n = std::min(n, 20);
    const Number W = MeasurePlain(units, n, advances.data());
    const uint32_t state = r_.carried->rangeState;
    const int right = r_.area.right - r_.origin.x, top = r_.area.top - r_.origin.y;
    // The edges are distances from the right of the area, and the piece is centred between them.
    // With right 400, edges 20 and 44 and W 16, x is 400 - 20 - 12 - 8 = 360.
    Number x = right - row_.ascentEdge - (row_.descentEdge - row_.ascentEdge) / 2 - W / 2;
    // In small text (superscript, subscript, a warichu row, a nested piece) the piece keeps to its side.
    const SmallKind kind = SmallKindOf(
        SmallRunInput{state, current_ ? current_->flags : uint16_t{0}, markerRow2_, r_.level, startReached_});
    // Small text is centred half a small cell in from its edge instead: from the ascent edge for
    // upper, from the descent edge for lower.
    if (kind == SmallKind::Upper)
        x = right - row_.ascentEdge - Model::UprightSmallHeight(set) / 2 - W / 2;
    else if (kind == SmallKind::Lower)
        x = right - row_.descentEdge + Model::UprightSmallHeight(set) / 2 - W / 2;
    const Number y = top + pen_;
    const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    const platform::Rect box{ix, iy, static_cast<int32_t>(ix + W), static_cast<int32_t>(iy + height)};
    if (pieceRuns) {
        // The piece runs across the column; each run's selection covers its share of the advances.
        Number along = x;
        int at = 0;
        for (int i = 0; i < pieceRunCount; ++i) {
            // Each run takes its units in order from what the limit left over: with n 3 and two
            // runs of 2 units, the shares are 2 and 1.
            const int share = std::min(pieceRuns[i].units, n - at);
            const int column = pieceRuns[i].column;
            if (share <= 0) {
                // Beyond the collected units: no width, at the piece's end, so that a selection over the
                // piece's end still takes the run in.
                const std::vector<Number> none(static_cast<size_t>(std::max(pieceRuns[i].count, 1)), Number{0});
                Place(true, column, pieceRuns[i].count, along, none.data(), box);
                continue;
            }
            Place(true, column, share, along, advances.data() + at, box);
            selection_.ForRun(column, share, [&](const compose::SelectionRange& range, bool current) {
                const platform::Rect rect =
                    RangeRectOf(false, along, column, share, range.start, range.length, box, advances.data() + at);
                if (rect.right <= rect.left) return;
                const auto& c =
                    current ? settings_.NormalColor.SelectHighlight : settings_.NormalColor.Select;
                s_.FillRect(rect, Colour(c), false);
            });
            // along and at may move only after the callback above, which reads both by reference.
            for (int k = 0; k < share; ++k)
                along += advances[static_cast<size_t>(at + k)];
            at += share;
        }
    } else {
        Place(true, column_, n, x, advances.data(), box);
        // With a single run the whole cell is filled even if only part of its units is selected.
        selection_.ForRun(column_, std::max(1, n), [&](const compose::SelectionRange&, bool current) {
            const auto& c = current ? settings_.NormalColor.SelectHighlight : settings_.NormalColor.Select;
            s_.FillRect(box, Colour(c), false);
        });
    }
    const uint32_t previousAlign = s_.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
    compose::MarkRange* link = nullptr;
    if (linked) {
        SkipLinksBefore(column_);
        if (linkCursor_ && linkCursor_->start <= column_) link = linkCursor_;
    }
    if (link) {
        // The link's rectangles are kept in page coordinates, so the origin taken off for drawing
        // is added back here.
        const platform::Rect page{box.left + r_.origin.x, box.top + r_.origin.y, box.right + r_.origin.x,
                                  box.bottom + r_.origin.y};
        if (gate_.Open() && !r_.pieces) AppendMarkRect(*link, page);
        s_.SetTextColor(Colour(settings_.NormalColor.Hyperlink));
        s_.DrawText(x, y, r_.clip, units, n, advances.data());
        if (link->kind & 0x10) {
            const Segment under = LinkUnderline(true, page, r_.origin);
            s_.DrawLines(PenSpec{Colour(settings_.NormalColor.Hyperlink), gfx::PS_SOLID, 2}, &under, 1);
        }
        s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    } else {
        s_.DrawText(x, y, r_.clip, units, n, advances.data());
    }
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
    std::array<Number, 24> cell{};
    // The first unit carries the whole height and the others 0, so a side text sees the piece as
    // one cell. The base is recorded at the column's baseline and not at the centred x, which puts
    // its ruby in line with that of ordinary text.
    cell[0] = height;
    AppendBase(units, cell.data(), n, right - baseline_, y);
    const double spacing = set.Spacing * zoom_;
    // wholeSpacing truncates in both models; otherwise the float model keeps the fraction. What is
    // cut off goes to carry_: a spacing of 2.5 moves the integer pen by 2 and carries 0.5.
    const Number whole = wholeSpacing ? Model::Truncate(spacing) : Model::Whole(spacing);
    carry_ += spacing - whole;
    pen_ += height + whole;
}

// Draws a quoted target as small text at the upper or lower edge of the row. Upper and lower texts
// that follow each other share one place: smallShift_ holds the length already taken there, the
// next text starts that far back, and the pen moves only by what the longer one adds.
template <class Model>
void LineWalk<Model>::DrawSmallNote(const compose::TextRun& run, const char16_t* units, int n, bool upper) {
    const fonts::FontSet& set = *run.fontSet;
    const uint32_t state = r_.carried->rangeState;
    if (state & RS::TateChuYoko) return;
    walkedSinceNote_ = false;
    // A ruby waits for this target, so a nested walk draws text and ruby together; level 31 stands
    // for upper and 32 for lower.
    if (r_.level == 0 && deferredStart_) {
        DrawNestedPiece(run, upper ? 31 : 32);
        return;
    }
    if (n <= 0) return;
    const int variant = (state & RS::Italic) ? fonts::ItalicRate5 : fonts::MainRate5;
    const Font font = VariantFont(set, variant);
    const Font previous = s_.SelectFont(font);
    std::vector<Number> advances(static_cast<size_t>(n));
    const double spacing = set.Spacing * zoom_;
    const Number W = MeasureSpaced(units, n, advances.data(), spacing);
    const int right = r_.area.right - r_.origin.x, left = r_.area.left - r_.origin.x;
    const int top = r_.area.top - r_.origin.y;
    const Number S = smallShift_;
    Number x = 0, y = 0;
    if (vertical_) {
        x = right - (upper ? row_.ascentEdge : row_.descentEdge);
        y = top + pen_ - S;
    } else {
        x = left + pen_ - S;
        y = top + (upper ? row_.ascentEdge : row_.descentEdge);
    }
    const platform::Rect band = SmallRunBand(vertical_, upper ? SmallKind::Upper : SmallKind::Lower,
                                             vertical_ ? x : y, Across(), settings_.Font5Rate, row_.band);
    // The highlight is filled before the text is drawn, or it would cover the glyphs.
    HighlightTarget(n, vertical_ ? y : x, advances.data(), band, true);
    const uint32_t previousAlign = s_.SetTextAlign(upper ? (gfx::TA_LEFT | gfx::TA_TOP) : gfx::TA_BOTTOM);
    s_.DrawText(x, y, r_.clip, units, n, advances.data());
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
    const Number E = Model::Whole(n * spacing) + W;
    // After an upper text of 12, a lower one of 20 adds 8 to the pen. If it has two advances of
    // 10, the first becomes -2, so that the base grows by the same 8. A second text no longer than
    // the first changes neither pen nor base.
    if (S < E) {
        pen_ += E - S;
        advances[0] -= S;
        AppendBase(units, advances.data(), n, x, y);
        smallShift_ = E;
    }
}

template <class Model> bool LineWalk<Model>::InsideSmallPiece() {
    // A nested walk is inside its piece once it has passed the start run.
    if (r_.level != 0) return startReached_;
    // The outer walk: a small-text note later on the line draws the deferred piece.
    return deferredStart_ && SmallNoteAhead();
}

template <class Model> bool LineWalk<Model>::SmallNoteAhead() {
    if (!current_ || !reader_) return false;
    // Reading ahead works on a copy, so the walk's own place in the source does not move.
    SourceReader ahead = *reader_;
    std::u16string units;
    for (const compose::TextRun* run = current_->next.get(); run; run = run->next.get()) {
        units.resize(static_cast<size_t>(std::max<int>(run->count, 0)));
        // Runs that are not markup must be read too, to keep the copy in step with the run list. A
        // failed read counts as no note ahead.
        if (!ahead.Read(static_cast<int>(units.size()), units.data())) return false;
        if (!(run->flags & kRunMarkup) || !units.starts_with(u"［＃「")) continue;
        // Only the ending is compared, not the quoted target, so any such note further on the line
        // is enough.
        for (std::u16string_view tail :
             {u"」は上付き小文字］", u"」は行右小書き］", u"」は下付き小文字］", u"」は行左小書き］"})
            if (EndsWith(units, tail)) return true;
    }
    return false;
}

template <class Model> void LineWalk<Model>::DrawPendingRuby() {
    // Callers clear walkedSinceNote_ first; if it were still set, DrawRuby could take the target
    // for one that waits and put the ruby off again.
    if (!pendingRubyRun_) return;
    const compose::TextRun& ruby = *pendingRubyRun_;
    pendingRubyRun_ = nullptr;
    // Its base is the piece the note has just drawn, as after a "｜".
    explicitBase_ = true;
    DrawRuby(ruby, pendingRuby_.data(), static_cast<int>(pendingRuby_.size()), pendingLongMark_, startReached_);
}

template <class Model> void LineWalk<Model>::DrawNestedPiece(const compose::TextRun& note, int32_t level) {
    // The nested walk starts from the values in initial_ and gets its own copy, which stays on
    // this frame until the walk has run.
    CarriedValues copy = initial_;
    const LineDrawRequest request = NestedPieceRequest(r_, copy, level, deferredStart_, &note);
    // Cleared only after the request has taken it, so that a later ruby on the line can record a
    // new start.
    deferredStart_ = nullptr;
    // On the heap: a walk holds several line-sized buffers.
    auto walk = std::make_unique<LineWalk<Model>>(request, gate_.Inner());
    // The nested walk returns its pen where it meets this note, its stop run, and the outer walk
    // goes on from there.
    pen_ = walk->Run();
}

// Draws the quoted target along the column in the rotated font. Unlike a tate-chu-yoko piece, each
// unit keeps its own advance, so a later side text can cover part of it.
template <class Model>
void LineWalk<Model>::DrawYokogumiNote(const compose::TextRun& run, const char16_t* units, int n) {
    const fonts::FontSet& set = *run.fontSet;
    if (n <= 0) return;
    const Font font = VariantFont(set, fonts::Rotated);
    const Font previous = s_.SelectFont(font);
    std::vector<Number> advances(static_cast<size_t>(n));
    const double spacing = set.Spacing * zoom_;
    const Number W = MeasureSpaced(units, n, advances.data(), spacing);
    const Number x = r_.area.right - r_.origin.x - baseline_, y = r_.area.top - r_.origin.y + pen_;
    HighlightTarget(n, y, advances.data(), row_.band, false);
    s_.DrawText(x, y, r_.clip, units, n, advances.data());
    s_.SelectFont(previous);
    AppendBase(units, advances.data(), n, x, y);
    // The target run carries the marks and lines of the range it stands in.
    const compose::TextRun* target = lastWalked_ ? lastWalked_ : &run;
    if (target->fontSet) {
        DrawEmphasis(*target, units, n, x, y, advances.data(), true);
        DrawSideLineAndBox(*target, static_cast<int>(y), SideLength(spacing * n, W), false);
    }
    // The letter spacing is counted over the units of the target run, whereas W covers the n units
    // of the quotation.
    pen_ += Model::Whole(spacing * target->count) + W;
    smallShift_ = kaeritenShift_ = 0;
}

// Notes that act on the quoted text before them: set upright, horizontally or small in its place.
template <class Model> bool LineWalk<Model>::DrawQuotedNote(const compose::TextRun& run, int count) {
    // Returns false for a note that does not quote a target or has no font set. x points into
    // text_, just after the "［＃「", so n is close - 3.
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    if (!note.starts_with(u"［＃「") || !run.fontSet) return false;
    const size_t close = ClosingQuote(note, 2);
    if (close == std::u16string_view::npos) return false;
    const std::u16string_view rest = note.substr(close + 1);
    const char16_t* x = text_.data() + 3;
    const int n = static_cast<int>(close) - 3;
    const uint32_t state = r_.carried->rangeState;
    if (rest == u"はキャプション］") {
        DrawCaption(run, x, n);
        return true;
    }
    // Apart from captions, these notes act on text already walked; without any the note is taken
    // and nothing is done.
    if (!walkedText_) return true;
    // The target belongs to a small piece that is drawn as a whole, so it must not be drawn a
    // second time here at full size.
    if ((rest == u"は縦中横］" || rest == u"は横組み］") && vertical_ && InsideSmallPiece()) {
        smallShift_ = kaeritenShift_ = 0;
        return true;
    }
    if (rest == u"は縦中横］") {
        if (!vertical_) return true;
        // With "〔…〕" around the target, the brackets are dropped only if a sequence inside them
        // combined: for close 8 the loop covers units 4 to 6 and length goes from 5 to 3.
        // Otherwise they are drawn as part of the piece.
        int from = 3, length = n;
        if (length >= 3 && note[3] == u'〔' && note[close - 1] == u'〕') {
            // The sequences inside the brackets combine in place; the piece then goes without them.
            bool combined = false;
            for (int i = 4; i < static_cast<int>(close) - 1; ++i)
                if (text::ApplyCombiningSequence(text_.data(), i)) combined = true;
            if (combined) {
                from = 4;
                length -= 2;
            }
        }
        // The selection of the target is filled behind the piece drawn in its place.
        const int column = column_;
        if (lastWalked_) column_ = lastWalkedColumn_;
        DrawUprightPiece(*run.fontSet, text_.data() + from, length,
                         UprightPieceChoice(state, 0, 0, false, false));
        // The note's own column comes back before anything else is placed.
        column_ = column;
        smallShift_ = kaeritenShift_ = 0;
        walkedSinceNote_ = false;
        DrawPendingRuby();
        return true;
    }
    if (rest == u"は横組み］") {
        // In horizontal writing the target needs no turning, so the note has no effect.
        if (vertical_) {
            DrawYokogumiNote(run, x, n);
            walkedSinceNote_ = false;
            DrawPendingRuby();
        }
        return true;
    }
    if (rest == u"は上付き小文字］" || rest == u"は行右小書き］") {
        DrawSmallNote(run, x, n, true);
        return true;
    }
    if (rest == u"は下付き小文字］" || rest == u"は行左小書き］") {
        DrawSmallNote(run, x, n, false);
        return true;
    }
    const bool bold = rest == u"は太字］" || rest == u"はゴシック体］";
    const bool italic = rest == u"は斜体］";
    // Remembered for the closing note of the tate-chu-yoko range, which picks the font of the
    // whole piece.
    if ((bold || italic) && (state & RS::TateChuYoko)) {
        (bold ? pieceBold_ : pieceItalic_) = true;
        return true;
    }
    // Any other quoted note ends the sharing of a place: the next small text starts at the pen.
    smallShift_ = kaeritenShift_ = 0;
    return true;
}

// A kaeriten and an okurigana after each other share one place through kaeritenShift_, as small
// texts do through smallShift_: after a length of 8, a text of 14 starts 8 back and moves the pen
// by 6.
template <class Model>
void LineWalk<Model>::DrawKaeriten(const fonts::FontSet& set, const char16_t* units, int n) {
    const Font font = VariantFont(set, fonts::MainRate5);
    const Font previous = s_.SelectFont(font);
    // Four advances suffice because DrawMarkup passes one or two units.
    std::array<Number, 4> advances{};
    const double spacing = set.Spacing * zoom_;
    const Number W = MeasureSpaced(units, n, advances.data(), spacing);
    const Number K = kaeritenShift_;
    Number x = 0, y = 0;
    if (vertical_) {
        x = r_.area.right - r_.origin.x - baseline_ - row_.ascent / 4;
        y = r_.area.top - r_.origin.y + pen_ - K;
    } else {
        x = r_.area.left - r_.origin.x + pen_ - K;
        y = r_.area.top - r_.origin.y + row_.descentEdge;
    }
    s_.DrawText(x, y, r_.clip, units, n, advances.data());
    s_.SelectFont(previous);
    const Number E = W + Model::Whole(spacing * n);
    if (K < E) {
        pen_ += E - K;
        kaeritenShift_ = E;
    }
    AppendBase(units, advances.data(), n, x, y);
    // Lets an okurigana that takes this place remove the same number of units from the base.
    kaeritenCount_ = n;
}

template <class Model> void LineWalk<Model>::DrawVoicedKana(const compose::TextRun& run) {
    const fonts::FontSet& set = *run.fontSet;
    // The combining marks become their spacing forms, because the mark is drawn below as a
    // character of its own.
    if (text_[1] == 0x3099) text_[1] = 0x309B;
    if (text_[1] == 0x309A) text_[1] = 0x309C;
    const Font previous = s_.SelectFont(VariantFont(set, fonts::Upright));
    Number extent[1] = {0}, width = 0;
    s_.Measure(text_.data(), 1, extent, width);
    // The kana's width is split between the two units, so each has a part of the cell for placing
    // and selection.
    const Number advances[2] = {width / 2, width / 2};
    const double L = row_.leading;
    const int right = r_.area.right - r_.origin.x;
    const Number x = right - row_.descentEdge + (Model::kFloat ? Model::Whole(0.5 * L) : Model::Truncate(L / 1.4));
    // Half the leading is taken off before the cell and half after it. With an integer height of
    // 24 and leading 5 the pen goes back 2 and then on by 22, a net 20.
    pen_ -= Model::Whole(L * 0.5);
    const Number y = r_.area.top - r_.origin.y + pen_;
    const Number height = Model::UprightHeight(set);
    {
        const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
        Place(true, column_, 2, x, advances,
              platform::Rect{ix, iy, static_cast<int32_t>(ix + width), static_cast<int32_t>(iy + height)});
    }
    selection_.ForRun(column_, 2, [&](const compose::SelectionRange&, bool current) {
        const auto& c = current ? settings_.NormalColor.SelectHighlight : settings_.NormalColor.Select;
        const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
        s_.FillRect(platform::Rect{ix, iy, static_cast<int32_t>(ix + width), static_cast<int32_t>(iy + height)},
                    Colour(c), false);
    });
    const uint32_t previousAlign = s_.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
    s_.DrawText(x, y, r_.clip, text_.data(), 1, advances);
    const Number A = row_.ascent;
    const std::u16string_view lowered = u"っゕヵㇷ";
    // Beside these small kana the mark sits lower by a sixth of the ascent: 4 pixels for an ascent
    // of 24. Its distance from the left of the cell is three quarters, here 18.
    const Number markY = lowered.find(text_[0]) != std::u16string_view::npos ? y + A / 6 : y;
    s_.DrawText(x + A * 3 / 4, markY, r_.clip, text_.data() + 1, 1, advances + 1);
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
    pen_ += height - Model::Whole(L * 0.5);
    // Side texts take the size level and letter spacing of their base from lastText_, so it must
    // name this run before a ruby follows.
    lastText_ = &run;
    // Kana and mark make one cell: the first unit carries its height and the mark adds nothing to
    // a base's width.
    const Number cell[2] = {height, 0};
    AppendBase(text_.data(), cell, 2, right - baseline_, y);
    DrawEmphasis(run, text_.data(), 1, right - baseline_, y, advances, true);
    DrawSideLineAndBox(run, static_cast<int>(y), SideLength(set.Spacing * zoom_, height), true);
    smallShift_ = kaeritenShift_ = 0;
}

template <class Model>
void LineWalk<Model>::DrawCaption(const compose::TextRun& run, const char16_t* units, int n) {
    ImageRecord* image = r_.imageOut;
    // A caption is drawn only in vertical writing, with pictures and captions switched on, and for
    // an image record whose kind is still 2.
    if (!image || image->kind != 2 || !settings_.Picture || settings_.DisableCaption || !vertical_ ||
        !run.fontSet)
        return;
    image->captionY += 10;
    DrawCaptionText(*run.fontSet, units, n);
    // The record is used up, so a second caption note for the same image returns at the test
    // above.
    image->kind = 0;
}

template <class Model> void LineWalk<Model>::DrawOkurigana(const compose::TextRun& run, int count) {
    const fonts::FontSet& set = *run.fontSet;
    // The text lies between "［＃（" (3 units) and "）］" (2), hence count - 5; annotations inside it
    // are removed.
    const std::u16string x = text::StripAnnotations(std::u16string_view(text_.data() + 3, count - 5), true);
    const int n = std::min<int>(static_cast<int>(x.size()), kTextCapacity - 1);
    if (n > 0) {
        const Font previous = s_.SelectFont(VariantFont(set, fonts::MainRate5));
        std::vector<Number> advances(static_cast<size_t>(n));
        const double spacing = set.Spacing * zoom_;
        const Number W = MeasureSpaced(x.data(), n, advances.data(), spacing);
        const Number K = kaeritenShift_, A = row_.ascent;
        const int right = r_.area.right - r_.origin.x, left = r_.area.left - r_.origin.x;
        const int top = r_.area.top - r_.origin.y;
        const Number px = vertical_ ? right - A / 2 - row_.ascentEdge : left + pen_ - K;
        const Number py = vertical_ ? top + pen_ - K : A / 3 + top + row_.ascentEdge;
        s_.DrawText(px, py, r_.clip, x.data(), n, advances.data());
        s_.SelectFont(previous);
        const Number E = W + Model::Whole(spacing * n);
        // Only a text longer than what stands here moves the pen and enters the base. After a
        // kaeriten of one unit and length 8, an okurigana of 14 adds 6 to the pen, and that one
        // unit leaves the base. With restart_ set, AppendBase empties the segment itself.
        if (K < E) {
            pen_ += E - K;
            // It takes the place of the kaeriten or okurigana already standing here.
            if (K != 0 && !restart_) baseCount_ = std::max(0, baseCount_ - kaeritenCount_);
            AppendBase(x.data(), advances.data(), n, px, py);
            kaeritenShift_ = E;
        }
        kaeritenCount_ = n;
    }
    smallShift_ = 0;
    // Text after an okurigana begins a new base, unless a bar has opened an explicit one, which
    // then runs on through it.
    if (!explicitBase_) restart_ = true;
}

// Puts the reading of the source text on the left side of the words it refers to. True means that
// the note is used up.
template <class Model> bool LineWalk<Model>::DrawSourceNote(const compose::TextRun& run, int count) {
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    static constexpr std::u16string_view kSaid = u"」は底本では";
    if (!note.starts_with(u"［＃「") || note.back() != u'］') return false;
    const size_t said = note.find(kSaid);
    // The phrase must occur exactly once; otherwise it is unclear where the quotation ends, and
    // the note is left to the other handlers.
    if (said == std::u16string_view::npos || said != note.rfind(kSaid)) return false;
    // Switched off, the note is swallowed without a restart, so the base segment runs on as if it
    // were not there.
    if (settings_.TeihonOff) return true;
    std::u16string_view x = note.substr(3, said - 3);
    // When X ends in an annotation, it is cut at the last "［＃", so that the comparison below
    // starts at a unit of text.
    if (x.ends_with(u'］')) {
        const size_t open = x.rfind(u"［＃");
        if (open != std::u16string_view::npos) x = x.substr(0, open);
    }
    // The base is the tail of what was drawn that agrees with X, however short.
    int agree = 0;
    // Compared backwards from both ends: with "山川" drawn and X "小川", only "川" agrees and agree is
    // 1. With no agreement the base is empty and lies at the end of the segment.
    while (agree < static_cast<int>(x.size()) && agree < baseCount_ &&
           baseText_[baseCount_ - 1 - agree] == x[x.size() - 1 - agree])
        ++agree;
    const bool quoted = count >= 2 && note[count - 2] == u'」';
    size_t from = said + kSaid.size(), to = note.size() - 1;
    // to already leaves out the final "］"; the quotes go only as a pair.
    if (quoted && from < to && note[from] == u'「') {
        ++from;
        --to;
    }
    const std::u16string_view said_text = note.substr(from, to > from ? to - from : 0);
    // The buffer gets 8 units more than the source for what ResolveTeihonNote writes, and the
    // length it returns then cuts the string.
    std::u16string shown(said_text.size() + 8, u'\0');
    shown.resize(static_cast<size_t>(
        text::ResolveTeihonNote(said_text.data(), static_cast<int>(said_text.size()), shown.data(), quoted)));
    if (walkedText_ && run.fontSet) {
        SideText side;
        side.text = std::move(shown);
        side.baseStart = baseCount_ - agree;
        side.baseEnd = baseCount_;
        side.mainSide = false;
        // The text keeps its measured spacing instead of being spread over the base, which may be
        // shorter than it or empty.
        side.rule = SpreadRule::NoSpread;
        side.manyChars = side.text.size() > 2;
        side.endWithShift = true;
        PlaceAndDraw(*run.fontSet, side, false);
    }
    restart_ = true;
    return true;
}


} // namespace render::walk
