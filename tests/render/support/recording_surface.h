// A surface that records every call with its arguments, and a font set of fixed metrics whose fonts
// are tokens: every unit measures 16 pixels in the main font and 20 in any other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font_set.h"
#include "fonts/flow_layout.h"
#include "render/line_surface.h"

namespace render::testing {

template <class Number, class Font> struct TextCallOf {
    Number x = 0, y = 0;
    std::u16string text;
    std::vector<Number> advances;
    Font font = nullptr;
};
using TextCall = TextCallOf<int32_t, fonts::GdiFontHandle>;

// Number and Font: of the walk's model. Every unit measures 16 pixels in the main font and 20 in any
// other, unless widths names it.
template <class Number, class Font> class BasicRecordingSurface final : public BasicLineSurface<Number, Font> {
public:
    explicit BasicRecordingSurface(Font mainFont) : mainFont_(mainFont), font_(mainFont) {}
    Font SelectFont(Font font) override {
        Font before = font_;
        font_ = font;
        selections.push_back(font);
        return before;
    }
    uint32_t SetTextAlign(uint32_t align) override {
        const uint32_t before = align_;
        align_ = align;
        return before;
    }
    void SetTextColor(platform::gfx::COLORREF colour) override { colour_ = colour; }
    void Measure(const char16_t* text, int count, Number* extents, Number& total) override {
        Number sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += Width(text[i]);
            extents[i] = sum;
        }
        total = sum;
    }
    void KeepGlyphOffsets(bool keep) override {
        if (keep) keptOffsets.push_back(true);
    }
    void DrawText(Number x, Number y, const platform::Rect&, const char16_t* text, int count,
                  const Number* advances) override {
        texts.push_back(TextCallOf<Number, Font>{x, y, std::u16string(text, static_cast<size_t>(count)),
                                                 std::vector<Number>(advances, advances + count), font_});
        textAligns.push_back(align_);
        textColours.push_back(colour_);
    }
    void FillRect(const platform::Rect& rect, platform::gfx::COLORREF colour, bool blend) override {
        fills.push_back({rect, colour, blend});
    }
    void DrawLines(const PenSpec& pen, const Segment* segments, int count) override {
        segmentCalls.emplace_back(segments, segments + count);
        segmentPens.push_back(pen);
    }
    void DrawPolyline(const PenSpec&, const platform::Point* points, int count) override {
        polylines.emplace_back(points, points + count);
    }
    // Pictures are placed by their headers; failPictures stands for a back end that draws nothing for
    // a picture it cannot decode.
    bool DrawPicture(const PictureRun& run, ImagePlace& place) override {
        pictures.push_back(run);
        place = PlacePictureFromHeader(run);
        return !failPictures;
    }

    std::vector<TextCallOf<Number, Font>> texts;
    std::vector<std::vector<Segment>> segmentCalls;
    std::vector<PenSpec> segmentPens; // one per segment call
    std::vector<std::vector<platform::Point>> polylines;
    std::vector<PictureRun> pictures;
    bool failPictures = false;
    struct Fill {
        platform::Rect rect;
        platform::gfx::COLORREF colour;
        bool blend;
    };
    std::vector<Fill> fills;
    std::vector<uint32_t> textAligns; // one per text call
    std::vector<platform::gfx::COLORREF> textColours;
    std::vector<Font> selections;
    std::vector<bool> keptOffsets; // one per measuring that keeps the offsets of shaping
    std::vector<std::pair<char16_t, Number>> widths; // units of their own width, in any font
    Font font() const { return font_; }
    uint32_t align() const { return align_; }

private:
    Number Width(char16_t c) const {
        for (const auto& w : widths)
            if (w.first == c) return w.second;
        return font_ == mainFont_ ? 16 : 20;
    }
    Font mainFont_;
    Font font_;
    uint32_t align_ = 0;
    platform::gfx::COLORREF colour_ = 0;
};

using RecordingSurface = BasicRecordingSurface<int32_t, fonts::GdiFontHandle>;
using RecordingSurfaceD2D = BasicRecordingSurface<float, fonts::FlowLayout*>;

// A set whose every GDI font slot holds a distinct token pointer (nothing behind them is ever read) and
// whose every flow-layout slot an empty layout of its own.
std::unique_ptr<fonts::FontSet> MakeFakeFontSet(bool vertical);

} // namespace render::testing
