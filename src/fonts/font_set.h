// FontSet: one text style's fonts (faces, options, the GDI fonts or DirectWrite layouts of every variant
// and size step, metrics, width caches and kerning pairs), and the FontSetList the page view owns.
// CharCells and TextRuns name their set by its key, the handle of its Base GDI font.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/dwrite/dwrite.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/log_font.h"

namespace fonts {

class FlowLayout;
class FlowLayoutSource;
class FlowLayoutSink;

using GdiFontHandle = platform::gfx::HFONT;
// The key by which cells and runs name a set: its Base GDI font handle.
using FontSetKey = const platform::gfx::Font*;

// The 17 fixed variants, in the order of gdiFonts and dwVariants.
enum FontSetVariant : int {
    Base = 0,
    Dotmark = 1,
    MainRate3 = 2,
    MainRate4 = 3,
    MainRate5 = 4,
    Rotated = 5,
    Upright = 6,
    Sub = 7,
    Italic = 8,
    UprightRate5 = 9,
    SubUpright = 10,
    UprightItalic = 11,
    Odorizi = 12,
    OdoriziRate3 = 13,
    Dash = 14,
    ItalicRate5 = 15,
    DashSubWeight = 16,
};
inline constexpr int kFontSetVariantCount = 17;

// Size-step families in the order of gdiStepFonts.
enum FontStepFamily : int {
    LargerMain = 0,
    SmallerMain = 1,
    LargerSub = 2,
    LargerUpright = 3,
    SmallerUpright = 4,
    LargerSubUpright = 5,
    SmallerSub = 6,
    SmallerSubUpright = 7,
    LargerDash = 8,
    SmallerDash = 9,
    LargerDashSubWeight = 10,
    SmallerDashSubWeight = 11,
};
inline constexpr int kFontStepFamilyCount = 12;
inline constexpr int kFontStepCount = 10;

// writingMode values: the codes of "@" and "*".
inline constexpr int16_t kVerticalWritingMode = 64;
inline constexpr int16_t kHorizontalWritingMode = 42;

struct FlowLayoutTriple {
    FlowLayoutSource* source = nullptr;
    FlowLayoutSink* sink = nullptr;
    FlowLayout* layout = nullptr;
};

struct FlowLayoutStepFamily {
    std::array<FlowLayoutSource*, kFontStepCount> sources{};
    std::array<FlowLayoutSink*, kFontStepCount> sinks{};
    std::array<FlowLayout*, kFontStepCount> layouts{};
};

struct FontSet {
    FontSet* next = nullptr;
    FontSet* prev = nullptr;
    char16_t Charset[32]{};
    platform::LogFontW logFont{};
    char16_t FaceNameSub[32]{};
    double FontSizeMain = 0;
    char16_t FaceNameDotmark[32]{};
    char16_t FaceNameOdorizi[32]{};
    char16_t FaceNameDash[32]{};
    std::array<GdiFontHandle, kFontSetVariantCount> gdiFonts{};
    std::array<GdiFontHandle, kFontStepFamilyCount * kFontStepCount> gdiStepFonts{};
    uint8_t DWriteFlag = 0;
    uint8_t ColorFont = 0;
    uint8_t Ligature = 0;
    std::array<FlowLayoutTriple, kFontSetVariantCount> dwVariants{};
    std::array<FlowLayoutStepFamily, kFontStepFamilyCount> dwStepVariants{};
    platform::dwrite::IDWriteFactory* dwriteFactory = nullptr; // borrowed from the page view
    int16_t writingMode = 0;
    std::unique_ptr<float[]> dwAdvanceCache; // 65,536 entries, -1.0 = not measured
    int16_t metricUnit = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    double aveCharWidth = 0;
    float refCharAdvance = 0;
    uint8_t Kerning = 0;
    int16_t KerningScope = 0;
    int32_t Spacing = 0;
    int16_t AntiAliasing = 0;
    int16_t AntiAliasingSub = 0;
    int16_t AntiAliasingOdorizi = 0;
    int16_t AntiAliasingDash = 0;
    std::unordered_map<uint32_t, int32_t> kerningPairs;
    int32_t kerningPairCount = 0;
    uint16_t kerningLimit = 0;
    std::unique_ptr<int16_t[]> gdiWidthCache; // 65,536 entries, -1 = not measured
    double Font2Rate = 0;
    double Font3Rate = 0;
    double Font4Rate = 0;
    double Font5Rate = 0;
    uint8_t FaceMainBold = 0;
    uint8_t FaceSubBold = 0;
    uint8_t FaceDotmarkBold = 0;
    uint8_t FaceOdoriziBold = 0;
    uint8_t FaceDashBold = 0;
    int32_t uprightHeight = 0;
    int32_t uprightSmallHeight = 0;
    std::array<std::array<int32_t, kFontStepCount>, 4> gdiUprightStepHeights{};
    int32_t uprightSmallAscent = 0;
    int32_t uprightSmallDescent = 0;
    uint32_t uprightSmallLeading = 0;
    float dwUprightHeight = 0;
    float dwUprightSmallHeight = 0;
    std::array<std::array<float, kFontStepCount>, 4> dwUprightStepHeights{};
    float dwUprightSmallAscent = 0;
    float dwUprightSmallDescent = 0;
    float dwUprightSmallLineGap = 0;
    double measuredDpiX = 0;
    double measuredDpiY = 0;
};

struct FontSetList {
    FontSet* head = nullptr;
    FontSet* last = nullptr;
    FontSet* current = nullptr;
};

inline FontSetKey KeyOf(const FontSet& set) {
    return set.gdiFonts[Base];
}

// A face name whose first unit is "@" makes a set vertical.
inline bool IsVerticalFontSet(const FontSet& set) {
    return set.logFont.lfFaceName[0] == u'@';
}

// The first set of the list whose key equals key, or null.
inline FontSet* FontSetByKey(const FontSetList& list, FontSetKey key) {
    for (FontSet* set = list.head; set; set = set->next) {
        if (KeyOf(*set) == key) return set;
    }
    return nullptr;
}

} // namespace fonts
