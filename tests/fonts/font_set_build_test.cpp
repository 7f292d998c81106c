// The GDI and DirectWrite builds of a font set and its size steps.
#include <gtest/gtest.h>

#include <string>

#include "fonts/dwrite_font_set.h"
#include "fonts/font_set.h"
#include "fonts/gdi_font_set.h"
#include "fonts/size_steps.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi_internal.h"
#include "support/font_set_fixture.h"

namespace fonts {
namespace {

using testing::FontSetFixture;
using testing::kFixedFace;
using testing::kVerticalFixedFace;
using testing::LogFontOf;

// A full build of either kind fills these variants for a vertical face and leaves them empty for a
// horizontal one.
constexpr FontSetVariant kVerticalOnly[] = {Rotated, Upright, UprightRate5, SubUpright, UprightItalic};

bool IsVerticalOnly(int v) {
    for (FontSetVariant x : kVerticalOnly) {
        if (x == v) return true;
    }
    return false;
}

// A negative lfHeight gives the em height in pixels, a positive one the cell height. A value of
// -14 therefore means an em of 14 pixels.
int32_t HeightOf(const FontSet& set, FontSetVariant v) {
    return LogFontOf(set.gdiFonts[v]).lfHeight;
}

TEST(GdiFontSetTest, HeightsOfTheVariants) {
    FontSetFixture f;
    const FontSet& set = f.Add(kFixedFace, false);
    // The default size is 10.5 points, and 10.5 × 96 / 72 = 14 pixels.
    EXPECT_EQ(set.logFont.lfHeight, -14);
    EXPECT_EQ(HeightOf(set, Base), -14);
    EXPECT_EQ(HeightOf(set, MainRate3), -8);
    EXPECT_EQ(HeightOf(set, MainRate4), -11);
    EXPECT_EQ(HeightOf(set, Dotmark), -7);
    EXPECT_EQ(HeightOf(set, OdoriziRate3), -8);
    EXPECT_EQ(LogFontOf(set.gdiFonts[MainRate3]).lfWeight, 400);
    EXPECT_EQ(LogFontOf(set.gdiFonts[Italic]).lfItalic, 1);
    EXPECT_EQ(LogFontOf(set.gdiFonts[ItalicRate5]).lfItalic, 1);
    // The italic variants must not leave their flag behind in the set's own logFont.
    EXPECT_EQ(set.logFont.lfItalic, 0);
    for (int v = 0; v < kFontSetVariantCount; ++v) {
        EXPECT_EQ(set.gdiFonts[v] == nullptr, IsVerticalOnly(v)) << v;
    }

    settings::SetConversionDpi(f.sc, 120, 120);
    FontSet& at120 = f.Add(kFixedFace, false);
    // 10.5 × 120 / 72 = 17.5, which becomes a whole height of 18.
    EXPECT_EQ(at120.logFont.lfHeight, -18);

    BuildGdiFontSet(at120, f.dc.get(), f.sc, -30);
    // An override is a height in pixels, and its size in points depends on the conversion DPI at
    // the time of the build. At 120 dpi 30 pixels are 18 points, at 96 dpi they are 30 × 72 / 96 =
    // 22.5. The second build must work the points out afresh and keep the height at -30.
    settings::SetConversionDpi(f.sc, 96, 96);
    BuildGdiFontSet(at120, f.dc.get(), f.sc, -30);
    EXPECT_DOUBLE_EQ(at120.FontSizeMain, 22.5);
    EXPECT_EQ(at120.Spacing, 0);
    EXPECT_EQ(HeightOf(at120, Base), -30);
}

TEST(GdiFontSetTest, VerticalFaceHarmonisesTheExtraFaces) {
    FontSetFixture f;
    // A leading @ marks a vertical face in GDI. With a vertical main face, Y has to gain the
    // prefix, while @Z already has it and must not get a second one.
    f.options.FaceNameSub = u"Y";
    f.options.FaceNameDash = u"@Z";
    const FontSet& set = f.Add(kVerticalFixedFace, false);
    EXPECT_EQ(std::u16string(platform::FixedView(set.FaceNameSub)), u"@Y");
    EXPECT_EQ(std::u16string(platform::FixedView(set.FaceNameDash)), u"@Z");
    EXPECT_EQ(std::u16string(platform::FixedView(set.FaceNameDotmark)), u"@Rekta Fixed Test");
    for (int v = 0; v < kFontSetVariantCount; ++v)
        EXPECT_NE(set.gdiFonts[v], nullptr) << v;
    // The upright variants take the face name without the @ and are not turned.
    EXPECT_EQ(std::u16string(platform::FixedView(LogFontOf(set.gdiFonts[Upright]).lfFaceName)), kFixedFace);
    EXPECT_EQ(LogFontOf(set.gdiFonts[Upright]).lfEscapement, 0);
    // lfEscapement counts tenths of a degree, so 2700 is a turn of 270 degrees.
    EXPECT_EQ(LogFontOf(set.gdiFonts[Rotated]).lfEscapement, 2700);
    EXPECT_EQ(std::u16string(platform::FixedView(LogFontOf(set.gdiFonts[SubUpright]).lfFaceName)), u"Y");

    // The rule also works the other way: a horizontal main face takes the @ off the Sub face.
    f.options.FaceNameSub = u"@Y";
    const FontSet& horizontal = f.Add(kFixedFace, false);
    EXPECT_EQ(std::u16string(platform::FixedView(horizontal.FaceNameSub)), u"Y");
}

TEST(GdiFontSetTest, StepBuildersAndRebuild) {
    FontSetFixture f;
    FontSet& set = f.Add(kVerticalFixedFace, false);
    BuildGdiMainStepFont(set, LargerMain, 0);
    BuildGdiMainStepFont(set, SmallerMain, 9);
    BuildGdiLargerHorizontalFont(set, f.dc.get(), 0);
    // The first larger step is 1.1 times the base, and 14 × 1.1 = 15.4 gives 15. The last smaller
    // step is 14 × 0.05 = 0.7, which still gives a font of one pixel.
    EXPECT_EQ(LogFontOf(set.StepFont(LargerMain, 0)).lfHeight, -15);
    EXPECT_EQ(LogFontOf(set.StepFont(SmallerMain, 9)).lfHeight, -1);
    EXPECT_EQ(LogFontOf(set.StepFont(LargerUpright, 0)).lfEscapement, 0);
    EXPECT_EQ(set.gdiUprightStepHeights[LargerUprightHeights][0], 15); // one em of 15 pixels
    // A builder that finds its slot filled replaces the font (the old one is deleted, not leaked).
    platform::gfx::HGDIOBJ before = set.StepFont(LargerMain, 0);
    // Counted while the slot is already filled, so a proper replacement, one font made and one
    // deleted, leaves the number as it was.
    const size_t live = platform::gfx::LiveObjectCount();
    BuildGdiMainStepFont(set, LargerMain, 0);
    EXPECT_NE(set.StepFont(LargerMain, 0), nullptr);
    EXPECT_EQ(platform::gfx::LiveObjectCount(), live);
    // A freed handle value can be given out again for the new font. The old handle can be expected
    // dead only when the two values differ.
    if (set.StepFont(LargerMain, 0) != before) { EXPECT_FALSE(platform::gfx::IsLiveObject(before)); }

    // A step that existed as a DirectWrite step comes back as a GDI step.
    FontSet& dwSet = f.Add(kFixedFace, true);
    ASSERT_EQ(BuildDWriteSmallerAltFormat(dwSet, 3, f.sc), platform::S_OK);
    // The rebuild looks at which steps exist, whatever their kind. Step 3 was made and comes back
    // as a GDI font, while step 2 was never made and stays empty.
    BuildGdiFontSet(dwSet, f.dc.get(), f.sc, 0);
    EXPECT_FALSE(dwSet.DWriteSteps(SmallerSub).layouts[3]);
    EXPECT_EQ(LogFontOf(dwSet.StepFont(SmallerSub, 3)).lfHeight, -8);
    EXPECT_FALSE(dwSet.dwVariants[Base].layout);
    EXPECT_EQ(dwSet.StepFont(SmallerSub, 2), nullptr);
}

// Each GDI step family takes the face and weight of its kind: the Sub face with the Sub weight, the dash
// face with the main weight, or with the Sub weight for the bold dash families.
TEST(GdiFontSetTest, EachStepFamilyTakesItsFaceAndWeight) {
    FontSetFixture f;
    // Different names for the three faces and a bold Sub weight beside a normal main weight make a
    // mix-up of face or weight visible in the table below.
    f.options.FaceNameSub = u"Sub Face";
    f.options.FaceNameDash = u"Dash Face";
    f.options.FaceSubBold = 1;
    FontSet& set = f.Add(kFixedFace, false);
    struct Case {
        FontStepFamily family;
        const char16_t* face;
        int32_t weight;
    } cases[] = {
        {LargerMain, kFixedFace, 400},
        {SmallerMain, kFixedFace, 400},
        {LargerSub, u"Sub Face", 700},
        {SmallerSub, u"Sub Face", 700},
        {LargerDash, u"Dash Face", 400},
        {SmallerDash, u"Dash Face", 400},
        {LargerDashSubWeight, u"Dash Face", 700},
        {SmallerDashSubWeight, u"Dash Face", 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        BuildGdiStepFont(set, c.family, f.dc.get(), 2);
        const platform::LogFontW lf = LogFontOf(set.StepFont(c.family, 2));
        EXPECT_EQ(std::u16string(platform::FixedView(lf.lfFaceName)), c.face);
        EXPECT_EQ(lf.lfWeight, c.weight);
    }
}

TEST(DWriteFontSetTest, VariantsDirectionsAndSizes) {
    FontSetFixture f;
    const FontSet& horizontal = f.Add(kFixedFace, true);
    // A DirectWrite set still keeps one GDI font, Base. The loop below checks that the other GDI
    // slots are empty.
    ASSERT_NE(horizontal.gdiFonts[Base], nullptr);
    for (int v = 0; v < kFontSetVariantCount; ++v) {
        const FlowLayout* layout = horizontal.dwVariants[v].layout.Get();
        EXPECT_EQ(layout == nullptr, IsVerticalOnly(v)) << v;
        // The vertical-only variants have no layout here, so the pointer must be tested before it
        // is used.
        if (layout) { EXPECT_EQ(layout->readingDirection, 0u) << v; }
        if (v != Base) { EXPECT_EQ(horizontal.gdiFonts[v], nullptr) << v; }
    }
    EXPECT_EQ(horizontal.dwVariants[Base].layout->emSize[0], 14.0f);
    EXPECT_EQ(horizontal.dwVariants[Dotmark].layout->emSize[0], 7.0f);
    EXPECT_TRUE(horizontal.dwVariants[Base].layout->faces[0]);

    const FontSet& vertical = f.Add(kVerticalFixedFace, true);
    for (int v = 0; v < kFontSetVariantCount; ++v) {
        const FlowLayout* layout = vertical.dwVariants[v].layout.Get();
        ASSERT_NE(layout, nullptr) << v;
        // These four read horizontally even in a vertical set. Rotated is not among them: it reads
        // top to bottom and gets its turn from rotateAll.
        const bool upright = v == Upright || v == UprightRate5 || v == UprightItalic || v == SubUpright;
        EXPECT_EQ(layout->readingDirection, upright ? 0u : 6u) << v;
        EXPECT_EQ(layout->rotateAll, v == Rotated) << v;
    }

    // 10.5 × 192 / 72 = 28.
    settings::SetConversionDpi(f.sc, 192, 192);
    EXPECT_EQ(f.Add(kFixedFace, true).dwVariants[Base].layout->emSize[0], 28.0f);
}

TEST(DWriteFontSetTest, SizeOverrides) {
    FontSetFixture f;
    FontSet& set = f.Add(kFixedFace, true);
    // A spacing of 3 serves as a marker. Sizes of 0 and -1 count as no override and must keep it,
    // while the override of 12 replaces the main size and sets the spacing to 0.
    set.Spacing = 3;
    ASSERT_EQ(BuildDWriteFontSet(set, f.sc, 0, 1.0f), platform::S_OK);
    EXPECT_EQ(set.FontSizeMain, 10.5);
    EXPECT_EQ(set.Spacing, 3);
    ASSERT_EQ(BuildDWriteFontSet(set, f.sc, -1.0, 1.0f), platform::S_OK); // a failed fit: no override
    EXPECT_EQ(set.FontSizeMain, 10.5);
    EXPECT_EQ(set.Spacing, 3);
    ASSERT_EQ(BuildDWriteFontSet(set, f.sc, 12, 1.0f), platform::S_OK);
    EXPECT_EQ(set.FontSizeMain, 12.0);
    EXPECT_EQ(set.Spacing, 0);
    // 12 points are 12 × 96 / 72 = 16 pixels, so the set's logFont follows the override too.
    EXPECT_EQ(set.logFont.lfHeight, -16);
}

TEST(DWriteFontSetTest, UnknownFaceFallsBackAndTheBuildGoesOn) {
    FontSetFixture f;
    f.options.FaceNameSub = u"No Such Face At All";
    const FontSet& set = f.Add(kFixedFace, true);
    ASSERT_TRUE(set.dwVariants[Sub].layout);
    EXPECT_TRUE(set.dwVariants[Sub].layout->faces[0]);
    // A different variant is checked as well, to show that the missing Sub face did not end the
    // build.
    EXPECT_TRUE(set.dwVariants[DashSubWeight].layout);
}

TEST(DWriteFontSetTest, StepSizesAndUprightHeights) {
    FontSetFixture f;
    FontSet& set = f.Add(kFixedFace, true);
    ASSERT_EQ(BuildDWriteSmallerMainFormat(set, 9, f.sc), platform::S_OK);
    ASSERT_EQ(BuildDWriteLargerMainFormat(set, 0, f.sc), platform::S_OK);
    // The factors are those of the GDI steps, but the fraction is kept: 14 × 0.05 = 0.7 and 14 ×
    // 1.1 = 15.4.
    EXPECT_FLOAT_EQ(set.DWriteSteps(SmallerMain).layouts[9]->emSize[0], 0.7f);
    EXPECT_FLOAT_EQ(set.DWriteSteps(LargerMain).layouts[0]->emSize[0], 15.4f);
    // In a horizontal set the upright builders still make horizontal formats and fill their tables.
    ASSERT_EQ(BuildDWriteLargerHorizontalFormat(set, 9, f.sc, 2.0f), platform::S_OK);
    EXPECT_EQ(set.DWriteSteps(LargerUpright).layouts[9]->readingDirection, 0u);
    EXPECT_FLOAT_EQ(set.dwUprightStepHeights[LargerUprightHeights][9], 56.0f); // 28 DIPs, one em, x 2
}

// Every variant and every size step of both kinds and both directions, built, rebuilt and destroyed:
// the address sanitizer reports anything leaked or freed twice.
TEST(FontSetBuildTest, EveryBuildOfEveryStepIsReleased) {
    FontSetFixture f;
    // Both faces and both kinds are crossed, which gives four sets. Each one is filled with all
    // its steps, rebuilt in the other kind, checked, and rebuilt once more in that new kind.
    for (const char16_t* face : {kFixedFace, kVerticalFixedFace}) {
        for (bool directWrite : {false, true}) {
            FontSet& set = f.Add(face, directWrite);
            for (int16_t i = 0; i < kFontStepCount; ++i) {
                for (int family = 0; family < kFontStepFamilyCount; ++family) {
                    if (directWrite) {
                        ASSERT_EQ(BuildDWriteStepFormat(set, FontStepFamily(family), i, f.sc, 1.0f),
                                  platform::S_OK);
                    } else {
                        BuildGdiStepFont(set, FontStepFamily(family), f.dc.get(), i);
                    }
                }
            }
            // A full rebuild of the other kind makes every step again, in that kind.
            if (directWrite) {
                BuildGdiFontSet(set, f.dc.get(), f.sc, 0);
            } else {
                ASSERT_EQ(BuildDWriteFontSet(set, f.sc, 0, 1.0f), platform::S_OK);
            }
            for (int family = 0; family < kFontStepFamilyCount; ++family) {
                for (int i = 0; i < kFontStepCount; ++i) {
                    const bool gdi = set.StepFont(FontStepFamily(family), i) != nullptr;
                    const bool dw = set.DWriteSteps(FontStepFamily(family)).layouts[i].Get() != nullptr;
                    // The DirectWrite build makes the upright main steps again only for a vertical face.
                    const bool uprightMain = family == LargerUpright || family == SmallerUpright;
                    // The vertical test face is recognised by the @ at the start of its name.
                    const bool vertical = face[0] == u'@';
                    // directWrite names the kind the set started in, and the rebuild has switched
                    // it. GDI steps must therefore exist exactly when the set began as
                    // DirectWrite, and a slot must not hold both kinds at once.
                    EXPECT_EQ(gdi, directWrite) << family << " " << i;
                    EXPECT_EQ(dw, !directWrite && (vertical || !uprightMain)) << family << " " << i;
                }
            }
            // And the same kind again frees what it replaces.
            if (directWrite) {
                // The set is already in this kind, so this build finds its slots filled and has to
                // free each old font or layout as it puts in the new one.
                BuildGdiFontSet(set, f.dc.get(), f.sc, 0);
            } else {
                ASSERT_EQ(BuildDWriteFontSet(set, f.sc, 0, 1.0f), platform::S_OK);
            }
        }
    }
}

} // namespace
} // namespace fonts
