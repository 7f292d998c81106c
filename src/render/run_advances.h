// The per-unit advances of one text run: measured extents plus letter spacing (its fraction carried
// across the whole line), kerning pairs and the halving of adjacent brackets and stops.
#pragma once

#include <cstdint>

#include "fonts/font_set.h"

namespace render {

// 1 opening bracket, 2 closing bracket or stop, 0 neither.
int BracketClass(char16_t c);

// Adds the whole part of the spacing, and of the carry once it reaches 1, to an advance.
int32_t SpacingWithCarry(double letterSpacing, double& carry);

struct RunAdvances {
    int32_t total = 0;
    bool squeezed = false; // a bracket was halved after "、" or "。"
    int trailingUnits = 0; // units after the first of a single-cluster run
};

// extents: the cumulative extents of the run's count units; extentTotal the run's whole extent.
// letterSpacing: the set's spacing times the zoom factor. A run holding a converted iteration mark gets
// no spacing.
RunAdvances BuildRunAdvances(const fonts::FontSet& set, const char16_t* text, int count,
                             const int32_t* extents, int32_t extentTotal, double letterSpacing, double& carry,
                             bool noSpacing, int32_t* advances);

// The float twin of the Direct2D renderer: advances as shaped (a cluster's width on one unit), the
// spacing added whole to every unit whose advance is not 0 (no carry), a single cluster's width and one
// spacing on its first unit, brackets halved by x 0.5; no kerning pairs are added (shaping kerns).
struct RunAdvancesD2D {
    float total = 0;
    bool squeezed = false;
    int trailingUnits = 0;
};
RunAdvancesD2D BuildRunAdvancesD2D(const fonts::FontSet& set, const char16_t* text, int count,
                                   const float* measured, float measuredTotal, double letterSpacing,
                                   bool noSpacing, float* advances);

// Whether the unit at i halves the one before it (the set's kerning switch and scope 1 asked for).
bool HalvesPrevious(const char16_t* text, int i);

} // namespace render
