// FlowLayout: shapes one short text (a run of a display line, a ruby text, a page number) with
// DirectWrite and places its glyphs along one line, horizontal or vertical, for drawing through
// Direct2D. It holds the text, ten font slots (the main font in slot 0, nine fallback fonts), the
// analysis runs, the line-break points and the shaped glyphs. The font-set builders make one per face
// and size of a FontSet, each with its FlowLayoutSource and FlowLayoutSink.
//
// After a successful SetTextAndAnalyze callers read, and never change, runs, clusterMap, glyphIndices,
// advances, glyphOffsets, breakpoints, emSize, faces and mainMetrics. Alignment arguments take the GDI
// values (TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6; TA_TOP 0, TA_BOTTOM 8, TA_BASELINE 24); colours are
// 0x00RRGGBB. No operation lets an exception out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonts/com_base.h"
#include "fonts/text_analysis.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"

namespace fonts {

class FlowLayoutSink;
class FlowLayoutSource;

// A position during line fitting.
struct ClusterCursor {
    uint32_t textPosition = 0;
    uint32_t runIndex = 0; // the run that holds it
    uint32_t runEnd = 0;   // textStart + textLength of that run
};

// The fallback faces of one key face: range k (0 to 9) is served by the key face (k = 0) or face k - 1.
struct FallbackFaceView {
    std::span<const int32_t, 10> rangeStarts;
    std::span<const int32_t, 10> rangeEnds; // inclusive
    std::span<const char16_t[32], 9> faces; // empty name: the slot stays without a face
};

// Maps a GDI face name to the DirectWrite family name (cut to 31 units) and weight. An unknown face or a
// failing step gives "ＭＳ 明朝" and 400, and the step's result is returned.
HRESULT ResolveFontFamily(dw::IDWriteGdiInterop* interop, bool bold, std::span<char16_t, 32> faceName,
                          dw::DWRITE_FONT_WEIGHT* weight);

// How many texts the layouts of this process analysed and shaped (results taken again are not counted).
uint64_t ShapedTextCount();

class FlowLayout : public ComBase<QiListSelf<FlowLayout, QiList<IUnknown, QiListNil>>> {
public:
    static constexpr Guid kIid = {
        0xE304E995, 0x6157, 0x48EC, {0x8D, 0x44, 0xAC, 0xB3, 0x08, 0xA2, 0x10, 0xD0}};

    // An empty layout (no slots, not ready) holding a reference to the factory, count 1 in the caller's
    // hands; null when memory runs out.
    static platform::ComPtr<FlowLayout> Create(dw::IDWriteFactory* factory);
    explicit FlowLayout(dw::IDWriteFactory* factory);

    // Borrowed: the builder keeps its references and releases them after the layout.
    void SetSource(FlowLayoutSource* s) { source = s; }
    void SetSink(FlowLayoutSink* s) { sink = s; }

    // Installs the font of the format into a slot (0 to 9); the format installed last decides the
    // reading direction. An unknown family takes the collection's first family. Always succeeds for a
    // valid slot.
    HRESULT SetFontSlot(platform::ComPtr<dw::IDWriteTextFormat> format, int slot);
    // Slots 1-9 from the main face's fallback table, with its ranges for slots 0-9.
    HRESULT LoadFallbackFormats(dw::IDWriteFactory* factory, dw::IDWriteGdiInterop* interop, float emSize,
                                bool bold, dw::DWRITE_FONT_STYLE style,
                                dw::DWRITE_READING_DIRECTION direction);
    // Slots 1-9 from the Sub face's table, normal style; slot 0's range stays.
    HRESULT LoadAltFallbackFormats(dw::IDWriteFactory* factory, dw::IDWriteGdiInterop* interop, float emSize,
                                   bool bold, dw::DWRITE_READING_DIRECTION direction);
    // The same from a given table (copySlot0Range: whether range 0 is taken too).
    HRESULT LoadFallbackSlots(const FallbackFaceView& table, bool copySlot0Range, dw::IDWriteFactory* factory,
                              dw::IDWriteGdiInterop* interop, float emSize, bool bold,
                              dw::DWRITE_FONT_STYLE style, dw::DWRITE_READING_DIRECTION direction);

    // Stores, analyses and shapes the text; E_FAIL without a face in slot 0. A text shaped before with the
    // same fonts, sizes, ranges and direction takes its earlier result instead of being shaped again.
    HRESULT SetTextAndAnalyze(const char16_t* text, uint32_t length, bool zeroAdvanceOffsets);
    // Places the text so that the alignment point lies at (x, y) (device pixels; scale = pixels per DIP)
    // and draws it on the target in the colour.
    HRESULT DrawRuns(dw::ID2D1RenderTarget* target, dw::IDWriteRenderingParams* params,
                     dw::IDWriteFactory* drawFactory, dw::ID2D1SolidColorBrush* brush,
                     uint32_t horizontalAlign, uint32_t verticalAlign, float x, float y, float scale,
                     uint32_t color);

    // Inner steps, public for the measuring and geometry code and for tests.
    HRESULT ShapeAllRuns();
    HRESULT ShapeRun(LayoutRun& run, uint32_t& glyphCounter);
    HRESULT PositionGlyphRuns(float x, float y, uint32_t horizontalAlign, uint32_t verticalAlign,
                              float scale);
    ClusterCursor FitClusters(const ClusterCursor& start, uint32_t textEnd, float available) const;
    HRESULT ProduceRunGlyphs(FlowLayoutSink* target, const dw::D2D1_RECT_F& line, const ClusterCursor& start,
                             const ClusterCursor& end, uint32_t verticalAlign);
    std::vector<uint32_t> OrderRunsVisually(uint32_t firstRun, uint32_t count) const;
    std::vector<float> JustifyAdvances(float available, const ClusterCursor& start,
                                       const ClusterCursor& wsEnd) const;
    void MoveClusterTo(ClusterCursor& cursor, uint32_t position) const;
    // The glyph index of a cursor: its run's glyphStart plus the cluster map entry.
    uint32_t GlyphIndexAt(const ClusterCursor& cursor) const;

    FlowLayoutSource* source = nullptr;
    FlowLayoutSink* sink = nullptr;
    std::array<platform::ComPtr<dw::IDWriteFont>, kFontSlots> fonts;
    std::array<platform::ComPtr<dw::IDWriteFontFace>, kFontSlots> faces;
    dw::DWRITE_FONT_METRICS mainMetrics{};
    std::array<float, kFontSlots> emSize;
    bool rotateAll = false; // every run drawn a quarter turn clockwise
    std::array<uint32_t, kFontSlots> minCodePoint;
    std::array<uint32_t, kFontSlots> maxCodePoint;
    bool zeroAdvanceOffsets = false;
    bool colorFont = false;
    std::vector<LayoutRun> runs;
    std::vector<float> advances;
    std::vector<uint16_t> clusterMap;
    platform::ComPtr<dw::IDWriteFactory> factory;
    std::u16string text;
    std::array<char16_t, 85> localeName{};
    uint32_t readingDirection = 0; // 0 left to right, 1 right to left, 6 vertical
    uint32_t verticalOrientationMode = 0;
    uint32_t justify = 1;
    platform::ComPtr<dw::IDWriteNumberSubstitution> numberSubstitution;
    std::vector<dw::DWRITE_LINE_BREAKPOINT> breakpoints;
    std::vector<dw::DWRITE_GLYPH_OFFSET> glyphOffsets;
    std::vector<uint16_t> glyphIndices;
    float maxSpaceStretch = 8.0f;
    bool ready = false;

private:
    ClusterCursor NextCluster(const ClusterCursor& cursor) const;
    HRESULT AnalyzeAndShape(uint32_t length);

    // What shaping depends on besides the text. The font references keep the objects alive, so a new
    // font can never take the address of one the kept results were made with.
    struct ShapingSetup {
        std::array<platform::ComPtr<dw::IDWriteFont>, kFontSlots> fonts;
        std::array<platform::ComPtr<dw::IDWriteFontFace>, kFontSlots> faces;
        std::array<float, kFontSlots> emSize{};
        std::array<uint32_t, kFontSlots> minCodePoint{}, maxCodePoint{};
        std::array<char16_t, 85> localeName{};
        platform::ComPtr<dw::IDWriteNumberSubstitution> numberSubstitution;
        uint32_t readingDirection = 0, verticalOrientationMode = 0;
    };
    bool SetupIs(const ShapingSetup& setup) const;
    struct Shaped {
        std::vector<LayoutRun> runs;
        std::vector<float> advances;
        std::vector<uint16_t> clusterMap;
        std::vector<dw::DWRITE_LINE_BREAKPOINT> breakpoints;
        std::vector<dw::DWRITE_GLYPH_OFFSET> glyphOffsets;
        std::vector<uint16_t> glyphIndices;
    };
    ShapingSetup shapedSetup_;
    // Keyed by the text after a unit that holds zeroAdvanceOffsets and rotateAll.
    std::unordered_map<std::u16string, Shaped> shaped_;
    size_t shapedUnits_ = 0;

    platform::ComPtr<dw::IDWriteTextAnalyzer1> analyzer_; // made by the first analysis, then reused
};

} // namespace fonts
