// A measuring backend of fixed advances: every unit is 10 px wide unless the table says otherwise, in
// every font; shaping gives one glyph per unit. Also a font set and a text store for composing our own
// short texts.
#pragma once

#include <map>
#include <memory>
#include <string_view>

#include "compose/measure_context.h"
#include "settings/window_settings.h"
#include "text/text_store.h"

namespace compose::testing {

class FixedMeasure final : public MeasureBackend {
public:
    std::map<char16_t, int> widths;
    int defaultWidth = 10;
    std::map<fonts::GdiFontHandle, int> fontPercent; // a GDI font whose units measure that share of the width
    int extentCalls = 0;
    bool shapesWithoutLayout = true; // false: like the device, no layout shapes nothing

    int WidthOf(char16_t u) const {
        auto it = widths.find(u);
        return it == widths.end() ? defaultWidth : it->second;
    }
    int WidthOf(fonts::GdiFontHandle font, char16_t u) const {
        auto it = fontPercent.find(font);
        return it == fontPercent.end() ? WidthOf(u) : WidthOf(u) * it->second / 100;
    }
    void GdiExtents(fonts::GdiFontHandle, const char16_t* units, int n, int32_t* dx) override;
    void BuildGdiStep(fonts::FontSet& set, fonts::FontStepFamily family, int16_t step) override;
    const ShapedText* Shape(fonts::FlowLayout*, const char16_t* units, int n, bool) override;
    void BuildDWriteStep(fonts::FontSet&, fonts::FontStepFamily, int16_t, const settings::ScaleContext&,
                         float) override {}

private:
    ShapedText shaped_;
};

// A font set whose fonts are stand-in handles (never dereferenced): metrics in centimetres.
struct TestFontSet {
    fonts::FontSet set;
    fonts::FontSetList list{&set, &set, &set};
    explicit TestFontSet(bool vertical = false);
};

// Default settings with the annotation processing on.
settings::WindowSettings TestSettings();

// A store holding text ("\n" written as CR LF), cut into store lines of at most lineUnits.
void FillStore(text::TextStore& store, std::u16string_view text, int lineUnits = 1024);

} // namespace compose::testing
