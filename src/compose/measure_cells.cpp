/*
 * Gives each cell of a classified line its advance, the length it takes along the line. The GDI
 * and DirectWrite entry points at the end share one route: MeasureWith picks the font set and
 * CellMeasurer::Run walks the cells once from left to right, choosing a rule by flag and style
 * bits. The rules get widths from the backend, and some go back to clear or change cells already
 * measured, so the order of the walk matters. Step fonts, upright heights and width caches are
 * filled in the font set on demand, so measuring also changes the set. ShareClusterWidths turns
 * shaped clusters into advances per unit for the DirectWrite side.
 */
#include "compose/measure_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "compose/compose_context.h"
#include "fonts/glyph_metrics.h"
#include "text/gaiji_tables.h"

namespace compose {
namespace {

namespace F = CharCellFlags;
namespace St = CharCellStyle;
using fonts::FontSet;

// Opening brackets are class 1; closing brackets and punctuation class 2.
struct SqueezeEntry {
    char16_t unit;
    int8_t kind;
};
// The entry with unit 0 ends the table; SqueezeClass stops there, so new entries go before it.
constexpr SqueezeEntry kSqueezeTable[] = {
    {u'「', 1}, {u'」', 2}, {u'『', 1}, {u'』', 2}, {u'（', 1}, {u'）', 2}, {u'｛', 1}, {u'｝', 2},
    {u'［', 1}, {u'］', 2}, {u'〈', 1}, {u'〉', 2}, {u'《', 1}, {u'》', 2}, {u'〔', 1}, {u'〕', 2},
    {u'【', 1}, {u'】', 2}, {u'、', 2}, {u'，', 2}, {u'。', 2}, {u'．', 2}, {0, 0},
};

// 0 means the unit is not in the table, and BodyRun squeezes a pair only when both units have a
// class.
int SqueezeClass(char16_t u) {
    for (const SqueezeEntry* e = kSqueezeTable; e->unit; ++e) {
        if (e->unit == u) return e->kind;
    }
    return 0;
}

// Run indexes this with a step capped at 8, so the cap there and the nine entries here must change
// together.
constexpr const char16_t* kRomanNumerals[] = {u"Ⅰ", u"Ⅱ", u"Ⅲ", u"Ⅳ", u"Ⅴ", u"Ⅵ", u"Ⅶ", u"Ⅷ", u"Ⅸ"};

// Body runs with one of these bits bypass the width caches, which are indexed by code unit alone
// and so hold a single width per unit.
constexpr uint32_t kStyleMask = 0x83AE; // Italic, Larger, Smaller, Warichu, Yokogumi, SmallRight/Left, Bold
constexpr uint32_t kSmallSide = St::SmallRight | St::SmallLeft;
constexpr uint32_t kBackwardStyles =
    St::BackwardBold | St::BackwardLarger | St::BackwardSmaller | St::BackwardItalic;

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
// Covers both halves of a pair, so ExtraSpacing adds nothing for a character made of two units.
bool IsSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

// The measurer's work arrays, kept from line to line on each thread (a line's measuring writes the entries
// it reads), and the copy of the units when a gaiji replacement is written over one.
struct MeasureScratch {
    WorkBuffer units;
    std::array<int32_t, kCellCapacity> dx;
    std::array<float, kCellCapacity> advances;
    std::array<int32_t, kCellCapacity> glyphs;
};

// All measurers on a thread share this one object, so one must finish before the next starts. It
// lives on the heap and is made on the thread's first use.
MeasureScratch& Scratch() {
    thread_local std::unique_ptr<MeasureScratch> scratch = std::make_unique<MeasureScratch>();
    return *scratch;
}

// One font variant: a GDI font or a flow layout, whichever the path measures with.
struct Face {
    // Only one of gdi and layout is filled, according to the path; the other stays null.
    fonts::GdiFontHandle gdi = nullptr;
    fonts::FlowLayout* layout = nullptr;
    int variant = -1;   // fixed variant, or -1 for a step font
    bool small = false; // MainRate5 or ItalicRate5
};

class CellMeasurer {
public:
    CellMeasurer(bool dwrite, MeasureBackend& backend, const WorkBuffer& buffer, int n, CellArray& cells,
                 FontSet& set, uint32_t rangeState, const settings::ScaleContext& sc,
                 const settings::WindowSettings& ws, float factor)
        : dwrite_(dwrite), backend_(backend), src_(buffer), n_(n), cells_(cells), set_(set), sc_(sc), ws_(ws),
          factor_(factor), scratch_(Scratch()), dx_(scratch_.dx), advBuf_(scratch_.advances),
          glyphBuf_(scratch_.glyphs) {
        S_ = static_cast<float>(set.Spacing);
        vertical_ = fonts::IsVerticalFontSet(set);
        // Dividing by 2.54 turns centimetres into inches before the dpi applies: a leading of
        // 0.254 at 96 dpi and scale 1 gives 9.6, rounded to 10.
        L_ = static_cast<float>(
            settings::RoundHalfAwayFromZero(set.leading * sc.conversionDpiY * sc.scaleY / 2.54));
        // A cached width belongs to a unit on its own, so the caches stay out of use when the
        // range needs shaping, where neighbours can change the result.
        useCacheAllowed_ = ws.Cache == 1 && !(rangeState & RangeState::NeedsShaping);
    }

    void Run();

private:
    Face Fixed(int variant) {
        Face f;
        f.variant = variant;
        f.small = variant == fonts::MainRate5 || variant == fonts::ItalicRate5;
        if (dwrite_)
            f.layout = set_.dwVariants[variant].layout.Get();
        else
            f.gdi = set_.gdiFonts[variant];
        return f;
    }
    Face Step(fonts::FontStepFamily family, int step) {
        // Only the low byte counts, and it is then held to the last step: -1 becomes 255 and ends
        // as kFontStepCount - 1.
        step = std::clamp(step & 0xFF, 0, fonts::kFontStepCount - 1);
        Face f;
        if (dwrite_) {
            // The slot is a reference into the set, so after a build it shows the layout just
            // stored, and later cells with the same step reuse it.
            auto& slot = set_.DWriteSteps(family).layouts[step];
            if (!slot) backend_.BuildDWriteStep(set_, family, static_cast<int16_t>(step), sc_, factor_);
            f.layout = slot.Get();
        } else {
            auto& slot = set_.StepFont(family, step);
            if (!slot) backend_.BuildGdiStep(set_, family, static_cast<int16_t>(step));
            f.gdi = slot;
        }
        return f;
    }
    Face FaceOf(const CharCell& c) {
        const uint32_t s = c.styleFlags;
        const bool dash = c.flags & F::DashCell;
        // The order of the tests is the priority. Warichu and side text take the small font
        // whatever else is set, and bold with a size change must be tested before bold alone, or
        // the step would be lost.
        if (s & (St::Warichu | kSmallSide))
            return Fixed(s & St::Italic ? fonts::ItalicRate5 : fonts::MainRate5);
        if (c.flags & F::Kunojiten) return Fixed(fonts::Odorizi);
        const bool bold = s & St::Bold, larger = s & St::Larger, smaller = s & St::Smaller;
        if (bold && larger) return Step(dash ? fonts::LargerDashSubWeight : fonts::LargerSub, c.step);
        if (bold && smaller) return Step(dash ? fonts::SmallerDashSubWeight : fonts::SmallerSub, c.step);
        if (bold) return Fixed(dash ? fonts::DashSubWeight : fonts::Sub);
        if (s & St::Italic) return Fixed(fonts::Italic);
        if (larger) return Step(dash ? fonts::LargerDash : fonts::LargerMain, c.step);
        if (smaller) return Step(dash ? fonts::SmallerDash : fonts::SmallerMain, c.step);
        if (s & St::Yokogumi) return Fixed(fonts::Rotated);
        if (dash) return Fixed(fonts::Dash);
        return Fixed(fonts::Base);
    }

    // Width of n units, and per-unit advances into adv (may be null).
    float Widths(const Face& f, const char16_t* u, int n, float* adv) {
        // Also protects the read of dx_[n - 1] below.
        if (n <= 0) return 0;
        if (dwrite_) {
            const ShapedText* shaped = backend_.Shape(f.layout, u, n, false);
            if (!shaped) {
                if (adv) std::fill(adv, adv + n, 0.0f);
                return 0;
            }
            // Without adv the per-unit advances still need a place, so advBuf_ is overwritten; a
            // caller must not expect its contents to survive a Width call.
            return ShareClusterWidths(u, n, *shaped, factor_, adv ? adv : advBuf_.data(), glyphBuf_.data());
        }
        // The extents are cumulative, so each advance is the difference from the one before:
        // extents 10, 22, 30 give advances 10, 12, 8 and a width of 30.
        backend_.GdiExtents(f.gdi, u, n, dx_.data());
        if (adv) {
            for (int k = 0; k < n; ++k)
                adv[k] = static_cast<float>(dx_[k] - (k ? dx_[k - 1] : 0));
        }
        return static_cast<float>(dx_[n - 1]);
    }
    float Width(const Face& f, const char16_t* u, int n) { return Widths(f, u, n, nullptr); }
    // DirectWrite measures single strings by their first glyph; GDI by the whole extent.
    float StringWidth(const Face& f, const char16_t* u, int n) {
        if (!dwrite_ || n <= 0) return Width(f, u, n);
        const ShapedText* shaped = backend_.Shape(f.layout, u, n, false);
        if (!shaped || shaped->advances.empty()) return 0;
        return factor_ * shaped->advances[0];
    }
    // Spacing for the units after the first; callers add the first S_ themselves. Three plain
    // units give two S_, a lone surrogate pair gives none.
    float ExtraSpacing(std::u16string_view s) const {
        float extra = 0;
        for (size_t k = 1; k < s.size(); ++k) {
            if (!IsSurrogate(s[k])) extra += S_;
        }
        return extra;
    }
    float UprightHeight(bool small) const {
        return small ? (dwrite_ ? set_.dwUprightSmallHeight : static_cast<float>(set_.uprightSmallHeight))
                     : (dwrite_ ? set_.dwUprightHeight : static_cast<float>(set_.uprightHeight));
    }
    float StepUprightHeight(fonts::UprightHeightTable table, fonts::FontStepFamily family, int step) {
        step = std::clamp(step & 0xFF, 0, fonts::kFontStepCount - 1);
        float h = dwrite_ ? set_.dwUprightStepHeights[table][step]
                          : static_cast<float>(set_.gdiUprightStepHeights[table][step]);
        // Zero stands for a height not yet known. Step is called only for its side effect on the
        // table, so the height has to be read again afterwards.
        if (h == 0) {
            Step(family, step); // the upright builders fill the table
            h = dwrite_ ? set_.dwUprightStepHeights[table][step]
                        : static_cast<float>(set_.gdiUprightStepHeights[table][step]);
        }
        return h;
    }

    int BodyRun(int i);
    int ClusterGroup(int i);
    void TateChuYoko(int i);
    void GaijiNamed(int i, int& next);
    void GaijiPlane(int i, int plane);
    void SmallSide(int i);
    void KaeriTen(int i, bool okurigana);
    void Warichu(int end);
    // Called when a cell comes between, so that a later reading mark or side text is not paired
    // with one that stands elsewhere in the line.
    void ForgetPairing() {
        kaeriIndex_ = -1;
        smallIndex_ = -1;
    }

    const bool dwrite_;
    MeasureBackend& backend_;
    const WorkBuffer& src_;
    // The units measured: the source's, or the scratch copy once a gaiji replacement was written.
    const WorkBuffer* units_ = &src_;
    const WorkBuffer& units() const { return *units_; }
    // Copies the source on the first write only. A pointer taken from units() before that call
    // still points at the source and does not see the replacement.
    char16_t* WritableUnits() {
        if (units_ == &src_) {
            scratch_.units = src_;
            units_ = &scratch_.units;
        }
        return scratch_.units.data();
    }
    const int n_;
    CellArray& cells_;
    FontSet& set_;
    const settings::ScaleContext& sc_;
    const settings::WindowSettings& ws_;
    const float factor_;
    float S_ = 0, L_ = 0;
    bool vertical_ = false;
    bool useCacheAllowed_ = false;
    // The tate-chu-yoko cell that holds the height of the group so far, or -1. The next such cell
    // clears its advance and takes over.
    int pendingTcy_ = -1;
    // The last kaeri-ten or okurigana cell, and the first side text cell, that a following one may
    // be paired with; -1 when there is none.
    int kaeriIndex_ = -1;
    int smallIndex_ = -1;
    float smallWidth_ = 0;
    // Totals of small side text measured in body runs: [0] right, [1] left.
    float sideTotal_[2] = {0, 0};
    // First cell and number of cells measured for each side; the first index means something only
    // while the count is not 0.
    int sideFirst_[2] = {-1, -1};
    int sideCount_[2] = {0, 0};
    MeasureScratch& scratch_;
    std::array<int32_t, kCellCapacity>& dx_;
    std::array<float, kCellCapacity>& advBuf_;
    std::array<int32_t, kCellCapacity>& glyphBuf_;
};

// Measures the body cells from i that share one style and returns the index after them. The face
// comes from the first cell, and TextEnd is ignored in the comparison because it does not affect
// the font.
int CellMeasurer::BodyRun(int i) {
    const CharCell& first = cells_[i];
    int end = i + 1;
    while (end < n_ && (cells_[end].flags & F::Body) &&
           ((cells_[end].styleFlags ^ first.styleFlags) & ~St::TextEnd) == 0)
        ++end;
    const int len = end - i;
    const Face face = FaceOf(first);
    const char16_t* u = units().data() + i;
    const bool cached = useCacheAllowed_ && !(first.styleFlags & kStyleMask);
    if (cached) {
        for (int k = 0; k < len; ++k) {
            const char16_t unit = u[k];
            if (dwrite_) {
                // A negative entry has not been measured yet. Without a cache, advBuf_[0] serves
                // as a throwaway slot and the unit is measured each time.
                float& e = set_.dwAdvanceCache ? set_.dwAdvanceCache[unit] : advBuf_[0];
                if (!set_.dwAdvanceCache || e < 0) e = StringWidth(face, &unit, 1);
                cells_[i + k].advance = e + S_;
            } else {
                int16_t w;
                // As on the other path, a negative entry means not measured. The cache holds the
                // bare width; S_ is added per cell, so it never enters the cache.
                if (set_.gdiWidthCache && set_.gdiWidthCache[unit] >= 0) {
                    w = set_.gdiWidthCache[unit];
                } else {
                    int32_t one = 0;
                    backend_.GdiExtents(face.gdi, &unit, 1, &one);
                    w = static_cast<int16_t>(one);
                    if (set_.gdiWidthCache) set_.gdiWidthCache[unit] = w;
                }
                cells_[i + k].advance = static_cast<float>(w) + S_;
            }
        }
    } else {
        // The run is measured as a whole, so shaping sees neighbouring units and a ligature's
        // width can be shared out.
        Widths(face, u, len, advBuf_.data());
        for (int k = 0; k < len; ++k)
            cells_[i + k].advance = advBuf_[k] + S_;
    }
    // An adjustment between two units goes on the first one's advance, since that sets where the
    // second begins. Pairs reaching across two runs are not looked at.
    if (set_.Kerning) {
        for (int k = 1; k < len; ++k) {
            const char16_t a = u[k - 1], b = u[k];
            float& prev = cells_[i + k - 1].advance;
            const bool pairsAllowed = !dwrite_ || ws_.Cache == 1;
            if (pairsAllowed && b <= set_.kerningLimit) {
                auto it = set_.kerningPairs.find(fonts::KerningKey(a, b));
                if (it != set_.kerningPairs.end()) prev += static_cast<float>(it->second);
            }
            // These two ranges enclose every unit of kSqueezeTable, so most text skips the lookup.
            // A new table entry outside them would have no effect as the second unit.
            if (set_.KerningScope == 1 && ((b >= 0x3001 && b <= 0x3015) || (b >= 0xFF08 && b <= 0xFF5D))) {
                const int ca = SqueezeClass(a), cb = SqueezeClass(b);
                // Squeezes two units of the same class, or a closing one before an opening one,
                // but not an opening one before a closing one. For 」「 with a first advance of 17,
                // DirectWrite leaves 8.5 and GDI takes off 8, leaving 9.
                if (ca && cb && (ca == cb || (ca == 2 && cb == 1))) {
                    prev -= dwrite_ ? prev / 2 : std::trunc(prev / 2);
                }
            }
        }
    }
    // Small side text measured as body text: totals per side, compared when another font follows.
    const int side = (first.styleFlags & St::SmallRight) ? 0 : (first.styleFlags & St::SmallLeft) ? 1 : -1;
    if (face.small && side >= 0 && !(first.styleFlags & St::Warichu)) {
        if (sideCount_[side] == 0) sideFirst_[side] = i;
        for (int k = i; k < end; ++k)
            sideTotal_[side] += cells_[k].advance;
        sideCount_[side] += len;
    } else if (!face.small) {
        // Right and left text stand beside the same stretch, so only the longer side may take up
        // length. With totals of 24 right and 18 left the left cells go to 0; on a tie the left
        // gives way too.
        if (sideCount_[0] && sideCount_[1]) {
            const int zero = sideTotal_[0] < sideTotal_[1] ? 0 : 1;
            for (int k = 0; k < sideCount_[zero] && sideFirst_[zero] + k < n_; ++k)
                cells_[sideFirst_[zero] + k].advance = 0;
        }
        sideTotal_[0] = sideTotal_[1] = 0;
        sideCount_[0] = sideCount_[1] = 0;
    }
    ForgetPairing();
    return end;
}

// Measures one character made of several units and returns the index after it. The whole width
// goes on its last cell and the others get 0.
int CellMeasurer::ClusterGroup(int i) {
    int size = 2;
    auto ivs = [&](int k) { return k < n_ && (cells_[k].styleFlags & St::IvsUnit); };
    if (dwrite_ && (cells_[i].flags & F::JoinedEmoji)) {
        // Stops at the last cell of the line when no ClusterEnd is found, so the group never runs
        // past n_.
        int e = i + 1;
        while (e < n_ - 1 && !(cells_[e].flags & F::ClusterEnd))
            ++e;
        // A surrogate pair followed by a two-unit variation selector makes 4; a single-unit base
        // with one makes 3; otherwise the group is a plain pair.
        size = e - i + 1;
    } else if (ivs(i + 2) && ivs(i + 3)) {
        size = 4;
    } else if (ivs(i + 1) && ivs(i + 2)) {
        size = 3;
    }
    // A group cut off by the end of the line is measured with the cells that are left.
    size = std::min(size, n_ - i);
    const int last = i + size - 1;
    for (int k = i; k < last; ++k)
        cells_[k].advance = 0;
    const Face face = FaceOf(cells_[i]);
    float w;
    if (dwrite_) {
        w = MeasureRunWidthDWrite(backend_, units().data() + i, face.layout, advBuf_.data(), glyphBuf_.data(),
                                  static_cast<int16_t>(size), factor_, false);
    } else if (size == 3 || !vertical_) {
        // In vertical GDI text only a group of three, whose base is a single unit, is measured by
        // extent; the others stand upright and take the fixed height.
        w = S_ + Width(face, units().data() + i, size);
    } else {
        w = S_ + UprightHeight(false);
    }
    cells_[last].advance = w;
    return last + 1;
}

void CellMeasurer::TateChuYoko(int i) {
    CharCell& c = cells_[i];
    float h;
    const uint32_t s = c.styleFlags;
    const bool bold = s & St::Bold;
    if (s & kSmallSide)
        h = UprightHeight(true);
    else if (bold && (s & St::Larger))
        h = StepUprightHeight(fonts::LargerSubUprightHeights, fonts::LargerSubUpright, c.step);
    else if (bold && (s & St::Smaller))
        h = StepUprightHeight(fonts::SmallerSubUprightHeights, fonts::SmallerSubUpright, c.step);
    else if (s & St::Larger)
        h = StepUprightHeight(fonts::LargerUprightHeights, fonts::LargerUpright, c.step);
    else if (s & St::Smaller)
        h = StepUprightHeight(fonts::SmallerUprightHeights, fonts::SmallerUpright, c.step);
    else
        h = UprightHeight(false);
    // A group takes one height however many cells it has. With S_ 2 and height 20, the first of
    // two cells gets 22, then drops to 0 when the second gets 22.
    if (pendingTcy_ >= 0) cells_[pendingTcy_].advance = 0;
    c.advance = S_ + h;
    pendingTcy_ = i;
    // A styled target closes its group here unless the next cell is automatic tate-chu-yoko, which
    // then joins it. Run also closes a group at TcyEnd.
    if (c.flags & F::StyledTarget) {
        const bool nextAuto = i + 1 < n_ && (cells_[i + 1].flags & F::AutoTateChuYoko) == F::AutoTateChuYoko;
        if (!nextAuto) pendingTcy_ = -1;
    }
}

void CellMeasurer::GaijiNamed(int i, int& next) {
    CharCell& c = cells_[i];
    const std::u16string_view rep = text::GaijiReplacement(c.code);
    next = i + 1;
    if (!rep.empty()) {
        // Later readers of units(), such as side text or reading marks measured over a range, then
        // see the replacement's first unit.
        WritableUnits()[i] = rep[0];
        const int n = static_cast<int>(rep.size());
        const bool small = c.styleFlags & (St::Warichu | kSmallSide);
        if (dwrite_) {
            // A combining voiced mark (U+3099) sits on its base, so only the base is measured.
            const bool firstOnly = n >= 2 && rep[1] == 0x3099;
            c.advance = S_ + Width(FaceOf(c), rep.data(), firstOnly ? 1 : n);
        } else {
            const char16_t u0 = rep[0];
            // In vertical GDI text these stand upright and take the fixed height: units below
            // U+0100, the numerals eleven and twelve in both cases, surrogate pairs, and a base
            // with a combining sound mark.
            const bool fixed =
                vertical_ && (u0 < 0x100 || u0 == 0x216A || u0 == 0x216B || u0 == 0x217A || u0 == 0x217B ||
                              (n >= 2 && (IsHighSurrogate(u0) || rep[1] == 0x3099 || rep[1] == 0x309A)));
            if (fixed)
                c.advance = small ? UprightHeight(true) + S_ : UprightHeight(false) + S_ - L_;
            else
                c.advance = S_ + Width(FaceOf(c), rep.data(), n);
        }
        c.advance += ExtraSpacing(rep);
        // The first cell carries the whole replacement, so the rest of the reference gets 0 and
        // next moves past it. Without a replacement, next stays at i + 1.
        while (next < n_ && (cells_[next].flags & F::GaijiNamed))
            cells_[next++].advance = 0;
        return;
    }
    const std::u16string_view desc = text::GaijiDescription(c.code);
    if (desc.empty()) {
        c.advance = 0;
        return;
    }
    // With no replacement to show, the last character of the description is measured instead, in
    // the MainRate4 font.
    c.advance = S_ + StringWidth(Fixed(fonts::MainRate4), &desc.back(), 1);
}

void CellMeasurer::GaijiPlane(int i, int plane) {
    CharCell& c = cells_[i];
    // The code packs two numbers in base 96: code 200 gives 2 and 8. Run passes plane 3 for
    // GaijiPlane1 and 4 for GaijiPlane2.
    const std::u16string_view s = text::JisPlaneCell(plane, c.code / 96, c.code % 96);
    if (s.empty()) {
        c.advance = 0;
        return;
    }
    const bool small = c.styleFlags & (St::Warichu | kSmallSide);
    if (!dwrite_ && vertical_ && s.size() >= 2 && IsHighSurrogate(s[0])) {
        c.advance = UprightHeight(small) + S_;
        return;
    }
    c.advance = S_ + StringWidth(FaceOf(c), s.data(), static_cast<int>(s.size())) + ExtraSpacing(s);
}

void CellMeasurer::SmallSide(int i) {
    CharCell& c = cells_[i];
    const int from = std::min<int>(c.value, kCellCapacity);
    // Start and length are both held within the work buffer, so an overlong target is cut instead
    // of read past the end.
    const int len = std::clamp<int>(c.targetLength, 0, kCellCapacity - from);
    const float w = Width(FaceOf(c), units().data() + from, len);
    c.advance = w;
    // Two side texts in a row share one stretch and the longer keeps its length: 18 then 24 clears
    // the first, 24 then 18 clears the second.
    if (smallIndex_ < 0) {
        smallIndex_ = i;
        smallWidth_ = w;
    } else if (w > smallWidth_) {
        cells_[smallIndex_].advance = 0;
    } else {
        c.advance = 0;
    }
    kaeriIndex_ = -1;
}

void CellMeasurer::KaeriTen(int i, bool okurigana) {
    CharCell& c = cells_[i];
    const Face face = Fixed(fonts::MainRate5);
    const int from = std::min<int>(c.value, i);
    float w;
    if (okurigana) {
        // Okurigana is measured on its plain text, with S_ for each character left; a kaeri-ten
        // gets a single S_.
        const std::u16string plain = PlainText(units(), from, i - 1);
        w = Width(face, plain.data(), static_cast<int>(plain.size())) + S_ * static_cast<float>(plain.size());
    } else {
        w = Width(face, units().data() + from, i - from) + S_;
    }
    c.advance = w;
    // Adjacent marks share one place. The later cell takes the larger width and the earlier one
    // gets 0, so 12 then 9 leaves 0 and 12; a third mark is compared with that running maximum.
    if (kaeriIndex_ >= 0) {
        c.advance = std::max(w, cells_[kaeriIndex_].advance);
        cells_[kaeriIndex_].advance = 0;
    }
    kaeriIndex_ = i;
    smallIndex_ = -1;
}

// Folds the note that ends at this cell into two rows. It relies on the advances between start and
// end being final, which holds because Run reaches the end cell after them.
void CellMeasurer::Warichu(int end) {
    float total = 0;
    int start = -1;
    for (int k = end - 1; k >= 0; --k) {
        if (cells_[k].styleFlags & St::WarichuStart) {
            start = k;
            break;
        }
        total += cells_[k].advance;
        // All visible cells are marked as second row first; the loop further down moves the
        // leading ones to the first row once the total is known.
        if (!(cells_[k].flags & F::Hidden)) {
            cells_[k].flags |= F::WarichuRow2;
            cells_[k].flags &= ~F::Sideways;
        }
    }
    if (start < 0) return;
    bool explicitBreak = false;
    for (int k = start + 1; k < end; ++k)
        explicitBreak |= (cells_[k].styleFlags & St::WarichuBreak) != 0;
    // The small margin lets the first row end at an exact half even when the float sum falls a
    // hair short of it.
    const float half = dwrite_ ? total * 0.5f - 0.0001f : total * 0.5f;
    float r = 0;
    for (int k = start + 1; k < end; ++k) {
        CharCell& c = cells_[k];
        if (!(c.flags & F::Hidden)) {
            c.flags |= F::WarichuRow1;
            c.flags &= ~F::WarichuRow2;
        }
        r += c.advance;
        // An explicit break decides the split alone, and its cell still counts in the first row.
        // Otherwise advances 10, 10, 10 (half 15) put two cells in the first row and one in the
        // second.
        if (explicitBreak ? (c.styleFlags & St::WarichuBreak) != 0 : r >= half) break;
    }
    // The start cell stands for the whole note with the length of the longer row, 20 in that
    // example. The cells are cleared only now, as the sums above needed their advances.
    cells_[start].advance = std::max(r, total - r);
    for (int k = start + 1; k <= end; ++k)
        cells_[k].advance = 0;
}

void CellMeasurer::Run() {
    int i = 0;
    while (i < n_) {
        CharCell& c = cells_[i];
        const uint32_t f = c.flags, s = c.styleFlags;
        if (f & F::Body) {
            i = BodyRun(i);
            continue;
        }
        // Body runs and clusters consume several cells and move i themselves, so they are handled
        // before the rules for single cells.
        if ((f & F::ClusterStart) && !(f & F::Hidden)) {
            ForgetPairing();
            i = ClusterGroup(i);
            continue;
        }
        if (s & St::TcyEnd) pendingTcy_ = -1;
        // Most rules break the pairing of side text and reading marks; those that set this keep it
        // alive for the next cell.
        bool keepPairing = false;
        int next = i + 1;
        if ((f & F::TateChuYoko) && !(f & F::Hidden)) {
            TateChuYoko(i);
        } else if (s & St::RomanNumeral) {
            // Step 0 is the first numeral; 8 and anything above give the ninth.
            const char16_t* numeral = kRomanNumerals[std::min<int>(c.step & 0xFF, 8)];
            c.advance = S_ + StringWidth(FaceOf(c), numeral, 1);
        } else if (f & (F::Kunojiten | F::DashCell)) {
            c.advance = StringWidth(FaceOf(c), units().data() + i, 1);
        } else if (f & F::GaijiNamed) {
            GaijiNamed(i, next);
        } else if (f & F::GaijiPlane1) {
            GaijiPlane(i, 3);
        } else if (f & F::GaijiPlane2) {
            GaijiPlane(i, 4);
        } else if (f & F::GaijiUnicode) {
            const bool small = s & (St::Warichu | kSmallSide);
            if (!dwrite_ && vertical_) {
                c.advance = UprightHeight(small) + S_;
            } else {
                // A value of 0 means the character is a single unit; otherwise code and value are
                // its two units in order.
                const char16_t units[2] = {static_cast<char16_t>(c.code), static_cast<char16_t>(c.value)};
                c.advance = S_ + StringWidth(FaceOf(c), units, c.value ? 2 : 1);
            }
        } else if (f & F::InlineImage) {
            // classification gave the image's extent
        } else if (s & kSmallSide) {
            SmallSide(i);
            keepPairing = true;
        } else if (f & (F::KaeriTen | F::Okurigana)) {
            KaeriTen(i, (f & F::KaeriTen) == 0);
            keepPairing = true;
        } else if ((f & F::StyledTarget) && !(f & F::Hidden)) {
            if (c.code == kTargetBold || c.code == kTargetLarger || c.code == kTargetSmaller ||
                c.code == kTargetItalic) {
                c.advance = S_ + Width(FaceOf(c), units().data() + i, 1);
            } else {
                c.advance = 0;
                keepPairing = true;
            }
        } else if (s & kStyleMask) {
            // The side text bits are part of kStyleMask too, but the earlier branch has already
            // taken those cells. Backward styles get no length here.
            if (s & kBackwardStyles) {
                c.advance = 0;
            } else {
                const int from = std::min<int>(c.value, kCellCapacity);
                const int len = std::clamp<int>(c.targetLength, 0, kCellCapacity - from);
                c.advance = Width(FaceOf(c), units().data() + from, len) + static_cast<float>(len) * S_;
            }
        } else if (s & St::WarichuEnd) {
            Warichu(i);
            keepPairing = true;
        } else if ((f & F::StyledTarget) && (f & F::Hidden) && units()[i] != 0x3099 && units()[i] != 0x309A) {
            c.advance = UprightHeight(false) - L_;
        } else {
            // Hidden cells take no length and do not separate marks or side texts that stand on
            // either side of them.
            c.advance = 0;
            if (f & F::Hidden) keepPairing = true;
        }
        if (!keepPairing) ForgetPairing();
        i = next;
    }
}

} // namespace

float ShareClusterWidths(const char16_t* text, int n, const ShapedText& shaped, float sizeFactor,
                         float* advances, int32_t* glyphs, bool thaiRule) {
    // Clears everything first, because below only cluster ends and shared positions are written,
    // and a unit outside the runs would keep an old value.
    std::fill(advances, advances + n, 0.0f);
    std::fill(glyphs, glyphs + n, 0);
    float total = 0;
    // Cluster indexes count from the start of their own run, while the advances lie in one array
    // for all runs; this adds the glyphs of the runs before.
    uint32_t glyphBase = 0;
    for (const fonts::LayoutRun& run : shaped.runs) {
        const int runStart = static_cast<int>(run.textStart);
        const int runEnd = std::min<int>(n, runStart + static_cast<int>(run.textLength));
        int p = runStart;
        while (p < runEnd) {
            // Units with the same cluster index belong together, so p to q is one cluster.
            int q = p + 1;
            while (q < runEnd && shaped.clusterMap[q] == shaped.clusterMap[p])
                ++q;
            const uint32_t g0 = glyphBase + shaped.clusterMap[p];
            // The last cluster of a run has no following index to end it, so it takes the glyphs
            // up to the end of the run.
            const uint32_t g1 = q < runEnd ? glyphBase + shaped.clusterMap[q] : glyphBase + run.glyphCount;
            float width = 0;
            const bool loneSelector = q == p + 1 && p == runStart && (text[p] == 0xFE0E || text[p] == 0xFE0F);
            if (!loneSelector) {
                for (uint32_t g = g0; g < g1 && g < shaped.advances.size(); ++g)
                    width += sizeFactor * shaped.advances[g];
            }
            for (int k = p; k < q; ++k)
                glyphs[k] = static_cast<int32_t>(glyphBase + shaped.clusterMap[k]);
            const int size = q - p;
            bool share = false;
            if (size > 1) {
                // The loop tests every unit of the cluster except the last, so a base below U+00FF
                // with a combining mark after it also counts as Latin.
                bool latin = text[p] < 0xFF;
                for (int k = p; k < q - 1 && latin; ++k)
                    latin = text[k] <= 0xFE;
                const bool thai = thaiRule && text[p] >= 0x0E01 && text[p] <= 0x0E5B && text[q - 1] == 0x0E33;
                share = latin || thai;
            }
            if (share) {
                const float part = width / static_cast<float>(size);
                for (int k = p; k < q - 1; ++k)
                    advances[k] = part;
                // The last unit takes what is left over, so the parts add up to the cluster's
                // width: 10 over three units gives about 3.33, 3.33 and 3.34.
                advances[q - 1] = width - part * static_cast<float>(size - 1);
            } else {
                advances[q - 1] = width;
            }
            total += width;
            p = q;
        }
        glyphBase += run.glyphCount;
    }
    return total;
}

float MeasureRunWidthDWrite(MeasureBackend& backend, const char16_t* text, fonts::FlowLayout* layout,
                            float* advances, int32_t* glyphs, int16_t count, float sizeFactor,
                            bool zeroAdvanceOffsets, bool thaiRule) {
    if (count <= 0) return 0;
    const ShapedText* shaped = backend.Shape(layout, text, count, zeroAdvanceOffsets);
    if (!shaped || shaped->runs.empty()) {
        // Only the advances are cleared here; glyphs keeps what it held, so callers should not
        // read it after a width of 0.
        std::fill(advances, advances + count, 0.0f);
        return 0;
    }
    return ShareClusterWidths(text, count, *shaped, sizeFactor, advances, glyphs, thaiRule);
}

float MeasureRunWidthDWrite(const char16_t* text, fonts::FlowLayout* layout, float* advances, int32_t* glyphs,
                            int16_t count, float sizeFactor, bool zeroAdvanceOffsets, bool thaiRule) {
    DeviceMeasureBackend backend(nullptr);
    return MeasureRunWidthDWrite(backend, text, layout, advances, glyphs, count, sizeFactor,
                                 zeroAdvanceOffsets, thaiRule);
}

// Reads cell 0 without knowing the count, so MeasureWith checks first that the line has a cell.
// The result is null when the list has no current set either.
fonts::FontSet* MeasuringFontSet(const fonts::FontSetList& fontSets, const CellArray& cells) {
    FontSet* set = fonts::FontSetByKey(fontSets, cells[0].fontKey);
    return set ? set : fontSets.current;
}

bool MeasuresWithFlowLayouts(const settings::WindowSettings& ws, const fonts::FontSet* set) {
    // The base variant stands for the whole set: if it has no layout, the set counts as built for
    // GDI.
    return ws.DWriteFlag == 1 && set && set->dwVariants[fonts::Base].layout;
}

namespace {
void MeasureWith(bool dwrite, MeasureBackend& backend, const WorkBuffer& buffer, int16_t count,
                 CellArray& cells, const fonts::FontSetList& fontSets, uint32_t rangeState,
                 const settings::ScaleContext& sc, const settings::WindowSettings& ws, float factor) {
    // With no cells or no font set the advances are left as they were, not cleared.
    if (count < 1) return;
    FontSet* set = MeasuringFontSet(fontSets, cells);
    if (!set) return;
    CellMeasurer m(dwrite, backend, buffer, std::min<int>(count, kCellCapacity), cells, *set, rangeState, sc,
                   ws, factor);
    m.Run();
}
} // namespace

void MeasureCellsGdi(MeasureBackend& backend, const WorkBuffer& buffer, int16_t count, CellArray& cells,
                     const fonts::FontSetList& fontSets, uint32_t rangeState,
                     const settings::ScaleContext& sc, const settings::WindowSettings& ws) {
    // The factor matters only to flow layouts, so the GDI path passes 1.
    MeasureWith(false, backend, buffer, count, cells, fontSets, rangeState, sc, ws, 1.0f);
}

// ws and sc come in the opposite order to MeasureCellsGdi.
void MeasureCellsDWrite(MeasureBackend& backend, const WorkBuffer& buffer, int16_t count, CellArray& cells,
                        const fonts::FontSetList& fontSets, uint32_t rangeState,
                        const settings::WindowSettings& ws, const settings::ScaleContext& sc,
                        float sizeFactor) {
    MeasureWith(true, backend, buffer, count, cells, fontSets, rangeState, sc, ws, sizeFactor);
}

} // namespace compose
