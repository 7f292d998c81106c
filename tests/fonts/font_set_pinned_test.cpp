// Whole font sets pinned: every fixed variant and every size step of a set, built with GDI and with
// DirectWrite for a table of styles, written out field by field and kept as a digest, so that a font made
// from a neighbour's face, rate, weight, quality or direction moves its row.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "../support/text_digest.h"
#include "fonts/dwrite_font_set.h"
#include "fonts/font_rebuild.h"
#include "fonts/font_set.h"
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

void DumpLogFont(std::ostringstream& o, GdiFontHandle font) {
    if (!font) {
        o << "-";
        return;
    }
    const platform::LogFontW lf = LogFontOf(font);
    o << lf.lfHeight << " w" << lf.lfWidth << " e" << lf.lfEscapement << " o" << lf.lfOrientation << " "
      << lf.lfWeight << " i" << int(lf.lfItalic) << " c" << int(lf.lfCharSet) << " q" << int(lf.lfQuality)
      << " " << platform::Utf16ToUtf8(platform::FixedView(lf.lfFaceName));
}

void DumpLayout(std::ostringstream& o, const FlowLayout* layout) {
    if (!layout) {
        o << "-";
        return;
    }
    o << "dir" << layout->readingDirection << " vo" << layout->verticalOrientationMode
      << (layout->rotateAll ? " rot" : "") << (layout->colorFont ? " colour" : "");
    for (size_t k = 0; k < layout->emSize.size(); ++k) {
        if (!layout->faces[k] && !layout->fonts[k]) continue;
        o << " [" << k << " " << layout->emSize[k] << " " << std::hex << layout->minCodePoint[k] << "-"
          << layout->maxCodePoint[k] << std::dec;
        if (dw::IDWriteFont* font = layout->fonts[k].Get())
            o << " " << int(font->GetWeight()) << "/" << int(font->GetStyle());
        o << "]";
    }
}

// The set's own fields, its seventeen variants and the ten steps of its twelve families, one a line.
std::string Dump(FontSet& set) {
    std::ostringstream o;
    o << "set ";
    DumpLogFont(o, set.gdiFonts[Base]);
    o << " | " << set.logFont.lfHeight << " " << set.logFont.lfWeight << " " << set.FontSizeMain << " sub "
      << platform::Utf16ToUtf8(platform::FixedView(set.FaceNameSub)) << " dot "
      << platform::Utf16ToUtf8(platform::FixedView(set.FaceNameDotmark)) << " odo "
      << platform::Utf16ToUtf8(platform::FixedView(set.FaceNameOdorizi)) << " dash "
      << platform::Utf16ToUtf8(platform::FixedView(set.FaceNameDash)) << "\n";
    o << "metrics " << set.metricUnit << " " << set.ascent << " " << set.descent << " " << set.leading << " "
      << set.aveCharWidth << " " << set.refCharAdvance << " spacing " << set.Spacing << " aa "
      << set.AntiAliasing << "/" << set.AntiAliasingSub << "/" << set.AntiAliasingOdorizi << "/"
      << set.AntiAliasingDash << " rates " << set.Font2Rate << "/" << set.Font3Rate << "/" << set.Font4Rate
      << "/" << set.Font5Rate << " bold " << int(set.FaceMainBold) << int(set.FaceSubBold)
      << int(set.FaceDotmarkBold) << int(set.FaceOdoriziBold) << int(set.FaceDashBold) << "\n";
    o << "upright " << set.uprightHeight << " " << set.uprightSmallHeight << " " << set.uprightSmallAscent
      << " " << set.uprightSmallDescent << " " << set.uprightSmallLeading << " dw " << set.dwUprightHeight
      << " " << set.dwUprightSmallHeight << " " << set.dwUprightSmallAscent << " "
      << set.dwUprightSmallDescent << " " << set.dwUprightSmallLineGap << "\n";
    for (int t = 0; t < 4; ++t) {
        o << "upright steps " << t << ":";
        for (int s = 0; s < kFontStepCount; ++s)
            o << " " << set.gdiUprightStepHeights[t][s] << "/" << set.dwUprightStepHeights[t][s];
        o << "\n";
    }
    for (int v = 0; v < kFontSetVariantCount; ++v) {
        o << "variant " << v << " ";
        DumpLogFont(o, set.gdiFonts[v]);
        o << " | ";
        DumpLayout(o, set.dwVariants[v].layout.Get());
        o << "\n";
    }
    for (int f = 0; f < kFontStepFamilyCount; ++f) {
        const auto family = static_cast<FontStepFamily>(f);
        for (int s = 0; s < kFontStepCount; ++s) {
            o << "step " << f << "." << s << " ";
            DumpLogFont(o, set.StepFont(family, s));
            o << " | ";
            DumpLayout(o, set.DWriteSteps(family).layouts[s].Get());
            o << "\n";
        }
    }
    return o.str();
}

struct Style {
    const char* name;
    bool vertical;
    bool directWrite;
    double points;
    int dpi;
    bool distinctFaces; // the extra faces named apart (GDI keeps the names it was asked for)
    uint8_t bold;       // bold switches: 1 main, 2 Sub, 4 Dotmark, 8 Odorizi, 16 Dash (mixed, so that a
                        // font that reads its neighbour's switch moves)
    bool rates;         // rates and qualities unlike the defaults
};

// Builds the set and every step of every family, as a window that showed each size would.
std::string BuildAndDump(const Style& s) {
    FontSetFixture f;
    settings::SetConversionDpi(f.sc, s.dpi, s.dpi);
    if (s.distinctFaces) {
        f.options.FaceNameSub = s.vertical ? u"@Sub Face" : u"Sub Face";
        f.options.FaceNameDotmark = u"Dot Face";
        f.options.FaceNameOdorizi = u"Odo Face";
        f.options.FaceNameDash = u"Dash Face";
    }
    f.options.FaceMainBold = s.bold & 1;
    f.options.FaceSubBold = (s.bold >> 1) & 1;
    f.options.FaceDotmarkBold = (s.bold >> 2) & 1;
    f.options.FaceOdoriziBold = (s.bold >> 3) & 1;
    f.options.FaceDashBold = (s.bold >> 4) & 1;
    if (s.rates) {
        f.options.Font2Rate = 33;
        f.options.Font3Rate = 44;
        f.options.Font4Rate = 77;
        f.options.Font5Rate = 55;
        f.options.AntiAliasing = 2;
        f.options.AntiAliasingSub = 3;
        f.options.AntiAliasingOdorizi = 4;
        f.options.AntiAliasingDash = 5;
    }
    FontSet& set = f.Add(s.vertical ? kVerticalFixedFace : kFixedFace, s.directWrite, s.points);
    for (int fam = 0; fam < kFontStepFamilyCount; ++fam)
        for (int16_t step = 0; step < kFontStepCount; ++step) {
            const auto family = static_cast<FontStepFamily>(fam);
            if (s.directWrite)
                BuildDWriteStepFormat(set, family, step, f.sc, 1.0f);
            else
                BuildGdiStepFont(set, family, f.dc.get(), step);
        }
    return Dump(set);
}

// A set built with the defaults and every step, then rebuilt as the settings dialog does when the extra
// faces, the Sub face and the italic rate change, and then made again whole at another size.
std::string RebuildAndDump(bool vertical, bool directWrite) {
    FontSetFixture f;
    FontSet& set = f.Add(vertical ? kVerticalFixedFace : kFixedFace, directWrite);
    for (int fam = 0; fam < kFontStepFamilyCount; ++fam)
        for (int16_t step = 0; step < kFontStepCount; ++step) {
            const auto family = static_cast<FontStepFamily>(fam);
            if (directWrite)
                BuildDWriteStepFormat(set, family, step, f.sc, 1.0f);
            else
                BuildGdiStepFont(set, family, f.dc.get(), step);
        }
    const char16_t* sub = vertical ? u"@Sub Face" : u"Sub Face";
    EXPECT_EQ(RebuildFixedFonts(set, f.sc, u"Dot Face", u"Odo Face", 4, 35, 45, 1, 0, u"Dash Face", 5, 1),
              platform::S_OK);
    EXPECT_EQ(RebuildStepFonts(set, f.dc.get(), f.sc, sub, 3, 1, 1.0f), platform::S_OK);
    EXPECT_EQ(RebuildItalicFonts(set, f.sc, 57), platform::S_OK);
    std::string dump = Dump(set);
    // The whole set made again at another size, as a zoom does: every step that existed comes back.
    if (directWrite)
        EXPECT_EQ(BuildDWriteFontSet(set, f.sc, 12, 1.0f), platform::S_OK);
    else
        BuildGdiFontSet(set, f.dc.get(), f.sc, -16);
    return dump + "made again\n" + Dump(set);
}

std::string Row(const Style& s, const std::string& dump) {
    char digest[32];
    std::snprintf(digest, sizeof digest, "0x%016llxull",
                  static_cast<unsigned long long>(rekta::testing::TextDigest::Of(dump)));
    const std::string first = dump.substr(0, dump.find('\n'));
    std::ostringstream o;
    o << "        {\"" << s.name << "\", " << digest << "}, // " << first.substr(0, 60);
    return o.str();
}

// Values were taken from the builds as they stand, with the sizes, faces and directions of each style's
// first variants and steps checked by eye against the rates; a change meant to move a font updates
// them: run the binary with REKTA_PRINT_PINNED=1 and paste the rows it prints.
TEST(PinnedFontSets, EveryVariantAndStepOfEachStyle) {
    struct Case {
        Style style;
        uint64_t digest;
    } cases[] = {
        // clang-format off
        {{"horizontal gdi", false, false, 10.5, 96, false, 0, false}, 0xdebb354b120e15c1ull},
        {{"vertical gdi", true, false, 10.5, 96, false, 0, false}, 0xc51c1d90a7cb268dull},
        {{"vertical gdi faces", true, false, 10.5, 96, true, 0, false}, 0x7781ba5363eb1232ull},
        {{"horizontal gdi faces", false, false, 10.5, 96, true, 0, false}, 0xb8ec22dd47fc293eull},
        {{"vertical gdi bold rates", true, false, 10.5, 96, true, 0b01011, true}, 0xb8e22d2b71131918ull},
        {{"horizontal gdi bold rates", false, false, 9, 144, true, 0b10100, true}, 0x49fe73ea07f312fbull},
        {{"horizontal dwrite", false, true, 10.5, 96, false, 0, false}, 0x60776699febec68cull},
        {{"vertical dwrite", true, true, 10.5, 96, false, 0, false}, 0xc1f65aae8b3c228full},
        {{"vertical dwrite bold rates", true, true, 12, 120, true, 0b01011, true}, 0x3d312016dc154163ull},
        {{"horizontal dwrite bold rates", false, true, 9, 96, true, 0b10100, true}, 0x3e18e089fd95ee24ull},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.name);
        const std::string dump = BuildAndDump(c.style);
        if (rekta::testing::PrintPinnedValues()) std::printf("%s\n", Row(c.style, dump).c_str());
        if (rekta::testing::TextDigest::Of(dump) != c.digest)
            ADD_FAILURE() << "the set now builds as\n" << dump << "its row:\n" << Row(c.style, dump);
    }
}

TEST(PinnedFontSets, RebuiltFacesRatesAndWeights) {
    struct Case {
        Style style;
        uint64_t digest;
    } cases[] = {
        // clang-format off
        {{"horizontal gdi rebuilt", false, false, 10.5, 96, false, 0, false}, 0x5d37bcfcecdf079dull},
        {{"vertical gdi rebuilt", true, false, 10.5, 96, false, 0, false}, 0x817cf986f2199856ull},
        {{"horizontal dwrite rebuilt", false, true, 10.5, 96, false, 0, false}, 0x6f10e85034286d9cull},
        {{"vertical dwrite rebuilt", true, true, 10.5, 96, false, 0, false}, 0x9c6fbc2a0fa30080ull},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.name);
        const std::string dump = RebuildAndDump(c.style.vertical, c.style.directWrite);
        if (rekta::testing::PrintPinnedValues()) std::printf("%s\n", Row(c.style, dump).c_str());
        if (rekta::testing::TextDigest::Of(dump) != c.digest)
            ADD_FAILURE() << "the set is now rebuilt as\n" << dump << "its row:\n" << Row(c.style, dump);
    }
}

} // namespace
} // namespace fonts
