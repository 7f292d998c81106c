#include "render/line_walk_gdi.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "compose/cell_rules.h"
#include "compose/inline_image.h"
#include "compose/line_flags.h"
#include "compose/line_metrics.h"
#include "compose/paragraph_format.h"
#include "render/block_notes.h"
#include "render/decorations.h"
#include "render/font_choice.h"
#include "render/gaiji_glyph.h"
#include "render/gated_surface.h"
#include "render/highlights.h"
#include "render/image_runs.h"
#include "render/justification.h"
#include "render/line_marks.h"
#include "render/links.h"
#include "render/long_mark.h"
#include "render/ruled_blocks.h"
#include "render/run_advances.h"
#include "render/side_text.h"
#include "render/warichu.h"
#include "settings/numbers.h"
#include "text/note_helpers.h"
#include "text/text_store.h"

namespace render {

namespace RS = compose::RangeState;
namespace gfx = platform::gfx;

void ClearMarkRects(compose::MarkRange& range) {
    range.firstRect = {};
    range.rects.reset();
}

namespace {

// One display line holds at most 4,097 units; one more keeps a terminator.
constexpr int kTextCapacity = 4098;

constexpr uint16_t kRunGaijiMarker = 0x2;
constexpr uint16_t kRunQuotedTarget = 0x4;
constexpr uint16_t kRunLineEnd = 0x8;
constexpr uint16_t kRunSpecial = 0x10;
constexpr uint16_t kRunMarkup = 0x40;

gfx::COLORREF Colour(const settings::ColorRgb& c) {
    return gfx::RGB(c.red, c.green, c.blue);
}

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

private:
    const text::TextBlock* block_;
    int line_;
    int index_;
};

template <class Model> class LineWalk {
public:
    using Number = typename Model::Number;

    LineWalk(const LineDrawRequest& r, LineSurface& s) : r_(r), gate_(s), s_(gate_), settings_(*r.settings) {}

    int32_t Run();

private:
    struct Row {
        compose::RowExtents ext;                     // in the unit mode
        const compose::TextRun* next = nullptr;      // first run of the following row
        Number freeSpace = 0;                        // pixels at the call's zoom
        Number ascent = 0, descent = 0, leading = 0; // of the row's last run, pixels
        Number baseline = 0, ascentEdge = 0, topEdge = 0, descentEdge = 0, lowerEdge = 0;
        platform::Rect band{};
        bool fits = false;
    };

    Number Metric(const fonts::FontSet& set, double v, bool xAxis) const {
        return Model::Convert(*r_.scale, v, set.metricUnit != 0, xAxis);
    }
    Number Across(double v) const { return Model::Convert(*r_.scale, v, unit_ != 0, vertical_); }
    Number AlongX(double v) const { return Model::Convert(*r_.scale, v, unit_ != 0, true); }
    // Integer part of count cells of "あ" with letter spacing; the fraction goes to the carry.
    Number Cells(int count) {
        const double v = (run0Spacing_ * zoom_ + widthA_) * count;
        const Number whole = Model::Truncate(v);
        carry_ += v - whole;
        return whole;
    }
    double SpacingBefore() const;
    void MeasureRow(const compose::TextRun* first);
    void PlaceRow();
    void StartRow(const compose::TextRun* run);
    void SelectChoice(const fonts::FontSet& set, const FontChoice& choice);
    void DrawTextRun(const compose::TextRun& run, int count, bool upright, bool dash, bool kunojiten);
    // Superscript, subscript, warichu rows and nested pieces: small beside the line.
    void DrawSmallRun(const compose::TextRun& run, int count, SmallKind kind, bool lifted, bool upright,
                      bool kunojiten);
    // The justification share of a text run, spread over its advances; 0 when the row is not justified.
    int32_t JustifyRun(const compose::TextRun& run, int count, bool squeezed);
    RowAcross Across() const {
        return {row_.baseline, row_.ascentEdge, row_.descentEdge, row_.ascent, row_.descent, row_.leading};
    }
    int32_t CrossEdge() const { return vertical_ ? r_.area.right - r_.origin.x : r_.area.top - r_.origin.y; }
    void DrawMark(const compose::TextRun& run, bool lineEnd);
    // Emphasis marks, side line and box of a text run drawn at (x, y) with its advances.
    void DrawDecorations(const compose::TextRun& run, int count, int x, int y, const int32_t* advances,
                         int32_t total);
    void DrawEmphasis(const compose::TextRun& run, const char16_t* units, int count, int x, int y,
                      const int32_t* advances, bool piece);
    void DrawSideLineAndBox(const compose::TextRun& run, int start, int length, bool box);
    void Interpret(const compose::TextRun& run, int count);
    // Notes on indents, bottom alignment, centring, headings and ruled blocks.
    void InterpretBlockNote(int count);
    RuledRow RuledRowNow() const;
    // An image run takes its place on the line; false when the run is no image run to take.
    bool TakeImageRun(const compose::TextRun& run, int count);
    // The notes and the text of a caption range, written under the last image; false when the run is
    // none of these.
    bool DrawCaptionRange(const compose::TextRun& run, int count);
    void DrawCaptionText(const fonts::FontSet& set, const char16_t* units, int n);
    void DrawRules(const Segment* segments, int count);
    // The short rules across the row at the ruled block's ends, when due.
    void DrawEndCaps(bool lineEnd);
    // The notes that open and close a warichu; false for any other note.
    bool InterpretWarichu(std::u16string_view note);
    // The pen as a device coordinate along the line.
    // Advances of units in the selected font, each with letter spacing and the carry; the whole extent.
    int32_t MeasureSpaced(const char16_t* units, int n, int32_t* advances, double spacing) {
        std::vector<int32_t> extents(static_cast<size_t>(n));
        int32_t total = 0;
        s_.Measure(units, n, extents.data(), total);
        for (int i = 0; i < n; ++i)
            advances[i] = extents[i] - (i ? extents[i - 1] : 0) + SpacingWithCarry(spacing, carry_);
        return total;
    }
    int PenPoint() const {
        return vertical_ ? r_.area.top - r_.origin.y + pen_ : r_.area.left - r_.origin.x + pen_;
    }
    void DrawMarkup(const compose::TextRun& run, int count, bool kunojiten, bool startReached);
    // The base segment of side texts: what was drawn since the last restart.
    void AppendBase(const char16_t* text, const int32_t* advances, int count, int x, int y);
    int SizeLevel() const;
    void DrawRuby(const compose::TextRun& run, int count, bool longMark, bool startReached);
    bool DrawSideNote(const compose::TextRun& run, int count);
    struct SideText {
        std::u16string text;
        int baseStart = 0, baseEnd = 0; // in the base buffer
        bool mainSide = true;
        SpreadRule rule = SpreadRule::Ruby;
        bool manyChars = false;
        bool mama = false;
        bool smallRows = false; // the ruby's small-text rows
        bool endWithShift = false;
        bool ruby = false;                 // the ruby's base leaves out the trailing letter spacing
        bool rubyText = false;             // a ruby written in a note: a long iteration mark switches fonts
        bool fromRow = false;              // the base indexes the row's drawn text, not the base segment
        const char16_t* overlay = nullptr; // voiced marks drawn over their kana (vertical ruby)
    };
    void PlaceAndDraw(const fonts::FontSet& set, SideText& side, bool longMark);
    // Side text in the ruby font (selected by the caller); with a long iteration mark character by
    // character, the marks in the iteration-mark ruby font. Both leave the ruby font selected.
    int32_t MeasureSideText(const fonts::FontSet& set, const char16_t* text, int n, bool perCharacter,
                            int32_t* advances);
    void DrawSideText(const fonts::FontSet& set, int across, int along, const char16_t* text, int n,
                      const int32_t* advances, bool perCharacter);
    // Draws units upright across a vertical column and moves the pen by one cell of the font.
    // linked: the piece gathered up to a closing note, coloured and recorded when a link covers that note.
    // pieceRuns: the runs the piece was gathered from; each fills the selection over its own share of the
    // advances. Without them the selection over column_ fills the whole piece.
    struct PieceRun {
        int column = 0, units = 0;
    };
    void DrawUprightPiece(const fonts::FontSet& set, const char16_t* units, int n, const FontChoice& choice,
                          bool linked = false, const PieceRun* pieceRuns = nullptr, int pieceRunCount = 0);
    bool DrawQuotedNote(const compose::TextRun& run, int count);
    // Return marks of classical Chinese, small beside the line; consecutive ones share a place.
    void DrawKaeriten(const fonts::FontSet& set, const char16_t* units, int n);
    // Draws the run text, the characters inside a link in the link colour with its rectangle recorded.
    void DrawRunPieces(int x, int y, int count);
    void DrawLinkPieces(int x, int y, int count);
    compose::MarkRange* linkCursor_ = nullptr; // moves forward only, over the line's ranges
    // Ranges that are no links or end at or before column are behind the walk for good.
    void SkipLinksBefore(int column) {
        while (linkCursor_ &&
               (!IsLinkRange(*linkCursor_) ||
                (linkCursor_->length >= 0 && linkCursor_->start + linkCursor_->length <= column)))
            linkCursor_ = linkCursor_->next.get();
    }
    const compose::TextRun* current_ = nullptr; // the run being drawn
    bool uprightRun_ = false;                   // it is set upright across a vertical column
    void DrawSmallNote(const compose::TextRun& run, const char16_t* units, int n, bool upper);
    // The deferred piece up to the note run, drawn small by a walk of its own; the pen continues after it.
    void DrawNestedPiece(const compose::TextRun& note, int32_t level);
    CarriedValues initial_{};                         // as they were when the call began
    const compose::TextRun* deferredStart_ = nullptr; // where a piece with ruby begins
    const compose::TextRun* barRun_ = nullptr;        // a quoted target just before a "｜"
    const compose::TextRun* lastWalked_ = nullptr;    // the last run other than a markup run
    int lastWalkedColumn_ = 0;
    // Fills the selection over the quoted target that a note draws in its own place.
    void HighlightTarget(int n, int along, const int32_t* advances, const platform::Rect& band, bool blend) {
        const int column = column_;
        if (lastWalked_) column_ = lastWalkedColumn_;
        Highlight(n, along, advances, band, blend);
        column_ = column;
    }
    bool walkedSinceNote_ = false;   // a run other than markup since the last quoted note that drew
    SourceReader* reader_ = nullptr; // positioned after the current run
    // The text of an upright or horizontal note inside a piece that a small-text note draws by a walk of
    // its own: that walk draws it as text, so the note itself draws nothing.
    bool InsideSmallPiece();
    void DrawYokogumiNote(const compose::TextRun& run, const char16_t* units, int n);
    // A kana with a voiced mark that has no composed form, set upright in a vertical column.
    void DrawVoicedKana(const compose::TextRun& run);
    // ［＃（X）］: okurigana of classical Chinese, small beside the line, sharing the kaeriten's place.
    void DrawOkurigana(const compose::TextRun& run, int count);
    // ［＃「X」は底本では…］: what the source edition prints, on the other side of X.
    bool DrawSourceNote(const compose::TextRun& run, int count);
    // ［＃「X」はキャプション］ under the last image of vertical writing.
    void DrawCaption(const compose::TextRun& run, const char16_t* units, int n);
    int kaeritenCount_ = 0; // characters the kaeriten at this place put in the base buffer
    void Finish() {
        if (displaced_) s_.SelectFont(displaced_);
        displaced_ = nullptr;
        s_.SetTextAlign(gfx::TA_BASELINE);
        s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    }

    const LineDrawRequest& r_;
    GatedSurface gate_; // closed while a nested walk goes over the runs before its piece
    LineSurface& s_;
    const settings::WindowSettings& settings_;
    bool vertical_ = false;
    bool annotation_ = false;
    double zoom_ = 1;
    double carry_ = 0;
    int16_t unit_ = 1;
    Number pen_ = 0;
    Number baseline_ = 0;
    double baselineOffset_ = 0; // in the unit mode
    Row row_;
    double run0Spacing_ = 0; // letter spacing of the first run's set
    Number widthA_ = 0;      // width of "あ" in the font selected at the start
    Number startShift_ = 0;
    int shiftLow_ = 0, shiftHigh_ = 0;
    Number endIndent_ = 0;
    Number blockOffset_ = 0; // the block indent or bottom alignment applied at the row start
    int rowLevel_ = -1;
    int endPushRow_ = INT_MIN; // level of the row last pushed to the line end
    bool rowVisible_ = false;  // a run neither markup nor line end was met in the row
    // Copies taken at the start of the call.
    uint32_t blockIndent_ = 0;
    int firstCells_ = 0, wrapCells_ = 0, raiseCells_ = 0;
    fonts::GdiFontHandle displaced_ = nullptr; // the font in place before the walk's first selection
    fonts::GdiFontHandle selected_ = nullptr;
    std::array<char16_t, kTextCapacity> baseText_{};
    std::array<int32_t, kTextCapacity> baseAdvances_{};
    int baseCount_ = 0;
    // Emphasis marks beside each base character: kMarkMain, kMarkOther.
    std::array<uint8_t, kTextCapacity> baseMarks_{};
    static constexpr uint8_t kMarkMain = 1, kMarkOther = 2;
    // Everything drawn on the row, kept across segment restarts, so that a quoted note finds a target
    // that a ruby inside it cut off from the base segment: each unit with where it was drawn.
    struct DrawnUnit {
        char16_t unit;
        uint8_t marks;
        int32_t along, advance, cross;
    };
    std::vector<DrawnUnit> rowDrawn_;
    uint8_t MarksOfCurrentRun() const;
    int segmentX_ = 0, segmentY_ = 0;
    bool restart_ = true;
    bool explicitBase_ = false;
    bool walkedText_ = false; // a run other than a markup run was walked in this call
    int32_t mainEnd_ = INT32_MIN, otherEnd_ = INT32_MIN;
    const compose::TextRun* lastText_ = nullptr;
    // The piece gathered between the tate-chu-yoko notes.
    std::array<char16_t, 21> piece_{};
    int pieceCount_ = 0;
    std::array<PieceRun, 20> pieceRuns_{}; // each gives the piece at least one unit
    int pieceRunCount_ = 0;
    bool pieceOpen_ = false, pieceBold_ = false, pieceItalic_ = false;
    bool afterGaijiMarker_ = false;     // the previous run was a gaiji marker
    const GaijiGlyph* gaiji_ = nullptr; // the gaiji character the text step draws for its note
    // The font of a gaiji character outside small text.
    FontChoice GaijiFont(const GaijiGlyph& glyph, bool upright, const RunFontInput& in) const {
        const uint32_t state = r_.carried->rangeState;
        FontChoice choice;
        if (upright) {
            choice.leftAligned = true;
            choice.variant = (state & RS::Bold)     ? fonts::SubUpright
                             : (state & RS::Italic) ? fonts::UprightItalic
                                                    : fonts::Upright;
        } else if (glyph.reduced) {
            choice.variant = fonts::MainRate4;
        } else if (vertical_ && glyph.sideways) {
            choice.variant = fonts::Rotated;
        } else {
            choice = ChooseRunFont(in);
        }
        return choice;
    }
    int32_t smallShift_ = 0;
    SmallKind smallKind_ = SmallKind::None; // of the small text placed last
    WarichuRows warichu_;
    bool markerRow2_ = false;   // a gaiji marker of a warichu's second row hands its row to the note
    bool startReached_ = false; // a nested call has met its start run
    int column_ = 0;            // index within the line of the current run's first character
    SelectionCursor selection_{nullptr, nullptr};
    // Fills the selection ranges that meet the current run, count characters from along with advances.
    void Highlight(int count, int along, const int32_t* advances, const platform::Rect& band, bool blend) {
        selection_.ForRun(column_, count, [&](const compose::SelectionRange& range, bool current) {
            const platform::Rect rect =
                RangeRect(vertical_, along, column_, count, range.start, range.length, band, advances);
            if (rect.right <= rect.left || rect.bottom <= rect.top) return;
            const auto& c = current ? settings_.NormalColor.SelectHighlight : settings_.NormalColor.Select;
            s_.FillRect(rect, Colour(c), blend);
        });
    }
    int32_t kaeritenShift_ = 0;
    std::array<char16_t, kTextCapacity> text_{};
    std::array<int32_t, kTextCapacity> extents_{};
    std::array<int32_t, kTextCapacity> advances_{};
};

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
    return pf->spacingUnit == 0 ? pf->spaceBefore / 2.54 : pf->spaceBefore * 2.54;
}

template <class Model> void LineWalk<Model>::MeasureRow(const compose::TextRun* first) {
    row_ = Row{};
    row_.next = compose::MeasureRunListExtents(*r_.line, first, *r_.scale, unit_, row_.ext, zoom_);
    const int32_t free = row_.ext.spaceSum;
    row_.freeSpace = zoom_ != 1 ? Model::Truncate(free * zoom_) : free;
    bool ends = false;
    for (const compose::TextRun* run = first; run && run != row_.next; run = run->next.get())
        if (run->flags & (kRunLineEnd | 0x1)) ends = true;
    row_.fits = ends && row_.ext.notNegative;
}

// Baseline, edges and band of the current row from the baseline offset.
template <class Model> void LineWalk<Model>::PlaceRow() {
    const compose::RowExtents& e = row_.ext;
    Number centring = 0;
    if (r_.carried->blockPlacement & 0x4000) {
        const Number extent = vertical_ ? r_.area.right - r_.area.left : r_.area.bottom - r_.area.top;
        if (extent > r_.blockWidth) centring = (extent - r_.blockWidth) / 2;
    }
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
        b.left = r_.area.right - ox - row_.descentEdge;
        b.right = r_.area.right - ox - row_.ascentEdge;
        b.top = r_.area.top - oy;
        b.bottom = r_.area.bottom - oy - endIndent_;
    } else {
        b.left = r_.area.left - ox;
        b.right = r_.area.right - ox - endIndent_;
        b.top = r_.area.top - oy + row_.ascentEdge;
        b.bottom = r_.area.top - oy + row_.descentEdge;
    }
}

// Where the pen starts on a row: indents, carried shifts, block indent or raise, alignment.
template <class Model> void LineWalk<Model>::StartRow(const compose::TextRun* run) {
    MeasureRow(run);
    pen_ = 0;
    mainEnd_ = otherEnd_ = INT32_MIN;
    restart_ = true;
    rowDrawn_.clear();
    const compose::ParagraphFormat* pf = r_.line->paragraphFormat;
    const bool continuation = run->level != -1 || (r_.line->lineFlags & compose::kLineContinuesParagraph);
    const int alignment = pf ? pf->alignment : 0;
    const bool centredOrEnd = alignment == compose::AlignCentre || alignment == compose::AlignEnd;
    if (pf) {
        pen_ += AlongX(continuation ? pf->lineFollowingIndent : pf->lineFirstLineIndent);
        endIndent_ = AlongX(pf->lineEndIndent);
    }
    pen_ += startShift_;
    rowLevel_ = run->level;
    rowVisible_ = false;
    blockOffset_ = 0;
    const bool shiftGiven = shiftLow_ != 0 || startShift_ != 0;
    const int indentCells = continuation ? wrapCells_ : firstCells_;
    if (shiftHigh_ >= 1 && !centredOrEnd) {
        if (shiftLow_ == 0) pen_ += Cells(indentCells);
        pen_ += row_.freeSpace;
    } else if ((blockIndent_ & compose::LayoutState::BlockIndent) && !shiftGiven) {
        blockOffset_ = Cells(indentCells);
        pen_ += blockOffset_;
    }
    if ((blockIndent_ & compose::LayoutState::BlockRaise) && !shiftGiven && !centredOrEnd) {
        blockOffset_ = row_.freeSpace - Model::Truncate((run0Spacing_ * zoom_ + widthA_) * raiseCells_);
        pen_ += blockOffset_;
    }
    if (alignment == compose::AlignCentre) pen_ += row_.freeSpace / 2;
    if (alignment == compose::AlignEnd) pen_ += row_.freeSpace;
    if (r_.carried->rangeState & RS::Warichu) warichu_.RowStarted(pen_);
}

template <class Model>
void LineWalk<Model>::SelectChoice(const fonts::FontSet& set, const FontChoice& choice) {
    const fonts::GdiFontHandle font = FontOfChoice(set, choice);
    if (font != selected_) {
        const fonts::GdiFontHandle before = s_.SelectFont(font);
        if (!displaced_) displaced_ = before;
        selected_ = font;
    }
    s_.SetTextAlign(choice.leftAligned ? gfx::TA_LEFT : gfx::TA_BASELINE);
}

template <class Model>
void LineWalk<Model>::DrawTextRun(const compose::TextRun& run, int count, bool upright, bool dash,
                                  bool kunojiten) {
    const fonts::FontSet& set = *run.fontSet;
    kaeritenShift_ = 0;
    const int styleCode = (run.flags >> 11) & 0x1F;
    if (vertical_ && styleCode == 31 &&
        ((settings_.AutoTate && count <= settings_.AutoTateChars) || (settings_.TateReplace && count <= 3))) {
        char16_t units[3] = {text_[0], count > 1 ? text_[1] : u'\0', count > 2 ? text_[2] : u'\0'};
        if (settings_.TateReplace && count >= 2) compose::FoldExclamationPair(units, count);
        lastText_ = &run;
        smallShift_ = kaeritenShift_ = 0;
        DrawUprightPiece(
            set, units, count,
            UprightPieceChoice(r_.carried->rangeState, run.flags, run.targetStyle, false, false));
        return;
    }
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
    int32_t total = 0;
    s_.Measure(text_.data(), gaiji && gaiji->splitMark && vertical_ ? 1 : count, extents_.data(), total);
    if (gaiji && gaiji->splitMark && vertical_) {
        // The kana and its mark share the kana's cell, half each.
        extents_[1] = total;
        extents_[0] = total / 2;
    }
    const bool cell = upright && vertical_;
    const RunAdvances measured =
        BuildRunAdvances(set, text_.data(), count, extents_.data(), total, set.Spacing * zoom_, carry_,
                         kunojiten || (gaiji && cell), advances_.data());
    total = measured.total;
    const int32_t amount = JustifyRun(run, count, measured.squeezed);
    total += amount;
    const int left = r_.area.left - r_.origin.x, top = r_.area.top - r_.origin.y;
    const int right = r_.area.right - r_.origin.x;
    int x = vertical_ ? right - baseline_ : left + pen_;
    int y = vertical_ ? top + pen_ : top + baseline_;
    if (gaiji && gaiji->reduced && vertical_)
        x += Model::Truncate(0.12 * row_.ascent + 0.1 * row_.leading); // the smaller face to mid-column
    if (cell) {
        x = right - row_.ascentEdge - (row_.descentEdge - row_.ascentEdge) / 2 - total / 2;
        if (gaiji) {
            // An upright gaiji character sits half the leading earlier.
            pen_ -= Model::Truncate(row_.leading / 2);
            if (gaiji->voicedKana) x = right - row_.descentEdge + Model::Truncate(row_.leading / 1.4);
        }
        y = top + pen_;
    }
    const uint32_t state = r_.carried->rangeState;
    const platform::Rect band =
        cell ? row_.band : SizedTextBand(vertical_, state, Across(), CrossEdge(), row_.band);
    Highlight(count, vertical_ ? y : x, advances_.data(), band, false);
    if (gaiji && gaiji->splitMark && vertical_ && count == 2) {
        s_.DrawText(x, y, r_.clip, text_.data(), 1, advances_.data());
        const char16_t mark[1] = {u'゛'};
        const int A = row_.ascent;
        const bool lowered = std::u16string_view(u"っゕヵ").find(text_[0]) != std::u16string_view::npos;
        s_.DrawText(x + A * 3 / 4, lowered ? y + A / 6 : y, r_.clip, mark, 1, advances_.data() + 1);
    } else {
        DrawRunPieces(x, y, count);
    }
    lastText_ = &run;
    const int baseX = vertical_ ? right - baseline_ : x, baseY = vertical_ ? y : top + baseline_;
    if (upright && vertical_) {
        std::array<int32_t, 4> cell{};
        cell[0] = set.uprightHeight;
        AppendBase(text_.data(), cell.data(), std::min(count, 4), baseX, baseY);
    } else {
        AppendBase(text_.data(), advances_.data(), count, baseX, baseY);
    }
    DrawDecorations(run, count, x, y, advances_.data(), total);
    if (r_.carried->rangeState & RS::TateChuYoko) return;
    if (upright && vertical_)
        pen_ += Model::Truncate(set.Spacing * zoom_) + set.uprightHeight + amount;
    else
        pen_ += total + Model::Truncate(set.Spacing * zoom_ * (count - measured.trailingUnits));
}

template <class Model>
int32_t LineWalk<Model>::JustifyRun(const compose::TextRun& run, int count, bool squeezed) {
    const compose::ParagraphFormat* format = r_.line->paragraphFormat;
    if (!format || format->alignment != compose::AlignJustify || run.space == 0 || row_.freeSpace == 0 ||
        row_.fits || (blockIndent_ & compose::LayoutState::BlockRaise) || shiftHigh_ != 0)
        return 0;
    const int32_t amount = static_cast<int32_t>(run.space * zoom_);
    DistributeJustificationGdi(text_.data(), advances_.data(), count, amount, squeezed,
                               &run != row_.ext.lastVisible);
    return amount;
}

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
    SelectChoice(set, choice);
    const bool upper = kind == SmallKind::Upper;
    s_.SetTextAlign(upper || cell ? (gfx::TA_LEFT | gfx::TA_TOP) : gfx::TA_BOTTOM);
    const double spacing = set.Spacing * zoom_;
    int32_t total = 0;
    s_.Measure(text_.data(), count, extents_.data(), total);
    const RunAdvances measured = BuildRunAdvances(set, text_.data(), count, extents_.data(), total, spacing,
                                                  carry_, kunojiten || cell, advances_.data());
    const int32_t amount = JustifyRun(run, count, measured.squeezed);
    total = measured.total + amount;
    // Superscript and subscript share their place; the rows of warichu and nested pieces have their own pen.
    const int32_t back = !lifted && smallKind_ != SmallKind::None && smallKind_ != kind ? smallShift_ : 0;
    const int32_t cross = SmallRunCross(vertical_, kind, lifted, Across(), CrossEdge());
    const int along = PenPoint() - back;
    int x = vertical_ ? cross : along;
    const int y = vertical_ ? along : cross;
    if (cell) {
        // The upright font runs across the column: upper text ends at the cross point, lower text
        // starts there.
        if (upper) x = cross - total;
        const platform::Rect box{x, y, x + total, y + set.uprightSmallHeight};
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
    const int32_t first = count > 0 ? advances_[0] : 0;
    if (cell) {
        std::array<int32_t, 4> heights{};
        heights[0] = set.uprightSmallHeight;
        AppendBase(text_.data(), heights.data(), std::min(count, 4), x, y);
    } else {
        if (count > 0) advances_[0] -= back;
        AppendBase(text_.data(), advances_.data(), count, x, y);
        if (count > 0) advances_[0] = first;
    }
    DrawDecorations(run, count, x, y, advances_.data(), total);
    if (state & RS::TateChuYoko) return;
    const int32_t extent = cell ? Model::Truncate(spacing) + set.uprightSmallHeight + amount
                                : total + Model::Truncate(spacing * count);
    if (lifted) {
        pen_ += extent;
        return;
    }
    pen_ += std::max(0, extent - back);
    smallShift_ = extent;
    smallKind_ = kind;
}

template <class Model>
void LineWalk<Model>::DrawDecorations(const compose::TextRun& run, int count, int x, int y,
                                      const int32_t* advances, int32_t total) {
    const uint32_t state = r_.carried->rangeState;
    if (vertical_ && (state & RS::TateChuYoko)) return;
    // A gaiji character comes here with its note run: one mark, and spacing once.
    const bool gaiji = (run.flags & kRunMarkup) != 0;
    DrawEmphasis(run, text_.data(), gaiji ? std::min(count, 1) : count, x, y, advances, gaiji);
    const int length = Model::Truncate(run.fontSet->Spacing * zoom_ * (gaiji ? 1 : count)) + total;
    DrawSideLineAndBox(run, vertical_ ? y : x, length, true);
}

// Emphasis marks beside units drawn at (x, y). A piece (a gaiji character, a kana with its voiced mark,
// a horizontal note) has its marks moved by the adjust the same way on both sides.
template <class Model>
void LineWalk<Model>::DrawEmphasis(const compose::TextRun& run, const char16_t* units, int count, int x,
                                   int y, const int32_t* advances, bool piece) {
    if (!annotation_ || !settings_.Dotmark || !(run.flags & 0x80) || count <= 0) return;
    if (vertical_ && (r_.carried->rangeState & RS::TateChuYoko)) return;
    const int code = (run.flags >> 11) & 0x1F;
    std::array<char16_t, kTextCapacity> marks{};
    if (piece) {
        const char16_t probe = u'字'; // no voiced-mark test
        if (!EmphasisGlyphForKind(&probe, marks.data(), code, 1)) return;
        std::fill_n(marks.begin() + 1, count - 1, marks[0]);
    } else if (!EmphasisGlyphForKind(units, marks.data(), code, count)) {
        return;
    }
    const double A = row_.ascent, D = row_.descent, L = row_.leading;
    const double adjust = A * settings_.DotmarkAdjust / 100;
    const bool first = code < 9;
    const double toward = piece ? -adjust : adjust; // left or below: toward the text, away for a piece
    double across = 0;
    if (vertical_)
        across = first ? x + A - adjust - 0.7 * L : x - D + toward + 0.7 * L;
    else
        across = first ? y - A + adjust + 0.7 * L : y + D - toward - 0.7 * L;
    const int along = (vertical_ ? y : x) + static_cast<int>((100 - settings_.Font2Rate) * advances[0] / 200);
    const fonts::FontSet& set = *run.fontSet;
    const fonts::GdiFontHandle markFont =
        set.gdiFonts[fonts::Dotmark] ? set.gdiFonts[fonts::Dotmark] : set.gdiFonts[fonts::Base];
    const fonts::GdiFontHandle previous = s_.SelectFont(markFont);
    const uint32_t previousAlign = s_.SetTextAlign(first ? gfx::TA_BOTTOM : gfx::TA_LEFT);
    s_.SetTextColor(Colour(settings_.NormalColor.Dotmark));
    const int a = static_cast<int>(across);
    if (vertical_)
        s_.DrawText(a, along, r_.clip, marks.data(), count, advances);
    else
        s_.DrawText(along, a, r_.clip, marks.data(), count, advances);
    s_.SetTextAlign(previousAlign);
    s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    s_.SelectFont(previous);
}

// The side line of a run from start over length pixels along the line, then its box.
template <class Model>
void LineWalk<Model>::DrawSideLineAndBox(const compose::TextRun& run, int start, int length, bool box) {
    const uint32_t state = r_.carried->rangeState;
    if (!settings_.Linemark || (vertical_ && (state & RS::TateChuYoko))) return;
    const int code = (run.flags >> 11) & 0x1F;
    const int offset = Model::Truncate(row_.ascent * settings_.LinemarkAdjust / 100);
    if (run.flags & 0x100) {
        const double ratio = vertical_ ? r_.scale->deviceToBaseY : r_.scale->deviceToBaseX;
        PenSpec pen{Colour(settings_.NormalColor.Linemark), gfx::PS_SOLID, Model::Truncate(ratio * zoom_)};
        if (code == 2 || code == 7) pen = {pen.colour, gfx::PS_DOT, 1};
        if (code == 3 || code == 8) pen = {pen.colour, gfx::PS_DASH, 1};
        const SideLine line =
            SideLineGeometry(vertical_, ratio, zoom_, code, row_.band, start, length, offset);
        if (!line.straight.empty())
            s_.DrawLines(pen, line.straight.data(), static_cast<int>(line.straight.size()));
        if (!line.wavy.empty()) s_.DrawPolyline(pen, line.wavy.data(), static_cast<int>(line.wavy.size()));
    }
    if (box && (run.flags & 0x400) && !(state & RS::Warichu)) {
        const PenSpec pen{Colour(settings_.NormalColor.Rule), gfx::PS_SOLID,
                          Model::Truncate(r_.scale->deviceToBaseX * zoom_)};
        const std::vector<Segment> edges = BoxSegments(vertical_, row_.band, start, length, offset);
        s_.DrawLines(pen, edges.data(), static_cast<int>(edges.size()));
    }
}

template <class Model> void LineWalk<Model>::DrawMark(const compose::TextRun& run, bool lineEnd) {
    if (!run.fontSet) return;
    const fonts::FontSet& set = *run.fontSet;
    const int A = Metric(set, set.ascent, false);
    const int C = Metric(set, set.aveCharWidth, true);
    const int a = vertical_ ? r_.area.right - r_.origin.x - baseline_ : r_.area.left - r_.origin.x + pen_;
    const int b = vertical_ ? r_.area.top - r_.origin.y + pen_ : r_.area.top - r_.origin.y + baseline_;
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

template <class Model> void LineWalk<Model>::Interpret(const compose::TextRun& run, int count) {
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    if (InterpretWarichu(note)) return;
    ApplyRangeNote(note, r_.carried->rangeState);
}

template <class Model> void LineWalk<Model>::InterpretBlockNote(int count) {
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    const BlockNoteEffect effect = ApplyBlockNote(note, *r_.carried);
    if (effect.lineIndent >= 0) {
        // The row starts that many cells in, whatever block offset it started with.
        const double v = (run0Spacing_ * zoom_ + widthA_) * effect.lineIndent;
        const Number whole = static_cast<int16_t>(Model::Truncate(v));
        carry_ += v - Model::Truncate(v);
        pen_ += whole - blockOffset_;
        startShift_ = whole;
        blockOffset_ = 0;
        restart_ = true;
    }
    if (effect.endPush > 0) {
        shiftHigh_ = effect.endPush;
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
        if (rowVisible_) r_.carried->rangeState |= RS::BlockBoxStarts;
    }
}

template <class Model> bool LineWalk<Model>::TakeImageRun(const compose::TextRun& run, int count) {
    if (!settings_.Picture || (run.flags & 0x210) != 0x200) return false;
    std::u16string path;
    if (!ImageNotePath(text_.data(), count, r_.documentPath, path)) return true;
    int width = 0, height = 0;
    if (!path.empty()) compose::ProbeInlineImage(path, width, height);
    ImageLineValues l;
    l.vertical = vertical_;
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
    const ImagePlace place = PlaceImage(l, width, height, run.space);
    // The picture is not drawn yet; it still takes its length, stands as one character for the notes
    // that decorate what came before, and in vertical writing leaves its place for a caption.
    pen_ += place.along;
    const int32_t length[1] = {place.along};
    restart_ = true;
    if (vertical_)
        AppendBase(u"は", length, 1, r_.area.right - r_.origin.x - baseline_, place.rect.top);
    else
        AppendBase(u"は", length, 1, place.rect.left, r_.area.top - r_.origin.y + baseline_);
    if (vertical_ && r_.imageOut) {
        ImageRecord& rec = *r_.imageOut;
        rec.kind = 1;
        rec.left = place.rect.left;
        rec.top = place.rect.top;
        rec.width = place.rect.right - place.rect.left;
        rec.height = place.rect.bottom - place.rect.top;
        rec.captionX = rec.left;
        rec.captionY = rec.top + rec.height;
    }
    return true;
}

template <class Model> bool LineWalk<Model>::DrawCaptionRange(const compose::TextRun& run, int count) {
    ImageRecord* rec = r_.imageOut;
    if (!rec || rec->kind != 2 || !settings_.Picture || settings_.DisableCaption || !vertical_ ||
        !run.fontSet)
        return false;
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    uint32_t& state = r_.carried->rangeState;
    constexpr uint32_t kCaption = 0x8;
    if (!(state & kCaption)) {
        if (note != u"［＃キャプション］" && note != u"［＃ここからキャプション］") return false;
        state |= kCaption;
        return true;
    }
    if (note == u"［＃キャプション終わり］" || note == u"［＃ここでキャプション終わり］") {
        rec->kind = 0;
        state &= ~kCaption;
        return true;
    }
    if (run.flags & kRunLineEnd) return false;
    const std::u16string text = text::StripAnnotations(note, true);
    rec->captionY += 10;
    DrawCaptionText(*run.fontSet, text.data(), static_cast<int>(text.size()));
    rec->captionY -= 10;
    return true;
}

template <class Model>
void LineWalk<Model>::DrawCaptionText(const fonts::FontSet& set, const char16_t* units, int n) {
    ImageRecord& rec = *r_.imageOut;
    // A picture of no width (a missing file) leaves no room: one unit a line would run off the page.
    if (n <= 0 || rec.width <= 0) return;
    const fonts::GdiFontHandle font =
        set.gdiFonts[fonts::Upright] ? set.gdiFonts[fonts::Upright] : set.gdiFonts[fonts::Base];
    const fonts::GdiFontHandle previous = s_.SelectFont(font);
    const uint32_t previousAlign = s_.SetTextAlign(gfx::TA_LEFT);
    s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    std::vector<int32_t> extents(static_cast<size_t>(n)), advances(static_cast<size_t>(n));
    int32_t total = 0;
    s_.Measure(units, n, extents.data(), total);
    for (int i = 0; i < n; ++i)
        advances[i] = extents[i] - (i ? extents[i - 1] : 0);
    int at = 0, x = 0;
    for (int piece : CaptionPieces(advances.data(), n, rec.width)) {
        int32_t length = 0;
        for (int i = at; i < at + piece; ++i)
            length += advances[i];
        if (at == 0) x = (rec.width - length) / 2 + rec.captionX;
        s_.DrawText(x, rec.captionY, r_.clip, units + at, piece, advances.data() + at);
        rec.captionY += set.uprightHeight;
        at += piece;
    }
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
}

template <class Model> RuledRow LineWalk<Model>::RuledRowNow() const {
    RuledRow r;
    r.vertical = vertical_;
    r.area = r_.area;
    r.origin = r_.origin;
    r.topEdge = row_.topEdge;
    r.lowerEdge = row_.lowerEdge;
    r.leading = row_.leading;
    r.ascent = row_.ascent;
    r.start = Model::Truncate(r_.ruledStart * zoom_);
    r.end = Model::Truncate(r_.ruledEnd * zoom_);
    return r;
}

template <class Model> void LineWalk<Model>::DrawRules(const Segment* segments, int count) {
    const PenSpec pen{Colour(settings_.NormalColor.Rule), gfx::PS_SOLID,
                      Model::Truncate(r_.scale->deviceToBaseX * zoom_)};
    s_.DrawLines(pen, segments, count);
}

template <class Model> void LineWalk<Model>::DrawEndCaps(bool lineEnd) {
    uint32_t& state = r_.carried->rangeState;
    const bool open = (state & RS::BlockBox) != 0, pending = (state & RS::BlockBoxStarts) != 0;
    const bool due = lineEnd ? (rowVisible_ && open) || pending : rowVisible_ && (open || pending);
    if (!due) return;
    const std::array<Segment, 2> caps = EndCaps(RuledRowNow());
    DrawRules(caps.data(), 2);
    state &= ~RS::BlockBoxStarts;
}

template <class Model> bool LineWalk<Model>::InterpretWarichu(std::u16string_view note) {
    const int kind = WarichuRows::NoteKind(note);
    if (kind == 0) return false;
    uint32_t& state = r_.carried->rangeState;
    if (settings_.DisableWarichu) return true; // the layout set the text in full size
    if (kind > 0) {
        state |= RS::Warichu;
        warichu_.Open(pen_);
        restart_ = true; // side text over the rows is placed from the rows' own points
    } else if (state & RS::Warichu) {
        state &= ~RS::Warichu;
        warichu_.Close(pen_);
        restart_ = true;
    }
    return true;
}

template <class Model>
void LineWalk<Model>::AppendBase(const char16_t* text, const int32_t* advances, int count, int x, int y) {
    if (restart_) {
        segmentX_ = x;
        segmentY_ = y;
        baseCount_ = 0;
        restart_ = false;
    }
    const int n = std::min(count, kTextCapacity - 1 - baseCount_);
    const uint8_t marks = MarksOfCurrentRun();
    int32_t along = vertical_ ? y : x;
    for (int i = 0; i < n; ++i) {
        baseText_[baseCount_ + i] = text[i];
        baseAdvances_[baseCount_ + i] = advances[i];
        baseMarks_[baseCount_ + i] = marks;
        if (rowDrawn_.size() < kTextCapacity - 1)
            rowDrawn_.push_back({text[i], marks, along, advances[i], vertical_ ? x : y});
        along += advances[i];
    }
    baseCount_ += n;
}

// The sides on which the run being drawn gets emphasis marks.
template <class Model> uint8_t LineWalk<Model>::MarksOfCurrentRun() const {
    if (!current_ || !annotation_ || !settings_.Dotmark || !(current_->flags & 0x80)) return 0;
    if (vertical_ && (r_.carried->rangeState & RS::TateChuYoko)) return 0;
    return ((current_->flags >> 11) & 0x1F) < 9 ? kMarkMain : kMarkOther;
}

// Signed size level: of the base run's own step, else of the range state.
template <class Model> int LineWalk<Model>::SizeLevel() const {
    const uint8_t own = lastText_ ? lastText_->targetStyle : 0;
    if (own & 0x80) return (own & 0xF) + 1;
    if (own & 0x40) return -((own & 0xF) + 1);
    const uint32_t state = r_.carried->rangeState;
    const int step = static_cast<int>(state >> RS::StepShift) + 1;
    if (state & RS::Larger) return step;
    if (state & RS::Smaller) return -step;
    return 0;
}

template <class Model>
void LineWalk<Model>::DrawMarkup(const compose::TextRun& run, int count, bool kunojiten, bool startReached) {
    if (afterGaijiMarker_ && count >= 3 && text_[0] == u'［' && text_[1] == u'＃' && run.fontSet) {
        // The note names the character that the marker before it stands for.
        GaijiGlyph glyph;
        if (ResolveGaijiGlyph(std::u16string_view(text_.data(), static_cast<size_t>(count)), glyph)) {
            const int n = std::min<int>(static_cast<int>(glyph.text.size()), kTextCapacity - 1);
            std::copy_n(glyph.text.data(), n, text_.data());
            text_[n] = 0;
            gaiji_ = &glyph;
            DrawTextRun(run, n, vertical_ && glyph.upright, false, false);
            gaiji_ = nullptr;
        }
        smallShift_ = kaeritenShift_ = 0;
        return;
    }
    if (count == 1 && text_[0] == u'｜') {
        explicitBase_ = true;
        restart_ = true;
        barRun_ = lastWalked_ && (lastWalked_->flags & (kRunQuotedTarget | kRunSpecial)) == kRunQuotedTarget
                      ? lastWalked_
                      : nullptr;
        return;
    }
    if (count >= 2 && text_[0] == u'《') {
        DrawRuby(run, count, vertical_ && kunojiten, startReached);
        return;
    }
    const bool kaeriten = text_[0] == u'［' && count >= 4 && text_[1] == u'＃' && text_[count - 1] == u'］' &&
                          (count == 4 || (count == 5 && std::u16string_view(u"レ一二三").find(text_[3]) !=
                                                            std::u16string_view::npos));
    if (kaeriten && run.fontSet) {
        DrawKaeriten(*run.fontSet, text_.data() + 2, count - 3);
        return;
    }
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
    if (note == u"［＃縦中横］") {
        pieceOpen_ = true;
        pieceCount_ = pieceRunCount_ = 0;
        pieceBold_ = pieceItalic_ = false;
        return;
    }
    if (note == u"［＃縦中横終わり］") {
        if (vertical_ && pieceOpen_ && pieceCount_ > 0 && run.fontSet) {
            const uint32_t state = r_.carried->rangeState;
            FontChoice choice;
            choice.leftAligned = true;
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
    if ((note == u"［＃太字］" || note == u"［＃斜体］") && (r_.carried->rangeState & RS::TateChuYoko))
        (note == u"［＃太字］" ? pieceBold_ : pieceItalic_) = true;
    DrawQuotedNote(run, count);
}

template <class Model>
void LineWalk<Model>::DrawRuby(const compose::TextRun& run, int count, bool longMark, bool startReached) {
    std::array<char16_t, kTextCapacity> marks{};
    SideText side;
    side.text.resize(static_cast<size_t>(count));
    bool overlay = false;
    const int n = FilterCharacterTypes(text_.data() + 1, count - 2, side.text.data(), marks.data(),
                                       kTextCapacity - 1, vertical_, overlay);
    side.text.resize(static_cast<size_t>(n));
    const bool nestedBefore = r_.level != 0 && !startReached;
    // A ruby over text that a later note sets small waits for that note, which draws both.
    const bool deferred = r_.level == 0 && lastWalked_ && walkedSinceNote_ &&
                          (lastWalked_->flags & (kRunQuotedTarget | kRunSpecial)) == kRunQuotedTarget &&
                          lastWalked_->targetStyle < 32;
    if (deferred && !deferredStart_) deferredStart_ = barRun_ ? barRun_ : lastWalked_;
    int start = -1;
    if (n > 0 && !nestedBefore && !deferred && walkedText_ && baseCount_ > 0)
        start = explicitBase_ ? 0 : RubyBaseStart(baseText_.data(), baseCount_);
    if (start >= 0 && run.fontSet) {
        side.baseStart = start;
        side.baseEnd = baseCount_;
        side.manyChars = n > 2;
        side.ruby = true;
        const uint32_t state = r_.carried->rangeState;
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
    const int n = static_cast<int>(side.text.size());
    if (n <= 0) return;
    int32_t offset = 0, baseWidth = 0;
    uint8_t marks = 0;
    int32_t along0 = vertical_ ? segmentY_ : segmentX_;
    double c0 = vertical_ ? segmentX_ : segmentY_;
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
    if (side.ruby && lastText_ && lastText_->fontSet)
        baseWidth -= Model::Truncate(lastText_->fontSet->Spacing * zoom_);
    const fonts::GdiFontHandle previous = s_.SelectFont(RubyFontsOf(set).ruby);
    if (side.rubyText && vertical_ && HoldsLongIterationMark(side.text)) longMark = true;
    std::vector<int32_t> advances(static_cast<size_t>(n));
    MeasureSideText(set, side.text.data(), n, longMark, advances.data());
    const int32_t secondMeasured = n > 1 ? advances[1] : 0;
    const SideTextPlacement placed = PlaceSideText(settings_.RubiCentering, baseWidth, advances.data(),
                                                   side.text.data(), n, longMark, side.rule, side.manyChars);
    int32_t start = along0 + offset - placed.shift;
    // On a warichu's second row the small rows' side text stands on the other side.
    const bool secondRow = side.smallRows && (r_.carried->rangeState & RS::Warichu) && warichu_.SecondRow();
    int32_t& end = side.mainSide && !(secondRow && !side.mama) ? mainEnd_ : otherEnd_;
    if (start < end) start = end;
    const double A = row_.ascent, D = row_.descent, L = row_.leading;
    const double R = settings_.RubiAdjust;
    const int S = side.smallRows || !side.mama ? SizeLevel() : 0;
    const double sa = static_cast<int>(S * A) / 15;
    double across = 0;
    uint32_t align = gfx::TA_BOTTOM;
    if (!side.mainSide) {
        align = gfx::TA_LEFT | gfx::TA_TOP;
        across = vertical_ ? A * R / 100 + (c0 - D) + 0.9 * L : c0 + D - A * R / 100 - 0.7 * L;
    } else if (secondRow) {
        align = gfx::TA_LEFT | gfx::TA_TOP;
        across = vertical_ ? A * R / 100 + (c0 - D) + 0.25 * A + L - sa
                           : c0 + D - A * R / 100 - 0.2 * A - 0.7 * L + sa;
    } else if (side.smallRows) {
        across = vertical_ ? c0 - A * R / 100 - 0.7 * L + sa : c0 + A * R / 100 + 0.7 * L - sa;
    } else {
        across = vertical_ ? c0 + A - A * R / 100 - 0.7 * L + sa : c0 - A + A * R / 100 + 0.7 * L - sa;
    }
    // Emphasis marks beside the base stand where the side text would: it moves out beyond them by the
    // mark face's height.
    const bool outerMain = side.mainSide && !secondRow;
    if (marks & (outerMain ? kMarkMain : kMarkOther)) {
        const double markHeight = (A + D) * settings_.Font2Rate / 100;
        across += (outerMain == vertical_) ? markHeight : -markHeight;
    }
    const int a = static_cast<int>(across);
    const uint32_t previousAlign = s_.SetTextAlign(align);
    s_.SetTextColor(Colour(settings_.NormalColor.Rubi));
    if (settings_.Rubi) DrawSideText(set, a, start, side.text.data(), n, advances.data(), longMark);
    if (settings_.Rubi && side.overlay && vertical_)
        s_.DrawText(a, start - static_cast<int>(0.45 * A), r_.clip, side.overlay, n, advances.data());
    if (side.mama)
        end = start + advances[0] + secondMeasured + placed.shift;
    else
        end = start + placed.extent + (side.endWithShift ? placed.shift : 0);
    s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
}

template <class Model>
int32_t LineWalk<Model>::MeasureSideText(const fonts::FontSet& set, const char16_t* text, int n,
                                         bool perCharacter, int32_t* advances) {
    if (n <= 0) return 0;
    if (!perCharacter) {
        std::vector<int32_t> extents(static_cast<size_t>(n));
        int32_t total = 0;
        s_.Measure(text, n, extents.data(), total);
        for (int i = 0; i < n; ++i)
            advances[i] = extents[i] - (i ? extents[i - 1] : 0);
        return total;
    }
    const RubyFonts fonts = RubyFontsOf(set);
    bool mark = false; // the ruby font is in place
    int32_t total = 0;
    for (int i = 0; i < n; ++i) {
        if (IsLongIterationMarkUnit(text[i]) != mark) {
            mark = !mark;
            s_.SelectFont(mark ? fonts.mark : fonts.ruby);
        }
        int32_t extent = 0;
        s_.Measure(text + i, 1, &extent, advances[i]);
        total += advances[i];
    }
    if (mark) s_.SelectFont(fonts.ruby);
    return total;
}

template <class Model>
void LineWalk<Model>::DrawSideText(const fonts::FontSet& set, int across, int along, const char16_t* text,
                                   int n, const int32_t* advances, bool perCharacter) {
    if (!perCharacter) {
        if (vertical_)
            s_.DrawText(across, along, r_.clip, text, n, advances);
        else
            s_.DrawText(along, across, r_.clip, text, n, advances);
        return;
    }
    const RubyFonts fonts = RubyFontsOf(set);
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

namespace {

// Index of the "」" that closes the "「" at open (nested quotes counted), or npos.
size_t ClosingQuote(std::u16string_view s, size_t open) {
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == u'「') ++depth;
        if (s[i] == u'」' && --depth == 0) return i;
    }
    return std::u16string_view::npos;
}

bool EndsWith(std::u16string_view s, std::u16string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

} // namespace

// The side notes: "ママ" notes, notes and left ruby on a quoted target, and the ranges with a note.
template <class Model> bool LineWalk<Model>::DrawSideNote(const compose::TextRun& run, int count) {
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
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
        const size_t close = note.size() - 10; // the "」" before "の…付き終わり］"
        size_t open = std::u16string_view::npos;
        int depth = 0;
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
            side.smallRows = side.mainSide && ((r_.carried->rangeState & (RS::SmallRight | RS::Warichu)) ||
                                               (r_.level == 31 && startReached_));
            target = text::StripAnnotations(x, true);
        } else if ((rest.starts_with(u"に「") || rest.starts_with(u"の左に「")) &&
                   (EndsWith(rest, u"」の注記］") || EndsWith(rest, u"」のルビ］"))) {
            side.mainSide = rest[0] == u'に';
            const size_t from = side.mainSide ? 2 : 4;
            const size_t tail = 5; // "」の注記］" or "」のルビ］"
            side.rubyText = EndsWith(rest, u"」のルビ］");
            if (rest.size() < from + tail) return false;
            side.text = std::u16string(rest.substr(from, rest.size() - from - tail));
            side.manyChars = side.text.size() >= 3;
            side.endWithShift = true;
        } else {
            return false;
        }
        int at = FindLastOccurrence(baseText_.data(), baseCount_, target);
        if (at < 0 && !target.empty()) {
            // A ruby inside the target restarted the segment after its first characters: look in the
            // row's drawn text.
            std::u16string row;
            for (const DrawnUnit& d : rowDrawn_)
                row += d.unit;
            at = FindLastOccurrence(row.data(), static_cast<int>(row.size()), target);
            side.fromRow = at >= 0;
        }
        if (at < 0) return true; // no such text drawn before: nothing, and nothing changes
        side.baseStart = at;
        side.baseEnd = at + static_cast<int>(target.size());
    } else {
        return false;
    }
    if (walkedText_ && !side.text.empty() && (baseCount_ > 0 || side.fromRow))
        PlaceAndDraw(*run.fontSet, side, false);
    restart_ = true;
    return true;
}

template <class Model>
void LineWalk<Model>::DrawUprightPiece(const fonts::FontSet& set, const char16_t* units, int n,
                                       const FontChoice& choice, bool linked, const PieceRun* pieceRuns,
                                       int pieceRunCount) {
    if (n <= 0) return;
    const fonts::GdiFontHandle previous = s_.SelectFont(FontOfChoice(set, choice));
    const int32_t height = UprightPieceHeight(set, choice);
    std::array<int32_t, 24> extents{}, advances{};
    n = std::min(n, 20);
    int32_t W = 0;
    s_.Measure(units, n, extents.data(), W);
    for (int i = 0; i < n; ++i)
        advances[i] = extents[i] - (i ? extents[i - 1] : 0);
    const uint32_t state = r_.carried->rangeState;
    const int right = r_.area.right - r_.origin.x, top = r_.area.top - r_.origin.y;
    int x = right - row_.ascentEdge - (row_.descentEdge - row_.ascentEdge) / 2 - W / 2;
    // In small text (superscript, subscript, a warichu row, a nested piece) the piece keeps to its side.
    const SmallKind kind = SmallKindOf(
        SmallRunInput{state, current_ ? current_->flags : uint16_t{0}, markerRow2_, r_.level, startReached_});
    if (kind == SmallKind::Upper)
        x = right - row_.ascentEdge - set.uprightSmallHeight / 2 - W / 2;
    else if (kind == SmallKind::Lower)
        x = right - row_.descentEdge + set.uprightSmallHeight / 2 - W / 2;
    const int y = top + pen_;
    const platform::Rect box{x, y, x + W, y + height};
    if (pieceRuns) {
        // The piece runs across the column; each run's selection covers its share of the advances.
        int along = x, at = 0;
        for (int i = 0; i < pieceRunCount && at < n; ++i) {
            const int share = std::min(pieceRuns[i].units, n - at);
            const int column = pieceRuns[i].column;
            selection_.ForRun(column, share, [&](const compose::SelectionRange& range, bool current) {
                const platform::Rect rect =
                    RangeRectGdiH(along, column, share, range.start, range.length, box, advances.data() + at);
                if (rect.right <= rect.left) return;
                const auto& c =
                    current ? settings_.NormalColor.SelectHighlight : settings_.NormalColor.Select;
                s_.FillRect(rect, Colour(c), false);
            });
            for (int k = 0; k < share; ++k)
                along += advances[static_cast<size_t>(at + k)];
            at += share;
        }
    } else {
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
        const platform::Rect page{x + r_.origin.x, y + r_.origin.y, x + W + r_.origin.x,
                                  y + height + r_.origin.y};
        if (gate_.Open()) AppendMarkRect(*link, page);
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
    std::array<int32_t, 24> cell{};
    cell[0] = height;
    AppendBase(units, cell.data(), n, right - baseline_, y);
    const double spacing = set.Spacing * zoom_;
    const Number whole = Model::Truncate(spacing);
    carry_ += spacing - whole;
    pen_ += height + whole;
}

template <class Model>
void LineWalk<Model>::DrawSmallNote(const compose::TextRun& run, const char16_t* units, int n, bool upper) {
    const fonts::FontSet& set = *run.fontSet;
    const uint32_t state = r_.carried->rangeState;
    if (state & RS::TateChuYoko) return;
    walkedSinceNote_ = false;
    if (r_.level == 0 && deferredStart_) {
        DrawNestedPiece(run, upper ? 31 : 32);
        return;
    }
    if (n <= 0) return;
    const int variant = (state & RS::Italic) ? fonts::ItalicRate5 : fonts::MainRate5;
    const fonts::GdiFontHandle font =
        set.gdiFonts[variant] ? set.gdiFonts[variant] : set.gdiFonts[fonts::Base];
    const fonts::GdiFontHandle previous = s_.SelectFont(font);
    std::vector<int32_t> advances(static_cast<size_t>(n));
    const double spacing = set.Spacing * zoom_;
    const int32_t W = MeasureSpaced(units, n, advances.data(), spacing);
    const int right = r_.area.right - r_.origin.x, left = r_.area.left - r_.origin.x;
    const int top = r_.area.top - r_.origin.y;
    const int S = smallShift_;
    int x = 0, y = 0;
    if (vertical_) {
        x = right - (upper ? row_.ascentEdge : row_.descentEdge);
        y = top + pen_ - S;
    } else {
        x = left + pen_ - S;
        y = top + (upper ? row_.ascentEdge : row_.descentEdge);
    }
    const platform::Rect band = SmallRunBand(vertical_, upper ? SmallKind::Upper : SmallKind::Lower,
                                             vertical_ ? x : y, Across(), settings_.Font5Rate, row_.band);
    HighlightTarget(n, vertical_ ? y : x, advances.data(), band, true);
    const uint32_t previousAlign = s_.SetTextAlign(upper ? (gfx::TA_LEFT | gfx::TA_TOP) : gfx::TA_BOTTOM);
    s_.DrawText(x, y, r_.clip, units, n, advances.data());
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
    const int32_t E = Model::Truncate(n * spacing) + W;
    if (S < E) {
        pen_ += E - S;
        advances[0] -= S;
        AppendBase(units, advances.data(), n, x, y);
        smallShift_ = E;
    }
}

template <class Model> bool LineWalk<Model>::InsideSmallPiece() {
    if (r_.level != 0) return startReached_;
    if (!deferredStart_ || !current_ || !reader_) return false;
    // The outer walk: a small-text note later on the line draws the deferred piece.
    SourceReader ahead = *reader_;
    std::u16string units;
    for (const compose::TextRun* run = current_->next.get(); run; run = run->next.get()) {
        units.resize(static_cast<size_t>(std::max<int>(run->count, 0)));
        if (!ahead.Read(static_cast<int>(units.size()), units.data())) return false;
        if (!(run->flags & kRunMarkup) || !units.starts_with(u"［＃「")) continue;
        for (std::u16string_view tail :
             {u"」は上付き小文字］", u"」は行右小書き］", u"」は下付き小文字］", u"」は行左小書き］"})
            if (EndsWith(units, tail)) return true;
    }
    return false;
}

template <class Model> void LineWalk<Model>::DrawNestedPiece(const compose::TextRun& note, int32_t level) {
    CarriedValues copy = initial_;
    const LineDrawRequest request = NestedPieceRequest(r_, copy, level, deferredStart_, &note);
    deferredStart_ = nullptr;
    // On the heap: a walk holds several line-sized buffers.
    auto walk = std::make_unique<LineWalk<Model>>(request, gate_.Inner());
    pen_ = walk->Run();
}

template <class Model>
void LineWalk<Model>::DrawYokogumiNote(const compose::TextRun& run, const char16_t* units, int n) {
    const fonts::FontSet& set = *run.fontSet;
    if (n <= 0) return;
    const fonts::GdiFontHandle font =
        set.gdiFonts[fonts::Rotated] ? set.gdiFonts[fonts::Rotated] : set.gdiFonts[fonts::Base];
    const fonts::GdiFontHandle previous = s_.SelectFont(font);
    std::vector<int32_t> advances(static_cast<size_t>(n));
    const double spacing = set.Spacing * zoom_;
    const int32_t W = MeasureSpaced(units, n, advances.data(), spacing);
    const int x = r_.area.right - r_.origin.x - baseline_, y = r_.area.top - r_.origin.y + pen_;
    HighlightTarget(n, y, advances.data(), row_.band, false);
    s_.DrawText(x, y, r_.clip, units, n, advances.data());
    s_.SelectFont(previous);
    AppendBase(units, advances.data(), n, x, y);
    // The target run carries the marks and lines of the range it stands in.
    const compose::TextRun* target = lastWalked_ ? lastWalked_ : &run;
    if (target->fontSet) {
        DrawEmphasis(*target, units, n, x, y, advances.data(), true);
        DrawSideLineAndBox(*target, y, Model::Truncate(spacing * n) + W, false);
    }
    pen_ += Model::Truncate(spacing * target->count) + W;
    smallShift_ = kaeritenShift_ = 0;
}

// Notes that act on the quoted text before them: set upright, horizontally or small in its place.
template <class Model> bool LineWalk<Model>::DrawQuotedNote(const compose::TextRun& run, int count) {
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
    if (!walkedText_) return true;
    if ((rest == u"は縦中横］" || rest == u"は横組み］") && vertical_ && InsideSmallPiece()) {
        smallShift_ = kaeritenShift_ = 0;
        return true;
    }
    if (rest == u"は縦中横］") {
        if (!vertical_) return true;
        int from = 3, length = n;
        if (length >= 3 && note[3] == u'〔' && note[close - 1] == u'〕') {
            std::u16string inner(note.substr(4, static_cast<size_t>(length - 2)));
            bool combined = false;
            for (int i = 0; i < static_cast<int>(inner.size()); ++i)
                if (text::ApplyCombiningSequence(inner.data(), i)) combined = true;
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
        column_ = column;
        smallShift_ = kaeritenShift_ = 0;
        walkedSinceNote_ = false;
        return true;
    }
    if (rest == u"は横組み］") {
        if (vertical_) {
            DrawYokogumiNote(run, x, n);
            walkedSinceNote_ = false;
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
    if ((bold || italic) && (state & RS::TateChuYoko)) {
        (bold ? pieceBold_ : pieceItalic_) = true;
        return true;
    }
    smallShift_ = kaeritenShift_ = 0;
    return true;
}

template <class Model>
void LineWalk<Model>::DrawKaeriten(const fonts::FontSet& set, const char16_t* units, int n) {
    const fonts::GdiFontHandle font =
        set.gdiFonts[fonts::MainRate5] ? set.gdiFonts[fonts::MainRate5] : set.gdiFonts[fonts::Base];
    const fonts::GdiFontHandle previous = s_.SelectFont(font);
    std::array<int32_t, 4> advances{};
    const double spacing = set.Spacing * zoom_;
    const int32_t W = MeasureSpaced(units, n, advances.data(), spacing);
    const int K = kaeritenShift_;
    int x = 0, y = 0;
    if (vertical_) {
        x = r_.area.right - r_.origin.x - baseline_ - row_.ascent / 4;
        y = r_.area.top - r_.origin.y + pen_ - K;
    } else {
        x = r_.area.left - r_.origin.x + pen_ - K;
        y = r_.area.top - r_.origin.y + row_.descentEdge;
    }
    s_.DrawText(x, y, r_.clip, units, n, advances.data());
    s_.SelectFont(previous);
    const int32_t E = W + Model::Truncate(spacing * n);
    if (K < E) {
        pen_ += E - K;
        kaeritenShift_ = E;
    }
    AppendBase(units, advances.data(), n, x, y);
    kaeritenCount_ = n;
}

template <class Model> void LineWalk<Model>::DrawVoicedKana(const compose::TextRun& run) {
    const fonts::FontSet& set = *run.fontSet;
    if (text_[1] == 0x3099) text_[1] = 0x309B;
    if (text_[1] == 0x309A) text_[1] = 0x309C;
    const fonts::GdiFontHandle previous = s_.SelectFont(
        set.gdiFonts[fonts::Upright] ? set.gdiFonts[fonts::Upright] : set.gdiFonts[fonts::Base]);
    int32_t extent[1] = {0}, width = 0;
    s_.Measure(text_.data(), 1, extent, width);
    const int32_t advances[2] = {width / 2, width / 2};
    const double L = row_.leading;
    const int right = r_.area.right - r_.origin.x;
    const int x = right - row_.descentEdge + Model::Truncate(L / 1.4);
    pen_ -= Model::Truncate(L / 2);
    const int y = r_.area.top - r_.origin.y + pen_;
    const int32_t height = set.uprightHeight;
    selection_.ForRun(column_, 2, [&](const compose::SelectionRange&, bool current) {
        const auto& c = current ? settings_.NormalColor.SelectHighlight : settings_.NormalColor.Select;
        s_.FillRect(platform::Rect{x, y, x + width, y + height}, Colour(c), false);
    });
    const uint32_t previousAlign = s_.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
    s_.DrawText(x, y, r_.clip, text_.data(), 1, advances);
    const int A = row_.ascent;
    const std::u16string_view lowered = u"っゕヵㇷ";
    const int markY = lowered.find(text_[0]) != std::u16string_view::npos ? y + A / 6 : y;
    s_.DrawText(x + A * 3 / 4, markY, r_.clip, text_.data() + 1, 1, advances + 1);
    s_.SetTextAlign(previousAlign);
    s_.SelectFont(previous);
    pen_ += height - Model::Truncate(L / 2);
    lastText_ = &run;
    const int32_t cell[2] = {height, 0};
    AppendBase(text_.data(), cell, 2, right - baseline_, y);
    DrawEmphasis(run, text_.data(), 1, right - baseline_, y, advances, true);
    DrawSideLineAndBox(run, y, Model::Truncate(set.Spacing * zoom_) + height, true);
    smallShift_ = kaeritenShift_ = 0;
}

template <class Model>
void LineWalk<Model>::DrawCaption(const compose::TextRun& run, const char16_t* units, int n) {
    ImageRecord* image = r_.imageOut;
    if (!image || image->kind != 2 || !settings_.Picture || settings_.DisableCaption || !vertical_ ||
        !run.fontSet)
        return;
    image->captionY += 10;
    DrawCaptionText(*run.fontSet, units, n);
    image->kind = 0;
}

template <class Model> void LineWalk<Model>::DrawOkurigana(const compose::TextRun& run, int count) {
    const fonts::FontSet& set = *run.fontSet;
    const std::u16string x = text::StripAnnotations(std::u16string_view(text_.data() + 3, count - 5), true);
    const int n = std::min<int>(static_cast<int>(x.size()), kTextCapacity - 1);
    if (n > 0) {
        const fonts::GdiFontHandle previous = s_.SelectFont(
            set.gdiFonts[fonts::MainRate5] ? set.gdiFonts[fonts::MainRate5] : set.gdiFonts[fonts::Base]);
        std::vector<int32_t> advances(static_cast<size_t>(n));
        const double spacing = set.Spacing * zoom_;
        const int32_t W = MeasureSpaced(x.data(), n, advances.data(), spacing);
        const int K = kaeritenShift_, A = row_.ascent;
        const int right = r_.area.right - r_.origin.x, left = r_.area.left - r_.origin.x;
        const int top = r_.area.top - r_.origin.y;
        const int px = vertical_ ? right - A / 2 - row_.ascentEdge : left + pen_ - K;
        const int py = vertical_ ? top + pen_ - K : A / 3 + top + row_.ascentEdge;
        s_.DrawText(px, py, r_.clip, x.data(), n, advances.data());
        s_.SelectFont(previous);
        const int32_t E = W + Model::Truncate(spacing * n);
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
    if (!explicitBase_) restart_ = true;
}

template <class Model> bool LineWalk<Model>::DrawSourceNote(const compose::TextRun& run, int count) {
    const std::u16string_view note(text_.data(), static_cast<size_t>(count));
    static constexpr std::u16string_view kSaid = u"」は底本では";
    if (!note.starts_with(u"［＃「") || note.back() != u'］') return false;
    const size_t said = note.find(kSaid);
    if (said == std::u16string_view::npos || said != note.rfind(kSaid)) return false;
    if (settings_.TeihonOff) return true;
    std::u16string_view x = note.substr(3, said - 3);
    if (x.ends_with(u'］')) {
        const size_t open = x.rfind(u"［＃");
        if (open != std::u16string_view::npos) x = x.substr(0, open);
    }
    // The base is the tail of what was drawn that agrees with X, however short.
    int agree = 0;
    while (agree < static_cast<int>(x.size()) && agree < baseCount_ &&
           baseText_[baseCount_ - 1 - agree] == x[x.size() - 1 - agree])
        ++agree;
    const bool quoted = count >= 2 && note[count - 2] == u'」';
    size_t from = said + kSaid.size(), to = note.size() - 1;
    if (quoted && from < to && note[from] == u'「') {
        ++from;
        --to;
    }
    const std::u16string_view said_text = note.substr(from, to > from ? to - from : 0);
    std::u16string shown(said_text.size() + 8, u'\0');
    shown.resize(static_cast<size_t>(
        text::ResolveTeihonNote(said_text.data(), static_cast<int>(said_text.size()), shown.data(), quoted)));
    if (walkedText_ && run.fontSet) {
        SideText side;
        side.text = std::move(shown);
        side.baseStart = baseCount_ - agree;
        side.baseEnd = baseCount_;
        side.mainSide = false;
        side.rule = SpreadRule::NoSpread;
        side.manyChars = side.text.size() > 2;
        side.endWithShift = true;
        PlaceAndDraw(*run.fontSet, side, false);
    }
    restart_ = true;
    return true;
}

template <class Model> void LineWalk<Model>::DrawRunPieces(int x, int y, int count) {
    DrawLinkPieces(x, y, count);
}

// The run drawn piece by piece against the link ranges it meets; each inside piece is recorded.
template <class Model> void LineWalk<Model>::DrawLinkPieces(int x, int y, int count) {
    // Upright text in a vertical column is written along x.
    const bool horizontal = !vertical_ || uprightRun_;
    // A gaiji character is drawn for its note run, which never belongs to a link.
    if (current_ && (current_->flags & kRunMarkup)) {
        s_.DrawText(x, y, r_.clip, text_.data(), count, advances_.data());
        return;
    }
    int column = column_, n = count, from = 0;
    int32_t extra = 0;
    while (true) {
        SkipLinksBefore(column);
        if (!linkCursor_ || n <= 0 || linkCursor_->start >= column + n) {
            s_.DrawText(horizontal ? x + extra : x, horizontal ? y : y + extra, r_.clip, text_.data() + from,
                        n, advances_.data() + from);
            return;
        }
        RunSplit split;
        split.horizontal = horizontal;
        split.runStart = column;
        split.runLength = n;
        split.rangeStart = linkCursor_->start;
        split.rangeLength = linkCursor_->length;
        split.piece = row_.band;
        if (horizontal)
            split.piece.left = x;
        else
            split.piece.top = y;
        split.advances = advances_.data();
        split.origin = r_.origin;
        split.firstAdvance = from;
        split.startOffset = extra;
        split.penIncluded = true;
        RunSegment segments[3];
        const int k = SplitRunByRange(split, segments);
        const bool held = k >= 2 && !segments[k - 1].inside && segments[k - 2].inside;
        for (int i = 0; i < (held ? k - 1 : k); ++i) {
            const RunSegment& g = segments[i];
            const int along = extra + g.offset;
            if (g.inside) {
                if (gate_.Open()) AppendMarkRect(*linkCursor_, g.rect);
                s_.SetTextColor(Colour(settings_.NormalColor.Hyperlink));
            }
            s_.DrawText(horizontal ? x + along : x, horizontal ? y : y + along, r_.clip,
                        text_.data() + from + g.start, g.length, advances_.data() + from + g.start);
            if (g.inside) {
                if (linkCursor_->kind & 0x10) {
                    const Segment under = LinkUnderline(horizontal, g.rect, r_.origin);
                    s_.DrawLines(PenSpec{Colour(settings_.NormalColor.Hyperlink), gfx::PS_SOLID, 2}, &under,
                                 1);
                }
                s_.SetTextColor(Colour(settings_.NormalColor.Standard));
            }
        }
        if (!held) return;
        const RunSegment& rest = segments[k - 1];
        column += rest.start;
        from += rest.start;
        n = rest.length;
        extra += rest.offset;
        linkCursor_ = linkCursor_->next.get();
    }
}

template <class Model> int32_t LineWalk<Model>::Run() {
    compose::DisplayLine& line = *r_.line;
    const compose::TextRun* first = line.firstRun.get();
    if (!first || !first->fontSet) return 0;
    initial_ = *r_.carried;
    gate_.SetOpen(r_.level == 0);
    annotation_ = settings_.Aozora != 0;
    vertical_ = first->fontSet->logFont.lfFaceName[0] == u'@';
    unit_ = r_.unitMode != 0 ? 1 : 0;
    zoom_ = LineZoomFactor(*r_.scale, vertical_ ? r_.zoomY : r_.zoomX);
    run0Spacing_ = first->fontSet->Spacing;
    SelectChoice(*first->fontSet, InitialFontChoice(r_.carried->rangeState));
    s_.SetTextAlign(gfx::TA_BASELINE);
    s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    r_.carried->rangeState &= ~RS::BlockIndentStarts;
    {
        static constexpr char16_t kA[] = u"あ";
        int32_t ext[1];
        int32_t w = 0;
        s_.Measure(kA, 1, ext, w);
        widthA_ = w;
    }
    if (r_.carried->nextLineShift != 0) {
        const uint16_t shift = static_cast<uint16_t>(r_.carried->nextLineShift);
        shiftLow_ = shift & 0xFF;
        shiftHigh_ = shift >> 8;
        const double v = shiftLow_ * (run0Spacing_ * zoom_ + widthA_);
        startShift_ = Model::Truncate(v);
        carry_ = v - startShift_;
        r_.carried->nextLineShift = 0;
    }
    blockIndent_ = static_cast<uint32_t>(r_.carried->blockIndent);
    firstCells_ = (blockIndent_ >> compose::LayoutState::FirstIndentShift) & 0x1F;
    wrapCells_ = (blockIndent_ >> compose::LayoutState::WrapIndentShift) & 0x1F;
    raiseCells_ = r_.carried->blockPlacement & 0xFF;
    bool accent = (r_.carried->rangeState & RS::AccentOpen) != 0;
    bool visible = false;
    bool startReached = false;
    bool linksReset = false;
    SourceReader reader(line.textBlock, line.lineIndex, line.charIndex);
    reader_ = &reader;
    selection_ = SelectionCursor(line.selectionRanges.get(), r_.currentRange);
    StartRow(first);
    const double before = (line.lineFlags & compose::kLineContinuesParagraph) ? 0 : SpacingBefore();
    baselineOffset_ = (line.position <= 0 ? row_.ext.lastAscent : row_.ext.ascent) + before;
    PlaceRow();
    for (const compose::TextRun* run = first; run; run = run->next.get()) {
        const int count = std::clamp<int>(run->count, 0, kTextCapacity - 1);
        if (!reader.Read(count, text_.data())) {
            Finish();
            return 0;
        }
        text_[count] = 0;
        bool kunojiten = false;
        for (int i = 0; i < count; ++i) {
            if (annotation_ && accent) text::ApplyCombiningSequence(text_.data(), i);
            if (annotation_ && vertical_ && (compose::ConvertKunojiten(text_.data(), nullptr, i) & 0xFF) == 1)
                kunojiten = true;
            if (i > 0) compose::CombineVoicedMark(text_.data(), i);
        }
        if (annotation_ && (run->flags & 0x214) == 0x14 && count == 1)
            text_[0] = static_cast<char16_t>(0x2160 + text::DigitToIndex(text_[0]));
        const bool markup = (run->flags & kRunMarkup) != 0;
        const bool dash = annotation_ && settings_.DashReplace && !markup && count > 0 && text_[0] == 0x2015;
        const bool upright = vertical_ && count >= 2 && text_[0] >= 0xD800 && text_[0] <= 0xDBFF;
        current_ = run;
        uprightRun_ = upright;
        if (r_.level != 0) {
            if (run == r_.startRun) {
                startReached = true;
                gate_.SetOpen(true);
            }
            if (run == r_.stopRun) {
                Finish();
                return pen_;
            }
        }
        if (!(run->flags & (kRunLineEnd | kRunMarkup)) || (run->flags & 0x210) == 0x200 ||
            (run->flags & kRunQuotedTarget))
            visible = true;
        if (!(run->flags & (kRunLineEnd | kRunMarkup))) rowVisible_ = true;
        platform::Rect overlap{};
        const bool drawn = settings::IntersectRects(row_.band, r_.clip, overlap) || line.markRanges;
        if (drawn && !linksReset) {
            linksReset = true;
            linkCursor_ = line.markRanges.get();
            if (r_.level == 0)
                for (compose::MarkRange* m = line.markRanges.get(); m; m = m->next.get())
                    if ((m->kind & 0xF) < 10) ClearMarkRects(*m);
        }
        const int dashState = r_.carried->blockIndent & 0x3;
        if (warichu_.BeforeRun(run->flags, (r_.carried->rangeState & RS::Warichu) != 0, pen_))
            restart_ = true;
        startReached_ = startReached;
        if (!drawn) {
            // Only the notes are read, so that the carried values stay right for the next lines.
        } else if (run->flags & kRunGaijiMarker) {
            // Nothing of the marker is drawn; the note after it names the character.
            smallShift_ = kaeritenShift_ = 0;
            afterGaijiMarker_ = true;
            markerRow2_ = (run->flags & 0x400) && (r_.carried->rangeState & RS::Warichu);
        } else if ((run->flags & kRunQuotedTarget) && !markup &&
                   (!(run->flags & kRunSpecial) ||
                    ((run->flags & 0x210) == 0x210 && (r_.carried->rangeState & RS::TateChuYoko))) &&
                   !startReached &&
                   (!(run->targetStyle & 0xE0) || (r_.carried->rangeState & RS::TateChuYoko))) {
            // The note that follows draws its target; inside a tate-chu-yoko group it is gathered.
            if (r_.carried->rangeState & RS::TateChuYoko) {
                const int before = pieceCount_;
                for (int i = 0; i < count && pieceCount_ < 20; ++i)
                    piece_[pieceCount_++] = text_[i];
                if (pieceCount_ > before)
                    pieceRuns_[static_cast<size_t>(pieceRunCount_++)] = {column_, pieceCount_ - before};
            }
        } else if ((run->flags & 0x214) == kRunSpecial) {
            if (run->fontSet) {
                const int32_t average = Metric(*run->fontSet, run->fontSet->aveCharWidth, true);
                const int32_t one[1] = {std::min<int32_t>(average, run->space)};
                Highlight(1, PenPoint(), one, row_.band, false);
            }
            if (settings_.Tab) DrawMark(*run, false);
            kaeritenShift_ = 0;
            pen_ += run->space;
        } else if (run->flags & kRunLineEnd) {
            if (annotation_) EndSourceLine(r_.carried->rangeState);
            const bool skipped = annotation_ && !visible && run != first;
            if (!skipped && r_.imageOut && r_.imageOut->kind == 1) r_.imageOut->kind = 2;
            if (!skipped && run->fontSet) {
                const int32_t one[1] = {Metric(*run->fontSet, run->fontSet->aveCharWidth, true)};
                Highlight(1, PenPoint(), one, row_.band, false);
            }
            if (!skipped && settings_.Return) DrawMark(*run, true);
        } else if (markup) {
            if (annotation_ && dashState != 2 && !DrawCaptionRange(*run, count))
                DrawMarkup(*run, count, kunojiten, startReached);
        } else {
            DrawTextRun(*run, count, upright, dash, kunojiten);
        }
        if (!drawn && (run->flags & kRunLineEnd) && annotation_) EndSourceLine(r_.carried->rangeState);
        if (!markup) {
            walkedText_ = walkedSinceNote_ = true;
            lastWalked_ = run;
            lastWalkedColumn_ = column_;
        }
        if (markup && annotation_) {
            if (count == 1 && text_[0] == u'〔') accent = true;
            if (count == 1 && text_[0] == u'〕') {
                accent = false;
                r_.carried->rangeState &= ~RS::AccentOpen;
            }
            if ((dashState == 0 || dashState == 2) && count > 0 &&
                text::ClassifyDashLine(text_.data(), count - 1) == 2) {
                r_.carried->blockIndent = (r_.carried->blockIndent & ~0x3) | (dashState == 0 ? 2 : 3);
            } else if (dashState != 2 && !TakeImageRun(*run, count)) {
                Interpret(*run, count);
                InterpretBlockNote(count);
            }
        }
        if (rowVisible_ && (r_.carried->rangeState & RS::BlockBoxFirstLine)) {
            const Segment rule = OpeningRule(RuledRowNow());
            DrawRules(&rule, 1);
            r_.carried->rangeState &= ~RS::BlockBoxFirstLine;
        }
        if (!(run->flags & kRunGaijiMarker)) afterGaijiMarker_ = markerRow2_ = false;
        column_ += run->count;
        const compose::TextRun* next = run->next.get();
        if (next && next == row_.next) {
            DrawEndCaps(false);
            const compose::RowExtents finished = row_.ext;
            StartRow(next);
            if (finished.image > finished.ascent + finished.descent + finished.leading)
                baselineOffset_ += finished.image;
            else
                baselineOffset_ += finished.descent + row_.ext.ascent + row_.ext.leading;
            PlaceRow();
        }
    }
    DrawEndCaps(true);
    Finish();
    return 0;
}

} // namespace

GdiNumberModel::Number GdiNumberModel::Convert(const settings::ScaleContext& sc, double length, bool inches,
                                               bool xAxis) {
    if (inches) return xAxis ? settings::InchesToPixelsX(sc, length) : settings::InchesToPixelsY(sc, length);
    return xAxis ? settings::CentimetersToPixelsX(sc, length) : settings::CentimetersToPixelsY(sc, length);
}

double LineZoomFactor(const settings::ScaleContext& sc, double given) {
    return given != 0 ? given : 1 + 0.25 * sc.zoomLevel;
}

int32_t DrawDisplayLine(const LineDrawRequest& request, LineSurface& surface) {
    if (!request.line || !request.scale || !request.settings || !request.carried) return 0;
    LineWalk<GdiNumberModel> walk(request, surface);
    return walk.Run();
}

int32_t DrawDisplayLineGdi(platform::gfx::HDC dc, const LineDrawRequest& request) {
    GdiSurface surface(dc);
    return DrawDisplayLine(request, surface);
}

} // namespace render
