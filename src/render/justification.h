// Spreading a justification amount over the advances of one run. The integer model (GDI) truncates each
// share and hands the remainder out one pixel at a time from the start; the float model (Direct2D)
// divides exactly. Both share one set of rules so the two back ends cannot drift apart.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

namespace fonts {
class FlowLayout;
}

namespace render {

// Cluster length at unit i: a surrogate pair, optionally followed by an ideographic variation selector
// (2 or 4 units); a BMP character followed by such a selector (3); otherwise 1.
int ClusterLength(const char16_t* text, int count, int i);

// amount < 0 shrinks (marks "、" "。" first), amount >= 0 grows (spaces first). squeezed: a bracket was
// halved after a mark in this run. notLast: the run does not end its row; a run that does keeps its last
// cluster unchanged. Every divisor is the number of receivers in range, so the advances change by
// exactly the amount.
template <class Number>
void DistributeJustification(const char16_t* text, Number* advances, int count, Number amount, bool squeezed,
                             bool notLast);

inline void DistributeJustificationGdi(const char16_t* text, int32_t* advances, int count, int32_t amount,
                                       bool squeezed, bool notLast) {
    DistributeJustification<int32_t>(text, advances, count, amount, squeezed, notLast);
}

// The float model for the Direct2D renderer: every share also goes, divided by the render target's DPI
// scale, to the glyph advance of the glyph its unit belongs to (glyphOfUnit, one entry per unit), so the
// glyph run and the pixel advances stay in step. Glyph indices outside the glyph advances, and a scale
// of 0, leave the glyphs unchanged.
void DistributeJustificationD2D(const char16_t* text, float* advances, int count, float amount,
                                std::span<float> glyphAdvances, const int32_t* glyphOfUnit, float scale,
                                bool squeezed, bool notLast);
// The same on the glyph advances of a shaped layout.
void DistributeJustificationD2D(const char16_t* text, float* advances, int count, float amount,
                                fonts::FlowLayout* layout, const int32_t* glyphOfUnit, float scale,
                                bool squeezed, bool notLast);

extern template void DistributeJustification<int32_t>(const char16_t*, int32_t*, int, int32_t, bool, bool);
extern template void DistributeJustification<float>(const char16_t*, float*, int, float, bool, bool);

} // namespace render
