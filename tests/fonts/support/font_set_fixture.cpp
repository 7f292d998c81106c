/*
 * Builds font sets for tests through AddFontSet: the constructor prepares the scale context,
 * fallback tables and shared options once, and Add then derives a LOGFONT and the per-set options
 * from its arguments.
 */
#include "font_set_fixture.h"

#include <algorithm>

#include "platform/base/strings.h"
#include "settings/font_fallback.h"

namespace fonts::testing {

void FillFallbackTables(const char16_t* emojiFace) {
    for (settings::FallbackKind kind : {settings::FallbackKind::kMain, settings::FallbackKind::kSub}) {
        settings::FallbackFaceTable& t = settings::GetFallbackFaceTable(kind);
        t = {};
        std::fill(std::begin(t.rangeEnd), std::end(t.rangeEnd), 0x10FFFF);
        platform::CopyToFixed(t.faces[6], emojiFace);
    }
}

platform::LogFontW LogFontOf(GdiFontHandle font) {
    platform::LogFontW lf{};
    if (font) platform::gfx::GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

FontSetFixture::FontSetFixture() {
    settings::ConstructScaleContext(sc);
    settings::SetDeviceDpi(sc, 96, 96);
    FillFallbackTables();
    options.FaceNameSub = kFixedFace;
    options.FaceNameDotmark = kFixedFace;
    options.FaceNameOdorizi = kFixedFace;
    options.FaceNameDash = kFixedFace;
    options.factory = factory.Get();
}

FontSet& FontSetFixture::Add(const char16_t* face, bool directWrite, double points) {
    platform::LogFontW lf{};
    // GDI reads a negative lfHeight as em height instead of cell height; 10.5 points at 96 dpi are
    // 14 pixels.
    lf.lfHeight = settings::PointsToPixelsY(sc, -points);
    lf.lfWeight = 400;
    lf.lfCharSet = platform::kDefaultCharset;
    platform::CopyToFixed(lf.lfFaceName, face);
    // The next three fields are overwritten on each call, while the face names and factory set by
    // the constructor carry over to later sets.
    options.FontSizeMain = points;
    options.writingMode = face[0] == u'@' ? kVerticalWritingMode : kHorizontalWritingMode;
    options.DWriteFlag = directWrite ? 1 : 0;
    AddFontSet(*list, dc.get(), lf, options, sc);
    return *list->current;
}

} // namespace fonts::testing
