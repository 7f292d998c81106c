// Whole pages of a text rich in marks and decorations, laid out and drawn by both painters, pinned by a
// digest per page: every recorded Direct2D call (kind, coordinates, colour, stroke, glyphs) and every GDI
// pixel. A slip anywhere in drawing that moves, recolours, drops or adds ink changes some page's digest.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../render/support/recording_target.h"
#include "../support/text_digest.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_draw_d2d.h"
#include "pageview/page_frame.h"
#include "pageview/page_numbers.h"
#include "platform/dwrite/d2d.h"
#include "platform/gfx/gdi.h"
#include "settings/app_settings.h"

namespace pageview {
namespace {

namespace dw = platform::dwrite;
namespace gfx = platform::gfx;
using platform::ComPtr;
using render::testing::D2DCall;
using render::testing::D2DOp;
using render::testing::RecordingRenderTarget;
using rekta::testing::TextDigest;

// Coordinates to 1/64 of a DIP: finer than any slip moves them, coarser than float noise.
int32_t Fixed(float v) {
    return static_cast<int32_t>(std::lround(v * 64.0f));
}
int32_t Channel(float v) {
    return static_cast<int32_t>(std::lround(v * 255.0f));
}

// Every emphasis kind and side line the notation gives, named as the notes name them.
const char16_t* const kEmphasis[] = {u"傍点",       u"白ゴマ傍点", u"丸傍点",     u"白丸傍点", u"黒三角傍点",
                                     u"白三角傍点", u"二重丸傍点", u"蛇の目傍点", u"×傍点"};
const char16_t* const kSideLines[] = {u"傍線", u"二重傍線", u"鎖線", u"破線", u"波線"};

// A short story that holds, between plain sentences, each kind of mark and decoration: ruby with and
// without a bar (longer and shorter than its base), emphasis of every kind on both sides, side lines of every
// kind on both sides and struck through, a box, bold, italic, larger and smaller sizes, tate-chu-yoko by
// note, by backward note and automatic, upright and sideways Latin, gaiji, small raised and lowered text,
// brackets that kerning halves, a tab, and a heading for the running heads. Its paragraphs are long and
// full of punctuation, so lines end short of the area and are justified.
std::u16string RichText() {
    std::u16string t = u"雪の停車場\n水木　遥\n\n［＃３字下げ］第一章［＃「第一章」は中見出し］\n\n";
    const std::u16string plain = u"雪は夜どおし降りつづけ、小さな停車場の屋根を白く埋めていった。駅員の老人は"
                                 u"、ストーブに薪をくべながら、"
                                 u"最後の列車を待っていた。";
    t += u"　" + plain +
         u"停車場《ていしゃば》の灯《ともしび》が、｜北の町《きたのまち》の方へ滲んで見えた。"
         u"国境長大隧道《こっきょう》を抜けると、" +
         plain + u"\n";
    std::u16string emphasis = u"　";
    for (const char16_t* kind : kEmphasis) {
        emphasis += std::u16string(u"［＃") + kind + u"］寒い夜［＃" + kind + u"終わり］、";
        emphasis += std::u16string(u"［＃左に") + kind + u"］灯り［＃左に" + kind + u"終わり］。";
    }
    t += emphasis + u"白い息［＃「白い息」に傍点］を吐いた。\n";
    std::u16string lines = u"　";
    for (const char16_t* kind : kSideLines) {
        lines += std::u16string(u"［＃") + kind + u"］長い汽笛［＃" + kind + u"終わり］が、";
        lines += std::u16string(u"［＃左に") + kind + u"］遠く［＃左に" + kind + u"終わり］響いた。";
    }
    t += lines + u"［＃取消線］消えた言葉［＃取消線終わり］と［＃罫囲み］囲み［＃罫囲み終わり］。\n";
    t += u"　［＃太字］太い字［＃太字終わり］と［＃斜体］斜めの字［＃斜体終わり］、"
         u"［＃２段階大きな文字］大きな声［＃大きな文字終わり］と［＃１段階小さな文字］小さな声［＃小さな文字"
         u"終わり］。" +
         plain + u"\n";
    t += u"　午後［＃縦中横］10［＃縦中横終わり］時、列車は56［＃「56」は縦中横］番線に着いた。12時、なんだっ"
         u"て！？"
         u"ABC station と ＡＢＣ の札、x² の式。" +
         plain + u"\n";
    t += u"　※［＃「魚＋師」、第4水準2-93-37］の字と、いろいろ※［＃二の字点、1-2-"
         u"22］の字。水H［＃行右小書き］2［＃行右小書き終わり］O"
         u"とCO［＃下付き小文字］2［＃下付き小文字終わり］。「（あ）」、『い』。「う」（え）。" +
         plain + u"\n";
    t += u"項目\t値\n［＃改ページ］\n　" + plain + plain + plain + u"\n";
    return t;
}

// One row of settings the pages are drawn with, over the defaults.
struct Setting {
    const char* name;
    std::function<void(settings::WindowSettings&)> apply;
};

const Setting kSettings[] = {
    {"Plain", [](settings::WindowSettings&) {}},
    {"JustifiedKernedCentred",
     [](settings::WindowSettings& ws) {
         ws.StyleRun = 3; // justified lines
         ws.Kerning = 1;
         ws.KerningScope = 1; // brackets halve
         ws.RubiCentering = 1;
         ws.Spacing = 1;
     }},
    {"ColouredMarksTitleAndTotal",
     [](settings::WindowSettings& ws) {
         ws.StyleRun = 3;
         ws.RubiCentering = 2;
         ws.TotalPageNumber = 1;
         ws.Return = ws.Tab = 1; // line-end and tab marks
         auto& c = ws.NormalColor;
         c.Standard = {0x20, 0x10, 0x00};
         c.Page = {0xF8, 0xF0, 0xE0};
         c.Border = {0x30, 0x40, 0x50};
         c.Rubi = {0xC0, 0x00, 0x40};
         c.Dotmark = {0x00, 0x80, 0x20};
         c.Linemark = {0x00, 0x40, 0xC0};
         c.Rule = {0x80, 0x40, 0x00};
         c.Hashira = {0x60, 0x00, 0x60};
         c.Pagenumber = {0x00, 0x60, 0x60};
         c.PageFrame = {0x10, 0x20, 0x30};
         c.PageFrameC = {0xE0, 0x10, 0x10};
         c.AreaSeparator = {0x90, 0x90, 0x00};
         c.Return = {0x00, 0xA0, 0xA0};
         c.Tab = {0xA0, 0xA0, 0x00};
     }},
};

// The fixture laid out on small pages with the page frame, corner marks, page numbers and running heads.
struct PinnedLayout {
    DetachedLayout layout;
    std::unique_ptr<settings::AppSettings> app = std::make_unique<settings::AppSettings>();

    PinnedLayout(const Setting& setting, bool vertical, bool dwrite) {
        settings::WindowSettings& ws = layout.ws;
        ws.DWriteFlag = dwrite ? 1 : 0;
        ws.PageSizeSel = 7;
        ws.PageUnit = 0;
        ws.PageSizeX = 10.5;
        ws.PageSizeY = 14.8;
        ws.PageWay = 0;
        ws.PageNumber = 1;
        ws.PageNumberPosition = 0;
        ws.PageFrame = 1;
        ws.AreaSeparator = 1;
        ws.Hashira = 1;
        ws.TitleFlag = 1;
        ws.Rubi = ws.Dotmark = ws.Linemark = 1;
        setting.apply(ws);
        layout.SetVertical(vertical);
        layout.SetText(RichText());
        layout.Build();
        layout.Paginate();
        app->windowSettings = ws;
        layout.view.settings = app.get();
        layout.view.currentPage = layout.view.firstPage;
        // Every page shares the one format; its title stands over the pages that carry the title.
        if (PageFormat* f = layout.view.firstPage ? layout.view.firstPage->format : nullptr) {
            const std::u16string title = u"雪の停車場";
            std::copy(title.begin(), title.end(), f->documentTitle.begin());
        }
    }
    ~PinnedLayout() { layout.view.settings = nullptr; }
    std::vector<PageFrame*> Pages() const {
        std::vector<PageFrame*> pages;
        for (PageFrame* p = layout.view.firstPage; p; p = p->next)
            pages.push_back(p);
        return pages;
    }
};

// Where each page is painted from: two pixels of desk around it, so its whole outline shows.
constexpr int kRim = 2;
platform::Point PageCorner(const PageFrame& p) {
    return {p.left - kRim, p.top - kRim};
}
platform::Rect PageView_(const PageFrame& p) {
    return {0, 0, p.right - p.left + 1 + 2 * kRim, p.bottom - p.top + 1 + 2 * kRim};
}

// A recorded call as one line of text, the way it enters the digest.
std::string CallText(const D2DCall& c) {
    std::ostringstream out;
    out << render::testing::D2DOpName(c.op);
    for (float a : c.args)
        out << ' ' << Fixed(a);
    out << " #" << Channel(c.colour.r) << ',' << Channel(c.colour.g) << ',' << Channel(c.colour.b) << ','
        << Channel(c.colour.a);
    const dw::D2D1_MATRIX_3X2_F& m = c.transform;
    out << " m" << Fixed(m._11) << ',' << Fixed(m._12) << ',' << Fixed(m._21) << ',' << Fixed(m._22) << ','
        << Fixed(m._31) << ',' << Fixed(m._32);
    if (c.dashStyle >= 0) {
        out << " dash" << c.dashStyle;
        for (float d : c.dashes)
            out << ',' << Fixed(d);
    }
    out << " mode" << c.mode;
    const auto& r = c.run;
    if (!r.indices.empty() || !r.world.empty()) {
        out << " face" << r.faceGlyphCount << '/' << r.faceMetrics.designUnitsPerEm << '/'
            << r.faceMetrics.ascent << '/' << r.faceMetrics.descent << " em" << Fixed(r.emSize)
            << (r.isSideways ? " sideways" : "") << " bidi" << r.bidiLevel << " glyphs";
        for (size_t i = 0; i < r.indices.size(); ++i)
            out << ' ' << r.indices[i];
        out << " at";
        for (const auto& p : r.world)
            out << ' ' << Fixed(p.x) << ',' << Fixed(p.y);
    }
    return out.str();
}

struct PageRecord {
    uint64_t digest = 0;
    int marks = 0;                  // glyphs drawn (D2D), pixels not of the paper (GDI)
    std::vector<std::string> lines; // the calls as text, for a failure message
};

uint64_t DigestOfLines(const std::vector<std::string>& lines) {
    TextDigest d;
    for (const std::string& line : lines) {
        d.AddBytes(line.data(), line.size());
        d.AddBytes("\n", 1);
    }
    return d.value();
}

std::vector<PageRecord> RecordD2DPages(PinnedLayout& pinned) {
    std::vector<PageRecord> out;
    PageView& view = pinned.layout.view;
    ComPtr<dw::ID2D1Factory> factory;
    dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid, factory.PutVoid());
    view.d2dFactory = factory;
    EXPECT_EQ(CreatePageNumberTextFormat(view, u"Noto Sans CJK JP", 9.0, pinned.layout.scale),
              platform::S_OK);
    EXPECT_EQ(CreateRunningHeadTextFormat(view, u"Noto Sans CJK JP", 10.5, 0, 1, pinned.layout.scale),
              platform::S_OK);
    for (PageFrame* page : pinned.Pages()) {
        const platform::Rect r = PageView_(*page);
        auto recorder =
            RecordingRenderTarget::Create({static_cast<uint32_t>(r.right), static_cast<uint32_t>(r.bottom)});
        if (!recorder) {
            ADD_FAILURE() << "no recording target";
            return out;
        }
        view.viewRect = r;
        view.previousFrame.Reset();
        view.renderTarget = ComPtr<dw::ID2D1RenderTarget>(recorder.Get(), true);
        view.solidBrush.Reset();
        view.renderTarget->CreateSolidColorBrush(dw::ColorF(0, 0, 0), view.solidBrush.Put());
        recorder->calls.clear();
        EXPECT_EQ(DrawPagesD2D(view, PageCorner(*page), pinned.layout.ws, u"", false), platform::S_OK);
        PageRecord rec;
        for (const D2DCall& c : recorder->calls) {
            rec.lines.push_back(CallText(c));
            rec.marks += static_cast<int>(c.run.indices.size());
        }
        rec.digest = DigestOfLines(rec.lines);
        out.push_back(std::move(rec));
        view.previousFrame.Reset();
        view.solidBrush.Reset();
        view.renderTarget.Reset();
    }
    view.d2dFactory.Reset();
    return out;
}

std::vector<PageRecord> RecordGdiPages(PinnedLayout& pinned) {
    std::vector<PageRecord> out;
    PageView& view = pinned.layout.view;
    CreatePageNumberFont(view, u"メイリオ", 9.0);
    CreateRunningHeadFont(view, u"メイリオ", 10.5, 0, 0);
    for (PageFrame* page : pinned.Pages()) {
        const platform::Rect r = PageView_(*page);
        gfx::UniqueDC dc(gfx::CreateCompatibleDC(nullptr));
        gfx::HBITMAP bitmap = gfx::CreateCompatibleBitmap(dc.get(), r.right, r.bottom);
        gfx::SelectObject(dc.get(), bitmap);
        view.viewRect = r;
        DrawPagesGdi(view, dc.get(), PageCorner(*page), pinned.layout.ws, u"", false);
        cairo_surface_t* s = gfx::GetDCSurface(dc.get());
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        PageRecord rec;
        TextDigest d;
        // Ink: what differs from the paper just inside the page's corner.
        const uint32_t page0 =
            reinterpret_cast<const uint32_t*>(data + (kRim + 3) * stride)[kRim + 3] & 0xFFFFFF;
        for (int y = 0; y < r.bottom; ++y) {
            for (int x = 0; x < r.right; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
                d.AddBytes(&p, sizeof p);
                rec.marks += p != page0;
            }
        }
        rec.digest = d.value();
        // The failure text names the rows that carry ink, as runs of ink along each row.
        for (int y = 0; y < r.bottom; ++y) {
            std::ostringstream row;
            row << "row " << y << ':';
            TextDigest rd;
            int ink = 0;
            for (int x = 0; x < r.right; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
                rd.AddBytes(&p, sizeof p);
                ink += p != page0;
            }
            char text[64];
            std::snprintf(text, sizeof text, " ink %d digest %016" PRIx64, ink, rd.value());
            rec.lines.push_back(row.str() + text);
        }
        out.push_back(std::move(rec));
        gfx::DeleteObject(bitmap);
    }
    return out;
}

struct Pinned {
    const char* name; // setting and direction
    int pages;
    int marks; // glyphs (D2D) or ink pixels (GDI) of all pages
    std::vector<uint64_t> digests;
};

void CheckPinned(const Pinned& want, const std::vector<PageRecord>& got) {
    SCOPED_TRACE(want.name);
    std::ostringstream row;
    int marks = 0;
    for (const PageRecord& page : got)
        marks += page.marks;
    row << "    {\"" << want.name << "\", " << got.size() << ", " << marks << ", {";
    for (size_t i = 0; i < got.size(); ++i) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%s0x%016" PRIx64 "ull", i ? ", " : "", got[i].digest);
        row << hex;
    }
    row << "}},";
    if (rekta::testing::PrintPinnedValues()) std::printf("%s\n", row.str().c_str());
    EXPECT_EQ(static_cast<int>(got.size()), want.pages) << "new row:\n" << row.str();
    EXPECT_EQ(marks, want.marks) << "new row:\n" << row.str();
    for (size_t i = 0; i < got.size() && i < want.digests.size(); ++i) {
        if (got[i].digest == want.digests[i]) continue;
        std::ostringstream page;
        page << "page " << i + 1 << " of " << got.size() << " changed; new row:\n"
             << row.str() << "\nits records:\n";
        size_t shown = 0;
        for (const std::string& line : got[i].lines) {
            if (shown++ == 400) {
                page << "...\n";
                break;
            }
            page << line << '\n';
        }
        ADD_FAILURE() << page.str();
        return; // the first changed page says enough
    }
}

std::string CaseName(const Setting& s, bool vertical) {
    return std::string(s.name) + (vertical ? "/vertical" : "/horizontal");
}

// The values were taken from the program as it stands, with the readable parts (page counts, mark counts,
// the records of a page) checked by eye. An intended change of drawing updates them: run with
// REKTA_PRINT_PINNED=1 to print each table's new rows.
const std::vector<Pinned> kD2DPinned = {
    {"ColouredMarksTitleAndTotal/horizontal",
     5,
     898,
     {0x2dfd31e156483b9bull, 0x532431d9886d6051ull, 0xdef60f4310eead6full, 0x30d4c02a16b79070ull,
      0xe4a57099b9843e8eull}},
    {"ColouredMarksTitleAndTotal/vertical",
     5,
     894,
     {0xc435bfd80bc4c46eull, 0x532431d9886d6051ull, 0x8603c329a5100545ull, 0xdf45b79d7f749faaull,
      0x556d3a32bf43671aull}},
    {"JustifiedKernedCentred/horizontal",
     5,
     886,
     {0xc118eb8589cf48f4ull, 0x777b814d8ca054b4ull, 0x688e5716039e56ffull, 0x6a7f6cd38ab11f75ull,
      0x15b3a56489846b91ull}},
    {"JustifiedKernedCentred/vertical",
     5,
     881,
     {0xaec8433f1467a023ull, 0x777b814d8ca054b4ull, 0x5b19c267099a45faull, 0xe6b7f748c5dd0d3cull,
      0xb56367187383a8c4ull}},
    {"Plain/horizontal",
     5,
     886,
     {0x0e4499188d7eda9bull, 0x777b814d8ca054b4ull, 0xef7c85174462d480ull, 0x172bb2f598e63aeeull,
      0x510c0127e71d4a37ull}},
    {"Plain/vertical",
     5,
     882,
     {0x549f7b0f54db9e84ull, 0x777b814d8ca054b4ull, 0xd4cfd839fe6828e6ull, 0x096e10e6afb31c63ull,
      0xf01cc728a5147486ull}},
};

const std::vector<Pinned> kGdiPinned = {
    {"ColouredMarksTitleAndTotal/horizontal",
     5,
     92989,
     {0x586f845a9878c8e1ull, 0x463a5d628486a7e5ull, 0x76bb3f8bf9eca3b8ull, 0x3c181cf5b0c88d7aull,
      0x657e8e00fed67d55ull}},
    {"ColouredMarksTitleAndTotal/vertical",
     5,
     91789,
     {0xb98133c4dc3f7bd8ull, 0x463a5d628486a7e5ull, 0xe9b0594c7ee6d488ull, 0x82c54b0201c3e0c1ull,
      0x006ea50f4b365b7dull}},
    {"JustifiedKernedCentred/horizontal",
     5,
     92587,
     {0x8ef038e20d53bb34ull, 0x81b2998815923e85ull, 0x484d46043bb3611dull, 0x1a783b577e438917ull,
      0x2bc56b3167cfc8e9ull}},
    {"JustifiedKernedCentred/vertical",
     5,
     91316,
     {0x7ed612c162bc1d2full, 0x81b2998815923e85ull, 0x09949aa478d343b5ull, 0x7eac145cb0651e23ull,
      0x28aab2b27e2c6e41ull}},
    {"Plain/horizontal",
     5,
     92543,
     {0x980ce48a7da479acull, 0x81b2998815923e85ull, 0x14325531032d61c7ull, 0xd1603275f05a0e84ull,
      0xc29637a9ced5ff99ull}},
    {"Plain/vertical",
     5,
     91379,
     {0xdea053b655750197ull, 0x81b2998815923e85ull, 0xefb2444cb4102c68ull, 0x499a4a0fdcd83ac3ull,
      0xb1897d569d924201ull}},
};

Pinned Find(const std::vector<Pinned>& table, const std::string& name) {
    for (const Pinned& p : table)
        if (name == p.name) return p;
    return {"", -1, -1, {}};
}

TEST(PinnedPageDrawing, Direct2DRecordsOfEveryPage) {
    for (const Setting& s : kSettings) {
        for (bool vertical : {true, false}) {
            const std::string name = CaseName(s, vertical);
            PinnedLayout pinned(s, vertical, true);
            Pinned want = Find(kD2DPinned, name);
            want.name = name.c_str();
            CheckPinned(want, RecordD2DPages(pinned));
        }
    }
}

TEST(PinnedPageDrawing, GdiPixelsOfEveryPage) {
    for (const Setting& s : kSettings) {
        for (bool vertical : {true, false}) {
            const std::string name = CaseName(s, vertical);
            PinnedLayout pinned(s, vertical, false);
            Pinned want = Find(kGdiPinned, name);
            want.name = name.c_str();
            CheckPinned(want, RecordGdiPages(pinned));
        }
    }
}

} // namespace
} // namespace pageview
