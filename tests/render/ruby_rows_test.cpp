// Where a ruby stands across the line, measured from the row its base was drawn on: on every row of a
// line, on later and continued lines, with leading and with line spacing, in both number models and
// both writing directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "compose/display_line.h"
#include "compose/paragraph_format.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;
using testing::RunSpec;
using testing::WholeMetrics;

constexpr uint16_t kMarkup = 0x40;
constexpr double kA = 12, kD = 6; // pixels of WholeMetrics

struct Drawn {
    double across = 0, along = 0;
    uint32_t align = 0;
};

// The first text call that drew exactly text, in the surface's own numbers.
template <class Surface> bool Find(const Surface& s, const std::u16string& text, bool vertical, Drawn& out) {
    for (size_t i = 0; i < s.texts.size(); ++i) {
        if (s.texts[i].text != text) continue;
        out.across = static_cast<double>(vertical ? s.texts[i].x : s.texts[i].y);
        out.along = static_cast<double>(vertical ? s.texts[i].y : s.texts[i].x);
        out.align = s.textAligns[i];
        return true;
    }
    return false;
}

TEST(RubyAcrossTheLine, StandsOnItsOwnBaseRow) {
    struct Ruby {
        std::u16string base, ruby;
    };
    struct Case {
        const char* name;
        std::u16string source;
        std::vector<RunSpec> runs;
        double position;      // inches
        int16_t lineFlags;
        double leading;       // inches (0.0625 is 6 pixels)
        double lineSpacing;   // a multiple of the natural height; 0 without a paragraph format
        std::vector<Ruby> rubies;
        // Rows from the first drawn text to the ruby's base, 0 when the base is on the first row.
        int baseRow;
        std::u16string firstText; // the text drawn first on the line, on its first row
    };
    const std::u16string first = u"前の行の文。";
    const int nf = static_cast<int>(first.size());
    const std::vector<Case> cases = {
        {"top of the area", u"漢字《かんじ》後", {{2}, {5, kMarkup}, {1}}, 0, 0, 0, 0, {{u"漢字", u"かんじ"}}, 0,
         u"漢字"},
        {"a later line", u"漢字《かんじ》後", {{2}, {5, kMarkup}, {1}}, 0.5, 0, 0, 0, {{u"漢字", u"かんじ"}}, 0,
         u"漢字"},
        {"a line that continues its paragraph", u"漢字《かんじ》後", {{2}, {5, kMarkup}, {1}}, 0.5,
         compose::kLineContinuesParagraph, 0, 0, {{u"漢字", u"かんじ"}}, 0, u"漢字"},
        {"the second row of a line", first + u"蒼白《そうはく》で",
         {{nf}, {2, 0, 0, 0}, {6, kMarkup, 0, 0}, {1, 0, 0, 0}}, 0.5, 0, 0, 0, {{u"蒼白", u"そうはく"}}, 1, first},
        {"the second row of the first line", first + u"蒼白《そうはく》で",
         {{nf}, {2, 0, 0, 0}, {6, kMarkup, 0, 0}, {1, 0, 0, 0}}, 0, 0, 0, 0, {{u"蒼白", u"そうはく"}}, 1, first},
        {"rubies on both rows", u"以《もっ》て" + first + u"眉間《みけん》の皺《しわ》",
         {{1}, {4, kMarkup}, {1 + nf}, {2, 0, 0, 0}, {5, kMarkup, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0},
          {4, kMarkup, 0, 0}},
         0.5, 0, 0, 0, {{u"以", u"もっ"}, {u"眉間", u"みけん"}, {u"皺", u"しわ"}}, -1, u"以"},
        {"second row with external leading", first + u"蒼白《そうはく》で",
         {{nf}, {2, 0, 0, 0}, {6, kMarkup, 0, 0}, {1, 0, 0, 0}}, 0.5, 0, 0.0625, 0, {{u"蒼白", u"そうはく"}}, 1,
         first},
        {"second row with line spacing 1.5", first + u"蒼白《そうはく》で",
         {{nf}, {2, 0, 0, 0}, {6, kMarkup, 0, 0}, {1, 0, 0, 0}}, 0.5, 0, 0, 1.5, {{u"蒼白", u"そうはく"}}, 1, first},
    };
    for (bool vertical : {false, true}) {
        for (bool d2d : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (vertical ? ", vertical" : ", horizontal") +
                             (d2d ? ", Direct2D" : ", GDI"));
                LineFixture f(c.source, c.runs, vertical);
                WholeMetrics(*f.set, c.leading);
                f.settings.Rubi = 1;
                f.settings.RubiCentering = 3;
                f.request.area = {0, 0, 2000, 2000};
                f.request.clip = f.request.area;
                f.line.position = c.position;
                f.line.lineFlags = c.lineFlags;
                compose::ParagraphFormat pf;
                if (c.lineSpacing > 0) {
                    pf.spacingUnit = 2;
                    pf.spacingMode = 2;
                    pf.spacingValue = c.lineSpacing;
                    f.line.paragraphFormat = &pf;
                }
                if (d2d)
                    f.DrawD2D();
                else
                    f.Draw();
                const double L = c.leading * 96;
                const double spacing = c.lineSpacing > 0 ? c.lineSpacing : 1;
                // Side texts on the ruby side: the leading share of each model in vertical writing.
                const double share = vertical ? (d2d ? 0.6 : 0.7) : 0.7;
                // The ruby's descent side stands at the base's ascent edge, moved back by the share of the
                // leading; GDI truncates the sum.
                const double toRuby = vertical ? kA - share * L : -kA + share * L;
                const double tolerance = d2d ? 0.01 : 1;
                Drawn row0;
                bool ok = d2d ? Find(f.surfaceD2D, c.firstText, vertical, row0)
                              : Find(f.surface, c.firstText, vertical, row0);
                ASSERT_TRUE(ok);
                double rowEnd = -1e9; // where the last ruby on the base's row ended
                int lastRow = -1;
                for (const Ruby& r : c.rubies) {
                    SCOPED_TRACE(std::string(r.ruby.begin(), r.ruby.end()).size());
                    Drawn base, ruby;
                    ok = d2d ? Find(f.surfaceD2D, r.base, vertical, base) && Find(f.surfaceD2D, r.ruby, vertical, ruby)
                             : Find(f.surface, r.base, vertical, base) && Find(f.surface, r.ruby, vertical, ruby);
                    ASSERT_TRUE(ok);
                    // The base is on the row the case names: rows step by descent, ascent and leading, all
                    // scaled by the line spacing.
                    const int row = c.baseRow >= 0 ? c.baseRow : (r.base == c.firstText ? 0 : 1);
                    const double pitch = (kA + kD + L) * spacing;
                    const double rowStep = (vertical ? row0.across - base.across : base.across - row0.across);
                    EXPECT_NEAR(rowStep, row * pitch, 1.0);
                    EXPECT_EQ(ruby.align, platform::gfx::TA_BOTTOM);
                    EXPECT_NEAR(ruby.across, base.across + toRuby, tolerance)
                        << "base across " << base.across << ", ruby across " << ruby.across;
                    // Along the line it is centred on its base (20 pixels a ruby character, 16 a base one),
                    // but starts no earlier than the ruby before it on the same row ended.
                    const double W = 20.0 * static_cast<double>(r.ruby.size());
                    const double B = 16.0 * static_cast<double>(r.base.size());
                    if (row != lastRow) rowEnd = -1e9;
                    if (W > B) {
                        EXPECT_NEAR(ruby.along, std::max(base.along - std::trunc((W - B) / 2), rowEnd), 1.0);
                    }
                    rowEnd = ruby.along + W;
                    lastRow = row;
                }
            }
        }
    }
}

} // namespace
} // namespace render
