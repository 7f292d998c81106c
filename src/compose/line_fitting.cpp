/*
 * Breaks a line of measured cells into rows by walking them with a running pen position, writing
 * each row's number, its break flag and its slack (the room left over) back into the cells.
 * ConvertParagraphMetrics has to run first for a formatted paragraph, because the fit reads the
 * converted indents and the tab stops it leaves behind. Run then adds one cell at a time and hands
 * over to Overflow when the row passes the line limit, or to CharFit when it passes the counted
 * length. A moved break sends the walk back to an earlier cell, so some cells are fitted twice.
 * Indents, raises and box extents live in FitState's references and carry over into the next call.
 */
#include "compose/line_fitting.h"

#include <algorithm>
#include <cmath>

#include "compose/cell_rules.h"
#include "compose/kinsoku.h"
#include "compose/measure_cells.h"
#include "compose/paragraph_format.h"
#include "platform/chartype/chartype.h"

namespace compose {
namespace {

namespace F = CharCellFlags;
namespace St = CharCellStyle;
namespace LS = LayoutState;
namespace RS = RangeState;

constexpr uint32_t kSmallSide = St::SmallRight | St::SmallLeft;
// The flags a break can leave on a cell. They are cleared together when a raise note replaces the
// break that FindWordBreak chose.
constexpr uint32_t kBreakFlags = F::BreakAfter | F::BreakBeforeSpaces | F::SpacesEnd;

bool Visible(const CharCell& c) {
    return c.advance != 0;
}
// Such a cell belongs to the one before it, so the searches for the next row's first cell pass
// over it.
bool Attached(const CharCell& c) {
    return (c.flags & (F::KaeriTen | F::Okurigana)) || (c.styleFlags & kSmallSide);
}
bool IsLineEnd(char16_t u) {
    return u == u'\r' || u == u'\n';
}
// Slacks and box extents are 16-bit, so a value is cut towards zero and held in range: -3.9 gives
// -3 and 40000.7 gives 32767 instead of wrapping to a negative number.
int16_t Trunc16(double v) {
    return static_cast<int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// Unit 0 is centimetres, 1 inches and 2 multiples of charCm, the character width in centimetres.
// Two characters of 0.5 cm give 1 cm, or about 0.39 inches. The target is taken to be 0 or 1.
double ConvertLength(double value, int16_t from, int16_t to, double charCm) {
    if (from == 2) return value * (to == 0 ? charCm : charCm / 2.54);
    if (from == to) return value;
    return from == 0 ? value / 2.54 : value * 2.54;
}

} // namespace

float LengthToPixelsX(const settings::ScaleContext& sc, int16_t unit, double length) {
    return unit == 0 ? settings::CentimetersToPixelsXF(sc, length) : settings::InchesToPixelsXF(sc, length);
}

void ConvertParagraphMetrics(DisplayLine& line, TabStopList& tabs, const CellArray& cells, int16_t unit,
                             const settings::ScaleContext& sc, double lineLength,
                             const fonts::FontSetList& fontSets) {
    // Cleared before the early return, so a line without a paragraph format does not keep the
    // stops of the line before.
    tabs.count = 0;
    ParagraphFormat* pf = line.paragraphFormat;
    if (!pf) return;
    // Lengths counted in characters use the font of the line's first cell, else the current set.
    // With neither, the width is 0 and those lengths become 0.
    const fonts::FontSet* set = fonts::FontSetByKey(fontSets, cells[0].fontKey);
    if (!set) set = fontSets.current;
    const double c = set ? set->aveCharWidth : 0;
    pf->lineFirstLineIndent = ConvertLength(pf->firstLineIndent, pf->indentUnit, unit, c);
    pf->lineFollowingIndent = ConvertLength(pf->followingIndent, pf->indentUnit, unit, c);
    pf->lineEndIndent = ConvertLength(pf->endIndent, pf->indentUnit, unit, c);
    pf->lineTabWidth = ConvertLength(pf->tabWidth, pf->tabUnit, unit, c);
    // A stored count outside 0..64 must not run past the paragraph's arrays.
    const int stops = std::clamp<int>(pf->tabStopCount, 0, kMaxTabStops);
    for (int k = 0; k < stops; ++k) {
        tabs.kind[k] = pf->tabStopKind[k];
        tabs.extra[k] = pf->tabStopExtra[k];
        tabs.position[k] = pf->tabStopPosition[k];
    }
    tabs.count = static_cast<int16_t>(stops);
    const double lpos = pf->lineFollowingIndent;
    // The indent of the following rows also acts as a left stop, so a tab in a hanging first row
    // can line up with the rows below. It is inserted in ascending order, which ApplyTabStops
    // relies on: stops 2 and 5 with an indent of 3 become 2, 3, 5.
    if (lpos > 0 && tabs.count < kMaxLineTabStops) {
        int at = 0;
        while (at < tabs.count && tabs.position[at] <= lpos)
            ++at;
        for (int k = tabs.count; k > at; --k) {
            tabs.kind[k] = tabs.kind[k - 1];
            tabs.extra[k] = tabs.extra[k - 1];
            tabs.position[k] = tabs.position[k - 1];
        }
        tabs.kind[at] = 1;
        tabs.extra[at] = 0;
        tabs.position[at] = lpos;
        ++tabs.count;
    }
    const double end = lineLength - pf->lineEndIndent;
    // A width below one pixel would take end ÷ width steps to pass the stops: the default width serves.
    double width = pf->lineTabWidth;
    if (width > 0 && LengthToPixelsX(sc, unit, width) < 1)
        width = ConvertLength(kDefaultTabWidth, kDefaultTabUnit, unit, c);
    // The finite test matters because an infinite width would add a stop at infinity.
    if (end > 0 && width > 0 && std::isfinite(width)) {
        // Far past the start, the steps begin at the last multiple of the width not past the last stop.
        double x = 0;
        const double last = tabs.count > 0 ? tabs.position[tabs.count - 1] : 0;
        if (last / width > kMaxLineTabStops) x = std::floor(last / width) * width;
        while (tabs.count < kMaxLineTabStops && x < end) {
            x += width;
            // Evenly spaced stops begin past the last stop set so far. With that stop at 3, a
            // width of 2 and an end of 7, the step to 2 is skipped and 4, 6 and 8 are added; the
            // last may lie past the end because x is tested before the step.
            if (tabs.count == 0 || x > tabs.position[tabs.count - 1]) {
                tabs.kind[tabs.count] = 1;
                tabs.extra[tabs.count] = 0;
                tabs.position[tabs.count] = x;
                ++tabs.count;
            }
        }
    }
}

int16_t ApplyTabStops(const WorkBuffer& buffer, float x, int tabIndex, CellArray& cells, int16_t firstStop,
                      const TabStopList& tabs, const settings::ScaleContext& sc, int16_t unit, int count) {
    for (int k = std::max<int>(firstStop, 0); k < tabs.count; ++k) {
        const float pos = LengthToPixelsX(sc, unit, tabs.position[k]);
        // A stop exactly at the pen is passed over too, so a tab that reaches a stop moves forward
        // by more than zero.
        if (pos <= x) continue;
        const float d = pos - x;
        CharCell& t = cells[tabIndex];
        const uint8_t kind = tabs.kind[k];
        if (kind == 1) {
            t.advance = d;
        } else if (kind >= 2 && kind <= 4) {
            // Right, centre and decimal stops need the width of the text after the tab, up to the
            // next tab, line end or cell without flags. For a decimal stop the sum ends before the
            // point, which puts the point itself on the stop.
            float sum = 0;
            for (int i = tabIndex + 1; i < count; ++i) {
                const char16_t u = buffer[i];
                if (u == u'\t' || IsLineEnd(u) || cells[i].flags == 0) break;
                if (kind == 4 && u == u'.') break;
                sum += cells[i].advance;
                // The second cell of a cluster is added with its first, without being tested as an
                // end of the text.
                if ((cells[i].flags & F::ClusterStart) && i + 1 < count) sum += cells[++i].advance;
            }
            // With the stop 100 pixels ahead and 60 pixels of text, a right stop gives the tab 40
            // and a centre stop 70. Text wider than the gap would give a negative advance, so the
            // tab shrinks to 0 and the text starts at the pen.
            const float a = kind == 3 ? d - sum * 0.5f : d - sum;
            t.advance = a < 0 ? 0 : a;
        }
        return static_cast<int16_t>(k + 1);
    }
    return tabs.count;
}

int FindRubyBaseStart(char16_t bracket, const WorkBuffer& buffer, int* index, CellArray& cells,
                      const settings::WindowSettings& ws) {
    if (bracket != u'《') return 0;
    const int i = *index;
    if (i < 1) return 0;
    int stop = -1; // the cell before the base
    int explicitStart = -1;
    int attachedLimit = -1;
    bool passedVisible = false;
    // Walks back from the bracket to the cell before the base. An earlier ruby's end, a note with
    // visible text after it, the end of a warichu, a distance of more than one row or an explicit
    // ｜ ends the search.
    for (int k = i - 1; k >= 0; --k) {
        const CharCell& c = cells[k];
        if ((c.flags & F::GroupEnd) && buffer[k] == u'》') {
            stop = k;
            break;
        }
        if ((c.styleFlags & St::UnknownNote) && passedVisible) {
            stop = k;
            break;
        }
        if (cells[i - 1].row - c.row > 1 || (c.styleFlags & St::WarichuEnd)) {
            stop = k;
            break;
        }
        if (buffer[k] == u'｜') {
            explicitStart = k;
            stop = k;
            break;
        }
        if (attachedLimit < 0 && Attached(c)) attachedLimit = k;
        if (Visible(c)) passedVisible = true;
    }
    // Without a ｜ the base cannot reach back over an attached cell, so it begins after the nearest
    // one.
    if (explicitStart < 0 && attachedLimit >= 0) stop = std::max(stop, attachedLimit);
    const int first = stop + 1;
    if (first >= i) return 0;
    // Only the cells from the base's first on are classified below.
    std::array<uint16_t, kCellCapacity> types;
    platform::GetStringTypeCtype3(buffer.data() + first, i - first, types.data() + first);
    int lastVisible = -1;
    // The first cell is left out of this search: a base whose one visible cell is its first has no
    // inside where a row could break.
    for (int k = i - 1; k > first; --k) {
        if (!(cells[k].flags & F::Hidden)) {
            lastVisible = k;
            break;
        }
    }
    if (lastVisible < 0) return 0;
    uint16_t pending = 0;
    const int d = ClassifyCharacterType(buffer.data(), types.data(), lastVisible, pending);
    if (d == 0) return 0;
    // k becomes the last cell of a row that ends inside the base, the earliest such row if there
    // are several, and l the cell before the base. Without a ｜ the base also ends where the
    // character type changes, so kana before a kanji base stay out of it.
    int k = -1;
    int l = first - 1;
    for (int m = lastVisible - 1; m >= first; --m) {
        if (cells[m].row != cells[m + 1].row) k = m;
        if (cells[m].flags & F::Hidden) continue;
        uint16_t p2 = pending;
        if (explicitStart < 0 && ClassifyCharacterType(buffer.data(), types.data(), m, p2) != d) {
            l = m;
            break;
        }
    }
    if (k < 0 || l <= 0) return 0;
    // The hidden ｜ moves to the next row with its base, and so does a character before it that may
    // not end a row.
    if (buffer[l] == u'｜' && (cells[l].flags & F::Hidden)) --l;
    if (ws.KinsokuCheck == 1 && l >= 0 && !(cells[l].flags & F::Hidden) &&
        InKinsokuList(ws.KinsokuB, buffer[l]))
        --l;
    // Nothing to move when the row already ends just before the base.
    if (l < 0 || l == k || (cells[l].flags & F::BreakAfter)) return 0;
    // The old row loses the cells from l + 1 to k, so their advances are added to its slack: a
    // slack of 5 with two moved cells of 20 becomes 45. The caller must fit again from *index,
    // since the moved cells still carry their old row number.
    float moved = 0;
    for (int m = l + 1; m <= k; ++m) {
        moved += cells[m].advance;
        cells[m].flags &= ~F::BreakAfter;
    }
    cells[l].slack = Trunc16(cells[k].slack + moved);
    cells[k].slack = 0;
    cells[l].flags |= F::BreakAfter;
    *index = l + 1;
    return 1;
}

namespace {

// Holds the state of one fit. p_ is the pen, Z_ the row limit and r_ the current row, all in terms
// of the row begun at rowFirst_; the counts F_, W_ and N_ are in characters and become pixels
// through CharUnit.
class Fitter {
public:
    Fitter(DisplayLine& line, MeasureBackend& backend, const WorkBuffer& buffer, int n, CellArray& cells,
           const TabStopList& tabs, const fonts::FontSetList& fontSets, const settings::ScaleContext& sc,
           int16_t unit, double extentLeft, double areaExtent, double lineLength,
           const settings::WindowSettings& ws, FitState st, float factor)
        : line_(line), backend_(backend), buf_(buffer), n_(n), cells_(cells), tabs_(tabs),
          fontSets_(fontSets), sc_(sc), unit_(unit), extentLeft_(extentLeft), areaExtent_(areaExtent),
          lineLength_(lineLength), ws_(ws), st_(st), factor_(factor) {}

    void Run();

private:
    float Px(double v) const { return LengthToPixelsX(sc_, unit_, v); }
    float CharUnit(int cell);
    void StartRow(int first);
    void UpdateBoxAtFirstVisible();
    void UpdateBoxAfterBreak(int result, int nextFirst, bool paragraphEnd, int c);
    void ScaleImage(int i);
    int Overflow(int i, int& next);
    int CharFit(int i, int& next);
    void ParagraphEnd(int c);
    void TextEnd();

    DisplayLine& line_;
    MeasureBackend& backend_;
    const WorkBuffer& buf_;
    const int n_;
    CellArray& cells_;
    const TabStopList& tabs_;
    const fonts::FontSetList& fontSets_;
    const settings::ScaleContext& sc_;
    const int16_t unit_;
    const double extentLeft_, areaExtent_, lineLength_;
    const settings::WindowSettings& ws_;
    FitState st_;
    const float factor_;

    const ParagraphFormat* pf_ = nullptr;
    bool aozora_ = false;
    float Z_ = 0;
    int F_ = 0, W_ = 0, N_ = 0, K_ = 0;
    int r_ = 0;
    // Looked at when the line end or the end of the text comes right after a break, because r_ and
    // p_ then already describe the next row. The value 3 is CharFit's result.
    int pending_ = 0; // 0 fit, else the last break's result
    float p_ = 0, rowStartOffset_ = 0;
    // H_ is the room taken by one-line indents and raises. E_ takes back the block indent or raise
    // that StartRow put into p_ where a one-line note replaces it. I_ and R_ are those block
    // amounts in pixels, S_ is in characters and U_ is the character width used for counting.
    float H_ = 0, E_ = 0, I_ = 0, R_ = 0, S_ = 0, U_ = 0;
    bool indentMark_ = false, raiseMark_ = false, noteApplied_ = false, visibleMark_ = false;
    float raisePos_ = 0;
    int raiseCell_ = -1;
    // The last note and image already handled. They keep a cell that is fitted again from adding
    // its raise or scaling its picture twice.
    int lastNote_ = -1, lastImage_ = -1;
    int rowFirst_ = 0;
    int16_t stop_ = 0;
    float charUnit_ = -1;
};

// One character is the advance of あ in the base font, or in the font of the current size step,
// plus the set's spacing. The first result is kept for the whole fit, so every indent and count
// uses the same unit even if the font changes later in the line.
float Fitter::CharUnit(int cell) {
    if (charUnit_ >= 0) return charUnit_;
    fonts::FontSet* set = fonts::FontSetByKey(fontSets_, cells_[cell].fontKey);
    if (!set) set = fontSets_.current;
    if (!set) return charUnit_ = 0;
    const uint32_t rs = st_.rangeState;
    const int step = static_cast<int>((rs >> RS::StepShift) & 0xF);
    const bool bold = rs & RS::Bold, larger = rs & RS::Larger, smaller = rs & RS::Smaller;
    const bool dwrite = MeasuresWithFlowLayouts(ws_, set);
    int family = -1;
    if (bold && larger)
        family = fonts::LargerSub;
    else if (bold && smaller)
        family = fonts::SmallerSub;
    else if (larger)
        family = fonts::LargerMain;
    else if (smaller)
        family = fonts::SmallerMain;
    const int s = std::min(step, fonts::kFontStepCount - 1);
    const char16_t a = u'あ';
    float w = 0;
    if (dwrite) {
        fonts::FlowLayout* layout = set->dwVariants[fonts::Base].layout.Get();
        if (family >= 0) {
            // The slot is a reference, so the layout is read from it again after a missing one has
            // been built.
            auto& slot = set->DWriteSteps(static_cast<fonts::FontStepFamily>(family)).layouts[s];
            if (!slot)
                backend_.BuildDWriteStep(*set, static_cast<fonts::FontStepFamily>(family), s, sc_, factor_);
            layout = slot.Get();
        }
        float adv = 0;
        int32_t glyph = 0;
        w = MeasureRunWidthDWrite(backend_, &a, layout, &adv, &glyph, 1, factor_, false);
    } else {
        fonts::GdiFontHandle font = set->gdiFonts[fonts::Base];
        if (family >= 0) {
            auto& slot = set->StepFont(static_cast<fonts::FontStepFamily>(family), s);
            if (!slot) backend_.BuildGdiStep(*set, static_cast<fonts::FontStepFamily>(family), s);
            font = slot;
        }
        int32_t dx = 0;
        backend_.GdiExtents(font, &a, 1, &dx);
        w = static_cast<float>(dx);
    }
    return charUnit_ = static_cast<float>(set->Spacing) + w;
}

void Fitter::StartRow(int first) {
    rowFirst_ = first;
    const bool following = r_ > 0 || (line_.lineFlags & kLineContinuesParagraph);
    float start = pf_ ? Px(following ? pf_->lineFollowingIndent : pf_->lineFirstLineIndent) : 0;
    if (st_.layoutState & LS::BlockIndent) {
        I_ = CharUnit(first < n_ ? first : 0) * static_cast<float>(following ? W_ : F_);
        start += I_;
        // S_ keeps the counted edge in place when the first row has a different indent. With F_ =
        // 3, W_ = 1 and N_ = 20, the first row may reach (20 - 2) + 3 = 21 characters and the
        // later ones 20 + 1 = 21.
        S_ = (r_ == 0) ? static_cast<float>(F_ - W_) : 0;
    }
    if (st_.layoutState & LS::BlockRaise) {
        R_ = CharUnit(first < n_ ? first : 0) * static_cast<float>(K_);
        start += R_;
    }
    rowStartOffset_ = start;
    p_ = start;
    // The pen is back at the row start, so tabs must look through the stops from the first again.
    stop_ = 0;
}

bool InBox(uint32_t rs) {
    return rs & (RS::BlockBox | RS::BlockBoxEnds);
}

// Records the edge that is already known when the row's first visible cell arrives: the far edge
// for a raised block, else the start. The opposite edge waits for UpdateBoxAfterBreak.
void Fitter::UpdateBoxAtFirstVisible() {
    if (!InBox(st_.rangeState)) return;
    st_.rangeState |= RS::BoxExtentsUpdated;
    if (st_.layoutState & LS::BlockRaise)
        st_.boxMax = std::max<int16_t>(st_.boxMax, Trunc16(Z_ - R_));
    else
        st_.boxMin = std::min<int16_t>(st_.boxMin, Trunc16(p_));
}

void Fitter::UpdateBoxAfterBreak(int result, int nextFirst, bool paragraphEnd, int c) {
    if (!aozora_ || !InBox(st_.rangeState)) return;
    st_.rangeState |= RS::BoxExtentsUpdated;
    const bool raise = st_.layoutState & LS::BlockRaise;
    if (!paragraphEnd && result == kBreakMade) {
        if (!visibleMark_) return;
        // The break may lie several cells back, so its slack is read from the nearest flagged
        // cell. In a raised block the slack is the empty room at the row's start, so it becomes
        // boxMin. Otherwise text ends at Z_ less the slack, 370 for a limit of 400 and a slack of
        // 30, while a justified row reaches Z_ itself.
        int k = std::min(nextFirst, n_ - 1);
        while (k > 0 && !(cells_[k].flags & (F::BreakAfter | F::BreakBeforeSpaces)))
            --k;
        if (raise)
            st_.boxMin = std::min<int16_t>(st_.boxMin, cells_[k].slack);
        else if (pf_ && pf_->alignment == AlignJustify)
            st_.boxMax = std::max<int16_t>(st_.boxMax, Trunc16(Z_));
        else
            st_.boxMax = std::max<int16_t>(st_.boxMax, Trunc16(Z_ - cells_[k].slack));
        return;
    }
    if (indentMark_) st_.boxMin = std::min<int16_t>(st_.boxMin, Trunc16(H_));
    if (N_ > 0) {
        if (U_ != 0) {
            const float v = std::min((static_cast<float>(N_) - S_) * U_ + I_ - H_, Z_);
            st_.boxMax = std::max<int16_t>(st_.boxMax, Trunc16(v));
        }
    } else if (raiseMark_) {
        st_.boxMax = std::max<int16_t>(st_.boxMax, Trunc16(Z_ - H_));
    }
    if (!paragraphEnd) {
        if (raise)
            st_.boxMin = std::min<int16_t>(st_.boxMin, Trunc16(Z_ - p_));
        else
            st_.boxMax = std::max<int16_t>(st_.boxMax, Trunc16(p_));
        return;
    }
    if (raise) {
        // A line end in the first cell means an empty paragraph. No visible cell has set the first
        // edge, so both are set here.
        if (c == 0) st_.boxMax = std::max<int16_t>(st_.boxMax, Trunc16(Z_ - R_));
        st_.boxMin = std::min<int16_t>(st_.boxMin, Trunc16(Z_ - p_));
    } else {
        st_.boxMax = std::max<int16_t>(st_.boxMax, Trunc16(p_ - E_ + H_));
        if (c == 0) st_.boxMin = std::min<int16_t>(st_.boxMin, Trunc16(p_ - E_));
    }
}

void Fitter::ScaleImage(int i) {
    CharCell& c = cells_[i];
    const float lf = Px(lineLength_);
    const float fr = static_cast<float>(settings::RoundHalfAwayFromZero(Px(extentLeft_)));
    const float fa = static_cast<float>(settings::RoundHalfAwayFromZero(Px(areaExtent_)));
    float length = c.advance, thick = static_cast<float>(c.value);
    // The resolution factors are applied once per image, but the limits below are tested again on
    // every pass. In a vertical font set the line runs down the page, so the two axes change
    // places.
    if (ws_.PictScaling == 1 && i > lastImage_) {
        fonts::FontSet* set = fonts::FontSetByKey(fontSets_, c.fontKey);
        const bool vertical = set && fonts::IsVerticalFontSet(*set);
        const double fy = sc_.conversionDpiY / sc_.baseDpiY, fx = sc_.conversionDpiX / sc_.baseDpiX;
        length = static_cast<float>(length * (vertical ? fy : fx));
        thick = static_cast<float>(thick * (vertical ? fx : fy));
    }
    lastImage_ = std::max(lastImage_, i);
    // Once an image has been met, cells are fitted against the full line length, without the
    // paragraph's end indent.
    Z_ = lf;
    // Thickness shrinks in proportion: an 800 by 600 picture on a line of 400 becomes 400 by 300.
    if (length > lf && length > 0) {
        thick = std::trunc(std::trunc(thick * lf) / length);
        length = lf;
    }
    if (thick > fr && thick > 0) {
        // A picture that is slightly too thick for the room left is reduced to 85 percent:
        // thickness 100 with 90 left becomes 85. Failing that, it shrinks to the room left if that
        // is at least 85 percent of the whole area, or to the area if it is thicker than that. In
        // the remaining case it keeps its size.
        if (fr >= thick * 0.85f) {
            length = std::trunc(length * 0.85f);
            thick = std::trunc(thick * 0.85f);
        } else if (fr >= fa * 0.85f) {
            length = fr * length / thick;
            thick = fr;
        } else if (fa < thick) {
            length = fa * length / thick;
            thick = fa;
        }
    }
    c.advance = length;
    c.value = static_cast<uint16_t>(std::clamp(thick, 0.0f, 65535.0f));
}

int Fitter::Overflow(int i, int& next) {
    // A first cell wider than the row has nowhere better to go, so it stays, together with the
    // attached and zero-width cells after it. This gives each row at least one cell and keeps the
    // walk moving.
    if (i == rowFirst_) {
        int last = i;
        for (int k = i + 1; k < n_; ++k) {
            if ((cells_[k].flags & F::ClusterStart) || IsLineEnd(buf_[k])) break;
            if (Visible(cells_[k]) && !Attached(cells_[k])) break;
            cells_[k].row = static_cast<int16_t>(r_);
            cells_[k].slack = 0;
            last = k;
        }
        cells_[last].flags |= F::BreakAfter;
        cells_[last].slack = 0;
        next = last + 1;
        return kBreakMade;
    }
    if (ws_.Wordwrap == 1) {
        // Position and limit are the two sides of Run's overflow test, rearranged so that the
        // notes' room comes off the limit.
        int16_t cand = static_cast<int16_t>(i);
        int result = FindWordBreak(buf_, static_cast<int16_t>(n_), p_ - E_, Z_ - H_ + R_, &cand,
                                   static_cast<int16_t>(rowFirst_), cells_, ws_);
        if (result == kBreakNone) {
            next = cand + 1;
            return kBreakNone;
        }
        next = cand;
        // When a raise note lies before the chosen break, the row ends right after the note
        // instead and the raised text moves down whole. The flags left by FindWordBreak must go,
        // or the row would have two breaks. Clearing raiseMark_ stops the same note from moving a
        // second break.
        if (raiseMark_ && raiseCell_ >= 0 && raiseCell_ < next) {
            for (int k = raiseCell_ + 1; k <= std::min(next, n_ - 1); ++k)
                cells_[k].flags &= ~kBreakFlags;
            cells_[raiseCell_].flags |= F::BreakAfter;
            cells_[raiseCell_].slack = Trunc16(Z_ - raisePos_);
            next = raiseCell_ + 1;
            raiseMark_ = false;
            result = kBreakMade;
        }
        return result;
    }
    const float before = p_ - cells_[i].advance;
    auto breakAt = [&](int k, int16_t slack, int nextFirst) {
        cells_[k].flags |= F::BreakAfter;
        cells_[k].slack = slack;
        next = nextFirst;
    };
    // A cluster is not split: it goes to the next row whole, or stays when it begins this row or
    // its start is not found in it.
    if (cells_[i].flags & F::ClusterEnd) {
        int s = i;
        while (s >= rowFirst_ && !(cells_[s].flags & F::ClusterStart))
            --s;
        if (s < rowFirst_ || s == rowFirst_)
            breakAt(i, 0, i + 1);
        else
            breakAt(s - 1, Trunc16(Z_ - before + R_), s);
    } else if (buf_[i] == 0x3099 || buf_[i] == 0x309A || buf_[i] == 0x0E33) {
        if (i < 2)
            breakAt(i, 0, i + 1);
        else
            breakAt(i - 2, Trunc16(Z_ - before + R_), i - 1);
    } else if (const int run = SplitLeaderRunStart(buf_, cells_, i, rowFirst_); run >= 0) {
        // The leader run goes to the next row whole.
        float end = before;
        // The run's cells leave the row, so their advances come off the pen position before the
        // slack is worked out.
        for (int k = run; k < i; ++k)
            end -= cells_[k].advance;
        breakAt(run - 1, Trunc16(Z_ - end + R_), run);
    } else {
        breakAt(i - 1, Trunc16(Z_ - before + R_), i);
    }
    return kBreakMade;
}

int Fitter::CharFit(int i, int& next) {
    if (U_ == 0) U_ = CharUnit(i);
    // The counted limit is reached before the line limit here. The margin of 0.01 keeps rounding
    // in the summed advances from ending a row that holds exactly N_ characters.
    if (!(p_ > (static_cast<float>(N_) - S_) * U_ + 0.01f + I_ + R_)) return 0;
    const int j = i > 0 ? i - 1 : i;
    int nn = -1;
    // Finds the cell that would begin the next row. Zero-width and attached cells passed on the
    // way stay in the row of j, the last cell within the count.
    for (int k = j + 1; k < n_; ++k) {
        const CharCell& c = cells_[k];
        if ((c.flags & F::ClusterStart) || IsLineEnd(buf_[k]) || (Visible(c) && !Attached(c))) {
            nn = k;
            break;
        }
        cells_[k].row = cells_[j].row;
        cells_[k].slack = 0;
    }
    const bool tn = nn >= 0 && InKinsokuList(ws_.KinsokuT, buf_[nn]);
    const bool hn = nn >= 0 && InKinsokuList(ws_.KinsokuH, buf_[nn]);
    const bool bj = InKinsokuList(ws_.KinsokuB, buf_[j]);
    const bool zeroSlack = pf_ && pf_->alignment == AlignJustify && !(st_.layoutState & LS::BlockRaise);
    auto slackOf = [&](float v) { return zeroSlack ? int16_t{0} : Trunc16(v); };
    // A character that may not start a row but may hang stays here, one past the count.
    if (tn && hn) {
        cells_[nn].flags |= F::BreakAfter;
        p_ -= cells_[nn].advance;
        cells_[nn].slack = slackOf(Z_ - p_ + R_);
        next = nn + 1;
    } else if (j < 1 || (!bj && !tn)) {
        const int last = nn >= 0 ? nn - 1 : n_ - 1;
        cells_[last].flags |= F::BreakAfter;
        if (j + 1 < n_) p_ -= cells_[j + 1].advance;
        cells_[last].slack = slackOf(Z_ - p_ + R_);
        next = nn >= 0 ? nn : n_;
    } else {
        // Cell j moves down as well, because it may not end a row or the cell after it may not
        // start one. With 20 counted cells and a full stop in cell 20 that may not hang, the row
        // ends after cell 18 and the next begins with 19.
        cells_[j - 1].flags |= F::BreakAfter;
        cells_[j - 1].slack = slackOf(Z_ - (p_ - cells_[j].advance) + R_);
        next = j;
    }
    // The counted row does not split a leader run either: it ends before the run.
    if (const int run = next < n_ ? SplitLeaderRunStart(buf_, cells_, next, rowFirst_) : -1; run >= 0) {
        // The break moves from next - 1 to run - 1, and the advances of the run's cells are added
        // to the slack already stored.
        CharCell& flagged = cells_[next - 1];
        float room = flagged.slack;
        for (int k = run; k < next; ++k)
            room += cells_[k].advance;
        flagged.flags &= ~F::BreakAfter;
        flagged.slack = 0;
        cells_[run - 1].flags |= F::BreakAfter;
        cells_[run - 1].slack = zeroSlack ? int16_t{0} : Trunc16(room);
        next = run;
    }
    // Differs from the results in kinsoku.h, so ParagraphEnd and TextEnd can tell a counted break
    // and leave the last slack at 0.
    return 3;
}

void Fitter::ParagraphEnd(int c) {
    CharCell& cell = cells_[c];
    // After a break r_ already names the next row, but a line end right behind the break still
    // belongs to the row just closed.
    cell.row = static_cast<int16_t>(pending_ == 0 ? r_ : std::max(r_ - 1, 0));
    // The line end becomes the row's last cell, so the flag and slack of the hanging character
    // pass to it.
    if (pending_ == kBreakHanging && c > 0) {
        cell.flags |= F::BreakAfter;
        cell.slack = cells_[c - 1].slack;
        cells_[c - 1].flags &= ~F::BreakAfter;
        cells_[c - 1].slack = 0;
        return;
    }
    if (pending_ == 3) {
        cell.slack = 0;
        return;
    }
    const int16_t m = Trunc16(Z_ - (p_ - E_) - H_ + R_);
    cell.slack = m < 0 ? int16_t{0} : m;
    // A carried word of 256 or more means a one-line raise, which counts from the counted edge and
    // not from the line's end. With Z_ = 400 and 15 characters of 20 pixels, the 100 pixels beyond
    // the count come off the slack.
    if (N_ > 0 && U_ != 0 && st_.carriedWord >= 256) {
        const int16_t d = Trunc16(Z_ - ((static_cast<float>(N_) - S_) * U_ + I_));
        if (d > 0) cell.slack = static_cast<int16_t>(cell.slack - d);
    }
    if (visibleMark_ || c == 0) UpdateBoxAfterBreak(0, c, true, c);
}

// Closes a text that runs out without a line end. The last cell gets the slack, and a negative
// remainder becomes 0 except after a hanging break with Oikomigumi.
void Fitter::TextEnd() {
    CharCell& last = cells_[n_ - 1];
    int16_t m = Trunc16(Z_ - (p_ - E_) - H_ + R_);
    if (pending_ == kBreakHanging) {
        if (ws_.Oikomigumi != 1) m = 0;
        last.slack = m;
        return;
    }
    if (pending_ == 3 || m <= 0) {
        last.slack = 0;
        return;
    }
    if (N_ > 0 && U_ != 0 && st_.carriedWord >= 256) {
        const int16_t d = Trunc16(Z_ - ((static_cast<float>(N_) - S_) * U_ + I_));
        if (d > 0) m = static_cast<int16_t>(m - d);
    }
    last.slack = m;
}

void Fitter::Run() {
    pf_ = line_.paragraphFormat;
    aozora_ = ws_.Aozora == 1;
    Z_ = Px(lineLength_ - (pf_ ? pf_->lineEndIndent : 0));
    F_ = static_cast<int>((st_.layoutState >> LS::FirstIndentShift) & 0x1F);
    W_ = static_cast<int>((st_.layoutState >> LS::WrapIndentShift) & 0x1F);
    N_ = static_cast<int>((st_.layoutState >> LS::LineLengthShift) & 0x3F);
    K_ = st_.paragraphFlags & ParagraphFlags::RaiseMask;
    StartRow(0);
    int i = 0;
    while (i < n_) {
        CharCell& c = cells_[i];
        const char16_t u = buf_[i];
        if (u == u'\t') {
            stop_ = ApplyTabStops(buf_, p_, i, cells_, stop_, tabs_, sc_, unit_, n_);
            c.row = static_cast<int16_t>(r_);
            c.slack = Trunc16(c.advance);
        } else if (IsLineEnd(u)) {
            // The fit ends at the first line end; cells behind it are not touched.
            ParagraphEnd(i);
            return;
        } else {
            if (aozora_) {
                if (c.flags & F::InlineImage) {
                    ScaleImage(i);
                } else if ((c.flags & (F::LineIndent | F::LineRaise)) && i > lastNote_) {
                    lastNote_ = i;
                    const float a = static_cast<float>(c.value) * CharUnit(i);
                    if (c.flags & F::LineIndent) {
                        // An indent sets H_, while a raise adds to it, so both can hold on one
                        // line. The carried word keeps the indent in its low byte and the raise
                        // plus one in its high byte, which tells a raise of 0 from none: indent 2
                        // and raise 3 give 2 + 4 * 256 = 1026.
                        H_ = static_cast<float>(Trunc16(a));
                        st_.carriedWord = static_cast<uint16_t>(c.value & 0xFF);
                        indentMark_ = true;
                    } else {
                        H_ += static_cast<float>(Trunc16(a));
                        st_.carriedWord =
                            static_cast<uint16_t>((st_.carriedWord & 0xFF) | (((c.value + 1) & 0xFF) << 8));
                        raiseMark_ = true;
                        raisePos_ = p_;
                        raiseCell_ = i;
                    }
                    E_ = ((st_.layoutState & LS::BlockIndent) && indentMark_ ? I_ : 0) +
                         ((st_.layoutState & LS::BlockRaise) && raiseMark_ ? R_ : 0);
                    noteApplied_ = true;
                } else if (st_.carriedWord != 0 && !noteApplied_) {
                    const float d = std::trunc(static_cast<float>(st_.carriedWord & 0xFF) * CharUnit(i));
                    E_ = (st_.layoutState & LS::BlockIndent) && d > 0 ? I_ : 0;
                    if (st_.carriedWord < 256) {
                        H_ = d;
                    } else {
                        H_ = std::trunc(static_cast<float>((st_.carriedWord >> 8) - 1) * CharUnit(i)) + d;
                        if (st_.layoutState & LS::BlockRaise) E_ += R_;
                    }
                    noteApplied_ = true;
                }
                if (u == u'《' && (c.flags & F::Hidden) && !(c.flags & F::GaijiNamed)) {
                    int at = i;
                    if (FindRubyBaseStart(u, buf_, &at, cells_, ws_) == 1) {
                        const int saved = r_;
                        // The refitted row follows a break, so StartRow must choose the following
                        // indent even if r_ is 0. The row number itself is put back, since the
                        // break was counted when it was first made.
                        r_ = std::max(r_, 1);
                        StartRow(at);
                        r_ = saved;
                        i = at;
                        continue;
                    }
                }
            }
            c.row = static_cast<int16_t>(r_);
            c.slack = 0;
        }
        // Zero-width cells leave the pen where StartRow put it, so equality marks the row's first
        // visible cell. The exact comparison works because both values were assigned from the same
        // number.
        if (p_ == rowStartOffset_ && aozora_ && Visible(c)) {
            visibleMark_ = true;
            UpdateBoxAtFirstVisible();
        }
        p_ += c.advance;
        int result = 0, next = i + 1;
        // StartRow added R_ to the pen, so it is taken off again before the comparison with the
        // limit.
        if (p_ - E_ + H_ - R_ > Z_) {
            result = Overflow(i, next);
            E_ = 0;
            // Trailing spaces before the paragraph's end stay in this row: no new row is counted
            // and the walk goes on behind them.
            if (result == kBreakNone) {
                pending_ = 0;
                i = next;
                continue;
            }
        } else if (aozora_ && N_ > 0) {
            result = CharFit(i, next);
        }
        if (result) {
            // Must come before StartRow, which overwrites the pen and the indents of the row just
            // ended. Counting r_ up must come before it too, because it selects the following
            // indent.
            UpdateBoxAfterBreak(result, next, false, i);
            pending_ = result;
            ++r_;
            if (next <= rowFirst_) next = i + 1; // a row never ends before it begins
            StartRow(next);
            i = next;
            continue;
        }
        pending_ = 0;
        ++i;
    }
    // Reached when the text had no line end, since ParagraphEnd returns from Run.
    if (n_ > 0) TextEnd();
}

} // namespace

void FitLineCells(DisplayLine& line, MeasureBackend& backend, const WorkBuffer& buffer, int16_t count,
                  CellArray& cells, const TabStopList& tabs, const fonts::FontSetList& fontSets,
                  const settings::ScaleContext& sc, int16_t unit, double extentLeft, double areaExtent,
                  double lineLength, const settings::WindowSettings& ws, FitState state, float sizeFactor) {
    // An empty text changes nothing, not even the carried state. A count above the cell capacity
    // is cut to it.
    if (count < 1) return;
    Fitter fitter(line, backend, buffer, std::min<int>(count, kCellCapacity), cells, tabs, fontSets, sc, unit,
                  extentLeft, areaExtent, lineLength, ws, state, sizeFactor);
    fitter.Run();
}

} // namespace compose
