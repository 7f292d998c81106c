/*
 * Walks every line of an area twice on one measuring device and compares the positions. The
 * drawing walk goes into a recorder that turns each text call into glyph positions; the second
 * goes over a shut gate and hands its placed pieces to a sink. A kept piece with no recorded
 * position within 0.01 of its own counts as a mismatch. Each walk has its own carried values,
 * which run on from line to line, so lines are taken in order from the first.
 */
#include "geometry/geometry_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "render/gated_surface.h"
#include "render/line_walk_gdi.h"

namespace geometry {

namespace {

namespace gfx = platform::gfx;

// Passes everything to the real surface and records where each glyph of a drawn text starts.
template <class Number, class Font> class GlyphRecorder final : public render::BasicLineSurface<Number, Font> {
public:
    // inner is kept by reference and must outlive the recorder. Measuring goes through to it, so
    // the walk places text by the device's own advances, while drawing calls end here.
    GlyphRecorder(render::BasicLineSurface<Number, Font>& inner, bool vertical) : inner_(inner), vertical_(vertical) {}
    std::vector<Number> starts;
    Font SelectFont(Font f) override { return inner_.SelectFont(f); }
    uint32_t SetTextAlign(uint32_t a) override { return inner_.SetTextAlign(a); }
    void SetTextColor(gfx::COLORREF c) override { inner_.SetTextColor(c); }
    void Measure(const char16_t* t, int n, Number* e, Number& total) override { inner_.Measure(t, n, e, total); }
    void MeasureAdvances(const char16_t* t, int n, Number* a, Number& total) override {
        inner_.MeasureAdvances(t, n, a, total);
    }
    void KeepGlyphOffsets(bool k) override { inner_.KeepGlyphOffsets(k); }
    void DrawText(Number x, Number y, const platform::Rect&, const char16_t*, int n, const Number* adv) override {
        // A column's text runs down; a row set across it (an upright piece) to the right.
        Number along = vertical_ ? y : x, across = x;
        // Running to n inclusive records the end of the text too: x = 5 with advances 10 and 12
        // gives 5, 15 and 27. For a column both readings are kept, as the call does not tell
        // whether its text runs down or across.
        for (int i = 0; i <= n; ++i) {
            starts.push_back(along);
            if (vertical_) starts.push_back(across);
            if (i < n) {
                along += adv[i];
                across += adv[i];
            }
        }
    }
    void FillRect(const platform::Rect&, gfx::COLORREF, bool) override {}
    void DrawLines(const render::PenSpec&, const render::Segment*, int) override {}
    void DrawPolyline(const render::PenSpec&, const platform::Point*, int) override {}

private:
    render::BasicLineSurface<Number, Font>& inner_;
    bool vertical_;
};

template <class Number> struct PieceStarts final : render::PieceSink {
    std::vector<std::pair<Number, int>> starts; // place and first line position
    void Piece(const render::PlacedPiece<Number>& p) override {
        // Tabs and line ends stand where nothing but their marks is drawn.
        if (!p.lineEnd && !p.tab && p.count > 0) starts.emplace_back(p.along, p.first);
    }
};

template <class Number, class Font>
void Check(const render::AreaLines& area, const render::AreaDrawRequest& request,
           render::BasicLineSurface<Number, Font>& device, bool vertical, AgreementCount& out) {
    // A shared copy would give the second walk values already advanced past the line by the first.
    render::CarriedValues drawCarried = area.carried, passCarried = area.carried;
    render::ImageRecord image{};
    render::LineDrawRequest draw = render::AreaLineRequest(area, request, drawCarried, image);
    // Set before the request is copied, so both walks get the same clip, wide enough for lines far
    // outside the view.
    draw.clip = {-1000000, -1000000, 1000000, 1000000};
    render::LineDrawRequest pass = draw;
    pass.carried = &passCarried;
    pass.imageOut = nullptr;
    int index = 0;
    for (compose::DisplayLine* l = area.firstLine; l; l = l->next.get(), ++index) {
        ++out.lines;
        // Recorder and sink are new for each line, so a piece cannot match a glyph of another
        // line.
        GlyphRecorder<Number, Font> recorder(device, vertical);
        PieceStarts<Number> sink;
        draw.line = pass.line = l;
        pass.pieces = &sink;
        render::GatedSurfaceOf<Number, Font> closed(device);
        closed.SetOpen(false);
        if constexpr (std::is_same_v<Number, float>) {
            render::DrawDisplayLineD2D(draw, recorder);
            render::DrawDisplayLineD2D(pass, closed);
        } else {
            render::DrawDisplayLine(draw, recorder);
            render::DrawDisplayLine(pass, closed);
        }
        for (const auto& [at, first] : sink.starts) {
            ++out.pieces;
            const double where = double(at);
            // The tolerance absorbs small rounding differences: 27.004 agrees with 27.00, 27.02
            // does not.
            if (std::any_of(recorder.starts.begin(), recorder.starts.end(),
                            [&](Number d) { return std::fabs(double(d) - where) < 0.01; }))
                continue;
            ++out.mismatches;
            // Five descriptions at most are kept while the count goes on. The counts are added to
            // and not reset here, so one total can span several areas.
            if (out.firstMismatches.size() < 5) {
                char text[96];
                std::snprintf(text, sizeof text, "line %d position %d at %.2f", index, first, double(at));
                out.firstMismatches.emplace_back(text);
            }
        }
    }
}

} // namespace

// The surface's type fixes Check's number type, and with it the renderer used for both walks.
void CheckAreaAgreement(const render::AreaLines& area, const render::AreaDrawRequest& request,
                        render::LineSurface& device, bool vertical, AgreementCount& out) {
    Check(area, request, device, vertical, out);
}

void CheckAreaAgreement(const render::AreaLines& area, const render::AreaDrawRequest& request,
                        render::D2DLineSurface& device, bool vertical, AgreementCount& out) {
    Check(area, request, device, vertical, out);
}

} // namespace geometry
