#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../support/text_digest.h"
#include "pageview/ruler.h"
#include "platform/base/strings.h"

namespace pageview {
namespace {

// Every strip of a plan, one a line: its rectangle, bitmap size, bands, and its ticks or label; then the
// bands and the extent.
std::string Dump(const RulerPlan& p) {
    std::ostringstream o;
    for (size_t i = 0; i < p.strips.size(); ++i) {
        const RulerStripPlan& s = p.strips[i];
        o << i << " [" << s.rect.left << "," << s.rect.top << "," << s.rect.right << "," << s.rect.bottom
          << "] " << s.bitmapWidth << "x" << s.bitmapHeight << " bands " << std::hex << s.bandMask
          << std::dec;
        if (!s.label.empty()) o << " label " << platform::Utf16ToUtf8(s.label);
        for (const RulerTick& t : s.ticks)
            o << " " << t.offset << ":" << t.length;
        o << "\n";
    }
    o << "bands";
    for (const platform::Rect& b : p.bands)
        if (b.left | b.top | b.right | b.bottom)
            o << " [" << b.left << "," << b.top << "," << b.right << "," << b.bottom << "]";
    o << "\nextent [" << p.extent.left << "," << p.extent.top << "," << p.extent.right << ","
      << p.extent.bottom << "] tick strips " << p.tickStrips << "\n";
    return o.str();
}

uint64_t Hash(const std::string& s) {
    return rekta::testing::TextDigest::Of(s);
}

// The first strip's ticks as letters: L long, M middle, s short.
std::string TickPattern(const RulerPlan& p, int32_t longTick, int32_t middleTick) {
    std::string out;
    if (p.strips.empty()) return out;
    for (const RulerTick& t : p.strips[0].ticks)
        out += t.length == longTick ? 'L' : t.length == middleTick ? 'M' : 's';
    return out;
}

struct Plans {
    RulerPlan top, reversed, left;
};

constexpr const char* kPlanNames[] = {"top ruler", "top ruler the other way", "left ruler"};

// The three plans of one page, each hashed to four hex digits so that a failure names the ruler that
// changed, and one digest of them all.
struct Pinned {
    std::string steps, pattern, hashes;
    int32_t tickStrips = 0;
    uint64_t digest = 0;
    std::string dumps[3];
};

Pinned Pin(const Plans& p, int32_t longTick, int32_t middleTick, const RulerSteps& steps) {
    Pinned r;
    r.steps = std::to_string(steps.length) + "/" + std::to_string(steps.ticks) + "/" +
              std::to_string(steps.labelStep);
    r.pattern = TickPattern(p.top, longTick, middleTick);
    r.tickStrips = p.top.tickStrips;
    r.dumps[0] = Dump(p.top);
    r.dumps[1] = Dump(p.reversed);
    r.dumps[2] = Dump(p.left);
    uint64_t all = 0;
    for (const std::string& d : r.dumps) {
        const uint64_t h = Hash(d);
        char four[8];
        std::snprintf(four, sizeof four, "%04x",
                      static_cast<unsigned>((h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48)) & 0xFFFF));
        if (!r.hashes.empty()) r.hashes += " ";
        r.hashes += four;
        all = all * 1099511628211ull ^ h;
    }
    r.digest = all;
    return r;
}

std::string Row(const char* name, const Pinned& r) {
    char digest[32];
    std::snprintf(digest, sizeof digest, "0x%016llxull", static_cast<unsigned long long>(r.digest));
    std::ostringstream o;
    o << "    " << name << ": {\"" << r.steps << "\", " << r.tickStrips << ", \"" << r.pattern << "\", \""
      << r.hashes << "\", " << digest << "},";
    return o.str();
}

struct Expected {
    const char* steps;
    int32_t tickStrips;
    const char* pattern;
    const char* hashes;
    uint64_t digest;
};

void Check(const char* name, const Pinned& r, const Expected& e) {
    if (rekta::testing::PrintPinnedValues()) std::printf("%s\n", Row(name, r).c_str());
    if (!e.steps) {
        ADD_FAILURE() << "no pinned row; the rulers now give\n" << Row(name, r);
        return;
    }
    EXPECT_EQ(r.steps, e.steps);
    EXPECT_EQ(r.tickStrips, e.tickStrips);
    EXPECT_EQ(r.pattern, e.pattern);
    EXPECT_EQ(r.hashes, e.hashes);
    if (r.digest == e.digest) return;
    std::ostringstream why;
    const std::string pinned = e.hashes;
    for (int k = 0; k < 3; ++k)
        if (pinned.size() < size_t(k) * 5 + 4 || r.hashes.compare(k * 5, 4, pinned, k * 5, 4) != 0)
            why << kPlanNames[k] << " now:\n" << r.dumps[k];
    ADD_FAILURE() << why.str() << "the row for the rulers as they are now:\n" << Row(name, r);
}

// Values for both tables were taken from the rulers as they stand, the steps, strip counts and first
// strips' ticks checked by eye. A change that is meant to move a ruler updates them: run the binary with
// REKTA_PRINT_PINNED=1 and paste the rows it prints.

// Plans at pixel densities on both sides of every change of ruler step, in centimetres and inches, on
// pages of whole and broken lengths: both top rulers on the page's width, the left one on its height.
TEST(PinnedRulers, PlansOfEveryStepInBothUnitsAndDirections) {
    struct Case {
        const char* name;
        double dpi;
        bool centimetres;
        double width, height;
        Expected pinned;
    } cases[] = {
        // clang-format off
        {"0.4 dpi inches", 0.4, false, 8.27, 11.69, {"1/1/1", 9, "L", "752e 34b8 ba0c", 0xd68b6bdda7200c3bull}},
        {"5 dpi inches", 5, false, 8.27, 11.69, {"10/1/1", 1, "L", "8e9b a31d 448f", 0x8223ce79f488d8e3ull}},
        {"6 dpi inches", 6, false, 8.5, 11.0, {"10/2/1", 1, "Ls", "117d 142b b1c8", 0xb94e4f5aa3e6209bull}},
        {"10 dpi inches", 10, false, 8.27, 11.69, {"10/2/1", 1, "Ls", "6b7f 1497 2340", 0x3a3816916786c3c3ull}},
        {"11 dpi inches", 11, false, 8.27, 11.69, {"2/2/2", 5, "Ls", "3414 09b2 9a26", 0xb2cc96b0f581b642ull}},
        {"20 dpi inches", 20, false, 8.5, 11.0, {"2/2/2", 5, "Ls", "f74b 660e 33ba", 0x63f5b5a00fd222c0ull}},
        {"21 dpi inches", 21, false, 8.27, 11.69, {"2/4/2", 5, "Lsss", "8ae6 bd7e 9274", 0x1d54f1372a5792ffull}},
        {"25 dpi inches", 25, false, 8.27, 11.69, {"2/4/2", 5, "Lsss", "ee52 9841 3fd0", 0xef549b5e625562e6ull}},
        {"26 dpi inches", 26, false, 8.27, 11.69, {"1/5/1", 9, "Lssss", "affb 7069 d02e", 0x78e1c565f657881bull}},
        {"50 dpi inches", 50, false, 8.27, 11.69, {"1/5/1", 9, "Lssss", "96b1 fa88 92b4", 0xfccdc53a93c10bc5ull}},
        {"51 dpi inches", 51, false, 8.5, 11.0, {"1/10/1", 9, "LssssMssss", "6c74 d1ae 1f01", 0xb80e4aac83a4b17eull}},
        {"96 dpi inches", 96, false, 8.27, 11.69, {"1/10/1", 9, "LssssMssss", "5232 4171 ec59", 0x4181703a3b0db2cfull}},
        {"100 dpi inches", 100, false, 5.83, 8.27, {"1/10/1", 6, "LssssMssss", "23f8 7d22 9fba", 0x56ad29b8a46281c5ull}},
        {"101 dpi inches", 101, false, 5.83, 8.27, {"1/20/1", 6, "LssssMssssMssssMssss", "1729 2880 8ed3", 0x67cda2a47904ef2aull}},
        {"150 dpi inches", 150, false, 4.13, 5.83, {"1/20/1", 5, "LssssMssssMssssMssss", "cc21 3fa0 099d", 0x19411943107dd0dbull}},
        {"12 dpi centimetres", 12, true, 21.0, 29.7, {"10/1/1", 3, "L", "66b9 d863 b064", 0xc4624751c78257efull}},
        {"24 dpi centimetres", 24, true, 20.5, 29.7, {"10/2/1", 3, "Ls", "8de5 720f cb67", 0xdbdd0e72dd50f650ull}},
        {"48 dpi centimetres", 48, true, 21.0, 29.7, {"2/2/2", 11, "Ls", "8996 78bf d489", 0x0f4e0ea16a013782ull}},
        {"60 dpi centimetres", 60, true, 14.8, 21.0, {"2/4/2", 8, "Lsss", "8f89 0866 0392", 0x5e942d5ab68a8c96ull}},
        {"96 dpi centimetres", 96, true, 20.5, 29.7, {"1/5/1", 21, "Lssss", "b72c adbc 0f1e", 0xfdf48d4c71694478ull}},
        {"96 dpi centimetres whole", 96, true, 21.0, 29.0, {"1/5/1", 21, "Lssss", "553e 7f2c e411", 0xdd29bf6bb48d2b9full}},
        {"144 dpi centimetres", 144, true, 14.8, 21.0, {"1/10/1", 15, "LssssMssss", "6491 8607 f465", 0x09c0d02e87cb51beull}},
        {"254 dpi centimetres", 254, true, 10.5, 14.8, {"1/10/1", 11, "LssssMssss", "8f3c cf3a 93c2", 0x456f746d92838868ull}},
        {"300 dpi centimetres", 300, true, 10.5, 14.85, {"1/20/1", 11, "LssssMssssMssssMssss", "1f8d 3b85 d064", 0x90a80e0e8fc302e5ull}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulerAxis a;
        a.pixelsPerUnit = c.centimetres ? c.dpi / 2.54 : c.dpi;
        a.longTick = 7;
        a.middleTick = 5;
        a.shortTick = 3;
        a.digitWidth = 5;
        a.digitHeight = 12;
        Plans p;
        a.pageLength = c.width;
        p.top = PlanTopRuler(a);
        a.reversed = true;
        p.reversed = PlanTopRuler(a);
        a.reversed = false;
        a.pageLength = c.height;
        p.left = PlanLeftRuler(a);
        Check(c.name, Pin(p, 7, 5, ChooseRulerSteps(settings::RoundHalfAwayFromZero(a.pixelsPerUnit))),
              c.pinned);
    }
}

// The rulers a window lays out: tick lengths from the device's resolution, the digit cell from the ruler
// font, the unit's pixels from the conversion resolution and the zoom.
TEST(PinnedRulers, LaidOutWithTheRulerFont) {
    struct Case {
        const char* name;
        double deviceDpi, conversionDpi, scale;
        int16_t unit, direction;
        double width, height;
        Expected pinned;
    } cases[] = {
        // clang-format off
        {"96 dpi centimetres", 96, 96, 1.0, 0, 0, 14.8, 21.0, {"1/5/1", 15, "Lssss", "8a36 075a 279c", 0x88b1797a7ef6951bull}},
        {"96 dpi centimetres right to left", 96, 96, 1.0, 0, 1, 14.8, 21.0, {"1/5/1", 15, "Lssss", "075a 8a36 279c", 0x80454e3ec8506369ull}},
        {"96 dpi inches zoomed", 96, 96, 1.5, 1, 0, 5.83, 8.27, {"1/20/1", 6, "LssssMssssMssssMssss", "037e 4687 c01f", 0x5c74697c9814cde0ull}},
        {"144 dpi centimetres right to left", 144, 144, 1.0, 0, 1, 10.5, 14.8, {"1/10/1", 11, "LssssMssss", "ccd6 f7f2 9449", 0x941028dfd604ff9dull}},
        {"144 dpi inches half size", 144, 144, 0.5, 1, 1, 8.27, 11.69, {"1/10/1", 9, "LssssMssss", "df0d d2cf a21d", 0xc757c04b06ed0df0ull}},
        {"192 dpi centimetres at 120", 192, 120, 2.0, 0, 0, 12.8, 18.2, {"1/10/1", 13, "LssssMssss", "eae9 e3e0 cc4f", 0x30c0d5fb6f0d1796ull}},
        // clang-format on
    };
    using namespace platform::gfx;
    UniqueDC screen(CreateCompatibleDC(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings::ScaleContext sc;
        settings::ConstructScaleContext(sc);
        settings::SetDeviceDpi(sc, c.deviceDpi, c.deviceDpi);
        settings::SetConversionDpi(sc, c.conversionDpi, c.conversionDpi);
        RulerState r;
        CreateRulerFont(r, sc, u"メイリオ", 8.0);
        CreateRulerPen(r, RGB(0, 0, 0));
        CreateRulerBrush(r, RGB(255, 239, 239));
        LayoutRuler(r, sc, screen.get(), c.scale, c.scale, c.width, c.height, c.unit, c.direction);
        // The plan not laid out by this direction is the other top ruler: plan it from the same axis.
        Plans p;
        p.top = r.top.plan;
        p.left = r.left.plan;
        RulerAxis a;
        a.pixelsPerUnit = sc.conversionDpiX * c.scale * (c.unit == 0 ? 1.0 / sc.cmPerInch : 1.0);
        a.pageLength = c.width;
        a.reversed = c.direction == 0;
        a.longTick = r.longTickY;
        a.middleTick = r.middleTickY;
        a.shortTick = r.shortTickY;
        a.digitWidth = r.digitWidth;
        a.digitHeight = r.digitHeight;
        p.reversed = PlanTopRuler(a);
        Check(c.name,
              Pin(p, r.longTickY, r.middleTickY,
                  ChooseRulerSteps(settings::RoundHalfAwayFromZero(a.pixelsPerUnit))),
              c.pinned);
        DestroyRuler(r);
    }
}

} // namespace
} // namespace pageview
