#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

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
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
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
    if (std::getenv("REKTA_PRINT_PINNED")) std::printf("%s\n", Row(name, r).c_str());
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
        {"0.4 dpi inches", 0.4, false, 8.27, 11.69, {"1/1/1", 9, "L", "69ac 8565 05f0", 0x98642e2c969f8b89ull}},
        {"5 dpi inches", 5, false, 8.27, 11.69, {"10/1/1", 1, "L", "42a0 4ec1 d515", 0x7102d43cf144c279ull}},
        {"6 dpi inches", 6, false, 8.5, 11.0, {"10/2/1", 1, "Ls", "694a 5b93 e419", 0x7b6d29a2e842e9b1ull}},
        {"10 dpi inches", 10, false, 8.27, 11.69, {"10/2/1", 1, "Ls", "773b 1e18 4e8d", 0xb27b307787e3faf1ull}},
        {"11 dpi inches", 11, false, 8.27, 11.69, {"2/2/2", 5, "Ls", "a6e0 37cf 011d", 0x194672e7d9a0c48cull}},
        {"20 dpi inches", 20, false, 8.5, 11.0, {"2/2/2", 5, "Ls", "9aeb 9135 d4e4", 0x6464414f27452bd6ull}},
        {"21 dpi inches", 21, false, 8.27, 11.69, {"2/4/2", 5, "Lsss", "5d53 5519 9eca", 0x346a6d18eef39f3dull}},
        {"25 dpi inches", 25, false, 8.27, 11.69, {"2/4/2", 5, "Lsss", "ab81 06a1 4f63", 0xfaf85c583f1a9e50ull}},
        {"26 dpi inches", 26, false, 8.27, 11.69, {"1/5/1", 9, "Lssss", "1641 f807 adbf", 0xf888720cb8ad6ac9ull}},
        {"50 dpi inches", 50, false, 8.27, 11.69, {"1/5/1", 9, "Lssss", "383a feea 95db", 0xd24bb1cbcc0aca8full}},
        {"51 dpi inches", 51, false, 8.5, 11.0, {"1/10/1", 9, "LssssMssss", "80ad de49 0769", 0xfe2bba2f43ecd720ull}},
        {"96 dpi inches", 96, false, 8.27, 11.69, {"1/10/1", 9, "LssssMssss", "30d7 174a c341", 0x8e31714b732eab11ull}},
        {"100 dpi inches", 100, false, 5.83, 8.27, {"1/10/1", 6, "LssssMssss", "ef91 a97c 39de", 0x1f35a26ef461323full}},
        {"101 dpi inches", 101, false, 5.83, 8.27, {"1/20/1", 6, "LssssMssssMssssMssss", "69b6 3b98 28d1", 0xcd43eb4b5d79bda0ull}},
        {"150 dpi inches", 150, false, 4.13, 5.83, {"1/20/1", 5, "LssssMssssMssssMssss", "394f 0766 8663", 0xb3157f602032f575ull}},
        {"12 dpi centimetres", 12, true, 21.0, 29.7, {"10/1/1", 3, "L", "874f b18a b2ea", 0x59402e9f182f0385ull}},
        {"24 dpi centimetres", 24, true, 20.5, 29.7, {"10/2/1", 3, "Ls", "44a6 1767 a20a", 0x9ededfa6689798c2ull}},
        {"48 dpi centimetres", 48, true, 21.0, 29.7, {"2/2/2", 11, "Ls", "556a 559f 2c8e", 0xe8f68fa1e8627f50ull}},
        {"60 dpi centimetres", 60, true, 14.8, 21.0, {"2/4/2", 8, "Lsss", "6714 a763 3697", 0xcc9156ceeb224e68ull}},
        {"96 dpi centimetres", 96, true, 20.5, 29.7, {"1/5/1", 21, "Lssss", "51d8 d5fa 5ec3", 0x9db33596dd2ba8f2ull}},
        {"96 dpi centimetres whole", 96, true, 21.0, 29.0, {"1/5/1", 21, "Lssss", "4c21 29f7 ef7e", 0xa6e0ea589c267e71ull}},
        {"144 dpi centimetres", 144, true, 14.8, 21.0, {"1/10/1", 15, "LssssMssss", "55bb 6db8 c41b", 0xb52946d34eddd6b4ull}},
        {"254 dpi centimetres", 254, true, 10.5, 14.8, {"1/10/1", 11, "LssssMssss", "a166 9ba9 271e", 0x3715a8dedd424436ull}},
        {"300 dpi centimetres", 300, true, 10.5, 14.85, {"1/20/1", 11, "LssssMssssMssssMssss", "2745 b724 dfcb", 0xa7f4bc762205aa8full}},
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
        {"96 dpi centimetres", 96, 96, 1.0, 0, 0, 14.8, 21.0, {"1/5/1", 15, "Lssss", "21ad a401 5912", 0xbcc0b23b874d5815ull}},
        {"96 dpi centimetres right to left", 96, 96, 1.0, 0, 1, 14.8, 21.0, {"1/5/1", 15, "Lssss", "a401 21ad 5912", 0x17b213f41d6d04d3ull}},
        {"96 dpi inches zoomed", 96, 96, 1.5, 1, 0, 5.83, 8.27, {"1/20/1", 6, "LssssMssssMssssMssss", "4365 5f9d e4e2", 0x63a14a2617922d22ull}},
        {"144 dpi centimetres right to left", 144, 144, 1.0, 0, 1, 10.5, 14.8, {"1/10/1", 11, "LssssMssss", "5df6 167b bf5b", 0x4abb088fc7b4d993ull}},
        {"144 dpi inches half size", 144, 144, 0.5, 1, 1, 8.27, 11.69, {"1/10/1", 9, "LssssMssss", "ccaa aa73 c911", 0xea7981573231ef2aull}},
        {"192 dpi centimetres at 120", 192, 120, 2.0, 0, 0, 12.8, 18.2, {"1/10/1", 13, "LssssMssss", "5ce2 bd5f 48e7", 0x7fbff819088d37d8ull}},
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
