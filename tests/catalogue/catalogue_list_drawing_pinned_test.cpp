// The catalogue list as drawn, pinned whole in a table of states: at the top with every author open and
// with them closed, scrolled by whole rows and by part of a row, scrolled across, the pointer over an
// author's name and over a title, works on the bookshelf, the readings off, and the empty result. Each
// row holds a digest of every pixel of the header, the rows and the footer, the ink of each line band
// and the pixels of the link, red, grey and shelf colours, so a slip in what a line draws, where, or in
// which colour changes the row of some state and shows which bands moved.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/pinned_rows.h"
#include "../support/text_digest.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_queries.h"
#include "platform/base/strings.h"
#include "support/catalogue_fixture.h"
#include "support/drawn_list.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;
using rekta::testing::DigestText;
using rekta::testing::ExpectPinnedRow;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

namespace {

constexpr int kWidth = 1300, kHeight = 360;

// The canvas with every pixel read out at once.
struct Canvas : cattest::ListCanvas {
    Canvas() : ListCanvas(kWidth, kHeight) {}
    std::vector<uint32_t> Pixels() const {
        cairo_surface_t* s = gfx::GetBitmapSurface(bitmap);
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        std::vector<uint32_t> out(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out[size_t(y) * kWidth + x] =
                    reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
        return out;
    }
};

bool Near(uint32_t p, uint32_t rgb, int tolerance) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d += std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF));
    return d <= tolerance;
}

// A small catalogue whose lines hold what the list draws differently: a work under copyright, an author
// under copyright, a subtitle, a long title, readings of both lengths, a role other than author.
std::vector<Work> Works() {
    std::vector<Work> works;
    int product = 1;
    static const char* const kSurnames[] = {"山田", "川上", "森", "青木", "石田", "中村", "小林", "加藤"};
    static const char* const kKana[] = {"やまだ", "かわかみ", "もり",     "あおき",
                                        "いしだ", "なかむら", "こばやし", "かとう"};
    for (int a = 1; a <= 8; ++a)
        for (int i = 0; i < 2; ++i) {
            Work w;
            w.productId = product++;
            w.authorId = a;
            w.surname = kSurnames[a - 1];
            w.surnameKana = w.surnameSort = kKana[a - 1];
            w.given = a % 3 ? "一郎" : "";
            w.givenKana = w.givenSort = a % 3 ? "いちろう" : "";
            // The second title of the first author in the list runs past its column.
            w.title = !i ? "春"
                      : a == 4 ? "雪国の長い夜の物語と国境の長いトンネルを抜けた先にある白い町の冬の記録"
                               : "雪国の長い夜の物語";
            w.titleKana = i ? "ゆきぐにのながいよるのものがたり" : "はる";
            w.titleSort = "たいとる" + std::to_string(w.productId);
            w.subtitle = a == 2 && i ? "上巻" : "";
            w.subtitleKana = a == 2 && i ? "じょうかん" : "";
            w.copyright = a == 3 && i ? "あり" : "なし";
            w.authorCopyright = a == 4 ? "あり" : "なし";
            w.role = a == 5 ? "翻訳者" : "著者";
            w.category = a % 2 ? "NDC 913" : "NDC K916";
            w.published =
                "19" + std::to_string(20 + a) + "-0" + std::to_string(1 + i) + "-1" + std::to_string(a);
            works.push_back(w);
        }
    return works;
}

struct ListView {
    ProgramFolder folder;
    std::unique_ptr<CatalogueWindowData> data;
    Canvas canvas;
    int32_t scroll[2] = {0, 0};

    explicit ListView(const std::string& ini) {
        if (!ini.empty()) folder.WriteIni(ini);
        data = cattest::MakeWindowData(folder, 895);
        EXPECT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(Works())), 0);
        cattest::SetUpDrawnList(data->model, canvas);
    }
    ~ListView() { gfx::DeleteDC(data->model.memoryDc); }
    void Query(bool allOpen, const std::u16string& text = u"") {
        data->query.queryString = text;
        cattest::QueryDrawnList(*data, allOpen);
    }
    void Draw() {
        const gfx::Rect all{0, 0, kWidth, kHeight};
        // Magenta where nothing draws, so a band left unpainted shows.
        gfx::HBRUSH magenta = gfx::CreateSolidBrush(gfx::RGB(255, 0, 255));
        gfx::FillRect(canvas.dc, &all, magenta);
        gfx::DeleteObject(magenta);
        DrawCatalogueHeader(data->model, canvas.dc, scroll);
        EXPECT_TRUE(DrawCatalogueList(data->model, 0, canvas.dc, scroll));
        DrawCatalogueFooter(data->model, canvas.dc);
    }
    CatalogueRow* Row(uint32_t productId, bool author) {
        for (CatalogueRow* r = data->model.firstRow; r; r = r->next)
            if (r->productId == productId && bool(r->authorRow) == author) return r;
        return nullptr;
    }
};

struct DrawState {
    const char* name;
    const char* ini;
    std::function<void(ListView&)> prepare; // queries, scrolls, hovers
};

using Pinned = rekta::testing::PinnedRow;

// What the canvas shows: the digest of every pixel; the dark ink of each band of half a line height from
// the top (the header first), then the pixels of each colour the list marks with.
struct Drawn {
    uint64_t digest = 0;
    std::string figure;
};
Drawn Read(ListView& v) {
    const std::vector<uint32_t> px = v.canvas.Pixels();
    Drawn out;
    TextDigest d;
    d.AddBytes(px.data(), px.size() * sizeof(uint32_t));
    out.digest = d.value();
    const int band = std::max(1, v.data->model.lineHeight / 2);
    out.figure = "ink";
    for (int top = 0; top < kHeight; top += band) {
        int ink = 0;
        for (int y = top; y < std::min(kHeight, top + band); ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = px[size_t(y) * kWidth + x];
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300) ++ink;
            }
        out.figure += (top ? "," : " ") + std::to_string(ink);
    }
    struct Colour {
        const char* name;
        uint32_t rgb;
        int tolerance;
    };
    for (const Colour& c :
         {Colour{"blue", 0x0000FF, 60}, Colour{"red", 0xFF0000, 60}, Colour{"grey", 0x646464, 0},
          Colour{"shelf", 0x960000, 0}, Colour{"stripe", 0xF2F2F2, 0}, Colour{"line", 0xB4B4B4, 0},
          Colour{"unpainted", 0xFF00FF, 0}}) {
        int n = 0;
        for (uint32_t p : px)
            n += Near(p, c.rgb, c.tolerance);
        out.figure += std::string(" ") + c.name + " " + std::to_string(n);
    }
    return out;
}

// The pointer over the name or the first title of the nth author line from the top of the list.
void HoverOver(ListView& v, int nth, bool title) {
    v.Draw(); // records the widths the hover uses
    CatalogueListModel& m = v.data->model;
    CatalogueRow* r = m.firstRow;
    for (int seen = 0; r && !(r->authorRow && seen++ == nth);)
        r = r->next;
    ASSERT_NE(r, nullptr);
    int32_t redraw[4];
    const gfx::Point at =
        title ? gfx::Point{m.columnX[2] + r->workBoxWidth + 2, r->top + m.lineHeight + 2 - v.scroll[1]}
              : gfx::Point{m.columnX[0] + r->markWidth + r->authorBoxWidth + 2, r->top + 2 - v.scroll[1]};
    ASSERT_EQ(TrackCatalogueHover(m, at, v.scroll, redraw), 1);
}

const DrawState kStates[] = {
    {"top, all open", "", [](ListView& v) { v.Query(true); }},
    {"top, all closed", "", [](ListView& v) { v.Query(false); }},
    {"scrolled by two rows", "",
     [](ListView& v) {
         v.Query(true);
         v.scroll[1] = 2 * 2 * v.data->model.lineHeight;
     }},
    {"scrolled by part of a row", "",
     [](ListView& v) {
         v.Query(true);
         v.scroll[1] = v.data->model.lineHeight + 7;
     }},
    {"scrolled to the last rows", "",
     [](ListView& v) {
         v.Query(true);
         CatalogueRow* last = v.data->model.lastRow;
         ASSERT_NE(last, nullptr);
         v.scroll[1] = std::max(0, last->bottom - (kHeight - 31));
     }},
    {"scrolled across", "",
     [](ListView& v) {
         v.Query(true);
         v.scroll[0] = 151;
     }},
    {"pointer over an author", "",
     [](ListView& v) {
         v.Query(true);
         HoverOver(v, 2, false);
     }},
    {"pointer over a title", "",
     [](ListView& v) {
         v.Query(true);
         HoverOver(v, 0, true);
     }},
    {"pointer over a title, scrolled", "",
     [](ListView& v) {
         v.Query(true);
         v.scroll[1] = 2 * v.data->model.lineHeight;
         HoverOver(v, 3, true);
     }},
    {"ranked works", "",
     [](ListView& v) {
         v.Query(true);
         const int ranks[] = {0, 7, 1234, -1, 12, 0};
         int i = 0;
         for (CatalogueRow* r = v.data->model.firstRow; r && i < 6; r = r->next)
             r->rank = ranks[i++];
     }},
    {"works on the bookshelf", "",
     [](ListView& v) {
         ASSERT_NO_FATAL_FAILURE(cattest::ShelveWorks(v.data->model, {7u, 9u, 16u}, u"2020-02-01"));
         v.Query(true);
     }},
    {"readings off", "[Setting]\r\nRubiAuthor=0\r\nRubiProduct=0\r\n", [](ListView& v) { v.Query(true); }},
    {"empty result", "", [](ListView& v) { v.Query(false, u"存在しない"); }},
    {"empty result, scrolled across", "",
     [](ListView& v) {
         v.Query(false, u"存在しない");
         v.scroll[0] = 5;
     }},
};

const Pinned kPinned[] = {
    {"top, all open", 0x48c4e830e987d7b3ull,
     "ink 1445,321,248,54,373,147,925,699,110,93,403,523,171,349,57,157,105,442,80,860,1,152,0,0"
     " blue 0 red 157 grey 33 shelf 0 stripe 194980 line 2838 unpainted 0"},
    {"top, all closed", 0x3122d83058cc6a2full,
     "ink 1445,321,248,54,135,68,126,88,78,75,63,96,43,71,20,54,35,139,0,0,0,0,0,0"
     " blue 0 red 157 grey 6 shelf 0 stripe 158339 line 2819 unpainted 0"},
    {"scrolled by two rows", 0x63da7f893f122712ull,
     "ink 1445,321,679,247,364,156,126,88,278,269,399,541,42,111,136,378,184,841,12,147,2,523,0,0"
     " blue 0 red 0 grey 33 shelf 0 stripe 192808 line 2835 unpainted 0"},
    {"scrolled by part of a row", 0x6c2ea3f121147ffdull,
     "ink 1445,368,473,14,1610,0,203,0,926,0,511,9,190,24,455,92,689,251,98,55,284,230,0,0"
     " blue 0 red 0 grey 33 shelf 0 stripe 194678 line 2840 unpainted 0"},
    {"scrolled to the last rows", 0xc356463e89815cb7ull,
     "ink 1445,321,758,164,93,21,372,164,539,414,28,46,223,288,358,670,43,131,98,408,79,840,0,0"
     " blue 0 red 157 grey 35 shelf 0 stripe 193883 line 2826 unpainted 0"},
    {"scrolled across", 0xf810b2ea3b52b754ull,
     "ink 1324,298,126,18,373,147,925,699,9,13,403,523,171,349,6,16,105,442,80,860,0,22,0,0"
     " blue 0 red 157 grey 29 shelf 0 stripe 196393 line 2829 unpainted 0"},
    {"pointer over an author", 0x7ca9e49585076edeull,
     "ink 1445,321,248,54,373,147,925,699,110,93,403,523,171,349,30,129,105,442,80,860,1,152,0,0"
     " blue 157 red 157 grey 32 shelf 0 stripe 194978 line 2838 unpainted 0"},
    {"pointer over a title", 0x80620882de073443ull,
     "ink 1445,321,248,54,338,144,925,699,110,93,403,523,171,349,57,157,105,442,80,860,1,152,0,0"
     " blue 42 red 157 grey 33 shelf 0 stripe 194970 line 2837 unpainted 0"},
    {"pointer over a title, scrolled", 0x0030bf38e2f56704ull,
     "ink 1445,321,1178,446,135,68,532,394,268,252,86,128,177,370,250,690,26,127,36,438,14,1011,0,0"
     " blue 41 red 0 grey 37 shelf 0 stripe 193299 line 2842 unpainted 0"},
    {"ranked works", 0xf1a5799a510f56a4ull,
     "ink 1445,321,248,54,373,147,938,703,110,93,436,572,171,349,57,157,114,473,80,860,1,152,0,0"
     " blue 0 red 157 grey 33 shelf 0 stripe 194896 line 2838 unpainted 0"},
    {"works on the bookshelf", 0x694a155c24119d77ull,
     "ink 1445,321,248,54,370,141,925,699,110,93,403,523,171,340,57,157,105,442,80,769,1,152,0,0"
     " blue 0 red 157 grey 28 shelf 28 stripe 194979 line 2827 unpainted 0"},
    {"readings off", 0x5f7af71f8e3fe57eull,
     "ink 1445,321,248,54,373,147,925,699,110,93,403,523,171,349,57,157,105,442,80,860,1,152,0,0"
     " blue 0 red 157 grey 33 shelf 0 stripe 195678 line 2823 unpainted 0"},
    {"empty result", 0x15751ad3630df207ull,
     "ink 1445,321,197,60,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"
     " blue 0 red 0 grey 3 shelf 0 stripe 0 line 2777 unpainted 0"},
    {"empty result, scrolled across", 0x07796bb5794bff07ull,
     "ink 1445,321,197,60,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"
     " blue 0 red 0 grey 3 shelf 0 stripe 0 line 2777 unpainted 0"},
};

TEST(CatalogueListDrawing, EachStateDrawsAsPinned) {
    for (const DrawState& k : kStates) {
        SCOPED_TRACE(k.name);
        ListView v(k.ini);
        ASSERT_NO_FATAL_FAILURE(k.prepare(v));
        v.Draw();
        const Drawn got = Read(v);
        char row[1024];
        std::snprintf(row, sizeof row, "    {\"%s\", %s,\n     \"%s\"},", k.name,
                      DigestText(got.digest).c_str(), got.figure.c_str());
        ExpectPinnedRow(kPinned, k.name, got.figure, got.digest, row);
    }
}

} // namespace
