// The fallback slots of a layout come from the process-wide fallback face tables of the main and the
// Sub face, which the settings load for the window's current faces.
#include "fonts/flow_layout.h"
#include "settings/font_fallback.h"

namespace fonts {
namespace {

FallbackFaceView ViewOf(const settings::FallbackFaceTable& table) {
    return {table.rangeStart, table.rangeEnd, table.faces};
}

} // namespace

HRESULT FlowLayout::LoadFallbackFormats(dw::IDWriteFactory* f, dw::IDWriteGdiInterop* interop, float size,
                                        bool bold, dw::DWRITE_FONT_STYLE style,
                                        dw::DWRITE_READING_DIRECTION direction) {
    return LoadFallbackSlots(ViewOf(settings::GetFallbackFaceTable(settings::FallbackKind::kMain)), true, f,
                             interop, size, bold, style, direction);
}

HRESULT FlowLayout::LoadAltFallbackFormats(dw::IDWriteFactory* f, dw::IDWriteGdiInterop* interop, float size,
                                           bool bold, dw::DWRITE_READING_DIRECTION direction) {
    return LoadFallbackSlots(ViewOf(settings::GetFallbackFaceTable(settings::FallbackKind::kSub)), false, f,
                             interop, size, bold, dw::DWRITE_FONT_STYLE_NORMAL, direction);
}

} // namespace fonts
