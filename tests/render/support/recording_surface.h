// A surface that records every call with its arguments, and a font set of fixed metrics whose fonts
// are tokens: every unit measures 16 pixels in the main font and 20 in any other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font_set.h"
#include "render/line_surface.h"

namespace render::testing {

struct TextCall {
    int x = 0, y = 0;
    std::u16string text;
    std::vector<int32_t> advances;
    fonts::GdiFontHandle font = nullptr;
};

class RecordingSurface final : public LineSurface {
public:
    explicit RecordingSurface(fonts::GdiFontHandle mainFont) : mainFont_(mainFont), font_(mainFont) {}
    fonts::GdiFontHandle SelectFont(fonts::GdiFontHandle font) override;
    uint32_t SetTextAlign(uint32_t align) override;
    void SetTextColor(platform::gfx::COLORREF colour) override { colour_ = colour; }
    void Measure(const char16_t* text, int count, int32_t* extents, int32_t& total) override;
    void DrawText(int x, int y, const platform::Rect& clip, const char16_t* text, int count,
                  const int32_t* advances) override;
    void FillRect(const platform::Rect& rect, platform::gfx::COLORREF colour, bool blend) override {
        fills.push_back({rect, colour, blend});
    }
    void DrawLines(const PenSpec& pen, const Segment* segments, int count) override;
    void DrawPolyline(const PenSpec& pen, const platform::Point* points, int count) override;

    std::vector<TextCall> texts;
    std::vector<std::vector<Segment>> segmentCalls;
    std::vector<PenSpec> segmentPens; // one per segment call
    std::vector<std::vector<platform::Point>> polylines;
    struct Fill {
        platform::Rect rect;
        platform::gfx::COLORREF colour;
        bool blend;
    };
    std::vector<Fill> fills;
    std::vector<uint32_t> textAligns;   // one per text call
    std::vector<platform::gfx::COLORREF> textColours;
    std::vector<fonts::GdiFontHandle> selections;
    fonts::GdiFontHandle font() const { return font_; }
    uint32_t align() const { return align_; }

private:
    fonts::GdiFontHandle mainFont_;
    fonts::GdiFontHandle font_;
    uint32_t align_ = 0;
    platform::gfx::COLORREF colour_ = 0;
};

// A set whose every font slot holds a distinct token pointer; nothing behind them is ever read.
std::unique_ptr<fonts::FontSet> MakeFakeFontSet(bool vertical);

} // namespace render::testing
