// rekta-bench glyphs OUT.png: a vertical column of 「日本語。ー」 with sideways "Linux", a ruby-sized run
// beside it and an emoji, drawn through the GDI path (left) and the DirectWrite/Direct2D path (right) into
// one PNG for a person to look at; then the time each path takes to shape and draw 1000 Japanese glyphs.
#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/gfx/gdi.h"

namespace {

using namespace platform;
using namespace platform::dwrite;
namespace gdi = platform::gfx;

// Twelve UTF-16 units: five Japanese, the five letters of Linux, and one emoji stored as a
// surrogate pair. DWriteColumn therefore has to change both orientation and face within one line.
constexpr char16_t kColumn[] = u"日本語。ーLinux😀";
constexpr char16_t kRuby[] = u"にほんご";
// 47 UTF-16 units with no surrogate pair, which lets Time count one glyph per unit on the GDI
// path.
constexpr char16_t kSample[] =
    u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で";

// The caller owns the returned font and must delete it once no device context has it selected.
// Vertical text needs both vertical set here and a face name starting with "@": the flag turns the
// line, the face turns the glyphs.
gdi::HFONT GdiFont(const char16_t* face, int px, bool vertical) {
    LogFontW lf{};
    // A negative height asks for the em size in pixels; a positive one would be the cell height,
    // which includes the internal leading.
    lf.lfHeight = -px;
    lf.lfWeight = 400;
    // Escapement is in tenths of a degree counterclockwise, so 2700 is 270 degrees and the line
    // runs downwards.
    lf.lfEscapement = vertical ? 2700 : 0;
    lf.lfCharSet = 1;
    lf.lfQuality = gdi::ANTIALIASED_QUALITY;
    CopyToFixed(lf.lfFaceName, face);
    return gdi::CreateFontIndirectW(&lf);
}

// Draws a vertical line of text whose baseline runs down x from y.
void GdiColumn(gdi::HDC dc, const char16_t* text, int px, int x, int y) {
    gdi::HFONT f = GdiFont(u"@ＭＳ 明朝", px, true);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, f);
    // With baseline alignment x is the baseline itself, which WritePicture relies on when it
    // matches the DirectWrite column to this one.
    gdi::SetTextAlign(dc, gdi::TA_BASELINE);
    std::u16string t(text);
    std::vector<int> dx(t.size());
    // Fills dx with running totals from the start of the string, whereas ExtTextOutW wants the
    // advance of each character.
    gdi::GetTextExtentExPointW(dc, t.data(), int(t.size()), -1, nullptr, dx.data(), nullptr);
    // Goes backwards so that dx[i - 1] is still a running total when it is subtracted: 40, 80, 100
    // becomes 40, 40, 20. The first entry is already an advance, and an empty text skips the loop.
    for (size_t i = dx.size(); i-- > 1;)
        dx[i] -= dx[i - 1];
    gdi::ExtTextOutW(dc, x, y, 0, nullptr, t.data(), uint32_t(t.size()), dx.data());
    // A font must not be deleted while it is selected, so the old one goes back first.
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(f);
}

void GdiLabel(gdi::HDC dc, const char16_t* text, int x, int y) {
    gdi::HFONT f = GdiFont(u"DejaVu Sans", 14, false);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, f);
    // Alignment is state of the device context, so each helper sets the one it needs instead of
    // relying on the previous call.
    gdi::SetTextAlign(dc, gdi::TA_TOP | gdi::TA_LEFT);
    gdi::TextOutW(dc, x, y, text, int(std::u16string_view(text).size()));
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(f);
}

// The DirectWrite side: fonts, analyzer and a small vertical line layout over them.
struct DWrite {
    ComPtr<IDWriteFactory4> factory;
    ComPtr<IDWriteTextAnalyzer1> analyzer;
    ComPtr<IDWriteFontFace> main, emoji;
    ComPtr<IDWriteFont> mainFont;

    DWrite() {
        // The factory arrives as a plain IUnknown and is then queried for the newer interface,
        // which TranslateColorGlyphRun in DWriteColumn needs.
        ComPtr<IUnknown> f;
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, IDWriteFactory4::kIid, f.Put());
        f.As(&factory);
        ComPtr<IDWriteTextAnalyzer> a;
        factory->CreateTextAnalyzer(a.Put());
        a.As(&analyzer);
        ComPtr<IDWriteGdiInterop> interop;
        factory->GetGdiInterop(interop.Put());
        // The height only completes the font description. A font face has no size of its own, and
        // DWriteColumn passes the em size with each run.
        LogFontW lf{};
        lf.lfHeight = -24;
        lf.lfWeight = 400;
        CopyToFixed(lf.lfFaceName, u"ＭＳ 明朝");
        interop->CreateFontFromLOGFONT(&lf, mainFont.Put());
        mainFont->CreateFontFace(main.Put());
        CopyToFixed(lf.lfFaceName, u"Segoe UI Emoji");
        ComPtr<IDWriteFont> e;
        interop->CreateFontFromLOGFONT(&lf, e.Put());
        e->CreateFontFace(emoji.Put());
    }
};

// Source and sink of the vertical orientation analysis over one text.
class Orientation final : public IDWriteTextAnalysisSource1, public IDWriteTextAnalysisSink1 {
public:
    // Keeps a view and not a copy, so the text must outlive the object. The two result arrays have
    // one entry per UTF-16 unit.
    explicit Orientation(std::u16string_view t) : text(t), angle(t.size()), sideways(t.size()) {}
    HRESULT QueryInterface(const Guid&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the stack of DWriteColumn, so the counts are fixed and Release never
    // deletes it.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Hands out the whole rest of the text from p as one block; null with length 0 tells the
    // analyzer that the text has ended.
    HRESULT GetTextAtPosition(uint32_t p, const char16_t** t, uint32_t* n) override {
        *t = p < text.size() ? text.data() + p : nullptr;
        *n = p < text.size() ? uint32_t(text.size() - p) : 0;
        return S_OK;
    }
    HRESULT GetTextBeforePosition(uint32_t p, const char16_t** t, uint32_t* n) override {
        *t = text.data();
        *n = p;
        return S_OK;
    }
    DWRITE_READING_DIRECTION GetParagraphReadingDirection() override {
        return DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    }
    // The length says how far the answer holds, here to the end of the text, so the analyzer need
    // not ask again for each position.
    HRESULT GetLocaleName(uint32_t p, uint32_t* n, const char16_t** l) override {
        *n = uint32_t(text.size() - p);
        *l = u"ja-jp";
        return S_OK;
    }
    HRESULT GetNumberSubstitution(uint32_t p, uint32_t* n, IDWriteNumberSubstitution** s) override {
        *n = uint32_t(text.size() - p);
        *s = nullptr;
        return S_OK;
    }
    HRESULT GetVerticalGlyphOrientation(uint32_t p, uint32_t* n, DWRITE_VERTICAL_GLYPH_ORIENTATION* o,
                                        uint8_t* b) override {
        *n = uint32_t(text.size() - p);
        *o = DWRITE_VERTICAL_GLYPH_ORIENTATION_DEFAULT;
        *b = 0;
        return S_OK;
    }
    // Only the orientation analysis is run, so the other sink callbacks accept their results and
    // drop them.
    HRESULT SetScriptAnalysis(uint32_t, uint32_t, const DWRITE_SCRIPT_ANALYSIS*) override { return S_OK; }
    HRESULT SetLineBreakpoints(uint32_t, uint32_t, const DWRITE_LINE_BREAKPOINT*) override { return S_OK; }
    HRESULT SetBidiLevel(uint32_t, uint32_t, uint8_t, uint8_t) override { return S_OK; }
    HRESULT SetNumberSubstitution(uint32_t, uint32_t, IDWriteNumberSubstitution*) override { return S_OK; }
    // Spreads the result for the range p to p + n over its units, so that DWriteColumn can compare
    // neighbouring units directly when it cuts runs.
    HRESULT SetGlyphOrientation(uint32_t p, uint32_t n, DWRITE_GLYPH_ORIENTATION_ANGLE a, uint8_t, BOOL s,
                                BOOL) override {
        for (uint32_t i = p; i < p + n; ++i)
            angle[i] = a, sideways[i] = s;
        return S_OK;
    }
    std::u16string_view text;
    std::vector<DWRITE_GLYPH_ORIENTATION_ANGLE> angle;
    std::vector<BOOL> sideways;
};

// Tests a single UTF-16 unit: high surrogates from 0xD83C up, which begin code points from U+1F000
// on. The emoji in kColumn is D83D DE00, so its first unit matches and its second does not; the
// caller has to handle the low surrogate.
bool IsEmoji(char16_t c) {
    return c >= 0xD83C && c <= 0xDBFF;
}

// Lays out and draws one vertical line: runs of one orientation and one face, each shaped, placed and
// drawn under its orientation transform (colour layers through the device context when it has them).
// x is the line's centre, y its top; returns the glyph count.
uint32_t DWriteColumn(DWrite& dw, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush,
                      std::u16string_view text, float em, float x, float y, bool colour) {
    Orientation o(text);
    dw.analyzer->AnalyzeVerticalGlyphOrientation(&o, 0, uint32_t(text.size()), &o);
    DWRITE_FONT_METRICS m;
    dw.main->GetMetrics(&m);
    // Design units are scaled to the em: with em 40, ascent 880 and descent 120 of 1000 units,
    // half is 20 and descent 4.8.
    float half = em * (m.ascent + m.descent) / 2.0f / m.designUnitsPerEm;
    float descent = em * m.descent / m.designUnitsPerEm;
    ComPtr<ID2D1DeviceContext4> dc;
    // Without colour dc stays null, and each run then takes the plain DrawGlyphRun branch below.
    if (colour) ComPtr<ID2D1RenderTarget>(target, true).As(&dc);
    float pen = 0;
    uint32_t total = 0;
    size_t start = 0;
    // Declared outside the loop so that the buffers keep their capacity from run to run.
    std::vector<uint16_t> clusters, glyphs;
    std::vector<DWRITE_SHAPING_TEXT_PROPERTIES> tp;
    std::vector<DWRITE_SHAPING_GLYPH_PROPERTIES> gp;
    std::vector<float> advances;
    std::vector<DWRITE_GLYPH_OFFSET> offsets;
    while (start < text.size()) {
        bool emoji = IsEmoji(text[start]);
        size_t end = start + 1;
        // A run ends where orientation, angle or face changes. Low surrogates count as emoji here,
        // which keeps a pair together: in kColumn the last run starts at unit 10 and takes unit 11
        // with it.
        while (end < text.size() && o.sideways[end] == o.sideways[start] && o.angle[end] == o.angle[start] &&
               (IsEmoji(text[end]) || (text[end] >= 0xDC00 && text[end] <= 0xDFFF)) == emoji)
            ++end;
        IDWriteFontFace* face = emoji ? dw.emoji.Get() : dw.main.Get();
        // Shaping can yield more glyphs than units, so the buffers get the customary estimate of
        // one and a half times the units plus 16: five units give 7 + 16 = 23. GetGlyphs reports
        // the real number in count.
        uint32_t n = uint32_t(end - start), max = n * 3 / 2 + 16, count = 0;
        clusters.resize(n);
        tp.resize(n);
        glyphs.resize(max);
        gp.resize(max);
        // Sideways glyphs in a line that is itself turned come out upright, so side is true for
        // upright characters and false for turned Latin letters.
        BOOL side = o.sideways[start];
        dw.analyzer->GetGlyphs(text.data() + start, n, face, side, 0, nullptr, u"ja-jp", nullptr, nullptr,
                               nullptr, 0, max, clusters.data(), tp.data(), glyphs.data(), gp.data(), &count);
        // Placement works per glyph, so these arrays follow count and not the larger estimate; the
        // pen sum below also relies on advances having exactly count entries.
        advances.resize(count);
        offsets.resize(count);
        dw.analyzer->GetGlyphPlacements(text.data() + start, clusters.data(), tp.data(), n, glyphs.data(),
                                        gp.data(), count, face, em, side, 0, nullptr, u"ja-jp", nullptr,
                                        nullptr, 0, advances.data(), offsets.data());
        DWRITE_GLYPH_RUN run{face, em, count, glyphs.data(), advances.data(), offsets.data(), side, 0};
        DWRITE_MATRIX t;
        dw.analyzer->GetGlyphOrientationTransform(o.angle[start], side, &t);
        // Upright glyphs centre on the line; turned ones sit on a baseline left of centre by the descent.
        t.dx = x - half + (side ? half : descent);
        // The pen is the length drawn so far, so each run begins where the previous one ended.
        t.dy = y + pen;
        D2D1_MATRIX_3X2_F tm = ToD2DMatrix(t);
        target->SetTransform(&tm);
        ComPtr<IDWriteColorGlyphRunEnumerator1> layers;
        // Fails when the run has no colour glyphs, which sends ordinary text to the else branch.
        if (dc && SUCCEEDED(dw.factory->TranslateColorGlyphRun(
                      {t.dx, t.dy}, &run, nullptr, static_cast<DWRITE_GLYPH_IMAGE_FORMATS>(0xFF),
                      DWRITE_MEASURING_MODE_NATURAL, nullptr, 0, layers.Put()))) {
            BOOL has = 0;
            while (SUCCEEDED(layers->MoveNext(&has)) && has) {
                const DWRITE_COLOR_GLYPH_RUN1* l = nullptr;
                layers->GetCurrentRun(&l);
                // The layer origins include the offset passed in, and the target's transform
                // already applies it. Subtracting it keeps the layer from being moved twice.
                D2D1_POINT_2F at{l->baselineOriginX - t.dx, l->baselineOriginY - t.dy};
                if (l->glyphImageFormat &
                    (DWRITE_GLYPH_IMAGE_FORMATS_PNG | DWRITE_GLYPH_IMAGE_FORMATS_PREMULTIPLIED_B8G8R8A8))
                    dc->DrawColorBitmapGlyphRun(l->glyphImageFormat, at, &l->glyphRun,
                                                DWRITE_MEASURING_MODE_NATURAL,
                                                D2D1_COLOR_BITMAP_GLYPH_SNAP_OPTION_DEFAULT);
                else
                    target->DrawGlyphRun(at, &l->glyphRun, brush, DWRITE_MEASURING_MODE_NATURAL);
            }
        } else {
            target->DrawGlyphRun({0, 0}, &run, brush, DWRITE_MEASURING_MODE_NATURAL);
        }
        for (float a : advances)
            pen += a;
        total += count;
        start = end;
    }
    // The transform stays set on the target, so it is reset here or later drawing would land in
    // the last run's position.
    D2D1_MATRIX_3X2_F id = IdentityMatrix();
    target->SetTransform(&id);
    return total;
}

int WritePicture(const std::string& path) {
    const int w = 440, h = 520;
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(canvas);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_rectangle(cr, w / 2, 0, 1, h);
    cairo_fill(cr);
    cairo_destroy(cr);

    // Left: GDI on the window-surface device context.
    gdi::HDC dc = gdi::CreateSurfaceDC(canvas);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    GdiLabel(dc, u"GDI", 10, 8);
    GdiColumn(dc, kColumn, 40, 110, 40);
    // The ruby baseline lies 35 pixels right of the column's and starts 20 lower; the DirectWrite
    // half repeats both offsets.
    GdiColumn(dc, kRuby, 20, 145, 40 + 20);
    gdi::DeleteDC(dc);

    // Right: Direct2D on a window render target over the same surface.
    DWrite dw;
    ComPtr<ID2D1Factory> factory;
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, ID2D1Factory::kIid, factory.PutVoid());
    D2D1_RENDER_TARGET_PROPERTIES props;
    // The canvas takes the place of the window handle, so this target draws onto the picture that
    // already holds the GDI half.
    D2D1_HWND_RENDER_TARGET_PROPERTIES window{canvas, {uint32_t(w), uint32_t(h)}, 0};
    ComPtr<ID2D1HwndRenderTarget> target;
    factory->CreateHwndRenderTarget(&props, &window, target.Put());
    ComPtr<ID2D1SolidColorBrush> brush;
    target->CreateSolidColorBrush(ColorF(0, 0, 0), brush.Put());
    target->BeginDraw();
    gdi::HDC label = gdi::CreateSurfaceDC(canvas);
    gdi::SetBkMode(label, gdi::TRANSPARENT);
    GdiLabel(label, u"DirectWrite / Direct2D", w / 2 + 10, 8);
    gdi::DeleteDC(label);
    // 220 + 110 = 330, the same distance from the middle rule as the GDI baseline has from the
    // left edge.
    float cx = w / 2 + 110 + 40 * (0.0f);
    DWRITE_FONT_METRICS m;
    dw.main->GetMetrics(&m);
    // The same baseline as the GDI column: centre = baseline + (ascent − descent) / 2.
    float centre = cx + 40.0f * (m.ascent - m.descent) / 2 / m.designUnitsPerEm;
    DWriteColumn(dw, target.Get(), brush.Get(), kColumn, 40, centre, 40, true);
    DWriteColumn(dw, target.Get(), brush.Get(), kRuby, 20,
                 cx + 35 + 20.0f * (m.ascent - m.descent) / 2 / m.designUnitsPerEm, 40 + 20, true);
    // Drawing calls return no error themselves; EndDraw reports it, and it has to come before the
    // surface is written out.
    HRESULT hr = target->EndDraw();
    cairo_status_t st = cairo_surface_write_to_png(canvas, path.c_str());
    cairo_surface_destroy(canvas);
    if (FAILED(hr) || st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "glyphs: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// Shapes and draws columns of the sample text into a bitmap until 1000 glyphs are drawn, repeatedly.
void Time() {
    const std::u16string_view sample(kSample);
    // Rounds up so that one round reaches at least 1000 glyphs: (1000 + 46) / 47 gives 22 columns,
    // or 1034 glyphs.
    const int columns = int((1000 + sample.size() - 1) / sample.size());
    const int rounds = 20;
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40 * columns, 1900);
    uint32_t glyphs = 0;

    gdi::HDC dc = gdi::CreateSurfaceDC(canvas);
    gdi::HFONT f = GdiFont(u"@ＭＳ 明朝", 32, true);
    gdi::SelectObject(dc, f);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    std::vector<int> dx(sample.size());
    // The first pass only warms the caches and is not printed; the second gives the figure.
    for (int warm = 0; warm < 2; ++warm) {
        double t0 = bench::NowMs();
        glyphs = 0;
        for (int r = 0; r < rounds; ++r)
            for (int c = 0; c < columns; ++c) {
                // Measured anew for each column although the text is the same, because the
                // DirectWrite path also shapes its text on every call.
                gdi::GetTextExtentExPointW(dc, sample.data(), int(sample.size()), -1, nullptr, dx.data(),
                                           nullptr);
                for (size_t i = dx.size(); i-- > 1;)
                    dx[i] -= dx[i - 1];
                gdi::ExtTextOutW(dc, 20 + 40 * c, 0, 0, nullptr, sample.data(), uint32_t(sample.size()),
                                 dx.data());
                glyphs += uint32_t(sample.size());
            }
        double ms = bench::NowMs() - t0;
        // Scales to 1000 glyphs: 20 rounds of 1034 are 20680 glyphs, so 41.36 ms would print as
        // 2.000.
        if (warm)
            std::printf("path=gdi glyphs=%u ms=%.2f ms_per_1000=%.3f\n", glyphs, ms, ms * 1000.0 / glyphs);
    }
    // Puts a stock font in place of f so that f can be deleted.
    gdi::SelectObject(dc, gdi::GetStockObject(gdi::DEFAULT_GUI_FONT));
    gdi::DeleteObject(f);
    gdi::DeleteDC(dc);

    DWrite dw;
    ComPtr<ID2D1Factory> factory;
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, ID2D1Factory::kIid, factory.PutVoid());
    D2D1_RENDER_TARGET_PROPERTIES props;
    ComPtr<ID2D1BitmapRenderTarget> target;
    // Has the same size as the GDI canvas but its own bitmap, so the two paths do not draw over
    // each other.
    factory->CreateBitmapRenderTarget(&props, {uint32_t(40 * columns), 1900}, target.Put());
    ComPtr<ID2D1SolidColorBrush> brush;
    target->CreateSolidColorBrush(ColorF(0, 0, 0), brush.Put());
    for (int warm = 0; warm < 2; ++warm) {
        target->BeginDraw();
        double t0 = bench::NowMs();
        glyphs = 0;
        for (int r = 0; r < rounds; ++r)
            for (int c = 0; c < columns; ++c)
                glyphs += DWriteColumn(dw, target.Get(), brush.Get(), sample, 32, 20.0f + 40 * c, 0, false);
        double ms = bench::NowMs() - t0;
        target->EndDraw();
        if (warm)
            std::printf("path=dwrite glyphs=%u ms=%.2f ms_per_1000=%.3f\n", glyphs, ms, ms * 1000.0 / glyphs);
    }
    cairo_surface_destroy(canvas);
}

// Constructing this object registers the command. It takes exactly one argument and returns 2
// otherwise; if the picture cannot be written, its code is returned and nothing is timed.
bench::BenchCommand glyphs("glyphs", "OUT.png", [](const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: rekta-bench glyphs OUT.png\n");
        return 2;
    }
    if (int r = WritePicture(args[0])) return r;
    std::printf("png=%s\n", args[0].c_str());
    Time();
    return 0;
});

} // namespace
