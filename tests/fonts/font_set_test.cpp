/*
 * Exercises how a font set is filled with defaults, added to a list and assigned a renderer. Tests
 * that need a list go through FontSetFixture, whose options are set before Add and whose returned
 * reference stays usable while further sets are added. Each Add also moves the list's current set,
 * so the order of calls decides where the next set is linked. Expectations on the Windows version
 * hold only while a ScopedWindowsVersion is alive.
 */
#include "fonts/font_set.h"

#include <gtest/gtest.h>

#include <string>

#include "fonts/add_font_set.h"
#include "fonts/dwrite_font_set.h"
#include "fonts/gdi_font_set.h"
#include "fonts/size_steps.h"
#include "platform/base/strings.h"
#include "support/font_set_fixture.h"

namespace fonts {
namespace {

using testing::FontSetFixture;
using testing::kFixedFace;
using testing::kVerticalFixedFace;
using testing::LogFontOf;
using testing::ScopedWindowsVersion;
namespace gfx = platform::gfx;

// Copies the text into a string of its own, so that EXPECT_EQ compares characters and not array
// addresses.
std::u16string Face(const char16_t (&field)[32]) {
    return std::u16string(platform::FixedView(field));
}

TEST(FontSetTest, InitGivesTheDefaults) {
    FontSet set;
    // Spoiled first, so that 10.5 below can only come from InitFontSet.
    set.FontSizeMain = 3;
    InitFontSet(set);
    EXPECT_EQ(set.FontSizeMain, 10.5);
    EXPECT_EQ(set.Kerning, 1);
    EXPECT_EQ(set.KerningScope, 1);
    EXPECT_EQ(set.Font2Rate, 50.0);
    EXPECT_EQ(set.Font3Rate, 60.0);
    EXPECT_EQ(set.Font4Rate, 82.0);
    EXPECT_EQ(set.Font5Rate, 60.0);
    EXPECT_TRUE(set.kerningPairs.empty());
    // A set that was never added has no key, and FontSetByKey finds nothing for a null key.
    EXPECT_EQ(KeyOf(set), nullptr);
}

TEST(FontSetTest, QualityOptions) {
    // 6 and -1 lie outside the listed options and fall back to the same quality as 5.
    const std::pair<int16_t, uint8_t> cases[] = {
        {0, gfx::CLEARTYPE_QUALITY}, {1, gfx::ANTIALIASED_QUALITY},    {2, gfx::DEFAULT_QUALITY},
        {3, gfx::DRAFT_QUALITY},     {4, gfx::NONANTIALIASED_QUALITY}, {5, gfx::PROOF_QUALITY},
        {6, gfx::PROOF_QUALITY},     {-1, gfx::PROOF_QUALITY},
    };
    for (auto [option, quality] : cases)
        EXPECT_EQ(QualityOfOption(option), quality) << option;
}

TEST(FontSetTest, HarmonisingExtraFaces) {
    struct Case {
        const char16_t* face;
        const char16_t* main;
        std::u16string want;
    };
    const std::u16string longName(31, u'x'); // no room for the prefix: the name is cut, the field kept
    const Case cases[] = {
        {u"Y", u"@X", u"@Y"},
        {u"@Y", u"X", u"Y"},
        {u"@Y", u"@X", u"@Y"},
        {u"Y", u"X", u"Y"},
        {longName.c_str(), u"@X", u"@" + longName.substr(0, 30)},
    };
    for (const Case& c : cases) {
        char16_t face[32] = {};
        char16_t main[32] = {};
        platform::CopyToFixed(face, c.face);
        platform::CopyToFixed(main, c.main);
        HarmoniseFaceName(face, main);
        EXPECT_EQ(Face(face), c.want);
        // The prefix and 30 letters fill elements 0 to 30, so element 31 must remain the
        // terminator.
        EXPECT_EQ(face[31], 0);
    }
}

TEST(FontSetTest, AddingLinksAfterTheCurrentSet) {
    FontSetFixture f;
    FontSet& first = f.Add(kFixedFace, false);
    EXPECT_EQ(f.list->head, &first);
    EXPECT_EQ(f.list->last, &first);
    EXPECT_EQ(f.list->current, &first);
    FontSet& second = f.Add(kVerticalFixedFace, false);
    EXPECT_EQ(f.list->head, &first);
    EXPECT_EQ(f.list->last, &second);
    EXPECT_EQ(first.next, &second);
    EXPECT_EQ(second.prev, &first);
    // Adding after a set that is not the last puts the new one between.
    f.list->current = &first;
    FontSet& third = f.Add(kFixedFace, false);
    EXPECT_EQ(first.next, &third);
    EXPECT_EQ(third.next, &second);
    EXPECT_EQ(second.prev, &third);
    EXPECT_EQ(f.list->last, &second);
    EXPECT_EQ(FontSetByKey(*f.list, KeyOf(second)), &second);
    EXPECT_EQ(FontSetByKey(*f.list, nullptr), nullptr);

    // Tenths of a degree: 2700 turns the text line by 270 degrees.
    EXPECT_EQ(second.logFont.lfEscapement, 2700);
    EXPECT_EQ(first.logFont.lfEscapement, 0);
    EXPECT_TRUE(IsVerticalFontSet(second));
    EXPECT_EQ(second.writingMode, kVerticalWritingMode);
}

TEST(FontSetTest, QualityAndSwitchesAreCopied) {
    FontSetFixture f;
    f.options.AntiAliasing = 6;
    f.options.ColorFont = 1;
    f.options.Ligature = 1;
    const FontSet& set = f.Add(kFixedFace, false);
    EXPECT_EQ(set.logFont.lfQuality, gfx::PROOF_QUALITY);
    EXPECT_EQ(set.ColorFont, 1);
    ScopedWindowsVersion win8("6.2");
    // The options still ask for both switches; the reported version alone turns them off.
    const FontSet& old = f.Add(kFixedFace, false);
    EXPECT_EQ(old.ColorFont, 0);
    EXPECT_EQ(old.Ligature, 0);
}

TEST(FontSetTest, DirectWriteRule) {
    FontSetFixture f;
    FontSet& vertical = f.Add(kVerticalFixedFace, true);
    FontSet& horizontal = f.Add(kFixedFace, true);
    EXPECT_TRUE(UsesDirectWrite(vertical));
    EXPECT_TRUE(vertical.dwVariants[Base].layout);
    {
        // The rule is evaluated at each call: the vertical set changes its answer here although
        // its layout already exists.
        ScopedWindowsVersion win8("6.2");
        EXPECT_FALSE(UsesDirectWrite(vertical));
        EXPECT_TRUE(UsesDirectWrite(horizontal));
        FontSet& oldVertical = f.Add(kVerticalFixedFace, true);
        EXPECT_FALSE(oldVertical.dwVariants[Base].layout);
        // Without DirectWrite the vertical set still needs its upright font, so GDI supplies it.
        EXPECT_TRUE(oldVertical.gdiFonts[Upright]);
        EXPECT_EQ(oldVertical.ColorFont, 0);
    }
    // This set passed even under 6.2, so the cleared flag alone makes the answer false.
    horizontal.DWriteFlag = 0;
    EXPECT_FALSE(UsesDirectWrite(horizontal));
}

} // namespace
} // namespace fonts
