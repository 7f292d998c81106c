/*
 * Turns the measured widths of one text run into one advance per UTF-16 unit, in integers for GDI
 * and in floats for Direct2D. Spacing goes in first, then kerning pairs (integers only), then
 * halving, so a halved bracket also gives up half of its spacing and kerning. The integer path
 * hands carry back to the caller, so the runs of a line must be built in order. The returned total
 * follows kerning and halving but leaves letter spacing out.
 */
#include "render/run_advances.h"

#include <cmath>
#include <string_view>

namespace render {

namespace {

constexpr std::u16string_view kOpening = u"「『（｛［〈《〔【";
constexpr std::u16string_view kClosing = u"」』）｝］〉》〕】、，。．";

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
// Each character of the two tables lies in one of these ranges, so other text is turned away
// before the tables are searched. A table entry added outside them would not halve the unit before
// it.
bool InHalvingRange(char16_t c) {
    return (c >= 0x3001 && c <= 0x3015) || (c >= 0xFF08 && c <= 0xFF5D);
}

} // namespace

int BracketClass(char16_t c) {
    if (kOpening.find(c) != std::u16string_view::npos) return 1;
    if (kClosing.find(c) != std::u16string_view::npos) return 2;
    return 0;
}

// With a spacing of 1.4 and carry at 0, three calls return 1, 1 and 2 and leave about 0.2 in
// carry.
int32_t SpacingWithCarry(double letterSpacing, double& carry) {
    const double whole = std::trunc(letterSpacing);
    carry += letterSpacing - whole;
    int32_t add = static_cast<int32_t>(whole);
    if (carry >= 1) {
        const double carried = std::floor(carry);
        add += static_cast<int32_t>(carried);
        carry -= carried;
    }
    return add;
}

RunAdvances BuildRunAdvances(const fonts::FontSet& set, const char16_t* text, int count,
                             const int32_t* extents, int32_t extentTotal, double letterSpacing, double& carry,
                             bool noSpacing, int32_t* advances) {
    RunAdvances result;
    result.total = extentTotal;
    if (count <= 0) return result;
    const double spacing = noSpacing ? 0.0 : letterSpacing;
    const char16_t lastUnit = text[count - 1];
    if (count >= 2 && count <= 4 && lastUnit >= 0xDC00 && lastUnit <= 0xDFFF) {
        // One supplementary character (or one with a selector): the spacing counts once, without the carry.
        advances[0] = extentTotal + static_cast<int32_t>(std::trunc(spacing));
        for (int i = 1; i < count; ++i)
            advances[i] = 0;
        result.trailingUnits = count - 1;
        return result;
    }
    for (int i = 0; i < count; ++i) {
        // Cumulative extents 10, 10, 24 give steps 10, 0, 14. A step of 0 gets no spacing and
        // leaves the carry alone.
        const int32_t step = i == 0 ? extents[0] : extents[i] - extents[i - 1];
        advances[i] = step;
        if (step != 0 && spacing != 0) advances[i] += SpacingWithCarry(spacing, carry);
    }
    if (!set.Kerning) return result;
    for (int i = 1; i < count; ++i) {
        const char16_t prev = text[i - 1];
        if (IsSurrogate(prev)) continue;
        // The left unit is the high half of the key, and its advance takes the amount.
        const auto pair = set.kerningPairs.find(uint32_t{prev} << 16 | text[i]);
        if (pair != set.kerningPairs.end()) {
            advances[i - 1] += pair->second;
            result.total += pair->second;
        }
        if (set.KerningScope != 1 || !HalvesPrevious(text, i)) continue;
        // Integer division leaves the odd pixel on the unit: 15 loses 7 and keeps 8.
        const int32_t half = advances[i - 1] / 2;
        advances[i - 1] -= half;
        result.total -= half;
        if (prev == u'、' || prev == u'。') result.squeezed = true;
    }
    return result;
}

// Two of one class, or closing then opening, halve the first; an opening bracket directly before a
// closing one stays full. In "」」「" the first two are halved and the third is not.
bool HalvesPrevious(const char16_t* text, int i) {
    if (i < 1 || IsSurrogate(text[i - 1]) || !InHalvingRange(text[i])) return false;
    const int a = BracketClass(text[i - 1]);
    const int b = BracketClass(text[i]);
    return a != 0 && b != 0 && (a == b || (a == 2 && b == 1));
}

RunAdvancesD2D BuildRunAdvancesD2D(const fonts::FontSet& set, const char16_t* text, int count,
                                   const float* measured, float measuredTotal, double letterSpacing,
                                   bool noSpacing, float* advances) {
    RunAdvancesD2D result;
    result.total = measuredTotal;
    if (count <= 0) return result;
    const float s = noSpacing ? 0.0f : static_cast<float>(letterSpacing);
    const char16_t lastUnit = text[count - 1];
    if (count >= 2 && count <= 4 && lastUnit >= 0xDC00 && lastUnit <= 0xDFFF) {
        advances[0] = measuredTotal + s;
        for (int i = 1; i < count; ++i)
            advances[i] = 0;
        result.trailingUnits = count - 1;
        return result;
    }
    // Unlike extents in the integer path, measured holds separate widths, so no differences are
    // taken.
    for (int i = 0; i < count; ++i)
        advances[i] = measured[i] != 0 ? measured[i] + s : 0.0f;
    if (!set.Kerning || set.KerningScope != 1) return result;
    for (int i = 1; i < count; ++i) {
        if (!HalvesPrevious(text, i)) continue;
        const float half = advances[i - 1] * 0.5f;
        advances[i - 1] -= half;
        result.total -= half;
        if (text[i - 1] == u'、' || text[i - 1] == u'。') result.squeezed = true;
    }
    return result;
}

} // namespace render
