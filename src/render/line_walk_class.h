// The walk of one display line, written once over a number model and a drawing surface: the GDI renderer
// instantiates it with integer pixels, the Direct2D renderer with float pixels. This header declares the
// walk; line_walk_rows.h, line_walk_text.h and line_walk_notes.h define its steps by topic, and
// line_walk_template.h brings them together for an instantiation.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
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
#include "render/line_walk.h"
#include "render/links.h"
#include "render/long_mark.h"
#include "render/ruled_blocks.h"
#include "render/run_advances.h"
#include "render/run_walk.h"
#include "render/side_text.h"
#include "render/source_reader.h"
#include "render/warichu.h"
#include "settings/numbers.h"
#include "text/note_helpers.h"
#include "text/text_position.h"
#include "text/text_store.h"

namespace render::walk {

namespace RS = compose::RangeState;
namespace gfx = platform::gfx;

// One display line holds at most 4,097 units; one more keeps a terminator.
inline constexpr int kTextCapacity = 4098;

inline constexpr uint16_t kRunGaijiMarker = 0x2;
inline constexpr uint16_t kRunQuotedTarget = 0x4;
inline constexpr uint16_t kRunLineEnd = 0x8;
inline constexpr uint16_t kRunSpecial = 0x10;
inline constexpr uint16_t kRunMarkup = 0x40;

inline gfx::COLORREF Colour(const settings::ColorRgb& c) {
    return gfx::RGB(c.red, c.green, c.blue);
}

// The rectangle of a range over a run, in the walk's number model.
inline platform::Rect RangeRectOf(bool vertical, int32_t along, int first, int count, int rangeStart,
                                  int rangeLength, const platform::Rect& band, const int32_t* advances) {
    return RangeRect(vertical, along, first, count, rangeStart, rangeLength, band, advances);
}
inline platform::Rect RangeRectOf(bool vertical, float along, int first, int count, int rangeStart,
                                  int rangeLength, const platform::Rect& band, const float* advances) {
    platform::Rect out{};
    RangeRectD2D(vertical, along, first, count, rangeStart, rangeLength, band, advances, out);
    return out;
}

// The ruby font and the iteration-mark ruby font of a set.
template <class Font> struct RubyFontsOf {
    Font ruby{};
    Font mark{};
};

// Model: the number model (Number, Convert, Truncate) and the fonts (Font, FontOf, HasVariant).
template <class Model> class LineWalk {
public:
    using Number = typename Model::Number;
    using Font = typename Model::Font;
    using Surface = BasicLineSurface<Number, Font>;

    LineWalk(const LineDrawRequest& r, Surface& s) : r_(r), gate_(s), s_(gate_), settings_(*r.settings) {}

    Number Run();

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
    // Count cells of "あ" with letter spacing: in GDI the integer part, the fraction going to the carry.
    Number Cells(int count) {
        const double v = (run0Spacing_ * zoom_ + widthA_) * count;
        const Number whole = Model::Whole(v);
        carry_ += v - whole;
        return whole;
    }
    Font VariantFont(const fonts::FontSet& set, int variant) const {
        FontChoice c;
        c.variant = variant;
        return Model::FontOf(set, c);
    }
    RubyFontsOf<Font> RubyFonts(const fonts::FontSet& set) const {
        RubyFontsOf<Font> f;
        f.ruby = VariantFont(set, fonts::MainRate3);
        f.mark = Model::HasVariant(set, fonts::OdoriziRate3) ? VariantFont(set, fonts::OdoriziRate3) : f.ruby;
        return f;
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
    // The run text measured in the selected font into advances_ (extents_ holds the measuring), with
    // letter spacing, kerning and halving as the model has them.
    struct RunMeasure {
        Number total = 0;
        bool squeezed = false;
        int trailingUnits = 0;
    };
    RunMeasure MeasureRun(const fonts::FontSet& set, bool splitMark, int count, bool noSpacing);
    // The justification share of a text run, spread over its advances; 0 when the row is not justified.
    Number JustifyRun(const compose::TextRun& run, int count, bool squeezed);
    RowAcross Across() const {
        RowAcross a;
        a.baseline = row_.baseline;
        a.ascentEdge = row_.ascentEdge;
        a.descentEdge = row_.descentEdge;
        a.ascent = row_.ascent;
        a.descent = row_.descent;
        a.leading = row_.leading;
        return a;
    }
    Number CrossEdge() const { return vertical_ ? r_.area.right - r_.origin.x : r_.area.top - r_.origin.y; }
    void DrawMark(const compose::TextRun& run, bool lineEnd);
    // Emphasis marks, side line and box of a text run drawn at (x, y) with its advances.
    void DrawDecorations(const compose::TextRun& run, int count, Number x, Number y, const Number* advances,
                         Number total);
    void DrawEmphasis(const compose::TextRun& run, const char16_t* units, int count, Number x, Number y,
                      const Number* advances, bool piece);
    // The length of a side line or box over a run: GDI truncates the spacing part, Direct2D the sum.
    int SideLength(double spacing, Number total) const {
        return Model::kFloat ? static_cast<int>(spacing + total)
                             : static_cast<int>(spacing) + static_cast<int>(total);
    }
    void DrawSideLineAndBox(const compose::TextRun& run, int start, int length, bool box);
    // What a note on warichu or on blocks does to the row at once (the carried values are the walk's).
    void WarichuNote(bool open, bool wasOpen);
    void BlockNoteEffects(const BlockNoteEffect& effect);
    struct RunSteps; // the drawing back end of the run walk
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
    // The pen as a device coordinate along the line.
    // Advances of units in the selected font, each with letter spacing and the carry; the whole extent.
    Number MeasureSpaced(const char16_t* units, int n, Number* advances, double spacing) {
        Number total = 0;
        s_.MeasureAdvances(units, n, advances, total);
        for (int i = 0; i < n; ++i)
            advances[i] += Model::Spacing(spacing, carry_);
        return total;
    }
    // Advances of units in the selected font, without spacing.
    Number MeasurePlain(const char16_t* units, int n, Number* advances) {
        Number total = 0;
        s_.MeasureAdvances(units, n, advances, total);
        return total;
    }
    Number PenPoint() const {
        return vertical_ ? r_.area.top - r_.origin.y + pen_ : r_.area.left - r_.origin.x + pen_;
    }
    void DrawMarkup(const compose::TextRun& run, int count, bool kunojiten, bool startReached);
    // The base segment of side texts: what was drawn since the last restart.
    void AppendBase(const char16_t* text, const Number* advances, int count, Number x, Number y);
    int SizeLevel() const;
    void DrawRuby(const compose::TextRun& run, const char16_t* units, int count, bool longMark,
                  bool startReached);
    // A ruby over a target that an upright or horizontal note draws, kept until that note has drawn it.
    std::u16string pendingRuby_;
    const compose::TextRun* pendingRubyRun_ = nullptr;
    bool pendingLongMark_ = false;
    void DrawPendingRuby();
    // A small-text note follows on the line.
    bool SmallNoteAhead();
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
    Number MeasureSideText(const fonts::FontSet& set, const char16_t* text, int n, bool perCharacter,
                           Number* advances);
    void DrawSideText(const fonts::FontSet& set, Number across, Number along, const char16_t* text, int n,
                      const Number* advances, bool perCharacter);
    // Draws units upright across a vertical column and moves the pen by one cell of the font.
    // linked: the piece gathered up to a closing note, coloured and recorded when a link covers that note.
    // pieceRuns: the runs the piece was gathered from; each fills the selection over its own share of the
    // advances. Without them the selection over column_ fills the whole piece.
    // A run past the piece's 20 units has no units of its own: it stands at the piece's end.
    struct PieceRun {
        int column = 0, units = 0, count = 0;
    };
    // wholeSpacing: the spacing after the piece is truncated in the float model too.
    void DrawUprightPiece(const fonts::FontSet& set, const char16_t* units, int n, const FontChoice& choice,
                          bool linked = false, const PieceRun* pieceRuns = nullptr, int pieceRunCount = 0,
                          bool wholeSpacing = false);
    bool DrawQuotedNote(const compose::TextRun& run, int count);
    // Return marks of classical Chinese, small beside the line; consecutive ones share a place.
    void DrawKaeriten(const fonts::FontSet& set, const char16_t* units, int n);
    // Draws the run text, the characters inside a link in the link colour with its rectangle recorded.
    void DrawRunPieces(Number x, Number y, int count);
    void DrawLinkPieces(Number x, Number y, int count);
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
    void HighlightTarget(int n, Number along, const Number* advances, const platform::Rect& band,
                         bool blend) {
        const int column = column_;
        if (lastWalked_) column_ = lastWalkedColumn_;
        Highlight(n, along, advances, band, blend);
        column_ = column;
    }
    bool walkedSinceNote_ = false;         // a run other than markup since the last quoted note that drew
    const SourceReader* reader_ = nullptr; // positioned after the current run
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
    GatedSurfaceOf<Number, Font> gate_; // closed while a nested walk goes over the runs before its piece
    Surface& s_;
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
    Font displaced_ = nullptr; // the font in place before the walk's first selection
    Font selected_ = nullptr;
    std::array<char16_t, kTextCapacity> baseText_{};
    std::array<Number, kTextCapacity> baseAdvances_{};
    int baseCount_ = 0;
    // Emphasis marks beside each base character: kMarkMain, kMarkOther.
    std::array<uint8_t, kTextCapacity> baseMarks_{};
    static constexpr uint8_t kMarkMain = 1, kMarkOther = 2;
    // Everything drawn on the row, kept across segment restarts, so that a quoted note finds a target
    // that a ruby inside it cut off from the base segment: each unit with where it was drawn.
    struct DrawnUnit {
        char16_t unit;
        uint8_t marks;
        Number along, advance, cross;
    };
    std::vector<DrawnUnit> rowDrawn_;
    uint8_t MarksOfCurrentRun() const;
    Number segmentX_ = 0, segmentY_ = 0;
    bool restart_ = true;
    bool explicitBase_ = false;
    bool walkedText_ = false; // a run other than a markup run was walked in this call
    Number mainEnd_ = Model::kFarBefore, otherEnd_ = Model::kFarBefore;
    const compose::TextRun* lastText_ = nullptr;
    // The piece gathered between the tate-chu-yoko notes.
    std::array<char16_t, 21> piece_{};
    int pieceCount_ = 0;
    std::array<PieceRun, 40> pieceRuns_{}; // the first 20 give the piece at least one unit each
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
    Number smallShift_ = 0;
    SmallKind smallKind_ = SmallKind::None; // of the small text placed last
    WarichuRows warichu_;
    bool markerRow2_ = false;   // a gaiji marker of a warichu's second row hands its row to the note
    bool startReached_ = false; // a nested call has met its start run
    int column_ = 0;            // index within the line of the current run's first character
    SelectionCursor selection_{nullptr, nullptr};
    // Tells a measuring pass where a piece stands; the walk's own gate keeps the runs before a nested
    // piece from being told twice.
    void Place(bool across, int first, int count, Number along, const Number* advances,
               const platform::Rect& piece, bool lineEnd = false, bool tab = false) {
        if (!r_.pieces || !gate_.Open()) return;
        PlacedPiece<Number> p;
        p.vertical = vertical_;
        p.across = across;
        p.lineEnd = lineEnd;
        p.tab = tab;
        p.fromFirst = fromFirst_;
        p.first = first;
        p.count = count;
        p.along = along;
        p.advances = advances;
        p.piece = piece;
        p.line = row_.band;
        r_.pieces->Piece(p);
    }
    // Fills the selection ranges that meet the current run, count characters from along with advances.
    bool fromFirst_ = false; // the piece placed now is a joined sequence kept as shaped
    void Highlight(int count, Number along, const Number* advances, const platform::Rect& band, bool blend,
                   bool place = true) {
        if (place) Place(false, column_, count, along, advances, band);
        selection_.ForRun(column_, count, [&](const compose::SelectionRange& range, bool current) {
            const platform::Rect rect =
                RangeRectOf(vertical_, along, column_, count, range.start, range.length, band, advances);
            if (rect.right <= rect.left || rect.bottom <= rect.top) return;
            const auto& c = current ? settings_.NormalColor.SelectHighlight : settings_.NormalColor.Select;
            s_.FillRect(rect, Colour(c), blend);
        });
    }
    Number kaeritenShift_ = 0;
    std::array<char16_t, kTextCapacity> text_{};
    std::array<Number, kTextCapacity> extents_{};
    std::array<Number, kTextCapacity> advances_{};
};

} // namespace render::walk
