/*
 * Manages the life of a FontSet and holds small helpers for its options and face names.
 * InitFontSet gives a zeroed record its defaults, and DestroyFontSet empties it again through
 * ClearFontSetRemembering, whose result lets a caller rebuild the same size steps. Deleting and
 * releasing always null the slot, so clearing a set twice is harmless.
 */
#include "fonts/font_set.h"

#include "platform/base/version.h"

namespace fonts {

namespace gfx = platform::gfx;

// Converts the GDI family number to its position in dwStepVariants, as the two orders differ:
// LargerUpright is 3 as a family but sits at position 4. A value not in the table gives 0.
int DWriteStepIndex(FontStepFamily family) {
    for (int i = 0; i < kFontStepFamilyCount; ++i) {
        if (kDWriteStepFamilyOrder[i] == family) return i;
    }
    return 0;
}

bool UsesDirectWrite(const FontSet& set) {
    return set.DWriteFlag != 0 &&
           (platform::IsWindowsVersionOrGreater(6, 3) || set.writingMode != kVerticalWritingMode);
}

// Font slots, faces and writing mode are not touched, which is why the record must arrive zeroed.
FontSet& InitFontSet(FontSet& set) {
    set.kerningPairs = std::unordered_map<uint32_t, int32_t>(8);
    set.kerningPairs.max_load_factor(1.0f);
    set.Charset[0] = 0;
    set.logFont = {};
    set.FontSizeMain = 10.5;
    set.ascent = 0;
    set.descent = 0;
    set.leading = 0;
    set.kerningPairCount = 0;
    set.Kerning = 1;
    set.KerningScope = 1;
    set.Spacing = 0;
    set.AntiAliasing = 0;
    set.gdiWidthCache.reset();
    set.dwAdvanceCache.reset();
    set.Font2Rate = 50.0;
    set.Font3Rate = 60.0;
    set.Font4Rate = 82.0;
    set.Font5Rate = 60.0;
    return set;
}

void DeleteGdiFont(GdiFontHandle& font) {
    if (font) gfx::DeleteObject(font);
    font = nullptr;
}

void ReleaseTriple(platform::ComPtr<FlowLayoutSource>& source, platform::ComPtr<FlowLayoutSink>& sink,
                   platform::ComPtr<FlowLayout>& layout) {
    layout.Reset();
    sink.Reset();
    source.Reset();
}

ExistingSteps ClearFontSetRemembering(FontSet& set) {
    ExistingSteps existing{};
    for (int i = 0; i < kFontStepCount; ++i) {
        for (int f = 0; f < kFontStepFamilyCount; ++f) {
            GdiFontHandle& font = set.StepFont(static_cast<FontStepFamily>(f), i);
            if (font) existing[f][i] = true;
            DeleteGdiFont(font);
        }
    }
    for (GdiFontHandle& font : set.gdiFonts)
        DeleteGdiFont(font);
    for (FlowLayoutTriple& t : set.dwVariants)
        ReleaseTriple(t.source, t.sink, t.layout);
    for (int i = 0; i < kFontStepCount; ++i) {
        for (int k = 0; k < kFontStepFamilyCount; ++k) {
            FlowLayoutStepFamily& steps = set.dwStepVariants[k];
            // Position k is translated to its family before noting the step: k = 3 is SmallerSub,
            // family 6. Flags are only ever set to true, so steps found by the GDI loop are kept.
            if (steps.layouts[i]) existing[kDWriteStepFamilyOrder[k]][i] = true;
            ReleaseTriple(steps.sources[i], steps.sinks[i], steps.layouts[i]);
        }
    }
    return existing;
}

void DestroyFontSet(FontSet& set) {
    set.gdiWidthCache.reset();
    set.dwAdvanceCache.reset();
    ClearFontSetRemembering(set);
    set.kerningPairs.clear();
    set.kerningPairCount = 0;
}

void DestroyFontSetList(FontSetList* list) {
    if (!list) return;
    for (FontSet* set = list->head; set;) {
        // Read before the delete, since the link lies inside the record being freed.
        FontSet* next = set->next;
        DestroyFontSet(*set);
        delete set;
        set = next;
    }
    delete list;
}

uint8_t QualityOfOption(int16_t option) {
    switch (option) {
    case 0:
        return gfx::CLEARTYPE_QUALITY;
    case 1:
        return gfx::ANTIALIASED_QUALITY;
    case 2:
        return gfx::DEFAULT_QUALITY;
    case 3:
        return gfx::DRAFT_QUALITY;
    case 4:
        return gfx::NONANTIALIASED_QUALITY;
    default:
        return gfx::PROOF_QUALITY;
    }
}

// Only the first units are compared, so two names that both start with "@" return at once. With a
// main face "@X", "AB" becomes "@AB"; with "X", "@AB" becomes "AB". The upward shift runs from the
// end and the downward one from the start, so no unit is overwritten before it is copied.
void HarmoniseFaceName(char16_t (&face)[32], const char16_t (&mainFace)[32]) {
    if (face[0] == mainFace[0]) return;
    if (mainFace[0] == u'@') {
        // The prefix goes in front; a name of 31 units loses its last unit rather than its terminator.
        for (int i = 30; i > 0; --i)
            face[i] = face[i - 1];
        face[0] = u'@';
        face[31] = 0;
    } else if (face[0] == u'@') {
        for (int i = 0; i < 31; ++i)
            face[i] = face[i + 1];
        face[31] = 0;
    }
}

// The result points into the given string, so it is valid only as long as that string.
const char16_t* WithoutVerticalPrefix(const char16_t* face) {
    return face[0] == u'@' ? face + 1 : face;
}

} // namespace fonts
