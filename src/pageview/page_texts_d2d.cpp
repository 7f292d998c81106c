// The page texts on the Direct2D path: their DirectWrite layouts, and the page number, running heads,
// titles and bookmark mark measured with MeasureRunWidthDWrite and drawn with FlowLayout::DrawRuns.
#include <algorithm>
#include <array>
#include <string>

#include "compose/measure_cells.h"
#include "fonts/flow_layout.h"
#include "fonts/flow_layout_sink.h"
#include "fonts/flow_layout_source.h"
#include "pageview/page_draw_d2d.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "settings/color_rgb.h"
#include "settings/font_fallback.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace pageview {

namespace dw = platform::dwrite;
namespace gfx = platform::gfx;
using platform::ComPtr;
using platform::HRESULT;

namespace {

// Refers to three pointers held by the view, so one builder can fill either the page-number set or
// the running-head set in place. Release drops the layout before the sink and source it was given.
struct LayoutSlots {
    ComPtr<fonts::FlowLayoutSource>& source;
    ComPtr<fonts::FlowLayoutSink>& sink;
    ComPtr<fonts::FlowLayout>& layout;
    void Release() {
        layout.Reset();
        sink.Reset();
        source.Reset();
    }
};

ComPtr<dw::IDWriteGdiInterop> Interop(dw::IDWriteFactory* factory) {
    ComPtr<dw::IDWriteGdiInterop> interop;
    if (factory) factory->GetGdiInterop(interop.Put());
    return interop;
}

// Points become pixels at conversionDpiY and are then rescaled from the device's resolution to 96
// per inch. With both at 96, 12 points give 12 * 96 * 96 / 72 / 96 = 16; with conversionDpiY at
// 144 and the device at 96 they give 24. A device value of zero or less counts as 96, which avoids
// dividing by zero.
float SizeInDips(double points, const settings::ScaleContext& scale) {
    const double device = scale.deviceDpiY > 0 ? scale.deviceDpiY : 96.0;
    return static_cast<float>(points * 96.0 * scale.conversionDpiY / 72.0 / device);
}

ComPtr<dw::IDWriteTextFormat> HorizontalFormat(dw::IDWriteFactory* factory, dw::IDWriteGdiInterop* interop,
                                               std::u16string_view face, bool bold, float size) {
    std::array<char16_t, 32> name{};
    // At most 31 units are copied into the zeroed array, so a longer face name is cut and the last
    // element remains the terminator.
    std::copy_n(face.begin(), std::min<size_t>(face.size(), 31), name.begin());
    dw::DWRITE_FONT_WEIGHT weight = dw::DWRITE_FONT_WEIGHT_NORMAL;
    fonts::ResolveFontFamily(interop, bold, name, &weight);
    ComPtr<dw::IDWriteTextFormat> format;
    if (!factory) return format;
    factory->CreateTextFormat(name.data(), nullptr, weight, dw::DWRITE_FONT_STYLE_NORMAL,
                              dw::DWRITE_FONT_STRETCH_NORMAL, size, u"ja-jp", format.Put());
    if (format) {
        format->SetReadingDirection(dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);
        format->SetFlowDirection(dw::DWRITE_FLOW_DIRECTION_TOP_TO_BOTTOM);
    }
    return format;
}

// Steps shared by both kinds: a new source (extents 300), sink and layout with the format in slot 0.
HRESULT MakePageTextLayout(dw::IDWriteFactory* factory, dw::IDWriteGdiInterop* interop, LayoutSlots slots,
                           std::u16string_view face, bool bold, float size) {
    // The old set goes first, so a failed rebuild leaves no layout with the previous font behind.
    slots.Release();
    ComPtr<dw::IDWriteTextFormat> format = HorizontalFormat(factory, interop, face, bold, size);
    slots.source = fonts::FlowLayoutSource::Create();
    slots.sink = fonts::FlowLayoutSink::Create(factory);
    slots.layout = fonts::FlowLayout::Create(factory);
    // All or nothing: if one object could not be created the other two are dropped, so testing the
    // layout alone tells the drawing code whether the set exists.
    if (!slots.source || !slots.sink || !slots.layout) {
        slots.Release();
        return platform::E_OUTOFMEMORY;
    }
    slots.source->width = slots.source->height = 300.0f;
    slots.layout->SetSource(slots.source.Get());
    slots.layout->SetSink(slots.sink.Get());
    // A missing format returns a failure but keeps the three objects, so callers can still find a
    // layout after an error.
    return format ? slots.layout->SetFontSlot(std::move(format), 0) : platform::E_FAIL;
}

// Red goes in the high byte, the reverse of a GDI COLORREF: red 255, green 128, blue 0 gives
// 0xFF8000.
uint32_t Rgb(const settings::ColorRgb& c) {
    return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

// Measures the text in the layout (shaping it) and draws it anchored as placed.
template <class N>
void DrawAt(PageView& view, fonts::FlowLayout* layout, const Placed<N>& at, uint32_t colour) {
    // The text is not a parameter: what gets drawn is what the layout last measured, so Measure
    // must run on the same layout just before this.
    if (!layout || !at.valid || !view.renderTarget || !view.solidBrush) return;
    layout->DrawRuns(view.renderTarget.Get(), view.renderingParams.Get(), view.dwriteFactory,
                     view.solidBrush.Get(), at.align & (gfx::TA_RIGHT | gfx::TA_CENTER),
                     at.align & gfx::TA_BASELINE, static_cast<float>(at.x), static_cast<float>(at.y),
                     view.pixelsPerDip, colour);
}

float Measure(const std::u16string& text, fonts::FlowLayout* layout, PageTextWork& work, float ppd,
              bool zeroAdvanceOffsets) {
    // Text beyond kUnits - 1 units is left out of the measurement. Each call reuses the advances
    // and clusters in work, so earlier results there do not survive.
    const int16_t count = static_cast<int16_t>(std::min<size_t>(text.size(), PageTextWork::kUnits - 1));
    return compose::MeasureRunWidthDWrite(text.c_str(), layout, work.advances.data(), work.clusters.data(),
                                          count, ppd, zeroAdvanceOffsets);
}

void DrawHead(PageView& view, const std::u16string& text, const PlacedTextF& at, uint32_t colour,
              PageTextWork& work, bool scrapTitle) {
    fonts::FlowLayout* layout = view.runningHeadLayout.Get();
    if (!layout || text.empty() || !at.valid) return;
    const bool emoji = HasEmojiSequence(text);
    // The second measurement is the one in force when the title is drawn. The colour font flag is
    // set on the shared running-head layout and stays on for later heads and marks, until
    // CreateRunningHeadTextFormat builds a new layout and sets it from its argument.
    if (scrapTitle) {
        Measure(text, layout, work, view.pixelsPerDip, true);
        Measure(text, layout, work, view.pixelsPerDip, !emoji);
        layout->colorFont = true;
    } else {
        Measure(text, layout, work, view.pixelsPerDip, !emoji);
    }
    DrawAt(view, layout, at, colour);
}

// Takes the units before the first null, or the whole array when it holds none, so an unterminated
// title is not read past its end.
std::u16string TitleOf(const PageFormat& f) {
    const auto& t = f.documentTitle;
    return std::u16string(t.data(), static_cast<size_t>(std::find(t.begin(), t.end(), u'\0') - t.begin()));
}

} // namespace

HRESULT CreatePageNumberTextFormat(PageView& view, std::u16string_view face, double points,
                                   const settings::ScaleContext& scale) {
    view.pageNumberFont.reset();
    ComPtr<dw::IDWriteGdiInterop> interop = Interop(view.dwriteFactory);
    return MakePageTextLayout(view.dwriteFactory, interop.Get(),
                              {view.pageNumberSource, view.pageNumberSink, view.pageNumberLayout}, face,
                              false, SizeInDips(points, scale));
}

HRESULT CreateRunningHeadTextFormat(PageView& view, std::u16string_view face, double points, uint8_t bold,
                                    uint8_t colorFont, const settings::ScaleContext& scale) {
    view.runningHeadFont.reset();
    ComPtr<dw::IDWriteGdiInterop> interop = Interop(view.dwriteFactory);
    const float size = SizeInDips(points, scale);
    const HRESULT hr = MakePageTextLayout(
        view.dwriteFactory, interop.Get(),
        {view.runningHeadSource, view.runningHeadSink, view.runningHeadLayout}, face, bold != 0, size);
    fonts::FlowLayout* layout = view.runningHeadLayout.Get();
    // The layout is tested instead of hr because it also exists when only the format failed; the
    // fallback slots are then still loaded and the failure is still returned. They use the same
    // size and weight as slot 0, so substituted characters match the main face.
    if (!layout) return hr;
    const settings::FallbackFaceTable& table = settings::GetFallbackFaceTable(settings::FallbackKind::kPole);
    // The slot installations do not change the result.
    layout->LoadFallbackSlots({table.rangeStart, table.rangeEnd, table.faces}, false, view.dwriteFactory,
                              interop.Get(), size, bold != 0, dw::DWRITE_FONT_STYLE_NORMAL,
                              dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);
    layout->colorFont = colorFont != 0;
    return hr;
}

// True for a zero width joiner or a skin tone modifier, the marks that join several code points
// into one picture. A single emoji such as U+1F516 (D83D DD16) gives false. A D83C at the very end
// is not paired, so nothing is read past the text.
bool HasEmojiSequence(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\u200D') return true;
        // U+1F3FB to U+1F3FF: D83C DFFB to D83C DFFF.
        if (text[i] == 0xD83C && i + 1 < text.size() && text[i + 1] >= 0xDFFB && text[i + 1] <= 0xDFFF)
            return true;
    }
    return false;
}

void DrawPageNumberD2D(PageView& view, int16_t code, double adjustX, double adjustY,
                       const platform::Rect& page, const platform::Rect& margins, int32_t m,
                       const settings::WindowSettings& snapshot, PageTextWork& work) {
    fonts::FlowLayout* layout = view.pageNumberLayout.Get();
    if (!layout || !view.scale) return;
    const std::u16string text =
        PageNumberText(m, view.coverPages, snapshot.TotalPageNumber != 0, view.pageCount);
    if (text.empty()) return;
    // The width has to be known before placing, and this same call leaves the number in the layout
    // for DrawAt.
    const float width = Measure(text, layout, work, view.pixelsPerDip, true);
    // The user's adjustment is added to a base of 0.5 cm across and 0.25 cm down before
    // conversion, so an adjustX of -0.5 brings the horizontal offset to zero.
    const int32_t h = settings::CentimetersToPixelsX(*view.scale, adjustX + 0.5);
    const int32_t v = settings::CentimetersToPixelsY(*view.scale, adjustY + 0.25);
    DrawAt(view, layout, PlacePageNumber(code, TextAreaFrame(page, margins), width, h, v, m),
           Rgb(snapshot.NormalColor.Pagenumber));
}

void DrawBookmarkMarkD2D(PageView& view, int16_t code, const platform::Rect& page, int32_t m,
                         PageTextWork& work) {
    static const std::u16string kMark = u"\U0001F516";
    fonts::FlowLayout* layout = view.runningHeadLayout.Get();
    if (!layout) return;
    // The mark borrows the running-head layout and replaces its text, so a head drawn afterwards
    // must be measured again, as DrawHead does.
    Measure(kMark, layout, work, view.pixelsPerDip, true);
    DrawAt(view, layout, PlaceBookmarkMark(code, page, m), 0xFF0000u);
}

void DrawRunningHeadsD2D(PageView& view, const PageFrame& page, const platform::Rect& frame, int32_t m,
                         float x, float y, const settings::WindowSettings& snapshot, bool scrapbook,
                         PageTextWork& work) {
    if (!page.format) return;
    const PageFormat& f = *page.format;
    const uint32_t colour = Rgb(snapshot.NormalColor.Hashira);
    // A scrapbook page shows just the document title, at position code 1, and depends on the
    // Hashira setting; TitleFlag and the page's heading are not consulted.
    if (scrapbook) {
        if (snapshot.Hashira)
            DrawHead(view, TitleOf(f), PlaceRunningHead(1, frame, x, y), colour, work, true);
        return;
    }
    const HeadPlaces places = RunningHeadPlaces(f.PrintMode, f.PageSizeSel, f.writingDirection != 0, m);
    const auto heading = static_cast<size_t>(page.runningHead);
    // A place of 0 means the head is not shown. The sign test keeps a page without a heading
    // (negative index) from indexing the entries, and the size test rejects an index beyond the
    // list.
    if (snapshot.Hashira && places.heading != 0 && page.runningHead >= 0 &&
        heading < view.headings.entries.size())
        DrawHead(view, view.headings.entries[heading].text, PlaceRunningHead(places.heading, frame, x, y),
                 colour, work, false);
    // The title starts at shown page number 2. It is independent of the heading, so both can
    // appear on one page; they share one layout, and each is measured and drawn before the other
    // begins.
    if (ShownPageNumber(view, m) > 1 && snapshot.TitleFlag && places.title != 0)
        DrawHead(view, TitleOf(f), PlaceRunningHead(places.title, frame, x, y), colour, work, false);
}

} // namespace pageview
