// FontSet: one text style's fonts (faces, options, the GDI fonts or DirectWrite layouts of every variant
// and size step, metrics, width caches and kerning pairs), and the FontSetList the page view owns.
// CharCells and TextRuns name their set by its key, the handle of its Base GDI font.
//
// A set owns its GDI fonts (deleted by DestroyFontSet), its references to the DirectWrite objects, both
// width caches and the kerning map; it borrows the page view's DirectWrite factory. A null slot always
// means that the variant is not built.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "fonts/flow_layout.h"
#include "fonts/flow_layout_sink.h"
#include "fonts/flow_layout_source.h"
#include "platform/dwrite/dwrite.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/log_font.h"

namespace settings {
struct ScaleContext;
}

namespace fonts {

// A GDI font of the platform's font layer.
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

// One DirectWrite variant; released layout, then sink, then source (reverse member order).
struct FlowLayoutTriple {
    platform::ComPtr<FlowLayoutSource> source;
    platform::ComPtr<FlowLayoutSink> sink;
    platform::ComPtr<FlowLayout> layout;
};

struct FlowLayoutStepFamily {
    std::array<platform::ComPtr<FlowLayoutSource>, kFontStepCount> sources{};
    std::array<platform::ComPtr<FlowLayoutSink>, kFontStepCount> sinks{};
    std::array<platform::ComPtr<FlowLayout>, kFontStepCount> layouts{};
};

// Step families in the order of dwStepVariants.
inline constexpr std::array<FontStepFamily, kFontStepFamilyCount> kDWriteStepFamilyOrder = {
    LargerMain,       SmallerMain,       LargerSub,  SmallerSub,  LargerUpright,       SmallerUpright,
    LargerSubUpright, SmallerSubUpright, LargerDash, SmallerDash, LargerDashSubWeight, SmallerDashSubWeight,
};
// Index into dwStepVariants of a family.
int DWriteStepIndex(FontStepFamily family);

// The four upright height tables, in the order of gdiUprightStepHeights and dwUprightStepHeights.
enum UprightHeightTable : int {
    LargerSubUprightHeights = 0,
    LargerUprightHeights = 1,
    SmallerUprightHeights = 2,
    SmallerSubUprightHeights = 3,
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
    dw::IDWriteFactory* dwriteFactory = nullptr; // borrowed from the page view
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

    GdiFontHandle& StepFont(FontStepFamily family, int step) {
        return gdiStepFonts[family * kFontStepCount + step];
    }
    FlowLayoutStepFamily& DWriteSteps(FontStepFamily family) {
        return dwStepVariants[DWriteStepIndex(family)];
    }
};

struct FontSetList {
    FontSet* head = nullptr;
    FontSet* last = nullptr;
    FontSet* current = nullptr;
};

inline FontSetKey KeyOf(const FontSet& set) {
    return set.gdiFonts[Base];
}

// A face name whose first unit is "@" makes a set vertical (the GDI builds go by this, the DirectWrite
// builds by writingMode, which agrees with it).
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

// A set is built for DirectWrite when DWriteFlag is set and Windows 8.1 or later runs or the set is
// horizontal; a vertical set on an older Windows is always a GDI set.
bool UsesDirectWrite(const FontSet& set);

// Initialises a zeroed record: no fonts, empty kerning map, 10.5 points, kerning on, rates 50, 60, 82, 60.
FontSet& InitFontSet(FontSet& set);
// Releases everything the set owns and nulls each slot; does not unlink or free the record.
void DestroyFontSet(FontSet& set);
// DestroyFontSet and free every set of the list (made with new), then the list (made with new).
void DestroyFontSetList(FontSetList* list);

// Deletes a GDI font of the set and nulls its slot.
void DeleteGdiFont(GdiFontHandle& font);
// Releases a DirectWrite triple, layout before sink before source.
void ReleaseTriple(platform::ComPtr<FlowLayoutSource>& source, platform::ComPtr<FlowLayoutSink>& sink,
                   platform::ComPtr<FlowLayout>& layout);
inline void ReleaseTriple(FlowLayoutTriple& t) {
    ReleaseTriple(t.source, t.sink, t.layout);
}

// Size steps that exist, per GDI family and step (a step counts when either build had it).
using ExistingSteps = std::array<std::array<bool, kFontStepCount>, kFontStepFamilyCount>;
// Deletes every GDI font and releases every DirectWrite triple of the set, noting the existing steps.
ExistingSteps ClearFontSetRemembering(FontSet& set);

// The LOGFONT quality of a quality option: 0 ClearType, 1 antialiased, 2 default, 3 draft,
// 4 non-antialiased, any other value proof.
uint8_t QualityOfOption(int16_t option);
// Brings an extra face name into line with the writing direction of the main face: it gains or loses
// the leading "@" (cut to its 32-unit field, never beyond).
void HarmoniseFaceName(char16_t (&face)[32], const char16_t (&mainFace)[32]);
// The face name without one leading "@".
const char16_t* WithoutVerticalPrefix(const char16_t* face);

} // namespace fonts
