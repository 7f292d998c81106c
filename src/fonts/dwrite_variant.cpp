/*
 * Turns a font face into a ready DirectWrite variant by way of a small spec passed by value. A
 * face is resolved to a family, VariantSpecOf makes an upright spec from it, and the modifiers
 * return changed copies that can be chained in either order with the same result.
 * MakeDWriteVariant then builds the objects from the finished spec. The spec only points at the
 * family name inside the ResolvedFamily, so that object has to outlive it.
 */
#include "fonts/dwrite_variant.h"

#include "platform/base/strings.h"

namespace fonts {

using platform::ComPtr;

ResolvedFamily ResolveFamilyOfFace(dw::IDWriteGdiInterop* interop, const char16_t* face, bool bold) {
    ResolvedFamily out;
    // Takes at most 31 units, which leaves the last of the 32 for the terminator.
    platform::CopyToFixed(out.name, platform::FixedView({WithoutVerticalPrefix(face), 31}));
    ResolveFontFamily(interop, bold, out.name, &out.weight); // a failure leaves the default face
    return out;
}

DWriteVariantSpec VariantSpecOf(const FontSet& set, const ResolvedFamily& family, float size) {
    DWriteVariantSpec v;
    v.family = family.name.data();
    v.weight = family.weight;
    v.size = size;
    v.vertical = set.writingMode == kVerticalWritingMode;
    v.fallbackDirection =
        v.vertical ? dw::DWRITE_READING_DIRECTION_TOP_TO_BOTTOM : dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    return v;
}

DWriteVariantSpec WithFallback(const FontSet& set, DWriteVariantSpec spec, FallbackKind kind, bool bold) {
    spec.fallback = kind;
    spec.fallbackBold = bold;
    spec.fallbackStyle = spec.style;
    spec.colorFont = set.ColorFont != 0;
    return spec;
}

DWriteVariantSpec Oblique(DWriteVariantSpec spec) {
    spec.style = dw::DWRITE_FONT_STYLE_OBLIQUE;
    spec.fallbackStyle = spec.style;
    return spec;
}

DWriteVariantSpec Horizontal(DWriteVariantSpec spec) {
    spec.vertical = false;
    spec.fallbackDirection = dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    return spec;
}

ComPtr<dw::IDWriteGdiInterop> InteropOf(const FontSet& set) {
    ComPtr<dw::IDWriteGdiInterop> interop;
    if (set.dwriteFactory) set.dwriteFactory->GetGdiInterop(interop.Put());
    return interop;
}

HRESULT MakeDWriteVariant(dw::IDWriteFactory* factory, dw::IDWriteGdiInterop* interop,
                          const DWriteVariantSpec& spec, ComPtr<FlowLayoutSource>& source,
                          ComPtr<FlowLayoutSink>& sink, ComPtr<FlowLayout>& layout) {
    ComPtr<dw::IDWriteTextFormat> format;
    if (factory) {
        factory->CreateTextFormat(spec.family, nullptr, spec.weight, spec.style,
                                  dw::DWRITE_FONT_STRETCH_NORMAL, spec.size, u"ja-jp", format.Put());
    }
    if (format) {
        // SetFontSlot reads the reading direction back from the format and derives the layout's
        // own direction from it, so this has to happen before the format is installed.
        format->SetReadingDirection(spec.vertical ? dw::DWRITE_READING_DIRECTION_TOP_TO_BOTTOM
                                                  : dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);
        format->SetFlowDirection(spec.vertical ? dw::DWRITE_FLOW_DIRECTION_RIGHT_TO_LEFT
                                               : dw::DWRITE_FLOW_DIRECTION_TOP_TO_BOTTOM);
    }
    source = FlowLayoutSource::Create();
    sink = FlowLayoutSink::Create(factory);
    layout = FlowLayout::Create(factory);
    if (!source || !sink || !layout) return platform::E_OUTOFMEMORY;
    layout->SetSource(source.Get());
    layout->SetSink(sink.Get());
    // A format that could not be made leaves the layout without a face; it reports E_FAIL when used.
    HRESULT hr = format ? layout->SetFontSlot(std::move(format), 0) : platform::E_FAIL;
    if (platform::FAILED(hr)) return hr;
    if (spec.rotateAll) layout->rotateAll = true;
    if (spec.fallback == FallbackKind::Main) {
        hr = layout->LoadFallbackFormats(factory, interop, spec.size, spec.fallbackBold, spec.fallbackStyle,
                                         spec.fallbackDirection);
    } else if (spec.fallback == FallbackKind::Alt) {
        // This table takes no style argument, so fallbackStyle has no effect on an Alt variant.
        hr = layout->LoadAltFallbackFormats(factory, interop, spec.size, spec.fallbackBold,
                                            spec.fallbackDirection);
    }
    if (platform::FAILED(hr)) return hr;
    layout->colorFont = spec.colorFont;
    return platform::S_OK;
}

// Design units are scaled by the em size and then to pixels. With ascent 1802, descent 246, 2048
// units per em, size 12 and 1.5 pixels per DIP the result is 2048 * 12 / 2048 * 1.5 = 18. Metrics
// without units per em, as a layout without a main face has them, give 0.
float LayoutHeightPixels(const FlowLayout& layout, float pixelsPerDip) {
    const dw::DWRITE_FONT_METRICS& m = layout.mainMetrics;
    if (m.designUnitsPerEm == 0) return 0;
    return static_cast<float>(double(m.ascent + m.descent) * layout.emSize[0] / m.designUnitsPerEm *
                              pixelsPerDip);
}

} // namespace fonts
