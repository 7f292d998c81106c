#include "render/line_walk_gdi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "compose/cell_rules.h"
#include "compose/line_flags.h"
#include "compose/paragraph_format.h"
#include "render/font_choice.h"
#include "render/justification.h"
#include "render/line_marks.h"
#include "render/run_advances.h"
#include "text/note_helpers.h"
#include "text/text_store.h"

namespace render {

namespace RS = compose::RangeState;
namespace gfx = platform::gfx;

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

    LineWalk(const LineDrawRequest& r, LineSurface& s) : r_(r), s_(s), settings_(*r.settings) {}

    int32_t Run();

private:
    struct Row {
        Number ascent = 0, descent = 0, leading = 0, topExtent = 0;
        bool fits = false, hasFreeSpace = false;
        const compose::TextRun* lastText = nullptr;
    };

    Row MeasureRow(const compose::TextRun* first) const;
    Number Metric(const fonts::FontSet& set, double v, bool xAxis) const {
        return Model::Convert(*r_.scale, v, set.metricUnit != 0, xAxis);
    }
    void StartRow(const compose::TextRun* run);
    void SelectChoice(const fonts::FontSet& set, const FontChoice& choice);
    void DrawTextRun(const compose::TextRun& run, int count, bool upright, bool dash, bool kunojiten);
    void DrawMark(const compose::TextRun& run, bool lineEnd);
    void Interpret(const compose::TextRun& run, int count);
    void Finish() {
        if (displaced_) s_.SelectFont(displaced_);
        displaced_ = nullptr;
        s_.SetTextAlign(gfx::TA_BASELINE);
        s_.SetTextColor(Colour(settings_.NormalColor.Standard));
    }

    const LineDrawRequest& r_;
    LineSurface& s_;
    const settings::WindowSettings& settings_;
    bool vertical_ = false;
    bool annotation_ = false;
    double zoom_ = 1;
    double carry_ = 0;
    Number pen_ = 0;
    Number baseline_ = 0;
    Number baselineOffset_ = 0;
    Row row_;
    fonts::GdiFontHandle displaced_ = nullptr; // the font in place before the walk's first selection
    fonts::GdiFontHandle selected_ = nullptr;
    std::array<char16_t, kTextCapacity> text_{};
    std::array<int32_t, kTextCapacity> extents_{};
    std::array<int32_t, kTextCapacity> advances_{};
};

template <class Model>
typename LineWalk<Model>::Row LineWalk<Model>::MeasureRow(const compose::TextRun* first) const {
    Row row;
    for (const compose::TextRun* run = first; run && run->level == first->level; run = run->next.get()) {
        if (run->flags & (kRunLineEnd | 0x1)) row.fits = true;
        if (run->space != 0 && !(run->flags & (kRunMarkup | kRunSpecial))) row.hasFreeSpace = true;
        if (!run->fontSet) continue;
        const bool xAxis = vertical_;
        row.ascent = Metric(*run->fontSet, run->fontSet->ascent, xAxis);
        row.descent = std::max(row.descent, Metric(*run->fontSet, run->fontSet->descent, xAxis));
        row.leading = std::max(row.leading, Metric(*run->fontSet, run->fontSet->leading, xAxis));
        row.topExtent = std::max(row.topExtent, row.ascent);
        if (!(run->flags & (kRunMarkup | kRunLineEnd | kRunGaijiMarker))) row.lastText = run;
    }
    return row;
}

template <class Model> void LineWalk<Model>::StartRow(const compose::TextRun* run) {
    row_ = MeasureRow(run);
    pen_ = 0;
    const compose::ParagraphFormat* format = r_.line->paragraphFormat;
    if (format) {
        const bool continuation = run->level != -1 || (r_.line->lineFlags & compose::kLineContinuesParagraph);
        const double indent = continuation ? format->followingIndent : format->firstLineIndent;
        pen_ += Model::Convert(*r_.scale, indent, r_.unitMode != 0, true);
    }
    const Number position = Model::Convert(*r_.scale, r_.line->position, r_.unitMode != 0, vertical_);
    if (baselineOffset_ == 0) baselineOffset_ = r_.line->position <= 0 ? row_.ascent : row_.topExtent;
    baseline_ = position + baselineOffset_;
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
    RunFontInput in{
        r_.carried->rangeState, run.flags, run.targetStyle, annotation_, upright, kunojiten, dash};
    SelectChoice(set, ChooseRunFont(in));
    int32_t total = 0;
    s_.Measure(text_.data(), count, extents_.data(), total);
    const RunAdvances measured = BuildRunAdvances(set, text_.data(), count, extents_.data(), total,
                                                  set.Spacing * zoom_, carry_, kunojiten, advances_.data());
    total = measured.total;
    const compose::ParagraphFormat* format = r_.line->paragraphFormat;
    int32_t amount = 0;
    if (format && format->alignment == 3 && run.space != 0 && row_.hasFreeSpace && !row_.fits &&
        !(r_.carried->blockIndent & 0x4) && (r_.carried->nextLineShift >> 8) == 0) {
        amount = static_cast<int32_t>(run.space * zoom_);
        DistributeJustificationGdi(text_.data(), advances_.data(), count, amount, measured.squeezed,
                                   &run != row_.lastText);
        total += amount;
    }
    const int left = r_.area.left - r_.origin.x, top = r_.area.top - r_.origin.y;
    const int right = r_.area.right - r_.origin.x;
    int x = vertical_ ? right - baseline_ : left + pen_;
    int y = vertical_ ? top + pen_ : top + baseline_;
    if (upright && vertical_) {
        x = right - (baseline_ - row_.ascent) - (row_.ascent + row_.descent) / 2 - total / 2;
        y = top + pen_;
    }
    s_.DrawText(x, y, r_.clip, text_.data(), count, advances_.data());
    if (r_.carried->rangeState & RS::TateChuYoko) return;
    if (upright && vertical_)
        pen_ += Model::Truncate(set.Spacing * zoom_) + set.uprightHeight + amount;
    else
        pen_ += total + Model::Truncate(set.Spacing * zoom_ * (count - measured.trailingUnits));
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
    ApplyRangeNote(note, r_.carried->rangeState);
}

template <class Model> int32_t LineWalk<Model>::Run() {
    const compose::DisplayLine& line = *r_.line;
    const compose::TextRun* first = line.firstRun.get();
    if (!first || !first->fontSet) return 0;
    annotation_ = settings_.Aozora != 0;
    vertical_ = first->fontSet->logFont.lfFaceName[0] == u'@';
    zoom_ = LineZoomFactor(*r_.scale, vertical_ ? r_.zoomY : r_.zoomX);
    r_.carried->rangeState &= ~RS::BlockIndentStarts;
    SelectChoice(*first->fontSet, InitialFontChoice(r_.carried->rangeState));
    s_.SetTextAlign(gfx::TA_BASELINE);
    bool accent = (r_.carried->rangeState & RS::AccentOpen) != 0;
    bool visible = false;
    bool startReached = false;
    SourceReader reader(line.textBlock, line.lineIndex, line.charIndex);
    StartRow(first);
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
        if (r_.level != 0) {
            if (run == r_.startRun) startReached = true;
            if (run == r_.stopRun) {
                Finish();
                return pen_;
            }
        }
        if (!(run->flags & (kRunLineEnd | kRunMarkup)) || (run->flags & kRunQuotedTarget)) visible = true;
        if (run->flags & kRunGaijiMarker) {
            // Nothing of the marker is drawn; the note after it names the character.
        } else if ((run->flags & kRunQuotedTarget) && !markup && !(run->flags & kRunSpecial) &&
                   !startReached && !(run->targetStyle & 0xE0)) {
            // The note that follows draws its target.
        } else if ((run->flags & 0x214) == kRunSpecial) {
            if (settings_.Tab) DrawMark(*run, false);
            pen_ += run->space;
        } else if (run->flags & kRunLineEnd) {
            if (annotation_) EndSourceLine(r_.carried->rangeState);
            const bool skipped = annotation_ && !visible && run != first;
            if (!skipped && settings_.Return) DrawMark(*run, true);
        } else if (markup) {
            if (annotation_ && count == 1 && text_[0] == u'〔') accent = true;
            if (annotation_ && count == 1 && text_[0] == u'〕') {
                accent = false;
                r_.carried->rangeState &= ~RS::AccentOpen;
            }
            if (annotation_) Interpret(*run, count);
        } else {
            DrawTextRun(*run, count, upright, dash, kunojiten);
        }
        const compose::TextRun* next = run->next.get();
        if (next && next->level != run->level) {
            const Number finished = row_.descent;
            StartRow(next);
            baselineOffset_ += finished + row_.topExtent + row_.leading;
            baseline_ =
                Model::Convert(*r_.scale, line.position, r_.unitMode != 0, vertical_) + baselineOffset_;
        }
    }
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
