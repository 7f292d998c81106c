/*
 * Runs the shared line walk with float pixels and DirectWrite layouts. The number model gives the
 * walk its unit conversion and font lookup. The overload taking a context builds a surface for the
 * other one, which checks the request, allocates the walk and returns its result.
 */
#include "render/line_walk_d2d.h"

#include <memory>
#include <new>
#include <utility>

#include "render/line_walk_template.h"

namespace render {

D2DNumberModel::Number D2DNumberModel::Convert(const settings::ScaleContext& sc, double length, bool inches,
                                               bool xAxis) {
    if (inches) return xAxis ? settings::InchesToPixelsXF(sc, length) : settings::InchesToPixelsYF(sc, length);
    return xAxis ? settings::CentimetersToPixelsXF(sc, length) : settings::CentimetersToPixelsYF(sc, length);
}

// A negative step family selects by variant, otherwise by step; an index out of range or an empty
// slot gives the Base layout, null if that is empty too. The pointer is borrowed from the set.
fonts::FlowLayout* D2DNumberModel::FontOf(const fonts::FontSet& set, const FontChoice& choice) {
    fonts::FlowLayout* layout = nullptr;
    if (choice.stepFamily >= 0 && choice.stepFamily < fonts::kFontStepFamilyCount && choice.step >= 0 &&
        choice.step < fonts::kFontStepCount) {
        const int index = fonts::DWriteStepIndex(static_cast<fonts::FontStepFamily>(choice.stepFamily));
        layout = set.dwStepVariants[static_cast<size_t>(index)].layouts[static_cast<size_t>(choice.step)].Get();
    } else if (choice.stepFamily < 0 && choice.variant >= 0 && choice.variant < fonts::kFontSetVariantCount) {
        layout = set.dwVariants[static_cast<size_t>(choice.variant)].layout.Get();
    }
    return layout ? layout : set.dwVariants[fonts::Base].layout.Get();
}

// Tests the slot itself, without FontOf's fallback, so RubyFonts can tell a missing iteration-mark
// font from Base.
bool D2DNumberModel::HasVariant(const fonts::FontSet& set, int variant) {
    return variant >= 0 && variant < fonts::kFontSetVariantCount &&
           set.dwVariants[static_cast<size_t>(variant)].layout;
}

namespace {
bool gFailNextBuffers = false;
} // namespace

void FailNextLineBuffersForTest() {
    gFailNextBuffers = true;
}

float DrawDisplayLineD2D(const LineDrawRequest& request, D2DLineSurface& surface) {
    // The walk dereferences these pointers unchecked.
    if (!request.line || !request.scale || !request.settings || !request.carried) return 0;
    const compose::TextRun* first = request.line->firstRun.get();
    if (!first || !first->fontSet) return 0;
    // The walk holds its line-sized buffers: on the heap, and a failed allocation ends the call.
    std::unique_ptr<walk::LineWalk<D2DNumberModel>> walk;
    // The exchange clears the flag, so one request fails and the next allocates normally.
    if (!std::exchange(gFailNextBuffers, false))
        walk.reset(new (std::nothrow) walk::LineWalk<D2DNumberModel>(request, surface));
    if (!walk) return 0;
    return static_cast<float>(walk->Run());
}

// By value: the surface keeps a reference to this context, whose counted references are released
// when the call ends.
float DrawDisplayLineD2D(const LineDrawRequest& request, D2DLineContext context) {
    D2DSurface<D2DNumberModel::Number> surface(context);
    return DrawDisplayLineD2D(request, surface);
}

} // namespace render
