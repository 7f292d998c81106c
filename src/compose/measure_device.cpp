/*
 * Measures text for line composition, either with GDI fonts through the device context or by
 * shaping with a flow layout. GdiExtents leaves its last font selected between calls, so Restore
 * has to run before the context goes back to a user that expects its former font. Shape works
 * without the context and hands out a buffer that the backend keeps.
 */
#include "compose/measure_context.h"

#include <algorithm>

#include "fonts/flow_layout.h"
#include "fonts/size_steps.h"

namespace compose {

void DeviceMeasureBackend::GdiExtents(fonts::GdiFontHandle font, const char16_t* units, int n, int32_t* dx) {
    if (n <= 0) return;
    if (!dc_ || !font) {
        for (int k = 0; k < n; ++k)
            dx[k] = 0;
        return;
    }
    if (font != selected_) {
        auto* displaced =
            platform::gfx::SelectObject(dc_, reinterpret_cast<platform::gfx::HGDIOBJ>(font));
        // Only the first displaced object is the context's own font. Later ones were selected
        // here, and keeping one would make Restore put back the wrong font.
        if (!original_) original_ = displaced;
        selected_ = font;
    }
    int fit = 0;
    platform::gfx::Size size{};
    platform::gfx::GetTextExtentExPointW(dc_, units, n, 0, &fit, reinterpret_cast<int*>(dx), &size);
}

void DeviceMeasureBackend::Restore() {
    if (dc_ && original_) platform::gfx::SelectObject(dc_, original_);
    // With both cleared, a second call does nothing and the next GdiExtents selects its font
    // again.
    original_ = nullptr;
    selected_ = nullptr;
}

void DeviceMeasureBackend::BuildGdiStep(fonts::FontSet& set, fonts::FontStepFamily family, int16_t step) {
    fonts::BuildGdiStepFont(set, family, dc_, step);
}

const ShapedText* DeviceMeasureBackend::Shape(fonts::FlowLayout* layout, const char16_t* units, int n,
                                              bool zeroAdvanceOffsets) {
    if (!layout || n <= 0) return nullptr;
    if (layout->SetTextAndAnalyze(units, static_cast<uint32_t>(n), zeroAdvanceOffsets) < 0) return nullptr;
    if (layout->runs.empty()) return nullptr;
    shaped_.runs.assign(layout->runs.begin(), layout->runs.end());
    // Only the runs are put in text order; the cluster map and the advances keep the layout's
    // order.
    std::sort(shaped_.runs.begin(), shaped_.runs.end(),
              [](const fonts::LayoutRun& a, const fonts::LayoutRun& b) { return a.textStart < b.textStart; });
    shaped_.clusterMap.assign(layout->clusterMap.begin(), layout->clusterMap.end());
    shaped_.advances.assign(layout->advances.begin(), layout->advances.end());
    // The result points at a member, so it holds only until the next Shape call that succeeds.
    return &shaped_;
}

void DeviceMeasureBackend::BuildDWriteStep(fonts::FontSet& set, fonts::FontStepFamily family, int16_t step,
                                           const settings::ScaleContext& sc, float sizeFactor) {
    fonts::BuildDWriteStepFormat(set, family, step, sc, sizeFactor);
}

} // namespace compose
