// Text runs of the walk: measuring, justification, small text, emphasis marks, side lines, boxes,
// tab and line-end marks, link pieces, images and captions.
#pragma once

#include "render/line_walk_class.h"

namespace render::walk {

// Draws the runs of one line at the pen and moves the pen along. A text run passes through font
// choice, measuring into advances_, justification that changes those same advances, highlighting,
// glyph drawing cut at link ranges, and last its emphasis marks, side line and box. Since text_
// and advances_ are shared members, text_ must hold the run's units before the call, and the steps
// cannot be reordered. Small runs take their own path and leave their extent in smallShift_.
// Pictures leave their place in an ImageRecord, from which captions take position and width.
template <class Model>
void LineWalk<Model>::DrawTextRun(const compose::TextRun& run, int count, bool upright, bool dash,
                                  bool kunojiten) {
    const fonts::FontSet& set = *run.fontSet;
    kaeritenShift_ = 0;
    // Bits 11 to 15 of the flags hold a code from 0 to 31. In a vertical line, code 31 sets a
    // short run upright as one piece: up to AutoTateChars units under AutoTate, or up to three
    // under TateReplace.
    const int styleCode = (run.flags >> 11) & 0x1F;
    if (vertical_ && styleCode == 31 &&
        ((settings_.AutoTate && count <= settings_.AutoTateChars) || (settings_.TateReplace && count <= 3))) {
        char16_t units[3] = {text_[0], count > 1 ? text_[1] : u'\0', count > 2 ? text_[2] : u'\0'};
        if (settings_.TateReplace && count >= 2) compose::FoldExclamationPair(units, count);
        lastText_ = &run;
        smallShift_ = kaeritenShift_ = 0;
        const FontChoice choice =
            UprightPieceChoice(r_.carried->rangeState, run.flags, run.targetStyle, false, false);
        // The spacing after an automatic piece in the upright main fonts is whole pixels in both models.
        const bool mainUpright = choice.stepFamily < 0 && choice.variant != fonts::UprightRate5;
        // A piece inside a link is drawn, and found by the pointer, as the link.
        DrawUprightPiece(set, units, count, choice, true, nullptr, 0, mainUpright);
        return;
    }
    // Small runs leave here, before any full-size font is selected, because DrawSmallRun selects
    // its own font, measures and moves the pen itself.
    const SmallRunInput small{r_.carried->rangeState, run.flags, markerRow2_, r_.level, startReached_};
    const SmallKind kind = SmallKindOf(small);
    if (kind != SmallKind::None) {
        DrawSmallRun(run, count, kind, SmallKindLifted(small), upright, kunojiten);
        return;
    }
    // Text of full size ends the place that superscript and subscript share.
    smallShift_ = 0;
    smallKind_ = SmallKind::None;
    RunFontInput in{
        r_.carried->rangeState, run.flags, run.targetStyle, annotation_, upright, kunojiten, dash};
    const GaijiGlyph* gaiji = gaiji_;
    SelectChoice(set, gaiji ? GaijiFont(*gaiji, upright, in) : ChooseRunFont(in));
    // Ligatures of colour fonts keep the glyph offsets of shaping where the surface shapes.
    const bool joined = !gaiji && settings_.ColorFont && settings_.Ligature && (run.flags & 0x214) == 0x210;
    // Offsets are kept for this one measurement and switched off right after it, so that later
    // measurements on the same surface do not inherit the setting. The mask wants 0x200 and 0x10
    // set and 0x4 clear: 0x210 passes, 0x214 does not.
    s_.KeepGlyphOffsets(joined);
    const bool cell = upright && vertical_;
    // This fills advances_, which the justification, the highlight, the glyphs and the decorations
    // below all read. Kunojiten and upright gaiji characters are measured without letter spacing.
    const RunMeasure measured =
        MeasureRun(set, gaiji && gaiji->splitMark && vertical_, count, kunojiten || (gaiji && cell));
    s_.KeepGlyphOffsets(false);
    Number total = measured.total;
    // Justification widens advances_ in place and returns what it added. The total must grow by
    // the same amount, since the centring of an upright cell and the pen step both use it.
    const Number amount = JustifyRun(run, count, measured.squeezed);
    total += amount;
    const int left = r_.area.left - r_.origin.x, top = r_.area.top - r_.origin.y;
    const int right = r_.area.right - r_.origin.x;
    // In vertical writing the baseline is counted leftwards from the right edge and the pen
    // downwards from the top. With the right edge at 800 and a baseline of 30, x is 770.
    Number x = vertical_ ? right - baseline_ : left + pen_;
    Number y = vertical_ ? top + pen_ : top + baseline_;
    if (gaiji && gaiji->reduced && vertical_)
        x += Model::Truncate(0.12 * row_.ascent + 0.1 * row_.leading); // the smaller face to mid-column
    if (cell) {
        // Centres the cell between the two column edges. With right 800, edges 20 and 60 and a
        // total of 30, the middle is at 760, so x is 745 and the text spans 745 to 775.
        x = right - row_.ascentEdge - (row_.descentEdge - row_.ascentEdge) / 2 - total / 2;
        if (gaiji) {
            // An upright gaiji character sits half the leading earlier.
            pen_ -= Model::Whole(row_.leading * 0.5);
            if (gaiji->voicedKana)
                x = right - row_.descentEdge +
                    (Model::kFloat ? Model::Whole(row_.leading * 0.5) : Model::Truncate(row_.leading / 1.4));
        }
        // y is taken again because the gaiji branch may have moved the pen since it was first
        // computed.
        y = top + pen_;
    }
    const uint32_t state = r_.carried->rangeState;
    const platform::Rect band =
        cell ? row_.band : SizedTextBand(vertical_, state, Across(), CrossEdge(), row_.band);
    fromFirst_ = joined && Model::kFloat;
    // The highlight comes before the glyphs so that what it paints lies under them. fromFirst_ is
    // set for this one call and cleared at once, so the next run does not see it.
    Highlight(count, vertical_ ? y : x, advances_.data(), band, false);
    fromFirst_ = false;
    if (gaiji && gaiji->splitMark && vertical_ && count == 2) {
        // The kana and its voiced mark are two separate draws, and this path does not go through
        // the link pieces. With an ascent of 24 the mark stands 18 to the right of the kana, and 4
        // lower beside one of the three small kana.
        s_.DrawText(x, y, r_.clip, text_.data(), 1, advances_.data());
        const char16_t mark[1] = {u'゛'};
        const Number A = row_.ascent;
        const bool lowered = std::u16string_view(u"っゕヵ").find(text_[0]) != std::u16string_view::npos;
        s_.DrawText(x + A * 3 / 4, lowered ? y + A / 6 : y, r_.clip, mark, 1, advances_.data() + 1);
    } else {
        DrawRunPieces(x, y, count);
    }
    lastText_ = &run;
    // The base text is anchored at the baseline, not at the drawn x, so an upright cell centred in
    // its column is still recorded on the same line as its neighbours.
    const Number baseX = vertical_ ? right - baseline_ : x, baseY = vertical_ ? y : top + baseline_;
    if (upright && vertical_) {
        // Only the first entry has a height and the others stay zero, so up to four units count
        // together as one cell along the column.
        std::array<Number, 4> cell{};
        cell[0] = Model::UprightHeight(set);
        AppendBase(text_.data(), cell.data(), std::min(count, 4), baseX, baseY);
    } else {
        AppendBase(text_.data(), advances_.data(), count, baseX, baseY);
    }
    DrawDecorations(run, count, x, y, advances_.data(), total);
    // Inside a tate-chu-yoko range the pen stays where it is; this method adds nothing for the
    // run.
    if (r_.carried->rangeState & RS::TateChuYoko) return;
    // An upright cell takes one height and one spacing however many units it holds, because its
    // total runs across the column. Other text takes spacing for each unit that is not trailing: 5
    // units with 2 trailing get 3 spacings.
    if (upright && vertical_)
        pen_ += Model::Truncate(set.Spacing * zoom_) + Model::UprightHeight(set) + amount;
    else
        pen_ += total + Model::Whole(set.Spacing * zoom_ * (count - measured.trailingUnits));
}

// Measures the run in text_ with the font now selected, so SelectChoice has to come first. The
// surface fills extents_, and the advance builder turns them into advances_ and reports the total,
// whether the run was squeezed, and how many trailing units get no spacing from the caller.
template <class Model>
typename LineWalk<Model>::RunMeasure LineWalk<Model>::MeasureRun(const fonts::FontSet& set, bool splitMark,
                                                                  int count, bool noSpacing) {
    RunMeasure m;
    Number total = 0;
    if constexpr (Model::kFloat) {
        s_.MeasureAdvances(text_.data(), splitMark ? 1 : count, extents_.data(), total);
        // Here each entry is the unit's own width, so a kana 24 wide gives 12 and 12.
        if (splitMark) extents_[1] = extents_[0] = total * 0.5f; // the kana and its mark share its cell
        const RunAdvancesD2D r = BuildRunAdvancesD2D(set, text_.data(), count, extents_.data(), total,
                                                     set.Spacing * zoom_, noSpacing, advances_.data());
        m = {r.total, r.squeezed, r.trailingUnits};
    } else {
        s_.Measure(text_.data(), splitMark ? 1 : count, extents_.data(), total);
        if (splitMark) {
            // The kana and its mark share the kana's cell, half each.
            extents_[1] = total;
            // These extents are running ends, unlike the separate widths of the float branch: a
            // kana 24 wide gives 12 and then 24. The second entry is therefore the full total.
            extents_[0] = total / 2;
        }
        const RunAdvances r = BuildRunAdvances(set, text_.data(), count, extents_.data(), total,
                                               set.Spacing * zoom_, carry_, noSpacing, advances_.data());
        m = {r.total, r.squeezed, r.trailingUnits};
    }
    return m;
}

// Spreads the run's share of the free space over advances_ and returns the amount, which the
// caller must add to its total. It has to follow MeasureRun, whose advances it changes and whose
// squeezed flag it passes on.
template <class Model>
typename Model::Number LineWalk<Model>::JustifyRun(const compose::TextRun& run, int count, bool squeezed) {
    const compose::ParagraphFormat* format = r_.line->paragraphFormat;
    // A zero result leaves advances_ untouched. That is the case for paragraphs that are not
    // justified, runs without a share, rows with no free space or that fit already, raised block
    // indents and a nonzero shiftHigh_.
    if (!format || format->alignment != compose::AlignJustify || run.space == 0 || row_.freeSpace == 0 ||
        row_.fits || (blockIndent_ & compose::LayoutState::BlockRaise) || shiftHigh_ != 0)
        return 0;
    // Truncated in both models, then spread as the model's number.
    // The amount is truncated, except for a gaiji character of the float model.
    const Number amount = Model::kFloat && gaiji_ ? Model::Whole(run.space * zoom_)
                                                  : static_cast<Number>(static_cast<int32_t>(run.space * zoom_));
    // The last argument is false for the row's last visible run, which lets the spreading treat
    // the end of the row differently from a run that has text after it.
    DistributeJustification<Number>(text_.data(), advances_.data(), count, amount, squeezed,
                                    &run != row_.ext.lastVisible);
    return amount;
}

// Draws a run of reduced size above or below the line's middle and keeps the pen right when two
// such runs share one place. It measures, justifies and decorates with the same helpers as
// full-size text, but picks its own font, text alignment and cross position.
template <class Model>
void LineWalk<Model>::DrawSmallRun(const compose::TextRun& run, int count, SmallKind kind, bool lifted,
                                   bool upright, bool kunojiten) {
    const fonts::FontSet& set = *run.fontSet;
    const uint32_t state = r_.carried->rangeState;
    const bool cell = upright && vertical_; // a character set upright across the column
    FontChoice choice;
    choice.variant = cell                   ? fonts::UprightRate5
                     : (state & RS::Italic) ? fonts::ItalicRate5
                                            : fonts::MainRate5;
    // A replacement "«" or "»" keeps the sideways font in small text too.
    if (!cell && vertical_ && gaiji_ && gaiji_->sideways) choice.variant = fonts::Rotated;
    SelectChoice(set, choice);
    const bool upper = kind == SmallKind::Upper;
    // Upper text and upright cells hang from the cross point, while lower text stands on it. The
    // alignment has to go back to the baseline after drawing, since this surface is shared with
    // the full-size runs.
    s_.SetTextAlign(upper || cell ? (gfx::TA_LEFT | gfx::TA_TOP) : gfx::TA_BOTTOM);
    const double spacing = set.Spacing * zoom_;
    const RunMeasure measured = MeasureRun(set, false, count, kunojiten || cell);
    const Number amount = JustifyRun(run, count, measured.squeezed);
    Number total = measured.total + amount;
    // Superscript and subscript share their place; the rows of warichu and nested pieces have their own pen.
    const Number back = !lifted && smallKind_ != SmallKind::None && smallKind_ != kind ? smallShift_ : 0;
    const Number cross =
        Model::Whole(SmallRunCross(vertical_, kind, lifted ? Model::SmallLift(Across()) : 0.0, Across(), CrossEdge()));
    // Stepping back by the partner's extent makes the second of the two runs start where the first
    // one did. A run of the same kind as the one before gets a back of 0 and simply follows it.
    const Number along = PenPoint() - back;
    Number x = vertical_ ? cross : along;
    const Number y = vertical_ ? along : cross;
    if (cell) {
        // The upright font runs across the column: upper text ends at the cross point, lower text
        // starts there.
        if (upper) x = cross - total;
        const platform::Rect box{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + total),
                                 static_cast<int32_t>(y + Model::UprightSmallHeight(set))};
        // A cell lies across the column, so its advances do not measure the line and the ordinary
        // highlight call is not used. The whole box is placed and filled instead, in another
        // colour when the selection is the current one.
        Place(true, column_, count, x, advances_.data(), box);
        selection_.ForRun(column_, count, [&](const compose::SelectionRange&, bool current) {
            const auto& c = current ? settings_.NormalColor.SelectHighlight : settings_.NormalColor.Select;
            s_.FillRect(box, Colour(c), true);
        });
    } else {
        const platform::Rect band =
            SmallRunBand(vertical_, kind, cross, Across(), settings_.Font5Rate, row_.band);
        Highlight(count, along, advances_.data(), band, true);
    }
    DrawRunPieces(x, y, count);
    s_.SetTextAlign(gfx::TA_BASELINE);
    lastText_ = &run;
    // The first advance is shortened by the step back for AppendBase only. It is saved here and
    // restored afterwards because the decorations still need the full width of the first unit.
    const Number first = count > 0 ? advances_[0] : 0;
    if (cell) {
        std::array<Number, 4> heights{};
        heights[0] = Model::UprightSmallHeight(set);
        AppendBase(text_.data(), heights.data(), std::min(count, 4), x, y);
    } else {
        if (count > 0) advances_[0] -= back;
        AppendBase(text_.data(), advances_.data(), count, x, y);
        if (count > 0) advances_[0] = first;
    }
    DrawDecorations(run, count, x, y, advances_.data(), total);
    if (state & RS::TateChuYoko) return;
    // A cell adds its height, one spacing and the justification. Other text adds its total, which
    // already holds the justification, and one spacing per unit.
    const Number extent = cell ? Model::Truncate(spacing) + Model::UprightSmallHeight(set) + amount
                               : total + Model::Truncate(spacing * count);
    if (lifted) {
        pen_ += extent;
        return;
    }
    // The pen moves only by what the second run adds beyond the first. After a first run of 20, a
    // partner of 30 moves it by 10 and a partner of 12 by nothing, so the longer one decides where
    // the text goes on.
    pen_ += std::max<Number>(0, extent - back);
    smallShift_ = extent;
    smallKind_ = kind;
}

// Adds the emphasis marks, then the side line and box, to units already drawn at (x, y). The
// advances must be the justified ones, or the marks would drift away from their characters.
template <class Model>
void LineWalk<Model>::DrawDecorations(const compose::TextRun& run, int count, Number x, Number y,
                                      const Number* advances, Number total) {
    const uint32_t state = r_.carried->rangeState;
    if (vertical_ && (state & RS::TateChuYoko)) return;
    // A gaiji character comes here with its note run: one mark, and spacing once.
    const bool gaiji = (run.flags & kRunMarkup) != 0;
    DrawEmphasis(run, text_.data(), gaiji ? std::min(count, 1) : count, x, y, advances, gaiji);
    // The length takes in letter spacing as well as the total, so the line also covers the gaps
    // between units.
    const int length = SideLength(run.fontSet->Spacing * zoom_ * (gaiji ? 1 : count), total);
    DrawSideLineAndBox(run, static_cast<int>(vertical_ ? y : x), length, true);
}

// Emphasis marks beside units drawn at (x, y). A piece (a gaiji character, a kana with its voiced mark,
// a horizontal note) has its marks moved by the adjust the same way on both sides.
template <class Model>
void LineWalk<Model>::DrawEmphasis(const compose::TextRun& run, const char16_t* units, int count, Number x,
                                   Number y, const Number* advances, bool piece) {
    // Marks need the 0x80 flag, the Dotmark setting and annotation_. The test for an empty run
    // also protects the read of advances[0] further down.
    if (!annotation_ || !settings_.Dotmark || !(run.flags & 0x80) || count <= 0) return;
    if (vertical_ && (r_.carried->rangeState & RS::TateChuYoko)) return;
    const int code = (run.flags >> 11) & 0x1F;
    std::array<char16_t, kTextCapacity> marks{};
    if (piece) {
        const char16_t probe = u'字'; // no voiced-mark test
        if (!EmphasisGlyphForKind(&probe, marks.data(), code, 1)) return;
        // A piece has one glyph looked up for it, and that glyph is repeated for its remaining
        // units instead of each unit being tested.
        std::fill_n(marks.begin() + 1, count - 1, marks[0]);
    } else if (!EmphasisGlyphForKind(units, marks.data(), code, count)) {
        return;
    }
    const double A = row_.ascent, D = row_.descent, L = row_.leading;
    const double adjust = A * settings_.DotmarkAdjust / 100;
    // Codes below 9 put the marks on the first side, right of a column or above a row. Higher
    // codes put them on the left or below.
    const bool first = code < 9;
    const double toward = piece ? -adjust : adjust; // left or below: toward the text, away for a piece
    // This is the mark's position across the line. For a row at y 100 with ascent 20, leading 10
    // and an adjust of 10 percent, marks above stand at 100 - 20 + 2 + 7 = 89.
    double across = 0;
    if (vertical_)
        across = first ? x + A - adjust - Model::kMarkLeading * L : x - D + toward + 0.7 * L;
    else
        across = first ? y - A + adjust + 0.7 * L : y + D - toward - 0.7 * L;
    // Shifts the marks to the middle of the first unit. With Font2Rate 50 and a first advance of
    // 20 the shift is 5, which centres a mark half as wide as the unit. The text's own advances
    // then keep later marks in step.
    const Number along = (vertical_ ? y : x) + Model::Whole((100 - settings_.Font2Rate) * advances[0] / 200);
    const fonts::FontSet& set = *run.fontSet;
    const Font markFont = VariantFont(set, fonts::Dotmark);
    const Font previous = s_.SelectFont(markFont);
    const uint32_t previousAlign = s_.SetTextAlign(first ? gfx::TA_BOTTOM : gfx::TA_LEFT);
    s_.SetTextColor(Colour(settings_.NormalColor.Dotmark));
    const Number a = Model::Whole(across);
    if (vertical_)
        s_.DrawText(a, along, r_.clip, marks.data(), count, advances);
    else
        s_.DrawText(along, a, r_.clip, marks.data(), count, advances);
    // Alignment and font go back to what was saved, but the colour goes to Standard whatever it
    // was before, so a caller using another colour has to set it again.
    s_.SetTextAlign(previousAlign);
    s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    s_.SelectFont(previous);
}

// The side line of a run from start over length pixels along the line, then its box.
template <class Model>
void LineWalk<Model>::DrawSideLineAndBox(const compose::TextRun& run, int start, int length, bool box) {
    const uint32_t state = r_.carried->rangeState;
    // The Linemark setting governs the box as well as the side line, so turning it off drops both.
    if (!settings_.Linemark || (vertical_ && (state & RS::TateChuYoko))) return;
    const int code = (run.flags >> 11) & 0x1F;
    const int offset = Model::Truncate(row_.ascent * settings_.LinemarkAdjust / 100);
    if (run.flags & 0x100) {
        const double ratio = vertical_ ? r_.scale->deviceToBaseY : r_.scale->deviceToBaseX;
        // Codes come in pairs five apart: 1 and 6 are double, 2 and 7 dotted, 3 and 8 dashed.
        // Dotted and dashed pens are forced to width 1, because a plain GDI pen loses its pattern
        // when it is thicker.
        PenSpec pen{Colour(settings_.NormalColor.Linemark), gfx::PS_SOLID, Model::SideLinePen(ratio, zoom_)};
        if (code == 2 || code == 7) pen = {pen.colour, gfx::PS_DOT, 1};
        if (code == 3 || code == 8) pen = {pen.colour, gfx::PS_DASH, 1};
        pen.doubleLine = code == 1 || code == 6;
        // The geometry comes back as straight segments, a wavy polyline or both, and whichever
        // list is not empty is drawn with the same pen.
        const SideLine line =
            SideLineGeometry(vertical_, ratio, zoom_, code, row_.band, start, length, offset);
        if (!line.straight.empty())
            s_.DrawLines(pen, line.straight.data(), static_cast<int>(line.straight.size()));
        if (!line.wavy.empty()) s_.DrawPolyline(pen, line.wavy.data(), static_cast<int>(line.wavy.size()));
    }
    // The box needs the 0x400 flag and is left out inside warichu. It uses the same start, length
    // and offset as the side line, so the two stay aligned.
    if (box && (run.flags & 0x400) && !(state & RS::Warichu)) {
        const PenSpec pen{Colour(settings_.NormalColor.Rule), gfx::PS_SOLID,
                          Model::RulePen(r_.scale->deviceToBaseX, zoom_)};
        const std::vector<Segment> edges = BoxSegments(vertical_, row_.band, start, length, offset);
        s_.DrawLines(pen, edges.data(), static_cast<int>(edges.size()));
    }
}

// Draws the line-end or tab mark at the pen, sized by the ascent and average character width of
// the run's own font. It does not move the pen, and a run without a font set gets no mark.
template <class Model> void LineWalk<Model>::DrawMark(const compose::TextRun& run, bool lineEnd) {
    if (!run.fontSet) return;
    const fonts::FontSet& set = *run.fontSet;
    const int A = static_cast<int>(Metric(set, set.ascent, false));
    const int C = static_cast<int>(Metric(set, set.aveCharWidth, true));
    // a is the x and b the y of the mark's point. In a column the baseline gives x and the pen
    // gives y; in a row it is the other way round.
    const int a = static_cast<int>(vertical_ ? r_.area.right - r_.origin.x - baseline_ : r_.area.left - r_.origin.x + pen_);
    const int b = static_cast<int>(vertical_ ? r_.area.top - r_.origin.y + pen_ : r_.area.top - r_.origin.y + baseline_);
    if (lineEnd) {
        const auto segments = ReturnMarkSegments(vertical_, a, b, A, C);
        s_.DrawSegments(Colour(settings_.NormalColor.Return), segments.data(),
                        static_cast<int>(segments.size()));
    } else {
        const auto segments = TabMarkSegments(vertical_, a, b, A, C);
        s_.DrawSegments(Colour(settings_.NormalColor.Tab), segments.data(),
                        static_cast<int>(segments.size()));
    }
}


// Tries to handle a run as a picture. False means the run is not a picture note and the caller
// must treat it as something else; true means it is used up, even when no path was found in it or
// nothing was drawn.
template <class Model> bool LineWalk<Model>::TakeImageRun(const compose::TextRun& run, int count) {
    // The mask wants 0x200 set and 0x10 clear, so a run with both bits is not taken as a picture.
    if (!settings_.Picture || (run.flags & 0x210) != 0x200) return false;
    PictureRun picture;
    if (!ImageNotePath(text_.data(), count, r_.documentPath, picture.path)) return true;
    // The reader stands just past the run: one place per run, the same at every paint.
    picture.key = reader_ ? reader_->Position() : -1;
    picture.extent = run.space;
    // Drawing ahead and measuring passes only place a picture (its size from the header), never decode it.
    picture.lookAhead = r_.lookAhead || r_.pieces;
    ImageLineValues& l = picture.line;
    l.vertical = vertical_;
    l.floatModel = Model::kFloat;
    l.area = r_.area;
    l.origin = r_.origin;
    l.pen = pen_;
    l.topEdge = row_.topEdge;
    l.ascentEdge = row_.ascentEdge;
    l.descentEdge = row_.descentEdge;
    l.lowerEdge = row_.lowerEdge;
    l.hasText = row_.ext.visibleSum;
    l.position = r_.line->position;
    l.zoom = zoom_;
    ImagePlace place;
    const bool drawn = s_.DrawPicture(picture, place);
    // A picture moves the pen by its length along the line and joins the base text as the single
    // unit "は" with that length as its advance. restart_ is set before AppendBase so that the call
    // sees it.
    if (drawn) {
        pen_ += place.along;
        const Number length[1] = {static_cast<Number>(place.along)};
        restart_ = true;
        if (vertical_)
            AppendBase(u"は", length, 1, r_.area.right - r_.origin.x - baseline_, place.rect.top);
        else
            AppendBase(u"は", length, 1, place.rect.left, r_.area.top - r_.origin.y + baseline_);
    } else {
        // Nothing drawn: pen and segment stay, but a caption still finds where the picture would stand.
        place = PlaceImage(l, 0, 0, run.space);
    }
    // The record is filled in vertical writing only, which is also the only direction
    // DrawCaptionRange accepts. The caption starts at the picture's left and bottom: top 100 and
    // height 300 give a captionY of 400.
    if (vertical_ && r_.imageOut) {
        ImageRecord& rec = *r_.imageOut;
        rec.kind = 1;
        rec.left = place.rect.left;
        rec.top = place.rect.top;
        rec.width = place.rect.right - place.rect.left;
        rec.height = place.rect.bottom - place.rect.top;
        rec.captionX = rec.left;
        rec.captionY = rec.top + rec.height;
        if (rec.width <= 0) {
            // A caption under a picture that is not there stands as under one of the run's extent.
            const ImagePlace room = PlaceImage(l, run.space, run.space, run.space);
            rec.captionX = room.rect.left;
            rec.extent = room.rect.right - room.rect.left;
        }
    }
    return true;
}

// Follows a caption from its opening note to its closing note and returns true for the runs it
// uses up. It needs a picture record of kind 2 and keeps its own progress in one bit of the range
// state.
template <class Model> bool LineWalk<Model>::DrawCaptionRange(const compose::TextRun& run, int count) {
    ImageRecord* rec = r_.imageOut;
    if (!rec || rec->kind != 2 || !settings_.Picture || settings_.DisableCaption || !vertical_ ||
        !run.fontSet)
        return false;
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    // This is a reference into the carried state, so the caption bit outlives the call and the
    // next run knows that it is inside the caption.
    uint32_t& state = r_.carried->rangeState;
    constexpr uint32_t kCaption = 0x8;
    if (!(state & kCaption)) {
        // Outside a caption only an exact opening note is taken; other text goes back to the
        // caller.
        if (note != u"［＃キャプション］" && note != u"［＃ここからキャプション］") return false;
        state |= kCaption;
        return true;
    }
    if (note == u"［＃キャプション終わり］" || note == u"［＃ここでキャプション終わり］") {
        // Clearing the kind makes the first test fail from now on, so a later opening note is not
        // taken for the same picture again.
        rec->kind = 0;
        state &= ~kCaption;
        return true;
    }
    // A line end inside a caption goes back to the caller, and the bit stays set so the caption
    // can go on in the next line.
    if (run.flags & kRunLineEnd) return false;
    const std::u16string text = text::StripAnnotations(note, true);
    // The gap of 10 applies while drawing and is taken off again, so it does not add up over
    // several runs. From 400, two lines of height 20 are drawn at 410 and 430 and leave captionY
    // at 440.
    rec->captionY += 10;
    DrawCaptionText(*run.fontSet, text.data(), static_cast<int>(text.size()));
    rec->captionY -= 10;
    return true;
}

// Breaks the caption into lines no wider than the picture and draws them downwards from the
// record's caption position. captionY moves with each line, so the next run of the caption
// continues below this one.
template <class Model>
void LineWalk<Model>::DrawCaptionText(const fonts::FontSet& set, const char16_t* units, int n) {
    ImageRecord& rec = *r_.imageOut;
    // A picture of no width (a missing file) lends its caption the extent the run was given; with none
    // either, one unit a line would run off the page.
    const int32_t width = rec.width > 0 ? rec.width : rec.extent;
    if (n <= 0 || width <= 0) return;
    const Font font = VariantFont(set, fonts::Upright);
    const Font previous = s_.SelectFont(font);
    const uint32_t previousAlign = s_.SetTextAlign(gfx::TA_LEFT);
    s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    std::vector<Number> advances(static_cast<size_t>(n));
    MeasurePlain(units, n, advances.data());
    // The caption's lines break by whole pixels in both models.
    std::vector<int32_t> whole(advances.begin(), advances.end());
    // at is the first unit of the current line. x lives outside the loop because it is set by the
    // first line and reused by the later ones.
    int at = 0;
    Number x = 0;
    for (int piece : CaptionPieces(whole.data(), n, width)) {
        Number length = 0;
        for (int i = at; i < at + piece; ++i)
            length += advances[i];
        // Only the first line is centred, and the others start at the same x. With width 200, a
        // first line of 140 and captionX 50, x is 80.
        if (at == 0) x = (width - length) / 2 + rec.captionX;
        s_.DrawText(x, static_cast<Number>(rec.captionY), r_.clip, units + at, piece, advances.data() + at);
        rec.captionY += static_cast<int32_t>(Model::UprightHeight(set));
        at += piece;
    }
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
}


template <class Model> void LineWalk<Model>::DrawRunPieces(Number x, Number y, int count) {
    DrawLinkPieces(x, y, count);
}

// The run drawn piece by piece against the link ranges it meets; each inside piece is recorded.
template <class Model> void LineWalk<Model>::DrawLinkPieces(Number x, Number y, int count) {
    // Upright text in a vertical column is written along x.
    const bool horizontal = !vertical_ || uprightRun_;
    // A gaiji character is drawn for its note run, which never belongs to a link.
    if (current_ && (current_->flags & kRunMarkup)) {
        // The gaiji character is drawn whole and returns before the link cursor is touched, so a
        // link in progress goes on after it.
        s_.DrawText(x, y, r_.clip, text_.data(), count, advances_.data());
        return;
    }
    // These describe the part still to draw: column is its place in the line, from its index in
    // text_ and advances_, n its length, and extra its distance from the run's start. All four
    // must move together.
    int column = column_, n = count, from = 0;
    Number extra = 0;
    while (true) {
        SkipLinksBefore(column);
        // No link reaches into what is left, so it is drawn in one go.
        if (!linkCursor_ || n <= 0 || linkCursor_->start >= column + n) {
            s_.DrawText(horizontal ? x + extra : x, horizontal ? y : y + extra, r_.clip, text_.data() + from,
                        n, advances_.data() + from);
            return;
        }
        RunSplitOf<Number> split;
        split.horizontal = horizontal;
        split.runStart = column;
        split.runLength = n;
        split.rangeStart = linkCursor_->start;
        split.rangeLength = linkCursor_->length;
        // The band gives the extent across the line, while its starting edge is replaced by the
        // drawing position. That position already contains the pen, hence penIncluded below.
        split.piece = row_.band;
        if (horizontal)
            split.piece.left = static_cast<int32_t>(x);
        else
            split.piece.top = static_cast<int32_t>(y);
        split.advances = advances_.data();
        split.origin = r_.origin;
        split.firstAdvance = from;
        split.startOffset = extra;
        split.penIncluded = true;
        RunSegmentOf<Number> segments[3];
        const int k = SplitRunByRangeOf<Number>(split, segments);
        // Text behind a link is held back instead of drawn, because another link may begin inside
        // it. The loop then treats it as a new, shorter run.
        const bool held = k >= 2 && !segments[k - 1].inside && segments[k - 2].inside;
        for (int i = 0; i < (held ? k - 1 : k); ++i) {
            const RunSegmentOf<Number>& g = segments[i];
            const Number along = extra + g.offset;
            if (g.inside) {
                // The rectangle is recorded only while the gate is open and outside a pieces pass,
                // but the link colour applies either way.
                if (gate_.Open() && !r_.pieces) AppendMarkRect(*linkCursor_, g.rect);
                s_.SetTextColor(Colour(settings_.NormalColor.Hyperlink));
            }
            s_.DrawText(horizontal ? x + along : x, horizontal ? y : y + along, r_.clip,
                        text_.data() + from + g.start, g.length, advances_.data() + from + g.start);
            if (g.inside) {
                // Bit 0x10 of the kind asks for an underline, drawn from the same rectangle that
                // is recorded for the pointer.
                if (linkCursor_->kind & 0x10) {
                    const Segment under = LinkUnderline(horizontal, g.rect, r_.origin);
                    s_.DrawLines(PenSpec{Colour(settings_.NormalColor.Hyperlink), gfx::PS_SOLID, 2}, &under,
                                 1);
                }
                s_.SetTextColor(Colour(settings_.NormalColor.Standard));
            }
        }
        // Without held text the run is finished. The cursor stays on its link, which may continue
        // in the next run.
        if (!held) return;
        const RunSegmentOf<Number>& rest = segments[k - 1];
        // A run of 10 at column 5 with a link of 3 at column 8 splits into 3, 3 and 4 units. The
        // rest begins at 6, so column becomes 11, from becomes 6 and n becomes 4.
        column += rest.start;
        from += rest.start;
        n = rest.length;
        extra += rest.offset;
        linkCursor_ = linkCursor_->next.get();
    }
}


} // namespace render::walk
