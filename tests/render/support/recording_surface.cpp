#include "recording_surface.h"

namespace render::testing {

namespace {

// Token addresses for the fake fonts; never dereferenced.
alignas(8) char gTokens[fonts::kFontSetVariantCount + fonts::kFontStepFamilyCount * fonts::kFontStepCount];

} // namespace

fonts::GdiFontHandle RecordingSurface::SelectFont(fonts::GdiFontHandle font) {
    fonts::GdiFontHandle before = font_;
    font_ = font;
    selections.push_back(font);
    return before;
}

uint32_t RecordingSurface::SetTextAlign(uint32_t align) {
    const uint32_t before = align_;
    align_ = align;
    return before;
}

void RecordingSurface::Measure(const char16_t* text, int count, int32_t* extents, int32_t& total) {
    const int32_t width = font_ == mainFont_ ? 16 : 20;
    for (int i = 0; i < count; ++i)
        extents[i] = width * (i + 1);
    total = width * count;
}

void RecordingSurface::DrawText(int x, int y, const platform::Rect&, const char16_t* text, int count,
                                const int32_t* advances) {
    texts.push_back(TextCall{x, y, std::u16string(text, static_cast<size_t>(count)),
                             std::vector<int32_t>(advances, advances + count), font_});
    textAligns.push_back(align_);
    textColours.push_back(colour_);
}

void RecordingSurface::DrawLines(const PenSpec& pen, const Segment* segments, int count) {
    segmentCalls.emplace_back(segments, segments + count);
    segmentPens.push_back(pen);
}

void RecordingSurface::DrawPolyline(const PenSpec&, const platform::Point* points, int count) {
    polylines.emplace_back(points, points + count);
}

std::unique_ptr<fonts::FontSet> MakeFakeFontSet(bool vertical) {
    auto set = std::make_unique<fonts::FontSet>();
    set->logFont.lfFaceName[0] = vertical ? u'@' : u'M';
    int t = 0;
    for (auto& f : set->gdiFonts)
        f = reinterpret_cast<fonts::GdiFontHandle>(&gTokens[t++]);
    for (auto& f : set->gdiStepFonts)
        f = reinterpret_cast<fonts::GdiFontHandle>(&gTokens[t++]);
    set->metricUnit = 1; // inches
    set->ascent = 0.15;
    set->descent = 0.05;
    set->aveCharWidth = 0.1;
    set->uprightHeight = 18;
    return set;
}

} // namespace render::testing
