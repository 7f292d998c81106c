// The measuring context of one composition: where the advances of a line's cells come from. The device
// backend measures with the GDI fonts selected into a device context and shapes with the sets' flow
// layouts; tests put a backend of fixed advances in its place.
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/font_set.h"
#include "fonts/text_analysis.h"
#include "platform/gfx/gdi.h"

namespace settings {
struct ScaleContext;
}

namespace compose {

// What shaping a text gave: runs in text order (textStart, textLength, glyphCount), the cluster map per
// text position (relative to the run's first glyph) and the advance per glyph in DIPs.
struct ShapedText {
    std::vector<fonts::LayoutRun> runs;
    std::vector<uint16_t> clusterMap;
    std::vector<float> advances;
};

class MeasureBackend {
public:
    virtual ~MeasureBackend() = default;
    // Running sums of the widths of n units in a GDI font (dx[k] = width of units 0..k).
    virtual void GdiExtents(fonts::GdiFontHandle font, const char16_t* units, int n, int32_t* dx) = 0;
    // Builds a missing GDI size-step font (and fills its upright height table).
    virtual void BuildGdiStep(fonts::FontSet& set, fonts::FontStepFamily family, int16_t step) = 0;
    // Shapes n units with a layout; null when shaping fails or gives no run.
    virtual const ShapedText* Shape(fonts::FlowLayout* layout, const char16_t* units, int n,
                                    bool zeroAdvanceOffsets) = 0;
    // Builds a missing DirectWrite size-step layout.
    virtual void BuildDWriteStep(fonts::FontSet& set, fonts::FontStepFamily family, int16_t step,
                                 const settings::ScaleContext& sc, float sizeFactor) = 0;
    // Gives the device back what measuring displaced; called when a layout run ends.
    virtual void Restore() {}
};

// Measures through a device context and the sets' flow layouts. Fonts are selected only while measuring;
// the context gets back the font it held when the backend was made.
class DeviceMeasureBackend final : public MeasureBackend {
public:
    explicit DeviceMeasureBackend(platform::gfx::HDC dc) : dc_(dc) {}
    ~DeviceMeasureBackend() override { Restore(); }
    DeviceMeasureBackend(const DeviceMeasureBackend&) = delete;
    DeviceMeasureBackend& operator=(const DeviceMeasureBackend&) = delete;

    void GdiExtents(fonts::GdiFontHandle font, const char16_t* units, int n, int32_t* dx) override;
    void BuildGdiStep(fonts::FontSet& set, fonts::FontStepFamily family, int16_t step) override;
    const ShapedText* Shape(fonts::FlowLayout* layout, const char16_t* units, int n,
                            bool zeroAdvanceOffsets) override;
    void BuildDWriteStep(fonts::FontSet& set, fonts::FontStepFamily family, int16_t step,
                         const settings::ScaleContext& sc, float sizeFactor) override;
    // Puts back the font the context held on entry.
    void Restore() override;
    platform::gfx::HDC dc() const { return dc_; }

private:
    platform::gfx::HDC dc_;
    platform::gfx::HGDIOBJ original_ = nullptr;
    fonts::GdiFontHandle selected_ = nullptr;
    ShapedText shaped_;
};

} // namespace compose
