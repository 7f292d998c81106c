// TextAnalysis: the bridge between a FlowLayout's text and the DirectWrite analyzer. It is the analysis
// source (text, locale, reading direction, number substitution) and the analysis sink (breakpoints,
// scripts, bidi levels, glyph orientation), cutting the text into runs of equal attributes; it then
// gives every run one of the layout's ten font slots, splitting runs where the font must change and
// keeping emoji sequences in the font of their first character.
//
// It lives on the stack for one analysis: its count never frees it (the analyzer may AddRef and
// Release it freely).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fonts/com_base.h"
#include "platform/dwrite/dwrite.h"

namespace fonts {

namespace dw = platform::dwrite;

inline constexpr int kFontSlots = 10;

// Glyph-orientation codes of a run: 0 upright, 6 a quarter turn clockwise, 3 a half turn, 5 three quarters.
uint8_t OrientationCodeOfAngle(dw::DWRITE_GLYPH_ORIENTATION_ANGLE angle);

// One analysed run in logical order; the glyph fields are filled by the layout's shaping.
struct LayoutRun {
    uint32_t textStart = 0;
    uint32_t textLength = 0;
    uint32_t glyphStart = 0;
    uint32_t glyphCount = 0;
    dw::DWRITE_SCRIPT_ANALYSIS script{};
    uint8_t bidiLevel = 0;
    uint8_t orientation = 0;
    bool isNumberSubstituted = false;
    bool isSideways = false;
    bool isRightToLeft = false;
    int8_t fontSlot = 0;
};

// Runs are only appended: a split keeps its first part in place, so only `next` gives text order.
struct AnalysisRun : LayoutRun {
    uint32_t next = 0; // 0 after the last run
};

struct FontSlotRanges {
    std::array<dw::IDWriteFont*, kFontSlots> fonts{};
    std::array<uint32_t, kFontSlots> minCodePoint{};
    std::array<uint32_t, kFontSlots> maxCodePoint{};
};

class TextAnalysis
    : public ComBase<QiList<dw::IDWriteTextAnalysisSource1,
                            QiList<dw::IDWriteTextAnalysisSink1, QiList<IUnknown, QiListNil>>>> {
public:
    // text and localeName stay the layout's; numberSubstitution may be null.
    TextAnalysis(const char16_t* text, uint32_t textLength, const char16_t* localeName,
                 dw::IDWriteNumberSubstitution* numberSubstitution, uint32_t readingDirection,
                 uint32_t verticalOrientationMode);
    ~TextAnalysis() override = default;

    // Runs the analyses and assigns font slots; the runs are copied into `runs` in text order and the
    // breakpoints exchanged with `breakpoints`. Returns the first failure of the analyses that count.
    HRESULT RunAnalyses(dw::IDWriteTextAnalyzer1* analyzer, const FontSlotRanges& slots,
                        std::vector<LayoutRun>& runs, std::vector<dw::DWRITE_LINE_BREAKPOINT>& breakpoints);

    // IDWriteTextAnalysisSource1
    HRESULT GetTextAtPosition(uint32_t position, const char16_t** text, uint32_t* length) override;
    HRESULT GetTextBeforePosition(uint32_t position, const char16_t** text, uint32_t* length) override;
    dw::DWRITE_READING_DIRECTION GetParagraphReadingDirection() override;
    HRESULT GetLocaleName(uint32_t position, uint32_t* length, const char16_t** localeName) override;
    HRESULT GetNumberSubstitution(uint32_t position, uint32_t* length,
                                  dw::IDWriteNumberSubstitution** substitution) override;
    HRESULT GetVerticalGlyphOrientation(uint32_t position, uint32_t* length,
                                        dw::DWRITE_VERTICAL_GLYPH_ORIENTATION* orientation,
                                        uint8_t* bidiLevel) override;

    // IDWriteTextAnalysisSink1
    HRESULT SetScriptAnalysis(uint32_t position, uint32_t length,
                              const dw::DWRITE_SCRIPT_ANALYSIS* script) override;
    HRESULT SetLineBreakpoints(uint32_t position, uint32_t length,
                               const dw::DWRITE_LINE_BREAKPOINT* breakpoints) override;
    HRESULT SetBidiLevel(uint32_t position, uint32_t length, uint8_t explicitLevel,
                         uint8_t resolvedLevel) override;
    HRESULT SetNumberSubstitution(uint32_t position, uint32_t length,
                                  dw::IDWriteNumberSubstitution* substitution) override;
    HRESULT SetGlyphOrientation(uint32_t position, uint32_t length, dw::DWRITE_GLYPH_ORIENTATION_ANGLE angle,
                                uint8_t adjustedBidiLevel, platform::BOOL isSideways,
                                platform::BOOL isRightToLeft) override;

    const std::vector<AnalysisRun>& Runs() const { return runs_; }

protected:
    void OnLastRelease() override {}

private:
    // Makes the run holding position current (the cached one first).
    void SelectRunAt(uint32_t position);
    // Cuts the current run so that a run starts at position; the tail becomes current.
    void SplitRunAt(uint32_t position);
    template <class Set> void SetRunAttribute(uint32_t position, uint32_t length, Set set);
    // Gives the run its font slot from its first character; splits it where a later character needs
    // another slot (returns true when it did).
    bool AssignFontSlots(uint32_t runIndex, const FontSlotRanges& slots);

    uint32_t textLength_;
    const char16_t* text_;
    const char16_t* localeName_;
    dw::IDWriteNumberSubstitution* numberSubstitution_;
    uint32_t readingDirection_;
    uint32_t verticalOrientationMode_;
    uint32_t currentRun_ = 0;
    std::vector<AnalysisRun> runs_;
    std::vector<dw::DWRITE_LINE_BREAKPOINT> breakpoints_;
};

} // namespace fonts
