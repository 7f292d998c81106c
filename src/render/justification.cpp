/*
 * Spreads a signed amount over the advances of a run, each share going to the first unit of a
 * receiving cluster. Distribute sets the range and picks the receivers, then Give counts them,
 * divides and writes. Give reports each share through a callback, which is how the Direct2D
 * overload carries it on to the glyph advances; the plain version passes a callback that does
 * nothing.
 */
#include "render/justification.h"

#include "fonts/flow_layout.h"

namespace render {

namespace {

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsSelectorAt(const char16_t* text, int count, int i) {
    // The bounds test must come first: ClusterLength asks about i + 1 and i + 2, which may lie
    // past the end.
    return i + 1 < count && text[i] == 0xDB40 && (text[i + 1] & 0xDD00) == 0xDD00;
}
bool IsMark(char16_t c) {
    return c == u'、' || c == u'。';
}

enum class Receivers { Marks, Spaces, Clusters };

bool Receives(Receivers who, char16_t first) {
    switch (who) {
    case Receivers::Marks:
        return IsMark(first);
    case Receivers::Spaces:
        return first == u' ';
    case Receivers::Clusters:
        return true;
    }
    return false;
}

// Gives amount ÷ n to each of the n receivers of the range, the integer remainder one unit at a time from
// the front, telling given(unit, share) of each. Returns what was given.
template <class Number, class Given>
Number Give(const char16_t* text, Number* advances, int count, int rangeEnd, Receivers who, Number amount,
            Given& given) {
    // This pass and the writing pass below must step and test alike, or the divisor would not
    // match the number of shares handed out.
    int n = 0;
    for (int i = 0; i < rangeEnd; i += ClusterLength(text, count, i))
        n += Receives(who, text[i]) ? 1 : 0;
    if (n == 0) return Number{0};
    Number share = amount / static_cast<Number>(n);
    Number remainder = Number{0};
    // Integer division truncates towards zero and the remainder takes the sign of amount: 7 over
    // three receivers gives 3, 2, 2, and -7 gives -3, -2, -2. In the float model the remainder
    // stays 0 and no unit is added.
    if constexpr (std::is_integral_v<Number>) remainder = amount % n;
    Number sum = Number{0};
    for (int i = 0; i < rangeEnd; i += ClusterLength(text, count, i)) {
        if (!Receives(who, text[i])) continue;
        Number add = share;
        if (remainder > 0) {
            add += 1;
            remainder -= 1;
        } else if (remainder < 0) {
            add -= 1;
            remainder += 1;
        }
        advances[i] += add;
        given(i, add);
        sum += add;
    }
    return sum;
}

} // namespace

// A length above 1 is returned only once the units it covers are known to lie below count, so
// stepping by it does not run past the end. An unpaired surrogate counts as 1.
int ClusterLength(const char16_t* text, int count, int i) {
    if (i + 1 < count && IsHigh(text[i]) && IsLow(text[i + 1]))
        return IsSelectorAt(text, count, i + 2) ? 4 : 2;
    if (IsSelectorAt(text, count, i + 1)) return 3;
    return 1;
}

namespace {

template <class Number, class Given>
void Distribute(const char16_t* text, Number* advances, int count, Number amount, bool squeezed, bool notLast,
                Given&& given) {
    if (!text || !advances || count <= 0) return;
    int rangeEnd = count;
    if (!notLast) {
        int last = 0;
        for (int i = 0; i < count; i += ClusterLength(text, count, i))
            last = i;
        // The range stops where the last cluster begins. A run of one cluster then has an empty
        // range, and nothing is given.
        rangeEnd = last;
    }
    if (amount < 0) {
        Number left = amount;
        if (!squeezed) {
            int marks = 0;
            for (int i = 0; i < rangeEnd; i += ClusterLength(text, count, i))
                marks += IsMark(text[i]) ? 1 : 0;
            if (marks >= 2) {
                Give(text, advances, count, rangeEnd, Receivers::Marks, amount, given);
                return;
            }
            if (marks == 1) {
                Number half = std::is_integral_v<Number> ? amount / 2 : amount * static_cast<Number>(0.5);
                // A lone mark takes half, then every cluster in range, the mark included, shares
                // the rest. For -7 over three clusters the mark first takes -3, and the remaining
                // -4 is split into -2, -1, -1.
                left = amount - Give(text, advances, count, rangeEnd, Receivers::Marks, half, given);
            }
        }
        Give(text, advances, count, rangeEnd, Receivers::Clusters, left, given);
        return;
    }
    // Spaces take all when the range holds one; otherwise every cluster takes a share.
    bool anySpace = false;
    for (int i = 0; i < rangeEnd; ++i)
        anySpace = anySpace || text[i] == u' ';
    Give(text, advances, count, rangeEnd, anySpace ? Receivers::Spaces : Receivers::Clusters, amount, given);
}

} // namespace

template <class Number>
void DistributeJustification(const char16_t* text, Number* advances, int count, Number amount, bool squeezed,
                             bool notLast) {
    Distribute(text, advances, count, amount, squeezed, notLast, [](int, Number) {});
}

void DistributeJustificationD2D(const char16_t* text, float* advances, int count, float amount,
                                std::span<float> glyphAdvances, const int32_t* glyphOfUnit, float scale,
                                bool squeezed, bool notLast) {
    Distribute(text, advances, count, amount, squeezed, notLast, [&](int unit, float share) {
        if (!glyphOfUnit || scale == 0) return;
        const int32_t g = glyphOfUnit[unit];
        // A share of 3 pixels at scale 1.5 adds 2 to the glyph. Units that name the same glyph add
        // their shares up on it.
        if (g >= 0 && static_cast<size_t>(g) < glyphAdvances.size())
            glyphAdvances[static_cast<size_t>(g)] += share / scale;
    });
}

void DistributeJustificationD2D(const char16_t* text, float* advances, int count, float amount,
                                fonts::FlowLayout* layout, const int32_t* glyphOfUnit, float scale,
                                bool squeezed, bool notLast) {
    std::span<float> glyphs;
    // Without a layout the span stays empty, so only the pixel advances change.
    if (layout) glyphs = layout->advances;
    DistributeJustificationD2D(text, advances, count, amount, glyphs, glyphOfUnit, scale, squeezed, notLast);
}

// The template's body is here and not in the header, so another Number needs its own line here to
// link.
template void DistributeJustification<int32_t>(const char16_t*, int32_t*, int, int32_t, bool, bool);
template void DistributeJustification<float>(const char16_t*, float*, int, float, bool, bool);

} // namespace render
