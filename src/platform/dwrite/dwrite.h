// DirectWrite as the layout classes use it: a factory (asked for by interface version; IDWriteFactory2
// is offered from Windows 8.1 and IDWriteFactory4 from Windows 10, by the platform version test), the
// system font collection, text formats with reading and flow direction, fonts and font faces with design
// metrics, the GDI interop (a DirectWrite font from a LogFontW, a bitmap render target's pixels per DIP),
// custom rendering parameters, the text analyzer and colour glyph-run translation.
//
// Contract the callers rely on:
// - Analyzer: line breaks (UAX #14 through ICU) give one DWRITE_LINE_BREAKPOINT per UTF-16 unit; bidi
//   levels (UAX #9) are reported per run; scripts per run with shapes NO_VISUAL for controls and format
//   characters; number substitution reports none; the vertical glyph orientation (for a source whose
//   paragraph reading direction is vertical or that the caller asks about) follows Unicode's vertical
//   orientation property: upright characters get angle 0 with isSideways TRUE (the glyphs stand on their
//   side of the rotated line, in vertical forms and metrics), others angle 90° with isSideways FALSE.
// - GetGlyphs shapes with HarfBuzz: isSideways TRUE shapes top to bottom (vert/vrt2, vertical advances),
//   otherwise left to right or right to left by isRightToLeft. clusterMap[i] is the index (from the run's
//   first glyph) of the first glyph of unit i's cluster. When maxGlyphCount is too small it returns
//   E_NOT_SUFFICIENT_BUFFER and writes nothing else the caller may use.
// - GetGlyphPlacements gives advances in DIPs at the em size and offsets (advance offset along the run,
//   ascender offset across it) beyond the glyph's standard origin.
// - GetGlyphOrientationTransform: the rotation is the angle plus a quarter turn when sideways (clockwise,
//   y down), with no translation; a glyph run drawn with isSideways TRUE puts each glyph turned back a
//   quarter turn with its vertical origin (top centre) on the baseline, so upright text stacks downward.
// - TranslateColorGlyphRun (factory 2) knows COLR layers only; the factory 4 form also reports bitmap
//   glyphs (CBDT/sbix as PNG layers). A run with no colour glyph gives DWRITE_E_NOCOLOR.
#pragma once

#include <cstdint>

#include "platform/dwrite/com.h"
#include "platform/gfx/log_font.h"

namespace platform::gfx {
class DeviceContext;
}

namespace platform::dwrite {

inline constexpr HRESULT DWRITE_E_NOCOLOR = static_cast<HRESULT>(0x8898500Cu);
inline constexpr HRESULT DWRITE_E_NOFONT = static_cast<HRESULT>(0x88985002u);

enum DWRITE_FACTORY_TYPE : int32_t { DWRITE_FACTORY_TYPE_SHARED = 0, DWRITE_FACTORY_TYPE_ISOLATED = 1 };

enum DWRITE_FONT_WEIGHT : int32_t {
    DWRITE_FONT_WEIGHT_THIN = 100,
    DWRITE_FONT_WEIGHT_LIGHT = 300,
    DWRITE_FONT_WEIGHT_NORMAL = 400,
    DWRITE_FONT_WEIGHT_MEDIUM = 500,
    DWRITE_FONT_WEIGHT_BOLD = 700,
    DWRITE_FONT_WEIGHT_BLACK = 900,
};
enum DWRITE_FONT_STYLE : int32_t {
    DWRITE_FONT_STYLE_NORMAL = 0,
    DWRITE_FONT_STYLE_OBLIQUE = 1,
    DWRITE_FONT_STYLE_ITALIC = 2
};
enum DWRITE_FONT_STRETCH : int32_t { DWRITE_FONT_STRETCH_UNDEFINED = 0, DWRITE_FONT_STRETCH_NORMAL = 5 };

enum DWRITE_READING_DIRECTION : int32_t {
    DWRITE_READING_DIRECTION_LEFT_TO_RIGHT = 0,
    DWRITE_READING_DIRECTION_RIGHT_TO_LEFT = 1,
    DWRITE_READING_DIRECTION_TOP_TO_BOTTOM = 2,
    DWRITE_READING_DIRECTION_BOTTOM_TO_TOP = 3,
};
enum DWRITE_FLOW_DIRECTION : int32_t {
    DWRITE_FLOW_DIRECTION_TOP_TO_BOTTOM = 0,
    DWRITE_FLOW_DIRECTION_BOTTOM_TO_TOP = 1,
    DWRITE_FLOW_DIRECTION_LEFT_TO_RIGHT = 2,
    DWRITE_FLOW_DIRECTION_RIGHT_TO_LEFT = 3,
};

enum DWRITE_MEASURING_MODE : int32_t {
    DWRITE_MEASURING_MODE_NATURAL = 0,
    DWRITE_MEASURING_MODE_GDI_CLASSIC = 1,
    DWRITE_MEASURING_MODE_GDI_NATURAL = 2,
};

enum DWRITE_GLYPH_ORIENTATION_ANGLE : int32_t {
    DWRITE_GLYPH_ORIENTATION_ANGLE_0_DEGREES = 0,
    DWRITE_GLYPH_ORIENTATION_ANGLE_90_DEGREES = 1,
    DWRITE_GLYPH_ORIENTATION_ANGLE_180_DEGREES = 2,
    DWRITE_GLYPH_ORIENTATION_ANGLE_270_DEGREES = 3,
};

enum DWRITE_VERTICAL_GLYPH_ORIENTATION : int32_t {
    DWRITE_VERTICAL_GLYPH_ORIENTATION_DEFAULT = 0,
    DWRITE_VERTICAL_GLYPH_ORIENTATION_STACKED = 1,
};

enum DWRITE_BREAK_CONDITION : uint8_t {
    DWRITE_BREAK_CONDITION_NEUTRAL = 0,
    DWRITE_BREAK_CONDITION_CAN_BREAK = 1,
    DWRITE_BREAK_CONDITION_MAY_NOT_BREAK = 2,
    DWRITE_BREAK_CONDITION_MUST_BREAK = 3,
};

enum DWRITE_SCRIPT_SHAPES : int32_t { DWRITE_SCRIPT_SHAPES_DEFAULT = 0, DWRITE_SCRIPT_SHAPES_NO_VISUAL = 1 };

enum DWRITE_PIXEL_GEOMETRY : int32_t {
    DWRITE_PIXEL_GEOMETRY_FLAT = 0,
    DWRITE_PIXEL_GEOMETRY_RGB = 1,
    DWRITE_PIXEL_GEOMETRY_BGR = 2,
};

enum DWRITE_RENDERING_MODE : int32_t {
    DWRITE_RENDERING_MODE_DEFAULT = 0,
    DWRITE_RENDERING_MODE_ALIASED = 1,
    DWRITE_RENDERING_MODE_GDI_CLASSIC = 2,
    DWRITE_RENDERING_MODE_GDI_NATURAL = 3,
    DWRITE_RENDERING_MODE_NATURAL = 4,
    DWRITE_RENDERING_MODE_NATURAL_SYMMETRIC = 5,
    DWRITE_RENDERING_MODE_OUTLINE = 6,
};

enum DWRITE_GLYPH_IMAGE_FORMATS : uint32_t {
    DWRITE_GLYPH_IMAGE_FORMATS_NONE = 0,
    DWRITE_GLYPH_IMAGE_FORMATS_TRUETYPE = 0x1,
    DWRITE_GLYPH_IMAGE_FORMATS_CFF = 0x2,
    DWRITE_GLYPH_IMAGE_FORMATS_COLR = 0x4,
    DWRITE_GLYPH_IMAGE_FORMATS_SVG = 0x8,
    DWRITE_GLYPH_IMAGE_FORMATS_PNG = 0x10,
    DWRITE_GLYPH_IMAGE_FORMATS_JPEG = 0x20,
    DWRITE_GLYPH_IMAGE_FORMATS_TIFF = 0x40,
    DWRITE_GLYPH_IMAGE_FORMATS_PREMULTIPLIED_B8G8R8A8 = 0x80,
};

struct DWRITE_SCRIPT_ANALYSIS {
    uint16_t script; // index into our script table (ICU UScriptCode)
    DWRITE_SCRIPT_SHAPES shapes;
};

struct DWRITE_LINE_BREAKPOINT {
    uint8_t breakConditionBefore : 2;
    uint8_t breakConditionAfter : 2;
    uint8_t isWhitespace : 1;
    uint8_t isSoftHyphen : 1;
    uint8_t padding : 2;
};
static_assert(sizeof(DWRITE_LINE_BREAKPOINT) == 1);

struct DWRITE_GLYPH_OFFSET {
    float advanceOffset;
    float ascenderOffset;
};

struct DWRITE_SHAPING_TEXT_PROPERTIES {
    uint16_t isShapedAlone : 1;
    uint16_t reserved1 : 1;
    uint16_t canBreakShapingAfter : 1;
    uint16_t reserved : 13;
};

struct DWRITE_SHAPING_GLYPH_PROPERTIES {
    uint16_t justification : 4;
    uint16_t isClusterStart : 1;
    uint16_t isDiacritic : 1;
    uint16_t isZeroWidthSpace : 1;
    uint16_t reserved : 9;
};

struct DWRITE_FONT_FEATURE {
    uint32_t nameTag; // OpenType tag, first letter in the low byte
    uint32_t parameter;
};
struct DWRITE_TYPOGRAPHIC_FEATURES {
    DWRITE_FONT_FEATURE* features;
    uint32_t featureCount;
};

// Design-unit metrics of a face: ascent and descent are usWinAscent and usWinDescent, lineGap the hhea
// line gap (as DirectWrite reports them).
struct DWRITE_FONT_METRICS {
    uint16_t designUnitsPerEm;
    uint16_t ascent;
    uint16_t descent;
    int16_t lineGap;
    uint16_t capHeight;
    uint16_t xHeight;
    int16_t underlinePosition;
    uint16_t underlineThickness;
    int16_t strikethroughPosition;
    uint16_t strikethroughThickness;
};

struct DWRITE_MATRIX {
    float m11;
    float m12;
    float m21;
    float m22;
    float dx;
    float dy;
};

struct D2D1_POINT_2F {
    float x;
    float y;
};

struct DWRITE_COLOR_F {
    float r;
    float g;
    float b;
    float a;
};

struct IDWriteFontFace;

struct DWRITE_GLYPH_RUN {
    IDWriteFontFace* fontFace;
    float fontEmSize;
    uint32_t glyphCount;
    const uint16_t* glyphIndices;
    const float* glyphAdvances;              // null: the face's advances
    const DWRITE_GLYPH_OFFSET* glyphOffsets; // may be null
    BOOL isSideways;
    uint32_t bidiLevel;
};

struct DWRITE_COLOR_GLYPH_RUN {
    DWRITE_GLYPH_RUN glyphRun;
    const void* glyphRunDescription;
    float baselineOriginX;
    float baselineOriginY;
    DWRITE_COLOR_F runColor;
    uint16_t paletteIndex; // 0xFFFF: use the text colour
};

struct DWRITE_COLOR_GLYPH_RUN1 : DWRITE_COLOR_GLYPH_RUN {
    DWRITE_GLYPH_IMAGE_FORMATS glyphImageFormat;
    DWRITE_MEASURING_MODE measuringMode;
};

// ---- Interfaces ----------------------------------------------------------------------------------------

struct IDWriteFontFace : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x01}};
    virtual void GetMetrics(DWRITE_FONT_METRICS* metrics) = 0;
    virtual uint16_t GetGlyphCount() = 0;
    // Nominal glyph of each code point (0 when the face lacks it).
    virtual HRESULT GetGlyphIndices(const uint32_t* codePoints, uint32_t count, uint16_t* glyphIndices) = 0;
    // Advance widths in design units (vertical advances when isSideways).
    virtual HRESULT GetDesignGlyphAdvances(uint32_t count, const uint16_t* glyphIndices, int32_t* advances,
                                           BOOL isSideways) = 0;
};

struct IDWriteLocalizedStrings : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x02}};
    virtual uint32_t GetCount() = 0;
    virtual HRESULT GetStringLength(uint32_t index, uint32_t* length) = 0;
    // size counts the terminator; E_NOT_SUFFICIENT_BUFFER when it does not fit.
    virtual HRESULT GetString(uint32_t index, char16_t* buffer, uint32_t size) = 0;
};

struct IDWriteFont;

struct IDWriteFontFamily : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x03}};
    // The face of the family nearest to weight, stretch and style.
    virtual HRESULT GetFirstMatchingFont(DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STRETCH stretch,
                                         DWRITE_FONT_STYLE style, IDWriteFont** font) = 0;
    // Index 0 is the family's first (usually English) name.
    virtual HRESULT GetFamilyNames(IDWriteLocalizedStrings** names) = 0;
    virtual uint32_t GetFontCount() = 0;
};

struct IDWriteFont : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x04}};
    virtual HRESULT GetFontFamily(IDWriteFontFamily** family) = 0;
    virtual DWRITE_FONT_WEIGHT GetWeight() = 0;
    virtual DWRITE_FONT_STRETCH GetStretch() = 0;
    virtual DWRITE_FONT_STYLE GetStyle() = 0;
    virtual void GetMetrics(DWRITE_FONT_METRICS* metrics) = 0;
    virtual HRESULT HasCharacter(uint32_t codePoint, BOOL* exists) = 0;
    virtual HRESULT CreateFontFace(IDWriteFontFace** face) = 0;
};

struct IDWriteFontCollection : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x05}};
    virtual uint32_t GetFontFamilyCount() = 0;
    virtual HRESULT GetFontFamily(uint32_t index, IDWriteFontFamily** family) = 0;
    // Case-insensitive; names of fonts.conf aliases find their target family. *exists FALSE and *index
    // UINT32_MAX when the name is unknown.
    virtual HRESULT FindFamilyName(const char16_t* familyName, uint32_t* index, BOOL* exists) = 0;
};

struct IDWriteTextFormat : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x06}};
    virtual HRESULT SetReadingDirection(DWRITE_READING_DIRECTION direction) = 0;
    virtual HRESULT SetFlowDirection(DWRITE_FLOW_DIRECTION direction) = 0;
    virtual DWRITE_READING_DIRECTION GetReadingDirection() = 0;
    virtual DWRITE_FLOW_DIRECTION GetFlowDirection() = 0;
    // The collection given at creation; null when the format uses the system collection.
    virtual HRESULT GetFontCollection(IDWriteFontCollection** collection) = 0;
    virtual uint32_t GetFontFamilyNameLength() = 0;
    virtual HRESULT GetFontFamilyName(char16_t* buffer, uint32_t size) = 0;
    virtual DWRITE_FONT_WEIGHT GetFontWeight() = 0;
    virtual DWRITE_FONT_STYLE GetFontStyle() = 0;
    virtual DWRITE_FONT_STRETCH GetFontStretch() = 0;
    virtual float GetFontSize() = 0;
    virtual uint32_t GetLocaleNameLength() = 0;
    virtual HRESULT GetLocaleName(char16_t* buffer, uint32_t size) = 0;
};

struct IDWriteNumberSubstitution : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x07}};
};

struct IDWriteRenderingParams : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x08}};
    virtual float GetGamma() = 0;
    virtual float GetEnhancedContrast() = 0;
    virtual float GetClearTypeLevel() = 0;
    virtual DWRITE_PIXEL_GEOMETRY GetPixelGeometry() = 0;
    virtual DWRITE_RENDERING_MODE GetRenderingMode() = 0;
};

// The text and its attributes, as the analyzer asks for them (implemented by the layout classes).
struct IDWriteTextAnalysisSource : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x09}};
    virtual HRESULT GetTextAtPosition(uint32_t position, const char16_t** text, uint32_t* length) = 0;
    virtual HRESULT GetTextBeforePosition(uint32_t position, const char16_t** text, uint32_t* length) = 0;
    virtual DWRITE_READING_DIRECTION GetParagraphReadingDirection() = 0;
    virtual HRESULT GetLocaleName(uint32_t position, uint32_t* length, const char16_t** localeName) = 0;
    virtual HRESULT GetNumberSubstitution(uint32_t position, uint32_t* length,
                                          IDWriteNumberSubstitution** substitution) = 0;
};

struct IDWriteTextAnalysisSource1 : IDWriteTextAnalysisSource {
    using Base = IDWriteTextAnalysisSource;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x0A}};
    virtual HRESULT GetVerticalGlyphOrientation(uint32_t position, uint32_t* length,
                                                DWRITE_VERTICAL_GLYPH_ORIENTATION* orientation,
                                                uint8_t* bidiLevel) = 0;
};

// Receives the analyses (implemented by the layout classes). Ranges arrive in text order.
struct IDWriteTextAnalysisSink : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x0B}};
    virtual HRESULT SetScriptAnalysis(uint32_t position, uint32_t length,
                                      const DWRITE_SCRIPT_ANALYSIS* script) = 0;
    virtual HRESULT SetLineBreakpoints(uint32_t position, uint32_t length,
                                       const DWRITE_LINE_BREAKPOINT* breakpoints) = 0;
    virtual HRESULT SetBidiLevel(uint32_t position, uint32_t length, uint8_t explicitLevel,
                                 uint8_t resolvedLevel) = 0;
    virtual HRESULT SetNumberSubstitution(uint32_t position, uint32_t length,
                                          IDWriteNumberSubstitution* substitution) = 0;
};

struct IDWriteTextAnalysisSink1 : IDWriteTextAnalysisSink {
    using Base = IDWriteTextAnalysisSink;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x0C}};
    virtual HRESULT SetGlyphOrientation(uint32_t position, uint32_t length,
                                        DWRITE_GLYPH_ORIENTATION_ANGLE angle, uint8_t adjustedBidiLevel,
                                        BOOL isSideways, BOOL isRightToLeft) = 0;
};

struct IDWriteTextAnalyzer : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x0D}};
    virtual HRESULT AnalyzeScript(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length,
                                  IDWriteTextAnalysisSink* sink) = 0;
    virtual HRESULT AnalyzeBidi(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length,
                                IDWriteTextAnalysisSink* sink) = 0;
    virtual HRESULT AnalyzeNumberSubstitution(IDWriteTextAnalysisSource* source, uint32_t position,
                                              uint32_t length, IDWriteTextAnalysisSink* sink) = 0;
    virtual HRESULT AnalyzeLineBreakpoints(IDWriteTextAnalysisSource* source, uint32_t position,
                                           uint32_t length, IDWriteTextAnalysisSink* sink) = 0;
    virtual HRESULT GetGlyphs(const char16_t* text, uint32_t textLength, IDWriteFontFace* fontFace,
                              BOOL isSideways, BOOL isRightToLeft, const DWRITE_SCRIPT_ANALYSIS* script,
                              const char16_t* localeName, IDWriteNumberSubstitution* numberSubstitution,
                              const DWRITE_TYPOGRAPHIC_FEATURES** features,
                              const uint32_t* featureRangeLengths, uint32_t featureRanges,
                              uint32_t maxGlyphCount, uint16_t* clusterMap,
                              DWRITE_SHAPING_TEXT_PROPERTIES* textProps, uint16_t* glyphIndices,
                              DWRITE_SHAPING_GLYPH_PROPERTIES* glyphProps, uint32_t* actualGlyphCount) = 0;
    virtual HRESULT
    GetGlyphPlacements(const char16_t* text, const uint16_t* clusterMap,
                       DWRITE_SHAPING_TEXT_PROPERTIES* textProps, uint32_t textLength,
                       const uint16_t* glyphIndices, const DWRITE_SHAPING_GLYPH_PROPERTIES* glyphProps,
                       uint32_t glyphCount, IDWriteFontFace* fontFace, float fontEmSize, BOOL isSideways,
                       BOOL isRightToLeft, const DWRITE_SCRIPT_ANALYSIS* script, const char16_t* localeName,
                       const DWRITE_TYPOGRAPHIC_FEATURES** features, const uint32_t* featureRangeLengths,
                       uint32_t featureRanges, float* glyphAdvances, DWRITE_GLYPH_OFFSET* glyphOffsets) = 0;
};

struct IDWriteTextAnalyzer1 : IDWriteTextAnalyzer {
    using Base = IDWriteTextAnalyzer;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x0E}};
    virtual HRESULT AnalyzeVerticalGlyphOrientation(IDWriteTextAnalysisSource1* source, uint32_t position,
                                                    uint32_t length, IDWriteTextAnalysisSink1* sink) = 0;
    virtual HRESULT GetGlyphOrientationTransform(DWRITE_GLYPH_ORIENTATION_ANGLE angle, BOOL isSideways,
                                                 DWRITE_MATRIX* transform) = 0;
};

// A memory bitmap of the GDI interop; the main window keeps its pixels per DIP.
struct IDWriteBitmapRenderTarget : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x0F}};
    virtual float GetPixelsPerDip() = 0;
    virtual HRESULT SetPixelsPerDip(float pixelsPerDip) = 0;
    virtual gfx::DeviceContext* GetMemoryDC() = 0;
    virtual HRESULT GetSize(int32_t* width, int32_t* height) = 0;
};

struct IDWriteGdiInterop : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x10}};
    // The font GDI would make from the description (same face resolution, weight and italic).
    virtual HRESULT CreateFontFromLOGFONT(const LogFontW* logFont, IDWriteFont** font) = 0;
    // Pixels per DIP = the DC's LOGPIXELSY / 96 (1.0 without a DC).
    virtual HRESULT CreateBitmapRenderTarget(gfx::DeviceContext* dc, uint32_t width, uint32_t height,
                                             IDWriteBitmapRenderTarget** target) = 0;
};

struct IDWriteColorGlyphRunEnumerator : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x11}};
    virtual HRESULT MoveNext(BOOL* hasRun) = 0;
    virtual HRESULT GetCurrentRun(const DWRITE_COLOR_GLYPH_RUN** run) = 0;
};

struct IDWriteColorGlyphRunEnumerator1 : IDWriteColorGlyphRunEnumerator {
    using Base = IDWriteColorGlyphRunEnumerator;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x12}};
    using IDWriteColorGlyphRunEnumerator::GetCurrentRun;
    virtual HRESULT GetCurrentRun(const DWRITE_COLOR_GLYPH_RUN1** run) = 0;
};

struct IDWriteFactory : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x20}};
    virtual HRESULT GetSystemFontCollection(IDWriteFontCollection** collection, BOOL checkForUpdates) = 0;
    // collection null = the system collection. An unknown family still makes a format; the font is
    // resolved when a layout asks the collection for it.
    virtual HRESULT CreateTextFormat(const char16_t* familyName, IDWriteFontCollection* collection,
                                     DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style,
                                     DWRITE_FONT_STRETCH stretch, float fontSize, const char16_t* localeName,
                                     IDWriteTextFormat** format) = 0;
    virtual HRESULT CreateTextAnalyzer(IDWriteTextAnalyzer** analyzer) = 0;
    virtual HRESULT GetGdiInterop(IDWriteGdiInterop** interop) = 0;
    virtual HRESULT CreateCustomRenderingParams(float gamma, float enhancedContrast, float clearTypeLevel,
                                                DWRITE_PIXEL_GEOMETRY pixelGeometry,
                                                DWRITE_RENDERING_MODE renderingMode,
                                                IDWriteRenderingParams** params) = 0;
};

struct IDWriteFactory1 : IDWriteFactory {
    using Base = IDWriteFactory;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x21}};
};

struct IDWriteFactory2 : IDWriteFactory1 {
    using Base = IDWriteFactory1;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x22}};
    // COLR layers only; DWRITE_E_NOCOLOR when no glyph of the run has them.
    virtual HRESULT TranslateColorGlyphRun(float baselineOriginX, float baselineOriginY,
                                           const DWRITE_GLYPH_RUN* glyphRun, const void* glyphRunDescription,
                                           DWRITE_MEASURING_MODE measuringMode,
                                           const DWRITE_MATRIX* worldToDevice, uint32_t colorPaletteIndex,
                                           IDWriteColorGlyphRunEnumerator** layers) = 0;
};

struct IDWriteFactory4 : IDWriteFactory2 {
    using Base = IDWriteFactory2;
    static constexpr Guid kIid = {0x3c1e0a01, 0x7d2a, 0x4f6b, {0x91, 0x01, 0, 0, 0, 0, 0, 0x24}};
    using IDWriteFactory2::TranslateColorGlyphRun;
    // Also bitmap glyphs (PNG layers) when desiredFormats asks for them; one layer per maximal piece of
    // the run of one kind (outline or bitmap or one COLR colour).
    virtual HRESULT TranslateColorGlyphRun(D2D1_POINT_2F baselineOrigin, const DWRITE_GLYPH_RUN* glyphRun,
                                           const void* glyphRunDescription,
                                           DWRITE_GLYPH_IMAGE_FORMATS desiredFormats,
                                           DWRITE_MEASURING_MODE measuringMode,
                                           const DWRITE_MATRIX* worldToDevice, uint32_t colorPaletteIndex,
                                           IDWriteColorGlyphRunEnumerator1** layers) = 0;
};

// Makes the factory; iid names the version wanted (E_NOINTERFACE when this system does not offer it).
HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE type, const Guid& iid, IUnknown** factory);

// ICU script code of a DWRITE_SCRIPT_ANALYSIS (for tests and diagnostics).
inline int ScriptCodeOf(const DWRITE_SCRIPT_ANALYSIS& script) {
    return script.script;
}

} // namespace platform::dwrite
