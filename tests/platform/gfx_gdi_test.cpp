// GDI: font metrics, extents, kerning pairs, vertical fonts, text output with dx arrays and alignment,
// pens, brushes, regions, clipping, bit-block transfer, alpha fills and PDF pages.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "../support/test_folder.h"
#include "platform/base/strings.h"
#include "platform/gfx/font_face.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"

namespace {

using namespace platform;
using namespace platform::gfx;

// A white memory DC of w × h with the bitmap selected.
struct Canvas {
    // The dc is declared before the bitmap because members are initialised in this order, and the
    // bitmap's initialiser already uses the dc.
    HDC dc;
    HBITMAP bitmap;
    Canvas(int w, int h) : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, w, h)) {
        SelectObject(dc, bitmap);
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        Rect r{0, 0, w, h};
        FillRect(dc, &r, white);
        DeleteObject(white);
        // Text then paints its glyph pixels alone. With the default opaque mode the cell behind
        // the glyphs would be painted too, over earlier drawing.
        SetBkMode(dc, TRANSPARENT);
    }
    ~Canvas() {
        // The DC goes first, so the bitmap is no longer selected anywhere when it is deleted.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Reads the bitmap's cairo memory directly, after a flush so that pending drawing has landed
    // there. The stride counts bytes, so the row is found before the cast to 32-bit pixels. The
    // mask drops the top byte and leaves 0xRRGGBB, the reverse of the byte order in RGB():
    // RGB(255, 0, 0) reads back as 0xFF0000. The caller keeps x and y inside the bitmap.
    uint32_t Pixel(int x, int y) const {
        cairo_surface_t* s = GetBitmapSurface(bitmap);
        cairo_surface_flush(s);
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    // Bounding box of pixels darker than mid grey.
    Rect Ink(Rect area) const {
        // The box starts inverted so that the first dark pixel sets all four sides. If the area
        // holds no ink it comes back that way, left at INT32_MAX and right at INT32_MIN, so a
        // width is meaningful only once something was drawn.
        Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (((Pixel(x, y) >> 8) & 0xFF) < 128) {
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    // Right and bottom are exclusive: a single dark pixel at (5, 7) gives {5, 7,
                    // 6, 8}, and right − left is the width in pixels.
                    box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
};

// A negative height asks for an em of that many pixels, a positive one for a cell. The caller owns
// the handle and deletes it after selecting another font into the DC.
HFONT MakeFont(const char16_t* face, int height, int escapement = 0, int weight = FW_NORMAL,
               bool italic = false) {
    LogFontW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    // Tenths of a degree, counter-clockwise: 2700 turns the line by 270 degrees, so the text runs
    // down the page.
    lf.lfEscapement = escapement;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Without smoothing a glyph pixel is either ink or paper, so the mid-grey threshold in Ink and
    // ShapeOf does not depend on edge shading.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    CopyToFixed(lf.lfFaceName, face);
    return CreateFontIndirectW(&lf);
}

TEST(GdiFont, TextMetricsFollowTheWindowsMetricsOfTheFace) {
    // IPAMincho: unitsPerEm 2048, usWinAscent 1802, usWinDescent 455, hhea ascender 1802, descender -246,
    // line gap 0, xAvgCharWidth 1024, advanceWidthMax 2138.
    struct Case {
        int height;
        // The widths follow the same scale as the heights. At em 16 they are 1024 / 128 = 8 and
        // 2138 / 128 = 16.7, rounded to 17; at cell 20 they are 1024 × 20 / 2257 = 9.07 and 2138 ×
        // 20 / 2257 = 18.9, rounded to 9 and 19.
        int ascent, descent, internalLeading, aveWidth, maxWidth;
    } cases[] = {
        {-16, 14, 4, 2, 8, 17},  // em 16: 1802 / 128 = 14.08, 455 / 128 = 3.55
        {-32, 28, 7, 3, 16, 33}, // em 32: 28.16, 7.11; height 35 − em 32
        {20, 16, 4, 2, 9, 19},   // cell 20: scale 20 / 2257, em 18.15 → 18
    };
    Canvas c(8, 8);
    for (const Case& k : cases) {
        HFONT f = MakeFont(u"IPAMincho", k.height);
        ASSERT_NE(f, nullptr);
        HGDIOBJ old = SelectObject(c.dc, f);
        TextMetricW tm;
        ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
        SCOPED_TRACE(k.height);
        EXPECT_EQ(tm.tmAscent, k.ascent);
        EXPECT_EQ(tm.tmDescent, k.descent);
        // The height is the sum of the two rounded parts, not a rounding of the sum: 28 + 7 = 35
        // at em 32. The internal leading is what remains after taking off the em, 35 − 32 = 3.
        EXPECT_EQ(tm.tmHeight, k.ascent + k.descent);
        EXPECT_EQ(tm.tmInternalLeading, k.internalLeading);
        EXPECT_EQ(tm.tmExternalLeading, 0); // the hhea gap adds nothing beyond the win metrics
        EXPECT_EQ(tm.tmAveCharWidth, k.aveWidth);
        EXPECT_EQ(tm.tmMaxCharWidth, k.maxWidth);
        // The font was asked for with DEFAULT_CHARSET, but the metrics name a concrete set, 128
        // being SHIFTJIS_CHARSET.
        EXPECT_EQ(tm.tmCharSet, 128);
        // The earlier font goes back in before the delete, so that f is not in use when its handle
        // is given up.
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
}

// The stock GUI face, and so a new DC's, is 12 pixels of em, not of cell.
TEST(GdiFont, StockGuiFontHasAnEmOfTwelvePixels) {
    LogFontW lf{};
    // GetObjectW returns the number of bytes it stored, so a full-size answer shows that the whole
    // LogFontW was filled.
    ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(FixedView(lf.lfFaceName), u"MS UI Gothic");
    Canvas c(4, 4);
    TextMetricW tm;
    // No font has been selected into this canvas, so these are the metrics of the font a new DC
    // starts with.
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
    // Without internal leading, cell and em would be equal and the check above could not tell them
    // apart.
    EXPECT_GT(tm.tmInternalLeading, 0);
}

TEST(GdiFont, PartialExtentsAreTheRunningSumsOfTheAdvances) {
    Canvas c(8, 8);
    HFONT f = MakeFont(u"DejaVu Serif", -20);
    SelectObject(c.dc, f);
    // Picked to tempt a shaper: "AV" and "WA" are kerning pairs, "fi" is a ligature candidate, and
    // the kanji lie outside the Latin face.
    const std::u16string text = u"AVWAY fi 日本";
    std::vector<int> dx(text.size());
    Size whole{};
    // Starts at a value expectFit cannot take, so a call that leaves fit unwritten fails the
    // comparison below.
    int fit = -1;
    // The limit of 50 pixels governs fit alone. The loop compares each entry of dx, so the array
    // has to be filled past the limit as well.
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, text.data(), int(text.size()), 50, &fit, dx.data(), &whole));
    int sum = 0, expectFit = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        Size one{};
        GetTextExtentPoint32W(c.dc, &text[i], 1, &one);
        sum += one.cx; // no kerning, no ligatures: each unit alone measures the same
        EXPECT_EQ(dx[i], sum) << i;
        // The last unit whose running sum stays within the limit decides the count: sums of 20, 40
        // and 60 would give 2.
        if (sum <= 50) expectFit = int(i) + 1;
    }
    EXPECT_EQ(whole.cx, sum);
    EXPECT_EQ(fit, expectFit);
    TextMetricW tm;
    GetTextMetricsW(c.dc, &tm);
    // The height of an extent is the font's cell height, whatever characters were measured.
    EXPECT_EQ(whole.cy, tm.tmHeight);
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(f);
}

TEST(GdiFont, SurrogatePairTakesItsWidthOnTheFirstUnit) {
    Canvas c(8, 8);
    HFONT f = MakeFont(u"IPAMincho", -16);
    SelectObject(c.dc, f);
    const char16_t text[] = u"あ😀";
    int dx[3];
    // The optional results may be left out: here neither the fit count nor the total size is
    // wanted, only the running sums in dx.
    GetTextExtentExPointW(c.dc, text, 3, -1, nullptr, dx, nullptr);
    // A kana fills a square of one em, so its advance equals the 16 pixels asked for.
    EXPECT_EQ(dx[0], 16);
    EXPECT_GT(dx[1], dx[0]); // the emoji comes from a fallback face
    // The second half of the surrogate pair adds nothing, so the running sum stands still and dx
    // keeps one entry per UTF-16 unit.
    EXPECT_EQ(dx[2], dx[1]);
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(f);
}

TEST(GdiFont, KerningPairsComeFromTheLegacyKernTable) {
    Canvas c(8, 8);
    HFONT serif = MakeFont(u"DejaVu Serif", -2048); // one pixel per font unit
    SelectObject(c.dc, serif);
    // With no buffer the call returns the number of pairs, which sizes the vector for the second
    // call.
    uint32_t n = GetKerningPairsW(c.dc, 0, nullptr);
    ASSERT_GT(n, 100u);
    std::vector<KerningPair> pairs(n);
    EXPECT_EQ(GetKerningPairsW(c.dc, n, pairs.data()), n);
    // The value is checked inside the loop, so without this flag a table lacking the pair would
    // pass unnoticed.
    bool av = false;
    for (const KerningPair& p : pairs)
        if (p.wFirst == u'A' && p.wSecond == u'V') {
            av = true;
            EXPECT_EQ(p.iKernAmount, -102); // the table's value at this scale
        }
    EXPECT_TRUE(av);
    EXPECT_EQ(GetKerningPairsW(c.dc, 3, pairs.data()), 3u); // a short buffer gets what fits

    HFONT mincho = MakeFont(u"IPAMincho", -16);
    SelectObject(c.dc, mincho);
    EXPECT_EQ(GetKerningPairsW(c.dc, 0, nullptr), 0u);
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(serif);
    DeleteObject(mincho);
}

// Big-endian pieces of a font file.
void Put16(std::string& s, uint32_t v) {
    // Shift binds tighter than &, so this takes bits 8 to 15. Anything above 16 bits is dropped:
    // 0x1234 is written as 12 34.
    s += static_cast<char>(v >> 8 & 0xFF);
    s += static_cast<char>(v & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v >> 16);
    Put16(s, v & 0xFFFF);
}

// A font file of two tables only, 'kern' as given and a 'maxp' of eight glyphs.
std::string FontWithKernTable(const std::string& kern) {
    std::string maxp;
    Put32(maxp, 0x00005000);
    // Eight glyphs put the glyph numbers used in the kern pairs, 1 to 3, within the font's range.
    Put16(maxp, 8);
    std::string f;
    Put32(f, 0x00010000);
    // Table count 2, then the directory's search fields: 16 × 2 = 32, log2 of 2 = 1, and 2 × 16 −
    // 32 = 0.
    Put16(f, 2), Put16(f, 32), Put16(f, 1), Put16(f, 0);
    // The header takes 12 bytes and each directory record 16, so 'kern' starts at 44. Its size is
    // rounded up to a multiple of four for 'maxp': 30 bytes of kern become 32 and put maxp at 76.
    const uint32_t kernAt = 12 + 2 * 16, maxpAt = kernAt + ((kern.size() + 3) & ~3u);
    for (auto [tag, at, size] :
         {std::tuple{"kern", kernAt, kern.size()}, std::tuple{"maxp", maxpAt, maxp.size()}}) {
        f += tag;
        // Checksum (left at zero), offset and length. The length is the unpadded one; the padding
        // shows only in the offset of the next table.
        Put32(f, 0), Put32(f, at), Put32(f, static_cast<uint32_t>(size));
    }
    f += kern;
    // Fills the gap with zeros up to the offset already written in the directory, so maxp lands
    // exactly where its record points.
    f.resize(maxpAt, '\0');
    return f + maxp;
}

// One format 0 subtable of pairs (glyph, glyph, value) under the Microsoft header (16-bit version 0 and
// count) or the Apple one (32-bit version 1.0 and count).
std::string KernTable(bool apple, uint16_t coverage,
                      std::vector<std::tuple<uint16_t, uint16_t, int16_t>> pairs) {
    std::string body;
    Put16(body, static_cast<uint32_t>(pairs.size()));
    Put16(body, 6), Put16(body, 0), Put16(body, 6 * (static_cast<uint32_t>(pairs.size()) - 1));
    // A negative value goes out as two's complement: −80 is written as FF B0.
    for (auto [l, r, v] : pairs)
        Put16(body, l), Put16(body, r), Put16(body, static_cast<uint16_t>(v));
    std::string t;
    if (apple) {
        Put32(t, 0x00010000), Put32(t, 1);
        // The Apple subtable length is 32 bits wide and counts its own 8-byte header: two pairs
        // make a body of 8 + 12 = 20 bytes, hence 28.
        Put32(t, static_cast<uint32_t>(8 + body.size())), Put16(t, coverage), Put16(t, 0);
    } else {
        Put16(t, 0), Put16(t, 1);
        // The Microsoft subtable header is 6 bytes with a 16-bit length, so the same body of 20
        // bytes gives 26.
        Put16(t, 0), Put16(t, static_cast<uint32_t>(6 + body.size())), Put16(t, coverage);
    }
    return t + body;
}

// Either header of the legacy table gives its horizontal pairs; a vertical or cross-stream subtable
// gives none.
TEST(GdiFont, KernPairsComeFromEitherHeaderOfTheKernTable) {
    struct Case {
        const char* name;
        bool apple;
        // The two headers use different bits. In Microsoft's, 1 means horizontal and 4
        // cross-stream, so 0x0005 is both; in Apple's the top bit means vertical, so horizontal is
        // plain zero.
        uint16_t coverage;
        bool read;
    } cases[] = {
        {"microsoft", false, 0x0001, true},
        {"microsoft_cross_stream", false, 0x0005, false},
        {"apple", true, 0x0000, true},
        {"apple_vertical", true, 0x8000, false},
    };
    const std::filesystem::path dir = rekta_test::FreshTestFolder("kern");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / (std::string(c.name) + ".ttf")).string();
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before Open reads it.
        std::ofstream(file, std::ios::binary)
            << FontWithKernTable(KernTable(c.apple, c.coverage, {{1, 2, -80}, {3, 1, 25}}));
        FacePtr face = FaceData::Open(file, 0);
        ASSERT_TRUE(face);
        std::vector<std::tuple<uint16_t, uint16_t, int16_t>> got;
        for (const GlyphKernPair& p : face->KernPairs())
            got.emplace_back(p.left, p.right, p.value);
        using Pairs = std::vector<std::tuple<uint16_t, uint16_t, int16_t>>;
        const Pairs expected = c.read ? Pairs{{1, 2, -80}, {3, 1, 25}} : Pairs{};
        EXPECT_EQ(got, expected);
    }
    std::filesystem::remove_all(dir);
}

// '@' font at escapement 2700: 「ー」 stands as a vertical bar, 「。」 sits in the upper right of its cell,
// Latin letters lie turned.
TEST(GdiFont, VerticalFontUsesVerticalFormsAndTurnsLatin) {
    Canvas c(200, 400);
    HFONT v = MakeFont(u"@IPAMincho", -64, 2700);
    HFONT h = MakeFont(u"IPAMincho", -64);
    // With the line running down, the x passed to ExtTextOutW is the baseline, here the vertical
    // line x = 100, and y is where the character starts along it.
    SetTextAlign(c.dc, TA_BASELINE);
    SelectObject(c.dc, v);
    TextMetricW tm;
    GetTextMetricsW(c.dc, &tm);
    const int baseline = 100;
    ExtTextOutW(c.dc, baseline, 0, 0, nullptr, u"ー", 1, nullptr);
    // The starts are 70 apart for an em of 64, so each character has its own band of rows and Ink
    // can look at one at a time.
    ExtTextOutW(c.dc, baseline, 70, 0, nullptr, u"。", 1, nullptr);
    ExtTextOutW(c.dc, baseline, 140, 0, nullptr, u"l", 1, nullptr);
    Rect bar = c.Ink({0, 0, 200, 64});
    EXPECT_GT(bar.bottom - bar.top, 2 * (bar.right - bar.left)); // vertical bar
    // The cell of an upright glyph runs from baseline − descent to baseline + ascent across the line.
    Rect maru = c.Ink({0, 70, 200, 134});
    // The middle of that cell. At em 64 the ascent is 56 and the descent 14, so it lies at 100 +
    // 21 = 121.
    double cellMid = baseline + (tm.tmAscent - tm.tmDescent) / 2.0;
    EXPECT_GT((maru.left + maru.right) / 2.0, cellMid);   // right half
    EXPECT_LT((maru.top + maru.bottom) / 2.0, 70 + 32.0); // upper half
    Rect ell = c.Ink({0, 140, 200, 240});
    EXPECT_GT(ell.right - ell.left, 2 * (ell.bottom - ell.top)); // the tall letter lies on its side
    EXPECT_GE(ell.left, baseline - 1);                           // ascending to the right of the baseline

    // The same characters in the horizontal font: a horizontal bar, a dot low on the left.
    Canvas hc(200, 100);
    SelectObject(hc.dc, h);
    SetTextAlign(hc.dc, TA_TOP);
    ExtTextOutW(hc.dc, 0, 0, 0, nullptr, u"ー", 1, nullptr);
    Rect hbar = hc.Ink({0, 0, 64, 100});
    EXPECT_GT(hbar.right - hbar.left, 2 * (hbar.bottom - hbar.top));
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    SelectObject(hc.dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(v);
    DeleteObject(h);
}

// Pixels darker than mid grey in an area, and their mean x in its top and in its bottom quarter.
struct InkShape {
    int count = 0;
    double topX = 0, bottomX = 0;
};

InkShape ShapeOf(const Canvas& c, Rect area) {
    InkShape s;
    int top = 0, bottom = 0;
    // Rounded down: an area 42 rows high has quarters of 10 rows. Under four rows both quarters
    // are empty and the two means stay 0.
    const int quarter = (area.bottom - area.top) / 4;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (((c.Pixel(x, y) >> 8) & 0xFF) < 128) {
                ++s.count;
                if (y < area.top + quarter) s.topX += x, ++top;
                if (y >= area.bottom - quarter) s.bottomX += x, ++bottom;
            }
    // The guards keep a quarter without ink from dividing by zero.
    s.topX = top ? s.topX / top : 0;
    s.bottomX = bottom ? s.bottomX / bottom : 0;
    return s;
}

// The mincho face has a regular style only: bold is drawn emboldened and italic slanted, in both
// writing directions, and the plain font stays plain after them.
TEST(GdiFont, FacesWithoutBoldOrItalicAreEmboldenedAndSlanted) {
    struct Case {
        const char16_t* face;
        int escapement;
    };
    for (Case k : {Case{u"IPAMincho", 0}, Case{u"@IPAMincho", 2700}}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(k.face));
        HFONT plain = MakeFont(k.face, -64, k.escapement);
        HFONT bold = MakeFont(k.face, -64, k.escapement, FW_BOLD);
        HFONT italic = MakeFont(k.face, -64, k.escapement, FW_NORMAL, true);
        // Each call draws on a canvas of its own, so the counts never mix the ink of two fonts.
        auto draw = [&](HFONT f) {
            Canvas c(200, 200);
            SelectObject(c.dc, f);
            SetTextAlign(c.dc, TA_BASELINE);
            // From (100, 120) the 64-pixel glyph has room in both directions, above and to the
            // right when horizontal, downwards when vertical.
            ExtTextOutW(c.dc, 100, 120, 0, nullptr, u"田", 1, nullptr);
            // Ink comes first so that the quarters are cut from the glyph's own box and not from
            // the mostly empty canvas.
            InkShape shape = ShapeOf(c, c.Ink({0, 0, 200, 200}));
            SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
            return shape;
        };
        const InkShape plainInk = draw(plain), boldInk = draw(bold), italicInk = draw(italic);
        // At least a fifth more ink. The multiplication comes before the division to keep integer
        // rounding small.
        EXPECT_GT(boldInk.count, plainInk.count * 6 / 5);
        // Drawn again after bold and italic, so a synthetic style that stuck to shared face data
        // would show here.
        EXPECT_EQ(draw(plain).count, plainInk.count);
        // 田 is symmetric: upright its top and bottom quarters share their mean x; slanted the top leans
        // forward.
        EXPECT_LT(std::abs(plainInk.topX - plainInk.bottomX), 1.5);
        // The quarters' centres lie three quarters of the height apart, about 45 rows in a glyph
        // 60 rows high, so 4 pixels ask for a lean of roughly one in eleven.
        EXPECT_GT(italicInk.topX - italicInk.bottomX, 4.0);
        DeleteObject(plain);
        DeleteObject(bold);
        DeleteObject(italic);
    }
}

TEST(GdiText, DxArrayAndAlignmentPlaceTheGlyphs) {
    Canvas c(400, 100);
    HFONT f = MakeFont(u"DejaVu Sans", -40);
    SelectObject(c.dc, f);
    SetTextAlign(c.dc, TA_LEFT | TA_TOP);
    // The first entry is the distance from the first glyph to the second. The last moves just the
    // position after the text and leaves no trace in the ink.
    int dx[2] = {150, 10};
    ExtTextOutW(c.dc, 10, 10, 0, nullptr, u"ll", 2, dx);
    Rect first = c.Ink({0, 0, 100, 100});
    Rect second = c.Ink({100, 0, 400, 100});
    // Both glyphs are the same letter with the same side bearing, so the distance between their
    // left edges is exactly the advance given.
    EXPECT_EQ(second.left - first.left, 150);

    Canvas r(400, 100);
    SelectObject(r.dc, f);
    SetTextAlign(r.dc, TA_RIGHT | TA_BASELINE);
    Size sz;
    GetTextExtentPoint32W(r.dc, u"HH", 2, &sz);
    ExtTextOutW(r.dc, 300, 60, 0, nullptr, u"HH", 2, nullptr);
    Rect ink = r.Ink({0, 0, 400, 100});
    EXPECT_LE(ink.right, 300);
    // With TA_RIGHT the advance box ends at x = 300, so the ink lies between 300 − cx and 300.
    EXPECT_GE(ink.left, 300 - sz.cx);
    EXPECT_LE(ink.bottom, 61); // 'H' stands on the baseline
    EXPECT_GE(ink.bottom, 58);
    // The font is selected in two DCs, and both have to let go of it before the delete.
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    SelectObject(r.dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(f);
}

TEST(GdiText, ClippedOutputStaysInsideTheRectangle) {
    Canvas c(200, 100);
    HFONT f = MakeFont(u"IPAGothic", -60);
    SelectObject(c.dc, f);
    SetTextAlign(c.dc, TA_TOP);
    Rect clip{0, 0, 30, 100};
    ExtTextOutW(c.dc, 0, 0, ETO_CLIPPED, &clip, u"田田", 2, nullptr);
    // The clip cuts through the first 60-pixel glyph. Its right edge and the one Ink returns are
    // both exclusive, so they compare directly.
    EXPECT_LE(c.Ink({0, 0, 200, 100}).right, 30);
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(f);
}

TEST(GdiDraw, PensBrushesAndRectangles) {
    Canvas c(100, 40);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    MoveToEx(c.dc, 10, 5, nullptr);
    LineTo(c.dc, 20, 5);
    EXPECT_EQ(c.Pixel(10, 5), 0u);
    EXPECT_EQ(c.Pixel(19, 5), 0u);
    EXPECT_EQ(c.Pixel(20, 5), 0xFFFFFFu); // the end pixel is not drawn

    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(c.dc, dot);
    MoveToEx(c.dc, 0, 10, nullptr);
    LineTo(c.dc, 60, 10);
    int inked = 0;
    for (int x = 0; x < 60; ++x)
        inked += c.Pixel(x, 10) == 0;
    // Of 60 pixels a solid line would ink 60 and a missing one none. The wide limits accept
    // different dot lengths as long as ink and gaps alternate.
    EXPECT_GT(inked, 15);
    EXPECT_LT(inked, 45);

    // A hollow rectangle: outline in the pen, inside untouched.
    SelectObject(c.dc, pen);
    HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // Right and bottom are exclusive, so the far corner of the outline is (89, 34) and column 90
    // stays white.
    Rectangle(c.dc, 70, 20, 90, 35);
    EXPECT_EQ(c.Pixel(70, 20), 0u);
    EXPECT_EQ(c.Pixel(89, 34), 0u);
    EXPECT_EQ(c.Pixel(80, 27), 0xFFFFFFu);
    EXPECT_EQ(c.Pixel(90, 27), 0xFFFFFFu);
    // A null pen draws nothing.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    MoveToEx(c.dc, 0, 30, nullptr);
    LineTo(c.dc, 60, 30);
    EXPECT_EQ(c.Pixel(30, 30), 0xFFFFFFu);

    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    Rect r{0, 20, 10, 25};
    FillRect(c.dc, &r, red);
    EXPECT_EQ(c.Pixel(9, 24), 0xFF0000u);
    EXPECT_EQ(c.Pixel(10, 24), 0xFFFFFFu);

    // Pen and brush are put back first, because the deletes below are expected to succeed on
    // objects no longer selected.
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(dot));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red)); // a stale handle is refused
}

TEST(GdiDraw, LinesIncludeTheStartAndExcludeTheEndInEveryDirection) {
    const struct {
        int width, x0, y0, x1, y1;
    } cases[] = {
        {1, 10, 20, 30, 20}, {1, 30, 20, 10, 20}, {1, 20, 10, 20, 30}, {1, 20, 30, 20, 10}, // axis lines
        {1, 10, 10, 30, 30}, {1, 30, 30, 10, 10}, {1, 10, 30, 30, 10}, {1, 30, 10, 10, 30}, // diagonals
        {1, 10, 15, 30, 25}, {1, 30, 25, 10, 15}, {1, 15, 10, 25, 30}, {1, 25, 30, 15, 10}, // shallow / steep
        {3, 10, 20, 30, 20}, {3, 30, 20, 10, 20}, {3, 20, 10, 20, 30}, {3, 20, 30, 20, 10}, // wide pens
        {2, 10, 20, 30, 20}, {2, 30, 20, 10, 20}, {2, 20, 10, 20, 30}, {2, 20, 30, 20, 10},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << "width " << t.width << " (" << t.x0 << "," << t.y0 << ")->("
                                        << t.x1 << "," << t.y1 << ")");
        Canvas c(40, 40);
        HPEN pen = CreatePen(PS_SOLID, t.width, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(c.dc, pen);
        MoveToEx(c.dc, t.x0, t.y0, nullptr);
        LineTo(c.dc, t.x1, t.y1);
        // The direction as −1, 0 or 1 per axis. For (30, 20) to (10, 20) it is (−1, 0), so the
        // pixel behind the start is (31, 20) and the last one drawn is (11, 20).
        int sx = (t.x1 > t.x0) - (t.x1 < t.x0), sy = (t.y1 > t.y0) - (t.y1 < t.y0);
        EXPECT_EQ(c.Pixel(t.x0, t.y0), 0u) << "start pixel";
        EXPECT_EQ(c.Pixel(t.x1, t.y1), 0xFFFFFFu) << "end pixel";
        EXPECT_EQ(c.Pixel(t.x0 - sx, t.y0 - sy), 0xFFFFFFu) << "pixel behind the start";
        // One sign step back from the end lies on the line only for axis and 45-degree lines. On
        // (10, 15) to (30, 25) the line passes x = 29 at y = 24.5, so rounding decides the row.
        if (t.x0 == t.x1 || t.y0 == t.y1 || std::abs(t.x1 - t.x0) == std::abs(t.y1 - t.y0)) {
            EXPECT_EQ(c.Pixel(t.x1 - sx, t.y1 - sy), 0u) << "last pixel before the end";
        }
        if (t.width == 1) {
            // One pixel per step along the longer axis, no gaps and no doubling.
            int inked = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    inked += c.Pixel(x, y) == 0;
            EXPECT_EQ(inked, std::max(std::abs(t.x1 - t.x0), std::abs(t.y1 - t.y0)));
        }
        SelectObject(c.dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiDraw, XorRegionClipsOutTheOverlap) {
    Canvas c(60, 60);
    HRGN a = CreateRectRgn(0, 0, 40, 40);
    HRGN b = CreateRectRgn(20, 20, 60, 60);
    // CombineRgn writes into an existing region, so the target is created empty first and its
    // shape then replaced.
    HRGN x = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(x, a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(x, 5, 5));
    EXPECT_FALSE(PtInRegion(x, 30, 30));
    EXPECT_TRUE(PtInRegion(x, 50, 50));
    Rect box;
    GetRgnBox(x, &box);
    EXPECT_EQ(box.right, 60);
    HRGN y = CreateRectRgn(0, 0, 0, 0);
    // The overlap is the single square from 20 to 40, hence a simple region, while the XOR above
    // leaves two L-shaped parts.
    EXPECT_EQ(CombineRgn(y, a, b, RGN_AND), SIMPLEREGION);
    EXPECT_EQ(CombineRgn(y, a, a, RGN_DIFF), NULLREGION);

    SelectClipRgn(c.dc, x);
    HBRUSH black = CreateSolidBrush(0);
    Rect all{0, 0, 60, 60};
    FillRect(c.dc, &all, black);
    EXPECT_EQ(c.Pixel(5, 5), 0u);
    EXPECT_EQ(c.Pixel(30, 30), 0xFFFFFFu);
    // A null region lifts the clip. The same fill now reaches the overlap, which shows that the
    // clip alone had kept it white.
    SelectClipRgn(c.dc, nullptr);
    FillRect(c.dc, &all, black);
    EXPECT_EQ(c.Pixel(30, 30), 0u);
    for (HGDIOBJ o : {HGDIOBJ(a), HGDIOBJ(b), HGDIOBJ(x), HGDIOBJ(y), HGDIOBJ(black)})
        DeleteObject(o);
}

TEST(GdiDraw, BitBltCopiesAndAnds) {
    Canvas dst(20, 10), src(20, 10);
    HBRUSH blue = CreateSolidBrush(RGB(0x20, 0x40, 0xF0));
    Rect left{0, 0, 10, 10};
    FillRect(src.dc, &left, blue); // src: blue left half, white right half
    Rect all{0, 0, 20, 10};
    HBRUSH grey = CreateSolidBrush(RGB(0x80, 0xC0, 0x0F));
    FillRect(dst.dc, &all, grey);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 20, 10, src.dc, 0, 0, SRCAND));
    // Channel by channel 0x80 & 0x20 = 0, 0xC0 & 0x40 = 0x40 and 0x0F & 0xF0 = 0, so the result is
    // 0x004000, unlike either source or destination.
    EXPECT_EQ(dst.Pixel(2, 2), (0x80u & 0x20) << 16 | (0xC0u & 0x40) << 8 | (0x0Fu & 0xF0));
    EXPECT_EQ(dst.Pixel(15, 2), 0x80C00Fu); // white keeps the destination
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 20, 10, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Pixel(2, 2), 0x2040F0u);
    EXPECT_EQ(dst.Pixel(15, 2), 0xFFFFFFu);
    DeleteObject(blue);
    DeleteObject(grey);
}

TEST(GdiPlus, HalfTransparentFillAndMissingImage) {
    Canvas c(10, 10);
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(c.dc, &g), Ok);
    GpSolidFill* brush = nullptr;
    // The colour is ARGB with the alpha in the top byte, 0x80 of 0xFF, and not the order RGB()
    // builds.
    GdipCreateSolidFill(0x80FF0000u, &brush);
    GdipFillRectangleI(g, brush, 0, 0, 5, 5);
    uint32_t p = c.Pixel(1, 1);
    EXPECT_EQ(p >> 16, 0xFFu);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x7F, 1); // 128/255 of red over white
    EXPECT_EQ(c.Pixel(6, 6), 0xFFFFFFu);
    GpImage* image = nullptr;
    EXPECT_EQ(GdipLoadImageFromFile(u"/nonexistent/x.png", &image), FileNotFound);
    // Starts at 1 so that the zero checked below must have been written by the call, even though
    // no image was loaded.
    uint32_t w = 1;
    GdipGetImageWidth(image, &w);
    EXPECT_EQ(w, 0u);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(g);
}

TEST(GdiPrinter, PdfPagesAtThePrinterResolution) {
    std::string path = testing::TempDir() + "/gdi_printer_test.pdf";
    HDC dc = CreatePdfDC(path, 595.0, 842.0, 600);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    // 595 × 600 / 72 = 4958.3, rounded down.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4958); // 595 pt at 600 dpi
    HFONT f = MakeFont(u"IPAMincho", -100);
    SelectObject(dc, f);
    EXPECT_TRUE(TextOutW(dc, 600, 600, u"縦書き", 3));
    // No StartPage came before this, so the DC has its first page open from creation; the
    // StartPage that follows opens the second.
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(StartPage(dc), 1);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(EndDoc(dc), 1);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteDC(dc);
    DeleteObject(f);
    std::ifstream in(path, std::ios::binary);
    // Five zero characters: if the file is missing or too short, the comparison with the PDF
    // signature fails.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    std::remove(path.c_str());
    EXPECT_EQ(CreatePdfDC(path, -1, 10, 600), nullptr);
}

TEST(GdiObjects, BadHandlesAndArgumentsFailCleanly) {
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 10), nullptr);
    // Ten thousand million pixels, some 40 GB at four bytes each, have to be refused with a null
    // handle.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 100000), nullptr);
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_FALSE(GetTextMetricsW(nullptr, nullptr));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))); // stock objects stay
    EXPECT_NE(GetStockObject(BLACK_PEN), nullptr);
    // A font deleted while selected lives until it is deselected.
    Canvas c(4, 4);
    HFONT f = MakeFont(u"IPAMincho", -16);
    SelectObject(c.dc, f);
    EXPECT_TRUE(DeleteObject(f));
    TextMetricW tm;
    EXPECT_TRUE(GetTextMetricsW(c.dc, &tm));
    // The same ascent as in the metrics table for em 16, so the deleted font is still the one in
    // use and not a substitute.
    EXPECT_EQ(tm.tmAscent, 14);
}

} // namespace
