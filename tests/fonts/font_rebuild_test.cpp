/*
 * Checks the partial rebuilds of a font set, which replace one group of fonts and leave the others
 * alone. Each test builds a whole set through the fixture, calls the rebuilds and reads the result
 * back, from the font handles of a GDI set or from the layouts' em sizes of a DirectWrite set.
 * Comparing a handle with its earlier value shows that a font was kept.
 */
#include "fonts/font_rebuild.h"

#include <gtest/gtest.h>

#include "fonts/size_steps.h"
#include "platform/base/strings.h"
#include "support/font_set_fixture.h"

namespace fonts {
namespace {

using testing::FontSetFixture;
using testing::kFixedFace;
using testing::LogFontOf;

TEST(FontRebuildTest, FixedFontsOfAGdiSet) {
    FontSetFixture f;
    FontSet& set = f.Add(kFixedFace, false, 15.0); // H = -20
    ASSERT_EQ(set.logFont.lfHeight, -20);
    void* base = set.gdiFonts[Base];
    ASSERT_EQ(RebuildFixedFonts(set, f.sc, kFixedFace, kFixedFace, 0, 50.0, 60.0, 0, 1, u"Dash Face", 0, 0),
              platform::S_OK);
    // The rates are percentages of the 20-pixel height: 60 gives 20 × 0.6 = 12 for the rate-3
    // fonts, and 50 gives 10 for Dotmark.
    EXPECT_EQ(LogFontOf(set.gdiFonts[MainRate3]).lfHeight, -12);
    EXPECT_EQ(LogFontOf(set.gdiFonts[OdoriziRate3]).lfHeight, -12);
    EXPECT_EQ(LogFontOf(set.gdiFonts[Dotmark]).lfHeight, -10);
    // The bold weight goes to Odorizi, while OdoriziRate3 keeps the normal one.
    EXPECT_EQ(LogFontOf(set.gdiFonts[Odorizi]).lfWeight, 700);
    EXPECT_EQ(LogFontOf(set.gdiFonts[OdoriziRate3]).lfWeight, 400);
    EXPECT_EQ(std::u16string(platform::FixedView(set.FaceNameDash)), u"Dash Face");
    EXPECT_EQ(set.gdiFonts[Base], base) << "the key stays";
}

TEST(FontRebuildTest, SubFaceWeightAndSteps) {
    FontSetFixture f;
    FontSet& set = f.Add(kFixedFace, false);
    // Just steps 0 and 3 are made, so the rebuild has to replace these two and leave the empty
    // slots empty.
    BuildGdiLargerAltFont(set, 0);
    BuildGdiLargerAltFont(set, 3);
    void* dashSub = set.gdiFonts[DashSubWeight];
    ASSERT_EQ(RebuildStepFonts(set, f.dc.get(), f.sc, u"New Sub", 0, 0, 1.0f), platform::S_OK);
    EXPECT_EQ(set.gdiFonts[DashSubWeight], dashSub) << "an unchanged weight keeps DashSubWeight";
    EXPECT_EQ(set.gdiFonts[SubUpright], nullptr);
    for (int i = 0; i < kFontStepCount; ++i) {
        EXPECT_EQ(set.StepFont(LargerSub, i) != nullptr, i == 0 || i == 3) << i;
    }
    EXPECT_EQ(std::u16string(platform::FixedView(LogFontOf(set.StepFont(LargerSub, 3)).lfFaceName)),
              u"New Sub");

    // The face name is the same as before, so the weight alone has to trigger the new fonts.
    ASSERT_EQ(RebuildStepFonts(set, f.dc.get(), f.sc, u"New Sub", 0, 1, 1.0f), platform::S_OK);
    EXPECT_EQ(LogFontOf(set.gdiFonts[DashSubWeight]).lfWeight, 700);
    EXPECT_EQ(LogFontOf(set.gdiFonts[Sub]).lfWeight, 700);
    EXPECT_EQ(LogFontOf(set.StepFont(LargerSub, 0)).lfWeight, 700);
}

TEST(FontRebuildTest, ItalicFontsOfBothKinds) {
    FontSetFixture f;
    FontSet& gdi = f.Add(kFixedFace, false, 15.0);
    ASSERT_EQ(RebuildItalicFonts(gdi, f.sc, 80.0), platform::S_OK);
    // 80 percent of 20 pixels is 16.
    EXPECT_EQ(LogFontOf(gdi.gdiFonts[MainRate5]).lfHeight, -16);
    EXPECT_EQ(LogFontOf(gdi.gdiFonts[ItalicRate5]).lfHeight, -16);
    EXPECT_EQ(LogFontOf(gdi.gdiFonts[ItalicRate5]).lfItalic, 1);

    FontSet& dw = f.Add(kFixedFace, true);
    ASSERT_EQ(RebuildItalicFonts(dw, f.sc, 80.0), platform::S_OK);
    // The default size is 14 pixels, and 14 × 0.8 = 11.2. DirectWrite sizes keep the fraction.
    EXPECT_FLOAT_EQ(dw.dwVariants[MainRate5].layout->emSize[0], 11.2f);
    EXPECT_FLOAT_EQ(dw.dwVariants[ItalicRate5].layout->emSize[0], 11.2f);
    EXPECT_EQ(dw.Font5Rate, 80.0);

    ASSERT_EQ(RebuildFixedFonts(dw, f.sc, kFixedFace, kFixedFace, 0, 50.0, 60.0, 0, 0, kFixedFace, 0, 0),
              platform::S_OK);
    // 14 × 0.6 = 8.4, and Dotmark at 50 percent is 7.
    EXPECT_FLOAT_EQ(dw.dwVariants[MainRate3].layout->emSize[0], 8.4f);
    EXPECT_FLOAT_EQ(dw.dwVariants[Dotmark].layout->emSize[0], 7.0f);
    ASSERT_EQ(RebuildStepFonts(dw, f.dc.get(), f.sc, kFixedFace, 0, 1, 1.0f), platform::S_OK);
    EXPECT_TRUE(dw.dwVariants[SubUpright].layout) << "made for a horizontal set as well";
    EXPECT_TRUE(dw.dwVariants[Sub].layout);
}

} // namespace
} // namespace fonts
