// Source lines in a text store, display lines over them with runs of the fake font set, and everything
// a line call needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compose/display_line.h"
#include "render/line_walk_d2d.h"
#include "render/line_walk_gdi.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"
#include "recording_surface.h"
#include "text/text_store.h"

namespace render::testing {

struct RunSpec {
    int count;
    uint16_t flags = 0;
    uint8_t fontByte = 0;
    int8_t level = -1;
};

// The length of a source piece, for its run.
inline int Count(const std::u16string& s) {
    return static_cast<int>(s.size());
}

// Run flags with a style code (emphasis kind or side-line code) in bits 11-15.
inline uint16_t Style(uint16_t flag, int code) {
    return static_cast<uint16_t>(flag | (code << 11));
}

// Metrics of the fake set that convert to whole pixels in both number models: ascent 12, descent 6,
// average width 12, and the external leading given in inches (0.0625 is 6 pixels).
inline void WholeMetrics(fonts::FontSet& set, double leading) {
    set.ascent = 0.125;
    set.descent = 0.0625;
    set.leading = leading;
    set.aveCharWidth = 0.125;
}

struct LineFixture {
    // One source line and one display line over it.
    explicit LineFixture(std::u16string source, const std::vector<RunSpec>& runs, bool vertical = false);
    // Source lines only; AddLine builds display lines over them.
    explicit LineFixture(const std::vector<std::u16string>& sources, bool vertical = false);
    ~LineFixture();

    // A further display line starting at the source line index, chained after the last one.
    compose::DisplayLine& AddLine(int sourceLine, const std::vector<RunSpec>& runs, int charIndex = 0);

    int32_t Draw() { return DrawDisplayLine(request, surface); }
    // The same line through the Direct2D walk (float model), recorded on surfaceD2D.
    float DrawD2D() { return DrawDisplayLineD2D(request, surfaceD2D); }
    std::vector<std::u16string> DrawnTexts() const;

    text::TextStore store;
    std::unique_ptr<fonts::FontSet> set;
    compose::DisplayLine line;
    compose::DisplayLine* last = nullptr;
    settings::ScaleContext scale;
    settings::WindowSettings settings{};
    CarriedValues carried;
    LineDrawRequest request;
    RecordingSurface surface;
    RecordingSurfaceD2D surfaceD2D;

private:
    void Init(const std::vector<std::u16string>& sources, bool vertical);
};

} // namespace render::testing
