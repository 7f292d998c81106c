// DirectWrite: factory versions, the font collection, GDI interop, the text analyzer's analyses, glyph
// shaping with cluster maps, placements, orientation transforms and colour translation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/dwrite/dwrite.h"

namespace {

using namespace platform;
using namespace platform::dwrite;

// Holds the reported version for one scope. Afterwards the variable is gone, which puts the
// platform back on its default of 10.0, the version the other tests here depend on.
struct WinVer {
    explicit WinVer(const char* v) { setenv("REKTA_WINVER", v, 1); }
    ~WinVer() { unsetenv("REKTA_WINVER"); }
};

// Checks with EXPECT because gtest's ASSERT macros return without a value and so cannot be used in
// a function that returns one. On failure the caller gets whatever pointer the call left.
ComPtr<IDWriteFactory> Factory() {
    ComPtr<IDWriteFactory> f;
    EXPECT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, IDWriteFactory::kIid,
                                  reinterpret_cast<IUnknown**>(f.Put())),
              S_OK);
    return f;
}

// Walks from family name to collection index, family, regular font and face. The family has to be
// installed: the check on exists reports a missing one by name but does not stop the walk. The
// returned face is owned by the caller, while the collection, family and font are released here.
ComPtr<IDWriteFontFace> FaceOf(IDWriteFactory* factory, const char16_t* family) {
    ComPtr<IDWriteFontCollection> coll;
    factory->GetSystemFontCollection(coll.Put(), 0);
    uint32_t index = 0;
    BOOL exists = 0;
    coll->FindFamilyName(family, &index, &exists);
    EXPECT_TRUE(exists) << Utf16ToUtf8(family);
    ComPtr<IDWriteFontFamily> fam;
    coll->GetFontFamily(index, fam.Put());
    ComPtr<IDWriteFont> font;
    fam->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                              font.Put());
    ComPtr<IDWriteFontFace> face;
    font->CreateFontFace(face.Put());
    return face;
}

// Source and sink over one text, recording what the analyzer reports per text position.
class Analysis final : public IDWriteTextAnalysisSource1, public IDWriteTextAnalysisSink1 {
public:
    // The result vectors have one entry per UTF-16 unit. Level 99, angle 180 and sideways -1 are
    // values these tests do not expect from the analyzer, so a position it never reports makes a
    // check fail, where a 0 could pass by accident.
    explicit Analysis(std::u16string text,
                      DWRITE_READING_DIRECTION dir = DWRITE_READING_DIRECTION_LEFT_TO_RIGHT)
        : text_(std::move(text)), dir_(dir), breaks(text_.size()), script(text_.size()),
          level(text_.size(), 99), angle(text_.size(), DWRITE_GLYPH_ORIENTATION_ANGLE_180_DEGREES),
          sideways(text_.size(), -1) {}
    // The tests hand this object to the analyzer as source and sink directly, so it offers no
    // other interface. The output is still cleared, as COM requires of a failed query.
    HRESULT QueryInterface(const Guid&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on a test's stack and its scope ends it, so the count is a constant and
    // Release deletes nothing.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // A null pointer with length 0 marks the end of the text. With 11 units, position 9 yields the
    // last 2, and position 11 yields the end mark. The short pieces force the analyzer to ask
    // repeatedly instead of taking the first answer for the whole text.
    HRESULT GetTextAtPosition(uint32_t pos, const char16_t** text, uint32_t* len) override {
        // Hands the text out in pieces of at most three units, as a source may.
        *text = pos < text_.size() ? text_.data() + pos : nullptr;
        *len = pos < text_.size() ? std::min<uint32_t>(3, uint32_t(text_.size()) - pos) : 0;
        return S_OK;
    }
    // Hands out everything before the position in one block that starts at the beginning of the
    // text; position 0 has nothing before it and gives null.
    HRESULT GetTextBeforePosition(uint32_t pos, const char16_t** text, uint32_t* len) override {
        *text = pos > 0 && pos <= text_.size() ? text_.data() : nullptr;
        *len = pos <= text_.size() ? pos : 0;
        return S_OK;
    }
    DWRITE_READING_DIRECTION GetParagraphReadingDirection() override { return dir_; }
    // One locale covers the text, so the length is all that remains. The position must not exceed
    // the text length, or the unsigned subtraction would wrap; the two methods below share this
    // rule.
    HRESULT GetLocaleName(uint32_t pos, uint32_t* len, const char16_t** locale) override {
        *len = uint32_t(text_.size()) - pos;
        *locale = u"ja-jp";
        return S_OK;
    }
    HRESULT GetNumberSubstitution(uint32_t pos, uint32_t* len, IDWriteNumberSubstitution** sub) override {
        *len = uint32_t(text_.size()) - pos;
        *sub = nullptr;
        return S_OK;
    }
    // The default orientation leaves the choice between upright and turned to each character's own
    // properties, which is what the vertical test examines.
    HRESULT GetVerticalGlyphOrientation(uint32_t pos, uint32_t* len, DWRITE_VERTICAL_GLYPH_ORIENTATION* o,
                                        uint8_t* bidi) override {
        *len = uint32_t(text_.size()) - pos;
        *o = DWRITE_VERTICAL_GLYPH_ORIENTATION_DEFAULT;
        *bidi = 0;
        return S_OK;
    }
    // Reports arrive as runs; copying the run's value to every position lets the tests look
    // results up by text index, however the analyzer splits its runs.
    HRESULT SetScriptAnalysis(uint32_t pos, uint32_t len, const DWRITE_SCRIPT_ANALYSIS* s) override {
        for (uint32_t i = pos; i < pos + len; ++i)
            script[i] = *s;
        ++scriptRuns;
        return S_OK;
    }
    // Unlike the run-based reports, this one brings an array with an entry per position. It is
    // indexed from 0, so pos is added only on the storing side.
    HRESULT SetLineBreakpoints(uint32_t pos, uint32_t len, const DWRITE_LINE_BREAKPOINT* bp) override {
        for (uint32_t i = 0; i < len; ++i)
            breaks[pos + i] = bp[i];
        return S_OK;
    }
    // Only the resolved level is kept, since that is the one that gives the final direction: even
    // is left to right, odd is right to left.
    HRESULT SetBidiLevel(uint32_t pos, uint32_t len, uint8_t, uint8_t resolved) override {
        for (uint32_t i = pos; i < pos + len; ++i)
            level[i] = resolved;
        return S_OK;
    }
    HRESULT SetNumberSubstitution(uint32_t, uint32_t, IDWriteNumberSubstitution*) override { return S_OK; }
    HRESULT SetGlyphOrientation(uint32_t pos, uint32_t len, DWRITE_GLYPH_ORIENTATION_ANGLE a, uint8_t,
                                BOOL side, BOOL) override {
        // The sideways flag goes into an int vector so that 0 and 1 stay distinct from the initial
        // -1.
        for (uint32_t i = pos; i < pos + len; ++i)
            angle[i] = a, sideways[i] = side;
        return S_OK;
    }
    uint32_t size() const { return uint32_t(text_.size()); }

    // Must stay declared before the vectors: members are initialised in declaration order, and the
    // vectors take their sizes from this text after it has been moved in.
    std::u16string text_;
    DWRITE_READING_DIRECTION dir_;
    std::vector<DWRITE_LINE_BREAKPOINT> breaks;
    std::vector<DWRITE_SCRIPT_ANALYSIS> script;
    std::vector<uint8_t> level;
    std::vector<DWRITE_GLYPH_ORIENTATION_ANGLE> angle;
    std::vector<int> sideways;
    int scriptRuns = 0;
};

// The factory hands out the base interface; the vertical orientation methods belong to version 1,
// which has to be queried for.
ComPtr<IDWriteTextAnalyzer1> Analyzer(IDWriteFactory* f) {
    ComPtr<IDWriteTextAnalyzer> a;
    EXPECT_EQ(f->CreateTextAnalyzer(a.Put()), S_OK);
    ComPtr<IDWriteTextAnalyzer1> a1;
    EXPECT_EQ(a.As(&a1), S_OK);
    return a1;
}

TEST(DWriteFactory, OffersTheInterfaceVersionsOfTheReportedSystem) {
    // The version 2 interface is expected from 6.3 on and version 4 only from 10.0, so the three
    // rows cover both sides of each boundary.
    struct Case {
        const char* version;
        bool v2, v4;
    } cases[] = {{"10.0", true, true}, {"6.3", true, false}, {"6.1", false, false}};
    for (const Case& c : cases) {
        // Set before the factory is created and removed at the end of the pass, so creation and
        // both queries see the same version.
        WinVer v(c.version);
        ComPtr<IUnknown> f;
        ASSERT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, IDWriteFactory::kIid, f.Put()), S_OK);
        ComPtr<IDWriteFactory2> f2;
        ComPtr<IDWriteFactory4> f4;
        EXPECT_EQ(f.As(&f2) == S_OK, c.v2) << c.version;
        EXPECT_EQ(f.As(&f4) == S_OK, c.v4) << c.version;
        // A refused query must also leave the pointer empty, as callers may test the pointer
        // instead of the result.
        EXPECT_EQ(!!f4, c.v4);
    }
}

TEST(DWriteFonts, CollectionFindsFamiliesAndAliases) {
    auto f = Factory();
    ComPtr<IDWriteFontCollection> coll;
    ASSERT_EQ(f->GetSystemFontCollection(coll.Put(), 0), S_OK);
    EXPECT_GT(coll->GetFontFamilyCount(), 5u);
    uint32_t a = 0, b = 0, c = 0;
    // ec starts as true and the other two as false, so each expected answer has to be written by
    // the call.
    BOOL ea = 0, eb = 0, ec = 1;
    // The lower-case spelling and the full-width Japanese name must both lead to the same family
    // index: lookup ignores case and knows aliases.
    coll->FindFamilyName(u"ipamincho", &a, &ea);
    coll->FindFamilyName(u"ＭＳ 明朝", &b, &eb);
    coll->FindFamilyName(u"No Such Family", &c, &ec);
    EXPECT_TRUE(ea);
    EXPECT_TRUE(eb);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(ec);
    EXPECT_EQ(c, UINT32_MAX);
    // The first family, which a layout takes for an unknown name, is a Japanese one.
    ComPtr<IDWriteFontFamily> first;
    ASSERT_EQ(coll->GetFontFamily(0, first.Put()), S_OK);
    ComPtr<IDWriteFont> firstFont;
    first->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                DWRITE_FONT_STYLE_NORMAL, firstFont.Put());
    BOOL kana = 0;
    firstFont->HasCharacter(U'あ', &kana);
    EXPECT_TRUE(kana);

    // GDI interop: the face GDI would use, with the family's first name and a simulated bold weight.
    ComPtr<IDWriteGdiInterop> interop;
    f->GetGdiInterop(interop.Put());
    LogFontW lf{};
    // In a LOGFONT a negative height gives the em size, here 24, while a positive one would give
    // the cell height.
    lf.lfHeight = -24;
    lf.lfWeight = 700;
    CopyToFixed(lf.lfFaceName, u"ＭＳ 明朝");
    ComPtr<IDWriteFont> font;
    ASSERT_EQ(interop->CreateFontFromLOGFONT(&lf, font.Put()), S_OK);
    EXPECT_EQ(font->GetWeight(), 700);
    ComPtr<IDWriteFontFamily> fam;
    font->GetFontFamily(fam.Put());
    ComPtr<IDWriteLocalizedStrings> names;
    fam->GetFamilyNames(names.Put());
    char16_t name[100];
    ASSERT_EQ(names->GetString(0, name, 100), S_OK);
    // The font was requested by its alias, but the family reports the name of the installed font.
    EXPECT_EQ(std::u16string(name), u"IPAMincho");
    // "IPAMincho" needs nine units and a terminator, so room for three is refused with an error
    // rather than a shortened name.
    EXPECT_EQ(names->GetString(0, name, 3), E_NOT_SUFFICIENT_BUFFER);
    BOOL has = 0;
    font->HasCharacter(U'あ', &has);
    EXPECT_TRUE(has);
    // HasCharacter answers for this font alone and takes no other font into account.
    font->HasCharacter(U'😀', &has);
    EXPECT_FALSE(has);
    DWRITE_FONT_METRICS m;
    font->GetMetrics(&m);
    // Metrics are in design units: ascent and descent add up to 2257 of 2048 per em, so at 32
    // pixels a line takes about 35.3.
    EXPECT_EQ(m.designUnitsPerEm, 2048);
    EXPECT_EQ(m.ascent, 1802);
    EXPECT_EQ(m.descent, 455);

    ComPtr<IDWriteTextFormat> format;
    ASSERT_EQ(f->CreateTextFormat(u"ＭＳ 明朝", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                  DWRITE_FONT_STRETCH_NORMAL, 14.0f, u"ja-jp", format.Put()),
              S_OK);
    EXPECT_EQ(format->SetReadingDirection(DWRITE_READING_DIRECTION_TOP_TO_BOTTOM), S_OK);
    EXPECT_EQ(format->SetFlowDirection(DWRITE_FLOW_DIRECTION_RIGHT_TO_LEFT), S_OK);
    // A value outside the enumeration is refused, and the direction set before stays in place, as
    // the next check shows.
    EXPECT_EQ(format->SetReadingDirection(static_cast<DWRITE_READING_DIRECTION>(9)), E_INVALIDARG);
    EXPECT_EQ(format->GetReadingDirection(), DWRITE_READING_DIRECTION_TOP_TO_BOTTOM);
    EXPECT_EQ(format->GetFontSize(), 14.0f);
    char16_t locale[85];
    format->GetLocaleName(locale, 85);
    EXPECT_EQ(std::u16string(locale), u"ja-jp");

    ComPtr<IDWriteRenderingParams> params;
    EXPECT_EQ(f->CreateCustomRenderingParams(1.8f, 0.5f, 1.0f, DWRITE_PIXEL_GEOMETRY_RGB,
                                             DWRITE_RENDERING_MODE_NATURAL_SYMMETRIC, params.Put()),
              S_OK);
    EXPECT_EQ(params->GetRenderingMode(), DWRITE_RENDERING_MODE_NATURAL_SYMMETRIC);
    // A gamma of 0 is invalid, although the same contrast and ClearType level were accepted above.
    EXPECT_EQ(f->CreateCustomRenderingParams(0.0f, 0.5f, 1.0f, DWRITE_PIXEL_GEOMETRY_RGB,
                                             DWRITE_RENDERING_MODE_DEFAULT, params.Put()),
              E_INVALIDARG);
}

TEST(DWriteAnalyzer, LineBreaksBidiAndScripts) {
    auto f = Factory();
    auto a = Analyzer(f.Get());
    // Positions: kanji at 0 to 2, the space at 3, "abc" at 4 to 6, the line feed at 7 and Hebrew
    // at 8 to 10. The same object serves as source and sink.
    Analysis t(u"日本語 abc\nאבג");
    ASSERT_EQ(a->AnalyzeLineBreakpoints(&t, 0, t.size(), &t), S_OK);
    ASSERT_EQ(a->AnalyzeBidi(&t, 0, t.size(), &t), S_OK);
    ASSERT_EQ(a->AnalyzeScript(&t, 0, t.size(), &t), S_OK);
    EXPECT_EQ(t.breaks[0].breakConditionAfter, DWRITE_BREAK_CONDITION_CAN_BREAK);     // between kanji
    EXPECT_EQ(t.breaks[4].breakConditionAfter, DWRITE_BREAK_CONDITION_MAY_NOT_BREAK); // inside "abc"
    EXPECT_TRUE(t.breaks[3].isWhitespace);
    EXPECT_FALSE(t.breaks[4].isWhitespace);
    EXPECT_EQ(t.breaks[7].breakConditionAfter, DWRITE_BREAK_CONDITION_MUST_BREAK); // after the line feed
    // The condition after one unit and the condition before the next describe the same gap, so the
    // two entries must agree.
    EXPECT_EQ(t.breaks[5].breakConditionBefore, t.breaks[4].breakConditionAfter);
    EXPECT_EQ(t.level[0], 0);
    EXPECT_EQ(t.level[9], 1); // Hebrew
    // Script numbers are compared only with each other, so the test does not depend on how they
    // are assigned.
    EXPECT_NE(t.script[0].script, t.script[4].script);
    EXPECT_EQ(t.script[7].shapes, DWRITE_SCRIPT_SHAPES_NO_VISUAL); // the line feed draws nothing
    EXPECT_EQ(t.script[0].shapes, DWRITE_SCRIPT_SHAPES_DEFAULT);
}

TEST(DWriteAnalyzer, VerticalOrientationStandsCjkUprightAndTurnsLatin) {
    auto f = Factory();
    auto a = Analyzer(f.Get());
    Analysis t(u"日本語。ーLinux😀");
    ASSERT_EQ(a->AnalyzeVerticalGlyphOrientation(&t, 0, t.size(), &t), S_OK);
    for (uint32_t i = 0; i < t.size(); ++i) {
        // "Linux" occupies units 5 to 9. The emoji takes units 10 and 11, and both halves of its
        // pair must be reported upright.
        bool latin = i >= 5 && i < 10;
        SCOPED_TRACE(i);
        EXPECT_EQ(t.angle[i], latin ? DWRITE_GLYPH_ORIENTATION_ANGLE_90_DEGREES
                                    : DWRITE_GLYPH_ORIENTATION_ANGLE_0_DEGREES);
        EXPECT_EQ(t.sideways[i], latin ? 0 : 1); // upright glyphs stand on their side of the turned line
    }
    // The transforms these give: CJK and Latin both along the downward line, and identity horizontally.
    DWRITE_MATRIX cjk, latin, horizontal, rotated;
    a->GetGlyphOrientationTransform(DWRITE_GLYPH_ORIENTATION_ANGLE_0_DEGREES, 1, &cjk);
    a->GetGlyphOrientationTransform(DWRITE_GLYPH_ORIENTATION_ANGLE_90_DEGREES, 0, &latin);
    a->GetGlyphOrientationTransform(DWRITE_GLYPH_ORIENTATION_ANGLE_0_DEGREES, 0, &horizontal);
    // Sideways adds a quarter turn to the angle: 0 with sideways and 90 without both give 90
    // degrees, while 90 with sideways gives 180, which negates both axes.
    a->GetGlyphOrientationTransform(DWRITE_GLYPH_ORIENTATION_ANGLE_90_DEGREES, 1, &rotated);
    // Exact float comparison works because the expected entries are only 0, 1 and -1. The offsets
    // must be zero too, as these transforms turn without moving.
    auto is = [](const DWRITE_MATRIX& m, float a, float b, float c, float d) {
        return m.m11 == a && m.m12 == b && m.m21 == c && m.m22 == d && m.dx == 0 && m.dy == 0;
    };
    EXPECT_TRUE(is(cjk, 0, 1, -1, 0)); // a quarter turn clockwise: +x runs down
    EXPECT_TRUE(is(latin, 0, 1, -1, 0));
    EXPECT_TRUE(is(horizontal, 1, 0, 0, 1));
    EXPECT_TRUE(is(rotated, -1, 0, 0, -1));
}

struct Shaped {
    HRESULT hr;
    std::vector<uint16_t> clusters;
    std::vector<uint16_t> glyphs;
};

// Shapes a text with room for max glyphs. The cluster map has one entry per UTF-16 unit, the index
// of the first glyph of that unit's cluster. The shaping properties are needed for the call but
// are not returned.
Shaped Shape(IDWriteTextAnalyzer* a, IDWriteFontFace* face, const std::u16string& text, uint32_t max,
             BOOL sideways = 0) {
    Shaped s;
    s.clusters.resize(text.size());
    s.glyphs.resize(max);
    std::vector<DWRITE_SHAPING_TEXT_PROPERTIES> tp(text.size());
    std::vector<DWRITE_SHAPING_GLYPH_PROPERTIES> gp(max);
    uint32_t n = 0;
    s.hr =
        a->GetGlyphs(text.data(), uint32_t(text.size()), face, sideways, 0, nullptr, u"ja-jp", nullptr,
                     nullptr, nullptr, 0, max, s.clusters.data(), tp.data(), s.glyphs.data(), gp.data(), &n);
    // Trims the buffer to the glyphs actually produced. After a failure the list is empty, so
    // leftover buffer contents cannot pass for a result.
    s.glyphs.resize(SUCCEEDED(s.hr) ? n : 0);
    return s;
}

TEST(DWriteAnalyzer, ClusterMapsOfLigaturesSelectorsAndJoinedEmoji) {
    auto f = Factory();
    auto a = Analyzer(f.Get());
    // These locals keep the faces alive, since the table below holds only raw pointers.
    auto serif = FaceOf(f.Get(), u"DejaVu Serif");
    auto mincho = FaceOf(f.Get(), u"IPAMincho");
    auto emoji = FaceOf(f.Get(), u"Noto Color Emoji");
    auto notoSerif = FaceOf(f.Get(), u"Noto Serif CJK JP");
    // U+E0100 takes two units, so 葛, the selector and あ make four. A face that knows the selector
    // merges it into one glyph, and あ is glyph 1. A face that lacks it adds a glyph for the
    // selector, but that glyph stays in the first cluster and あ becomes glyph 2.
    struct Case {
        const char* name;
        IDWriteFontFace* face;
        std::u16string text;
        size_t glyphs;
        std::vector<uint16_t> clusters;
    } cases[] = {
        {"fi ligature", serif.Get(), u"fi", 1, {0, 0}},
        {"fi then x", serif.Get(), u"fix", 2, {0, 0, 1}},
        {"base + U+E0100", notoSerif.Get(), u"葛\U000E0100あ", 2, {0, 0, 0, 1}},
        {"selector the face lacks", mincho.Get(), u"葛\U000E0100あ", 3, {0, 0, 0, 2}},
        {"man ZWJ staff of aesculapius", emoji.Get(), u"\U0001F468\u200D\u2695\uFE0F", 1, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Shaped s = Shape(a.Get(), c.face, c.text, 64);
        SCOPED_TRACE(c.name);
        ASSERT_EQ(s.hr, S_OK);
        EXPECT_EQ(s.glyphs.size(), c.glyphs);
        EXPECT_EQ(s.clusters, c.clusters);
    }
    // A short glyph buffer asks for a retry, which then succeeds.
    EXPECT_EQ(Shape(a.Get(), mincho.Get(), u"日本語", 2).hr, E_NOT_SUFFICIENT_BUFFER);
    // A buffer of exactly the needed size is enough; no spare room is required.
    EXPECT_EQ(Shape(a.Get(), mincho.Get(), u"日本語", 3).glyphs.size(), 3u);
}

TEST(DWriteAnalyzer, VerticalShapingGivesVerticalFormsAndAdvances) {
    auto f = Factory();
    auto a = Analyzer(f.Get());
    auto mincho = FaceOf(f.Get(), u"IPAMincho");
    const std::u16string text = u"日。ー";
    uint32_t cps[3] = {U'日', U'。', U'ー'};
    uint16_t nominal[3];
    // The plain character lookup gives the horizontal glyphs, against which the vertically shaped
    // ones are compared.
    mincho->GetGlyphIndices(cps, 3, nominal);
    Shaped v = Shape(a.Get(), mincho.Get(), text, 16, 1);
    ASSERT_EQ(v.glyphs.size(), 3u);
    EXPECT_EQ(v.glyphs[0], nominal[0]); // kanji have no vertical form
    EXPECT_NE(v.glyphs[1], nominal[1]);
    EXPECT_NE(v.glyphs[2], nominal[2]);
    std::vector<float> adv(3);
    // Shape does not return its property arrays, so placement gets zeroed ones together with the
    // cluster map and glyph ids from shaping.
    std::vector<DWRITE_GLYPH_OFFSET> off(3);
    std::vector<DWRITE_SHAPING_TEXT_PROPERTIES> tp(3);
    std::vector<DWRITE_SHAPING_GLYPH_PROPERTIES> gp(3);
    ASSERT_EQ(a->GetGlyphPlacements(text.data(), v.clusters.data(), tp.data(), 3, v.glyphs.data(), gp.data(),
                                    3, mincho.Get(), 32.0f, 1, 0, nullptr, u"ja-jp", nullptr, nullptr, 0,
                                    adv.data(), off.data()),
              S_OK);
    for (float x : adv)
        EXPECT_FLOAT_EQ(x, 32.0f); // one em down the column
    // Horizontally, shaping kerns: "AV" in DejaVu Serif is narrower than its two advances.
    auto serif = FaceOf(f.Get(), u"DejaVu Serif");
    Shaped h = Shape(a.Get(), serif.Get(), u"AV", 8);
    // An em size of 2048 yields advances on the scale of the font's design units, so they can be
    // compared with the unkerned design advances below. Only the first two entries of adv are
    // rewritten; the third keeps its value from the vertical run.
    ASSERT_EQ(a->GetGlyphPlacements(u"AV", h.clusters.data(), tp.data(), 2, h.glyphs.data(), gp.data(), 2,
                                    serif.Get(), 2048.0f, 0, 0, nullptr, u"ja-jp", nullptr, nullptr, 0,
                                    adv.data(), off.data()),
              S_OK);
    int32_t design[2];
    serif->GetDesignGlyphAdvances(2, h.glyphs.data(), design, 0);
    EXPECT_LT(adv[0] + adv[1], float(design[0] + design[1]));
}

// The run borrows the face and the glyph vector, so both must outlive it; passing a temporary
// vector would leave a dangling pointer.
DWRITE_GLYPH_RUN RunOf(IDWriteFontFace* face, const std::vector<uint16_t>& glyphs) {
    return {face, 32.0f, uint32_t(glyphs.size()), glyphs.data(), nullptr, nullptr, 0, 0};
}

TEST(DWriteColor, BitmapEmojiGivesAPngLayerOnTheNewestPathOnly) {
    auto f = Factory();
    ComPtr<IDWriteFactory4> f4;
    ASSERT_EQ(f.As(&f4), S_OK);
    auto a = Analyzer(f.Get());
    auto emoji = FaceOf(f.Get(), u"Noto Color Emoji");
    auto mincho = FaceOf(f.Get(), u"IPAMincho");
    Shaped e = Shape(a.Get(), emoji.Get(), u"😀😀", 8);
    ASSERT_EQ(e.glyphs.size(), 2u);
    DWRITE_GLYPH_RUN run = RunOf(emoji.Get(), e.glyphs);
    ComPtr<IDWriteColorGlyphRunEnumerator1> layers;
    ASSERT_EQ(f4->TranslateColorGlyphRun({10, 20}, &run, nullptr,
                                         static_cast<DWRITE_GLYPH_IMAGE_FORMATS>(0xFF),
                                         DWRITE_MEASURING_MODE_NATURAL, nullptr, 0, layers.Put()),
              S_OK);
    BOOL has = 0;
    // The enumerator starts before the first layer, so MoveNext has to succeed before
    // GetCurrentRun may be called.
    ASSERT_EQ(layers->MoveNext(&has), S_OK);
    ASSERT_TRUE(has);
    // The layer is borrowed from the enumerator, so it is examined before moving on.
    const DWRITE_COLOR_GLYPH_RUN1* layer = nullptr;
    ASSERT_EQ(layers->GetCurrentRun(&layer), S_OK);
    EXPECT_EQ(layer->glyphImageFormat, DWRITE_GLYPH_IMAGE_FORMATS_PNG);
    // Both emoji share a single layer, and the next MoveNext finds no other. The origin passed in
    // comes back unchanged.
    EXPECT_EQ(layer->glyphRun.glyphCount, 2u);
    EXPECT_EQ(layer->baselineOriginX, 10.0f);
    EXPECT_EQ(layer->baselineOriginY, 20.0f);
    layers->MoveNext(&has);
    EXPECT_FALSE(has);

    // The Windows 8.1 form knows COLR layers only: a bitmap emoji has no colour there.
    ComPtr<IDWriteColorGlyphRunEnumerator> old;
    EXPECT_EQ(f4->TranslateColorGlyphRun(10, 20, &run, nullptr, DWRITE_MEASURING_MODE_NATURAL, nullptr, 0,
                                         old.Put()),
              DWRITE_E_NOCOLOR);
    // A face without colour glyphs has none on either path.
    Shaped m = Shape(a.Get(), mincho.Get(), u"日本", 8);
    DWRITE_GLYPH_RUN plain = RunOf(mincho.Get(), m.glyphs);
    EXPECT_EQ(f4->TranslateColorGlyphRun({0, 0}, &plain, nullptr,
                                         static_cast<DWRITE_GLYPH_IMAGE_FORMATS>(0xFF),
                                         DWRITE_MEASURING_MODE_NATURAL, nullptr, 0, layers.Put()),
              DWRITE_E_NOCOLOR);
    // The pointer still held the emoji's enumerator before this call. It must be empty after the
    // failure, or a caller could draw those layers for the wrong text.
    EXPECT_FALSE(layers);
}

} // namespace
