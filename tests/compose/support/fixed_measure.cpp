/*
 * Gives layout tests predictable measurements: widths come from a table, and font handles are
 * addresses in a static array. The functions at the end prepare the font set, settings and text
 * store that go with this backend.
 */
#include "fixed_measure.h"

#include <string>

#include "settings/ini_keys.h"

namespace compose::testing {

namespace {
alignas(16) char g_fontTokens[64][16]; // addresses that stand for font handles, never dereferenced
}

void FixedMeasure::GdiExtents(fonts::GdiFontHandle font, const char16_t* units, int n, int32_t* dx) {
    ++extentCalls;
    int32_t sum = 0;
    // Each entry is the running total up to and including its unit, so three units of width 10
    // give 10, 20, 30.
    for (int k = 0; k < n; ++k)
        dx[k] = sum += WidthOf(font, units[k]);
}

void FixedMeasure::BuildGdiStep(fonts::FontSet& set, fonts::FontStepFamily family, int16_t step) {
    // Any family and step get the same token, so a test can't tell steps apart by their handle.
    set.StepFont(family, step) = reinterpret_cast<platform::gfx::HFONT>(g_fontTokens[40]);
}

// The result points to a member that the next call overwrites, so it must be used before shaping
// again. The widths here ignore fontPercent, unlike those of GdiExtents.
const ShapedText* FixedMeasure::Shape(fonts::FlowLayout* layout, const char16_t* units, int n, bool) {
    if (!layout && !shapesWithoutLayout) return nullptr;
    shaped_.runs.assign(1, fonts::LayoutRun{});
    shaped_.runs[0].textLength = static_cast<uint32_t>(n);
    shaped_.runs[0].glyphCount = static_cast<uint32_t>(n);
    shaped_.clusterMap.resize(n);
    shaped_.advances.resize(n);
    for (int k = 0; k < n; ++k) {
        shaped_.clusterMap[k] = static_cast<uint16_t>(k);
        shaped_.advances[k] = static_cast<float>(WidthOf(units[k]));
    }
    return &shaped_;
}

TestFontSet::TestFontSet(bool vertical) {
    // Each variant gets its own address, so fontPercent can give one of them a different width.
    for (int v = 0; v < fonts::kFontSetVariantCount; ++v)
        set.gdiFonts[v] = reinterpret_cast<platform::gfx::HFONT>(g_fontTokens[v]);
    set.logFont.lfFaceName[0] = vertical ? u'@' : u'M';
    set.writingMode = vertical ? fonts::kVerticalWritingMode : fonts::kHorizontalWritingMode;
    set.metricUnit = 0;
    set.ascent = 0.4;
    set.descent = 0.1;
    set.leading = 0;
    set.aveCharWidth = 0.254;
    set.uprightHeight = 20;
    set.uprightSmallHeight = 12;
    set.dwUprightHeight = 20;
    set.dwUprightSmallHeight = 12;
    set.kerningLimit = 0x2FFF;
}

settings::WindowSettings TestSettings() {
    settings::WindowSettings ws{};
    settings::SetDefaults(ws);
    ws.Aozora = 1;
    ws.IgnoredNote = 1;
    return ws;
}

void FillStore(text::TextStore& store, std::u16string_view textUnits, int lineUnits) {
    std::u16string crlf;
    for (char16_t u : textUnits) {
        if (u == u'\n') crlf += u'\r';
        crlf += u;
    }
    text::InitTextStore(store);
    bool startsBlock = true;
    // lineUnits must be above 0 or the loop never advances. With 3, "ab\ncd" is stored as "ab\r"
    // and "\ncd", which lets a test split a line break.
    for (size_t at = 0; at < crlf.size(); at += lineUnits)
        text::AddStoreLine(store, startsBlock, std::u16string_view(crlf).substr(at, lineUnits));
}

} // namespace compose::testing
