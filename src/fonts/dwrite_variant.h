// Making one DirectWrite variant of a font set: a text format, a new FlowLayoutSource, FlowLayoutSink
// and FlowLayout (replacing and releasing what the slots held), the format in font slot 0 and, where the
// variant has them, the fallback slots. The full build, the size-step builders, the rebuilds and the
// fitting share it.
#pragma once

#include <array>

#include "fonts/font_set.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

enum class FallbackKind { None, Main, Alt }; // Main: the main face's table; Alt: the Sub face's table

struct DWriteVariantSpec {
    const char16_t* family = nullptr; // DirectWrite family name
    dw::DWRITE_FONT_WEIGHT weight = dw::DWRITE_FONT_WEIGHT_NORMAL;
    dw::DWRITE_FONT_STYLE style = dw::DWRITE_FONT_STYLE_NORMAL;
    float size = 0;
    bool vertical = false; // reading direction 2 and flow direction 3, else 0 and 0
    FallbackKind fallback = FallbackKind::None;
    bool fallbackBold = false;
    dw::DWRITE_FONT_STYLE fallbackStyle = dw::DWRITE_FONT_STYLE_NORMAL;
    dw::DWRITE_READING_DIRECTION fallbackDirection = dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    bool colorFont = false;
    bool rotateAll = false;
};

// A face resolved to its DirectWrite family (the face's leading "@" dropped first) and weight.
struct ResolvedFamily {
    std::array<char16_t, 32> name{};
    dw::DWRITE_FONT_WEIGHT weight = dw::DWRITE_FONT_WEIGHT_NORMAL;
};
ResolvedFamily ResolveFamilyOfFace(dw::IDWriteGdiInterop* interop, const char16_t* face, bool bold);

// A variant of the family at the size with the set's directions (reading 2 and flow 3 for a vertical
// set, else 0 and 0), no fallback and colorFont off.
DWriteVariantSpec VariantSpecOf(const FontSet& set, const ResolvedFamily& family, float size);
// The variant with fallback slots from a table (style as the variant's) and colorFont from the set.
DWriteVariantSpec WithFallback(const FontSet& set, DWriteVariantSpec spec, FallbackKind kind, bool bold);
// The variant drawn in oblique style.
DWriteVariantSpec Oblique(DWriteVariantSpec spec);
// The variant with horizontal directions (also in a vertical set), fallback read left to right.
DWriteVariantSpec Horizontal(DWriteVariantSpec spec);

// The GDI interop of the set's factory (null without one).
platform::ComPtr<dw::IDWriteGdiInterop> InteropOf(const FontSet& set);

// E_OUTOFMEMORY when an object cannot be made, or the failure of the slot or fallback installation; the
// objects made stay in their slots.
HRESULT MakeDWriteVariant(dw::IDWriteFactory* factory, dw::IDWriteGdiInterop* interop,
                          const DWriteVariantSpec& spec, platform::ComPtr<FlowLayoutSource>& source,
                          platform::ComPtr<FlowLayoutSink>& sink, platform::ComPtr<FlowLayout>& layout);
inline HRESULT MakeDWriteVariant(FontSet& set, dw::IDWriteGdiInterop* interop, const DWriteVariantSpec& spec,
                                 FlowLayoutTriple& triple) {
    return MakeDWriteVariant(set.dwriteFactory, interop, spec, triple.source, triple.sink, triple.layout);
}

// Ascent plus descent of a layout's main font in device pixels.
float LayoutHeightPixels(const FlowLayout& layout, float pixelsPerDip);

} // namespace fonts
