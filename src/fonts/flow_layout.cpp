/*
 * Shapes a text into glyph runs with DirectWrite and places them on a line for a sink to draw. The
 * font slots are filled first; SetTextAndAnalyze then splits the text into runs and shapes them,
 * or copies an earlier result for the same text and setup. DrawRuns empties the sink, has
 * PositionGlyphRuns fit, order and place the runs in it, and draws them. The stages share the
 * runs, the cluster map and the glyph arrays, and the ready flag keeps placement from running
 * before a successful analysis. Exceptions from the containers are turned into HRESULTs in the
 * methods that analyze, shape and place.
 */
#include "fonts/flow_layout.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "fonts/flow_layout_sink.h"
#include "fonts/flow_layout_source.h"
#include "platform/base/strings.h"
#include "platform/base/version.h"
#include "platform/gfx/gdi.h"

namespace fonts {

using platform::ComPtr;
using platform::E_FAIL;
using platform::FAILED;
using platform::S_OK;
using platform::SUCCEEDED;

namespace {

// These are the GDI text alignment values, with the horizontal and vertical parts passed
// separately. They are compared whole and not tested as bits: left and top are both 0, center (6)
// contains the bit of right (2), and baseline (24) contains the bit of bottom (8).
constexpr uint32_t kTaLeft = 0;
constexpr uint32_t kTaRight = 2;
constexpr uint32_t kTaCenter = 6;
constexpr uint32_t kTaTop = 0;
constexpr uint32_t kTaBottom = 8;
constexpr uint32_t kTaBaseline = 24;
// Stands in for the open end of a line, so that text of ordinary length is broken by mandatory
// breaks and not by width.
constexpr float kUnbounded = 9999999.0f;

// m design units at size s, guarding a face that reports no units per em.
double Scaled(double s, double m, uint16_t unitsPerEm) {
    return unitsPerEm ? s * m / unitsPerEm : 0.0;
}

} // namespace

// Replaces faceName in place by the DirectWrite family of the font that matches it. The weight
// returned is that of the matched font, which may differ from the 400 or 700 asked for. On failure
// both outputs still get usable defaults, so a caller may ignore the result and go on.
HRESULT ResolveFontFamily(dw::IDWriteGdiInterop* interop, bool bold, std::span<char16_t, 32> faceName,
                          dw::DWRITE_FONT_WEIGHT* weight) {
    platform::LogFontW lf{};
    lf.lfHeight = -24;
    lf.lfWeight = bold ? 700 : 400;
    lf.lfCharSet = platform::gfx::DEFAULT_CHARSET;
    lf.lfQuality = platform::gfx::CLEARTYPE_QUALITY;
    std::memcpy(lf.lfFaceName, faceName.data(), sizeof(lf.lfFaceName));
    // The caller's array may fill all 32 units, and the lookup below needs a terminated name.
    platform::TerminateFixed(lf.lfFaceName);

    HRESULT hr = interop ? S_OK : E_FAIL;
    ComPtr<dw::IDWriteFont> font;
    ComPtr<dw::IDWriteFontFamily> family;
    ComPtr<dw::IDWriteLocalizedStrings> names;
    if (SUCCEEDED(hr)) hr = interop->CreateFontFromLOGFONT(&lf, font.Put());
    if (SUCCEEDED(hr)) hr = font->GetFontFamily(family.Put());
    if (SUCCEEDED(hr)) hr = family->GetFamilyNames(names.Put());
    uint32_t length = 0;
    // Entry 0 is taken without a look at its locale, so a family with names in several languages
    // yields whichever is listed first.
    if (SUCCEEDED(hr)) hr = names->GetStringLength(0, &length);
    std::u16string name;
    if (SUCCEEDED(hr)) {
        try {
            // The length leaves out the terminator, but GetString writes one: "Arial" has length 5
            // and needs 6 units. The second resize cuts the terminator off again.
            name.resize(length + 1);
            hr = names->GetString(0, name.data(), length + 1);
            name.resize(length);
        } catch (...) {
            hr = HResultFromCaughtException();
        }
    }
    if (FAILED(hr)) {
        platform::CopyToFixed(faceName, u"ＭＳ 明朝");
        *weight = dw::DWRITE_FONT_WEIGHT_NORMAL;
        return hr;
    }
    platform::CopyToFixed(faceName, name);
    *weight = font->GetWeight();
    return S_OK;
}

ComPtr<FlowLayout> FlowLayout::Create(dw::IDWriteFactory* factory) {
    return MakeCounted<FlowLayout>(factory);
}

// Every slot starts at size 12 with the whole Unicode range; LoadFallbackSlots narrows the ranges
// from its table.
FlowLayout::FlowLayout(dw::IDWriteFactory* f) : factory(f, true) {
    emSize.fill(12.0f);
    minCodePoint.fill(0);
    maxCodePoint.fill(0x10FFFF);
}

// Copies what it needs out of the format (size, locale, direction, matching font and face) and
// does not keep the format itself. Only a null format or a slot out of range is reported as an
// error; when no face can be found the result is still S_OK, and SetTextAndAnalyze fails later if
// slot 0 has none. The direction and locale belong to the whole layout, so the slot installed last
// decides them, and fallback formats need the direction of the main one.
HRESULT FlowLayout::SetFontSlot(ComPtr<dw::IDWriteTextFormat> format, int slot) {
    if (!format || slot < 0 || slot >= kFontSlots) return platform::E_INVALIDARG;
    switch (format->GetReadingDirection()) {
    case dw::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT:
        readingDirection = 0;
        break;
    case dw::DWRITE_READING_DIRECTION_RIGHT_TO_LEFT:
        readingDirection = 1;
        break;
    default:
        // Placement tests bit 4 for vertical lines and bit 1 for right-to-left lines; 6 has the
        // first and not the second.
        readingDirection = 6;
        break;
    }
    emSize[slot] = format->GetFontSize();

    // The lambda lets the font lookup stop at any step while the metrics update after it still
    // runs.
    [&] {
        if (FAILED(format->GetLocaleName(localeName.data(), static_cast<uint32_t>(localeName.size()))))
            return;
        platform::TerminateFixed(localeName);
        ComPtr<dw::IDWriteFontCollection> collection;
        format->GetFontCollection(collection.Put());
        if (!collection && factory) factory->GetSystemFontCollection(collection.Put(), 0);
        if (!collection) return;
        std::array<char16_t, 100> family{};
        format->GetFontFamilyName(family.data(), static_cast<uint32_t>(family.size()));
        platform::TerminateFixed(family);
        uint32_t index = 0;
        platform::BOOL exists = 0;
        if (FAILED(collection->FindFamilyName(family.data(), &index, &exists))) return;
        // A family the collection does not know is replaced by the collection's first one, so the
        // slot still gets a font.
        if (!exists) index = 0;
        ComPtr<dw::IDWriteFontFamily> fontFamily;
        if (FAILED(collection->GetFontFamily(index, fontFamily.Put())) || !fontFamily) return;
        fonts[slot].Reset();
        if (SUCCEEDED(fontFamily->GetFirstMatchingFont(format->GetFontWeight(), format->GetFontStretch(),
                                                       format->GetFontStyle(), fonts[slot].Put())) &&
            fonts[slot]) {
            faces[slot].Reset();
            fonts[slot]->CreateFontFace(faces[slot].Put());
        }
    }();

    if (slot == 0) {
        // Cleared first, so that a missing face leaves zero units per em, which the scaling code
        // turns into 0 instead of dividing by it.
        mainMetrics = {};
        if (faces[0]) faces[0]->GetMetrics(&mainMetrics);
    }
    return S_OK;
}

// Table faces 0 to 8 go into slots 1 to 9, while the range arrays are indexed by slot, with entry
// 0 for the main font. The main font's range is changed only when copySlot0Range is set.
HRESULT FlowLayout::LoadFallbackSlots(const FallbackFaceView& table, bool copySlot0Range,
                                      dw::IDWriteFactory* f, dw::IDWriteGdiInterop* interop, float size,
                                      bool bold, dw::DWRITE_FONT_STYLE style,
                                      dw::DWRITE_READING_DIRECTION direction) {
    if (copySlot0Range) {
        minCodePoint[0] = static_cast<uint32_t>(table.rangeStarts[0]);
        maxCodePoint[0] = static_cast<uint32_t>(table.rangeEnds[0]);
    }
    HRESULT result = S_OK;
    for (int i = 0; i < 9; ++i) {
        if (table.faces[i][0] != 0 && f) {
            std::array<char16_t, 32> name{};
            platform::CopyToFixed(name, platform::FixedView(table.faces[i]));
            dw::DWRITE_FONT_WEIGHT weight = dw::DWRITE_FONT_WEIGHT_NORMAL;
            // The result can be ignored, because a failed lookup has already put the default face
            // and weight in place.
            ResolveFontFamily(interop, bold, name, &weight);
            ComPtr<dw::IDWriteTextFormat> format;
            result = f->CreateTextFormat(name.data(), nullptr, weight, style, dw::DWRITE_FONT_STRETCH_NORMAL,
                                         size, u"ja-jp", format.Put());
            if (SUCCEEDED(result) && format) {
                // Has to come before SetFontSlot, which takes over the layout's direction from the
                // format.
                format->SetReadingDirection(direction);
                SetFontSlot(std::move(format), i + 1);
            }
        }
        // The range is stored even for an empty table entry, so the slot's limits follow the table
        // whether or not a font was loaded.
        minCodePoint[i + 1] = static_cast<uint32_t>(table.rangeStarts[i + 1]);
        maxCodePoint[i + 1] = static_cast<uint32_t>(table.rangeEnds[i + 1]);
    }
    return result;
}

namespace {
// Counts the texts that really went through analysis, over all layouts of the process; results
// taken from the kept ones do not add to it. Relaxed order is enough because no other data depends
// on the count.
std::atomic<uint64_t> g_shapedTexts{0};
// Kept results per layout: past this many text units they are all dropped and kept afresh.
constexpr size_t kShapedUnitLimit = 1 << 18;
} // namespace

// Fonts, faces and the substitution are compared by pointer, so an equal font created anew counts
// as a change. zeroAdvanceOffsets and rotateAll are not compared, because they are part of each
// text's key. A new member that affects shaping has to be added here and to ShapingSetup, or
// outdated glyphs would be returned.
bool FlowLayout::SetupIs(const ShapingSetup& k) const {
    for (int s = 0; s < kFontSlots; ++s)
        if (k.fonts[s].Get() != fonts[s].Get() || k.faces[s].Get() != faces[s].Get()) return false;
    return k.emSize == emSize && k.minCodePoint == minCodePoint && k.maxCodePoint == maxCodePoint &&
           k.localeName == localeName && k.numberSubstitution.Get() == numberSubstitution.Get() &&
           k.readingDirection == readingDirection && k.verticalOrientationMode == verticalOrientationMode;
}

// Fills the runs and glyph arrays for a text, which placement then reads. ready is cleared first,
// so a text that fails to analyze cannot be drawn with the glyphs of the one before. Kept results
// are valid for one setup only and are dropped together when it changes.
HRESULT FlowLayout::SetTextAndAnalyze(const char16_t* t, uint32_t length, bool zeroOffsets) {
    ready = false;
    zeroAdvanceOffsets = zeroOffsets;
    if (!faces[0]) return E_FAIL;
    try {
        text.assign(t, length);
        std::u16string key;
        key.reserve(length + 1);
        // The first unit of the key holds the two flags and the text follows. "AB" with both flags
        // on becomes the unit 3, then A and B, so the same text with other flags is a separate
        // entry.
        key.push_back(static_cast<char16_t>((zeroOffsets ? 1 : 0) | (rotateAll ? 2 : 0)));
        key.append(t, length);
        if (!SetupIs(shapedSetup_)) {
            shaped_.clear();
            shapedUnits_ = 0;
            shapedSetup_ = ShapingSetup{fonts,
                                        faces,
                                        emSize,
                                        minCodePoint,
                                        maxCodePoint,
                                        localeName,
                                        numberSubstitution,
                                        readingDirection,
                                        verticalOrientationMode};
        } else if (auto it = shaped_.find(key); it != shaped_.end()) {
            const Shaped& k = it->second;
            // The results are copied, not moved, so that the kept entry can serve the same text
            // again.
            runs = k.runs;
            advances = k.advances;
            clusterMap = k.clusterMap;
            breakpoints = k.breakpoints;
            glyphOffsets = k.glyphOffsets;
            glyphIndices = k.glyphIndices;
            ready = true;
            return S_OK;
        }
        const HRESULT hr = AnalyzeAndShape(length);
        if (SUCCEEDED(hr)) {
            // The limit counts key units, not glyphs. With 262140 units kept, a key of 10 would
            // pass 262144, so everything is dropped and the count restarts at 10. One key longer
            // than the limit is still kept, alone.
            if (shapedUnits_ + key.size() > kShapedUnitLimit) {
                shaped_.clear();
                shapedUnits_ = 0;
            }
            // The size has to be read before the key is moved into the map below.
            shapedUnits_ += key.size();
            shaped_.insert_or_assign(
                std::move(key), Shaped{runs, advances, clusterMap, breakpoints, glyphOffsets, glyphIndices});
        }
        return hr;
    } catch (...) {
        return HResultFromCaughtException();
    }
}

uint64_t ShapedTextCount() {
    return g_shapedTexts.load(std::memory_order_relaxed);
}

// Runs the analysis and then the shaping for the text already stored in the member. The analyzer
// is made on first use and kept for later texts.
HRESULT FlowLayout::AnalyzeAndShape(uint32_t length) {
    g_shapedTexts.fetch_add(1, std::memory_order_relaxed);
    HRESULT hr = S_OK;
    if (!analyzer_) {
        ComPtr<dw::IDWriteTextAnalyzer> analyzer;
        hr = factory ? factory->CreateTextAnalyzer(analyzer.Put()) : E_FAIL;
        if (SUCCEEDED(hr)) hr = analyzer.As(&analyzer_);
    }
    if (SUCCEEDED(hr)) {
        // The slots and the analysis object borrow pointers to this layout's fonts, text and
        // locale, which must not change until RunAnalyses returns.
        FontSlotRanges slots;
        for (int s = 0; s < kFontSlots; ++s)
            slots.fonts[s] = fonts[s].Get();
        slots.minCodePoint = minCodePoint;
        slots.maxCodePoint = maxCodePoint;
        TextAnalysis analysis(text.data(), length, localeName.data(), numberSubstitution.Get(),
                              readingDirection, verticalOrientationMode);
        hr = analysis.RunAnalyses(analyzer_.Get(), slots, runs, breakpoints);
    }
    // Has to come between analysis and shaping: ShapeRun hands isSideways to DirectWrite, and
    // ProduceRunGlyphs chooses the baseline offset by it.
    if (rotateAll) {
        for (LayoutRun& run : runs) {
            run.orientation = 6;
            run.isSideways = false;
        }
    }
    if (SUCCEEDED(hr)) {
        ShapeAllRuns();
        ready = true;
    }
    return hr;
}

HRESULT FlowLayout::ShapeAllRuns() {
    try {
        const uint32_t n = static_cast<uint32_t>(text.size());
        // Usual DirectWrite estimate of the glyph count: 10 text units reserve 10 * 3 / 2 + 16 =
        // 31 glyphs. ShapeRun enlarges the arrays when that is not enough.
        const uint32_t reserve = n * 3 / 2 + 16;
        glyphIndices.assign(reserve, 0);
        glyphOffsets.assign(reserve, dw::DWRITE_GLYPH_OFFSET{});
        advances.assign(reserve, 0.0f);
        // One entry per text unit. The values count from the first glyph of the unit's own run,
        // not of the text.
        clusterMap.assign(n, 0);
        uint32_t counter = 0;
        for (LayoutRun& run : runs)
            ShapeRun(run, counter); // a run that fails keeps no glyphs
        // Cuts off the spare room, so that the array sizes equal the real glyph count, which later
        // code uses as its upper bound.
        glyphIndices.resize(counter);
        glyphOffsets.resize(counter);
        advances.resize(counter);
        return S_OK;
    } catch (...) {
        return HResultFromCaughtException();
    }
}

// Appends one run's glyphs at counter. counter and glyphCount move only after both DirectWrite
// calls succeed, so a failed run stays empty and the next run writes over the space it used.
HRESULT FlowLayout::ShapeRun(LayoutRun& run, uint32_t& counter) {
    try {
        run.glyphStart = counter;
        run.glyphCount = 0;
        const uint32_t length = run.textLength;
        if (length == 0) return S_OK;
        dw::IDWriteFontFace* face =
            run.fontSlot >= 0 && run.fontSlot < kFontSlots ? faces[run.fontSlot].Get() : nullptr;
        if (!face || !analyzer_ || run.textStart + length > text.size()) return E_FAIL;
        uint32_t maxGlyphs = static_cast<uint32_t>(glyphIndices.size()) - counter;
        // The room left must hold at least one glyph per text unit. With 45 slots, 40 of them
        // used, a run of 10 units finds only 5 free, so maxGlyphs becomes 31 and the array grows
        // to 71.
        if (maxGlyphs < length) {
            maxGlyphs = length * 3 / 2 + 16;
            glyphIndices.resize(counter + maxGlyphs);
        }
        std::vector<dw::DWRITE_SHAPING_TEXT_PROPERTIES> textProps(length);
        std::vector<dw::DWRITE_SHAPING_GLYPH_PROPERTIES> glyphProps(maxGlyphs);
        const char16_t* runText = text.data() + run.textStart;
        const char16_t* locale = localeName.data();
        dw::IDWriteNumberSubstitution* substitution =
            run.isNumberSubstituted ? numberSubstitution.Get() : nullptr;
        uint32_t actual = 0;
        // Everything is captured by reference and the data pointers are taken anew at each call,
        // because the retry comes after a resize that may move the arrays.
        auto getGlyphs = [&] {
            return analyzer_->GetGlyphs(runText, length, face, run.isSideways, run.isRightToLeft, &run.script,
                                        locale, substitution, nullptr, nullptr, 0, maxGlyphs,
                                        clusterMap.data() + run.textStart, textProps.data(),
                                        glyphIndices.data() + counter, glyphProps.data(), &actual);
        };
        HRESULT hr = getGlyphs();
        // Retried once with more room, for example 31 becoming 31 * 3 / 2 + 16 = 62. If that is
        // still too small, the run stays without glyphs.
        if (hr == platform::E_NOT_SUFFICIENT_BUFFER) {
            maxGlyphs = maxGlyphs * 3 / 2 + 16;
            glyphProps.resize(maxGlyphs);
            glyphIndices.resize(counter + maxGlyphs);
            hr = getGlyphs();
        }
        if (FAILED(hr)) return hr;
        // Only glyphIndices grew above; these two arrays have to catch up before the placements
        // are written into them.
        if (advances.size() < counter + actual) advances.resize(counter + actual);
        if (glyphOffsets.size() < counter + actual) glyphOffsets.resize(counter + actual);
        hr = analyzer_->GetGlyphPlacements(runText, clusterMap.data() + run.textStart, textProps.data(),
                                           length, glyphIndices.data() + counter, glyphProps.data(), actual,
                                           face, emSize[run.fontSlot], run.isSideways, run.isRightToLeft,
                                           &run.script, locale, nullptr, nullptr, 0,
                                           advances.data() + counter, glyphOffsets.data() + counter);
        if (FAILED(hr)) return hr;
        // Only the shift along the line is cleared; ascenderOffset stays, so marks keep their
        // height.
        if (zeroAdvanceOffsets) {
            for (dw::DWRITE_GLYPH_OFFSET& offset : glyphOffsets)
                offset.advanceOffset = 0;
        }
        // Control characters and the like have no picture, so their glyphs must not widen the line
        // either.
        if (run.script.shapes & dw::DWRITE_SCRIPT_SHAPES_NO_VISUAL) {
            std::fill_n(advances.begin() + counter, actual, 0.0f);
        }
        run.glyphCount = actual;
        counter += actual;
        return S_OK;
    } catch (...) {
        return HResultFromCaughtException();
    }
}

// Turns a text position into an index in the glyph arrays: a run starting at glyph 7 with map
// value 2 gives 9. The cursor's runIndex must be the run that holds the position, since map values
// are relative to it. A position at the text end gives the end of the run's glyphs.
uint32_t FlowLayout::GlyphIndexAt(const ClusterCursor& cursor) const {
    if (runs.empty()) return 0;
    const LayoutRun& run = runs[std::min<size_t>(cursor.runIndex, runs.size() - 1)];
    if (cursor.textPosition < clusterMap.size()) return run.glyphStart + clusterMap[cursor.textPosition];
    return run.glyphStart + run.glyphCount;
}

// Sets the position and finds the run holding it, trying the current run first and then searching
// forward from it, or from run 0 when moving back. A position that no run holds, such as the text
// end, settles on the last run: with units 0-4 and 5-9 in two runs, position 10 gives the second
// run and runEnd 10.
void FlowLayout::MoveClusterTo(ClusterCursor& cursor, uint32_t position) const {
    cursor.textPosition = position;
    if (runs.empty()) return;
    auto holds = [position](const LayoutRun& r) {
        return position >= r.textStart && position < r.textStart + r.textLength;
    };
    if (cursor.runIndex < runs.size() && position < cursor.runEnd && holds(runs[cursor.runIndex])) return;
    uint32_t from =
        cursor.runIndex < runs.size() && position >= runs[cursor.runIndex].textStart ? cursor.runIndex : 0;
    uint32_t found = static_cast<uint32_t>(runs.size() - 1);
    for (uint32_t r = from; r < runs.size(); ++r) {
        if (holds(runs[r])) {
            found = r;
            break;
        }
    }
    cursor.runIndex = found;
    cursor.runEnd = runs[found].textStart + runs[found].textLength;
}

// Units with the same map value form one cluster and must not be split: for a map of 0, 0, 1 the
// step from 0 goes to 2. The scan stops at the run's end because the values start again there, and
// equal numbers in two runs do not mean one cluster.
ClusterCursor FlowLayout::NextCluster(const ClusterCursor& cursor) const {
    uint32_t p = cursor.textPosition + 1;
    while (p < cursor.runEnd && p < clusterMap.size() && clusterMap[p] == clusterMap[cursor.textPosition])
        ++p;
    ClusterCursor next = cursor;
    MoveClusterTo(next, p);
    return next;
}

// Returns the end of the part that fits in available. It adds clusters until one is too wide or a
// mandatory break is met, then goes back to the last allowed break. With 10-wide clusters, 25
// available and a break allowed only after the first, the third makes 30 and the line ends after
// the first. If no break was allowed, it ends after the last cluster that fitted.
ClusterCursor FlowLayout::FitClusters(const ClusterCursor& start, uint32_t textEnd, float available) const {
    ClusterCursor cluster = start;
    uint32_t validBreak = start.textPosition;
    uint32_t bestBreak = start.textPosition;
    double width = 0;
    while (cluster.textPosition < textEnd) {
        const ClusterCursor next = NextCluster(cluster);
        // The break after a cluster is recorded at its last text unit.
        const dw::DWRITE_LINE_BREAKPOINT bp = breakpoints[next.textPosition - 1];
        const uint32_t from = GlyphIndexAt(cluster);
        const uint32_t to = std::min<uint32_t>(GlyphIndexAt(next), static_cast<uint32_t>(advances.size()));
        for (uint32_t g = from; g < to; ++g)
            width += advances[g];
        // Whitespace may hang over the edge, since it is not drawn at the line end. The first
        // cluster is accepted however wide it is, so that a line always makes progress.
        if (width > available && !bp.isWhitespace && validBreak > start.textPosition) break;
        validBreak = next.textPosition;
        if (bp.breakConditionAfter != dw::DWRITE_BREAK_CONDITION_MAY_NOT_BREAK) {
            bestBreak = next.textPosition;
            if (bp.breakConditionAfter == dw::DWRITE_BREAK_CONDITION_MUST_BREAK) break;
        }
        cluster = next;
    }
    ClusterCursor end = cluster;
    MoveClusterTo(end, bestBreak == start.textPosition ? validBreak : bestBreak);
    return end;
}

// Returns run indices in left-to-right drawing order. Levels 0 1 1 0 give 0 2 1 3. Levels 1 2 2 1
// first swap the middle pair and then reverse all four, giving 3 1 2 0, so the inner level-2 runs
// read forward again.
std::vector<uint32_t> FlowLayout::OrderRunsVisually(uint32_t firstRun, uint32_t count) const {
    std::vector<uint32_t> order(std::max<uint32_t>(count, 100));
    order.resize(count);
    for (uint32_t k = 0; k < count; ++k)
        order[k] = firstRun + k;
    if (count < 2) return order;
    // Rule L2 of the bidirectional algorithm in one pass: at each fall of the level, reverse the sequence
    // that ends here when the levels it leaves behind differ by an odd number.
    auto level = [&](int k) -> int { return runs[firstRun + k].bidiLevel; };
    for (int k = 0; k < static_cast<int>(count); ++k) {
        // A level of 0 is assumed after the last run, so that sequences still open at the line end
        // are closed.
        const int next = k + 1 < static_cast<int>(count) ? level(k + 1) : 0;
        int current = level(k);
        while (current > next) {
            int j = k;
            while (j >= 0 && level(j) >= current)
                --j;
            const int start = j + 1;
            const int previous = j >= 0 ? level(j) : 0;
            // An even difference means an even number of reversals, which cancel out: a level-2
            // sequence between level-0 runs stays as it is.
            if (std::min(current - next, current - previous) % 2 == 1) {
                std::reverse(order.begin() + start, order.begin() + k + 1);
            }
            // Goes on with the higher neighbouring level, whose longer sequence may end at this
            // same run.
            current = std::max(previous, next);
        }
    }
    return order;
}

// Returns the advances of the glyphs between start and wsEnd, indexed from the first of them. The
// member array stays untouched, so the shaped text can be placed again. Spare width is divided
// equally: 100 available, a sum of 88 and 3 spaces add 4 to each. Nothing is added when the share
// is above maxSpaceStretch, and spaces are never narrowed.
std::vector<float> FlowLayout::JustifyAdvances(float available, const ClusterCursor& start,
                                               const ClusterCursor& wsEnd) const {
    const uint32_t from = std::min<uint32_t>(GlyphIndexAt(start), static_cast<uint32_t>(advances.size()));
    const uint32_t to = std::min<uint32_t>(GlyphIndexAt(wsEnd), static_cast<uint32_t>(advances.size()));
    std::vector<float> out;
    if (to > from) out.assign(advances.begin() + from, advances.begin() + to);
    if (justify == 0 || out.empty() || available <= 0) return out;
    std::vector<uint32_t> spaceGlyphs;
    for (ClusterCursor c = start; c.textPosition < wsEnd.textPosition;) {
        if (breakpoints[c.textPosition].isWhitespace) spaceGlyphs.push_back(GlyphIndexAt(c));
        const ClusterCursor next = NextCluster(c);
        if (next.textPosition <= c.textPosition) break;
        c = next;
    }
    if (spaceGlyphs.empty()) return out;
    double sum = 0;
    for (float a : out)
        sum += a;
    const double perSpace = (available - sum) / spaceGlyphs.size();
    if (perSpace <= 0 || perSpace > maxSpaceStretch) return out;
    for (uint32_t g : spaceGlyphs) {
        if (g >= from && g < to) out[g - from] += static_cast<float>(perSpace);
    }
    return out;
}

// Places one line, from start up to end, and adds a glyph run to the sink for each visible part.
// Runs are visited in visual order while t moves along the line and o holds the edge from which
// the baseline is measured.
HRESULT FlowLayout::ProduceRunGlyphs(FlowLayoutSink* target, const dw::D2D1_RECT_F& line,
                                     const ClusterCursor& start, const ClusterCursor& end,
                                     uint32_t verticalAlign) {
    try {
        if (!target || runs.empty()) return E_FAIL;
        const bool isVertical = (readingDirection & 4) != 0;
        const bool isRtl = (readingDirection & 1) != 0;
        const float available = isVertical ? line.bottom - line.top : line.right - line.left;

        uint32_t count = end.runIndex - start.runIndex;
        // end is exclusive, so its run counts only when the line reaches into it. From run 1, an
        // end at the very start of run 3 gives 2 runs; one unit further gives 3.
        if (end.runIndex < runs.size() && end.textPosition > runs[end.runIndex].textStart) ++count;
        const std::vector<uint32_t> order = OrderRunsVisually(start.runIndex, count);

        uint32_t wsEndPosition = end.textPosition;
        // Trailing whitespace is neither drawn nor counted in the line's width, so right-to-left
        // text meets its edge with visible glyphs.
        while (wsEndPosition > start.textPosition && breakpoints[wsEndPosition - 1].isWhitespace)
            --wsEndPosition;
        ClusterCursor wsEnd = start;
        MoveClusterTo(wsEnd, wsEndPosition);

        const std::vector<float> justified = JustifyAdvances(available, start, wsEnd);
        const uint32_t base = GlyphIndexAt(start);
        double lineTotal = 0;
        for (float a : justified)
            lineTotal += a;

        double o = isVertical ? line.left : line.bottom;
        double t = isVertical ? line.top : line.left;
        const dw::DWRITE_FONT_METRICS& m0 = mainMetrics;
        const double s0 = emSize[0];
        bool firstVisual = true;
        for (uint32_t index : order) {
            const LayoutRun& run = runs[index];
            const int slot = run.fontSlot;
            dw::DWRITE_FONT_METRICS m{};
            if (faces[slot]) faces[slot]->GetMetrics(&m);
            const double s = emSize[slot];
            const double asc = Scaled(s, m.ascent, m.designUnitsPerEm);
            const double desc = Scaled(s, m.descent, m.designUnitsPerEm);
            double half;
            if (slot == 0) {
                half = Scaled(s, (m.ascent + m.descent) / 2, m.designUnitsPerEm);
                // Undoes the shift that a fallback run before this one may have left in o.
                if (!isVertical) o = line.bottom;
            } else {
                // Sideways glyphs of a fallback font are centered on the main font's middle, so
                // that a vertical column keeps one axis.
                half = Scaled(s0, (m0.ascent + m0.descent) / 2, m0.designUnitsPerEm);
                if (!isVertical) {
                    // A fallback font's ascent or descent lines up with the main font's.
                    if (verticalAlign == kTaTop) {
                        o = line.bottom - Scaled(s0, m0.ascent, m0.designUnitsPerEm) + asc;
                    } else if (verticalAlign == kTaBottom || verticalAlign == kTaBaseline) {
                        // The fallback's own descent cancels out when it is subtracted below. With
                        // the bottom at 13, a main descent of 3 and a fallback descent of 4, o is
                        // 14 and the baseline 10, the same as for the main font.
                        o = line.bottom - Scaled(s0, m0.descent, m0.designUnitsPerEm) + desc;
                    }
                }
            }
            // Done once, before any run can be skipped. With the origin at 200 the line runs from
            // -9999999 to 200, so a total of 50 moves t to 150 and the text ends at 200.
            if (firstVisual && isRtl) t += available - lineTotal; // the line ends at the right edge
            firstVisual = false;

            // The first and last runs may extend beyond the line, so both ends are clipped to it.
            const uint32_t from = run.textStart < start.textPosition ? GlyphIndexAt(start) : run.glyphStart;
            const uint32_t to = wsEnd.textPosition < run.textStart + run.textLength
                                    ? GlyphIndexAt(wsEnd)
                                    : run.glyphStart + run.glyphCount;
            if (to <= from || (run.script.shapes & dw::DWRITE_SCRIPT_SHAPES_NO_VISUAL)) continue;
            // Keeps the g - base indices below inside justified.
            if (from < base || to - base > justified.size()) continue;
            double width = 0;
            for (uint32_t g = from; g < to; ++g)
                width += justified[g - base];
            const double offset =
                run.isSideways ? half : ((run.bidiLevel & 1) == run.isRightToLeft ? desc : asc);
            // Horizontal lines measure up from the bottom edge, and y grows downward; vertical
            // lines measure from the left edge to the right.
            const double linePos = isVertical ? o + offset : o - offset;
            // DirectWrite draws a run of odd level leftward from its origin, so the origin goes to
            // the run's right end: t 100 and width 30 give 130.
            const double advancePos = t + ((run.bidiLevel & 1) ? width : 0);
            const float x = static_cast<float>(isVertical ? linePos : advancePos);
            const float y = static_cast<float>(isVertical ? advancePos : linePos);
            // justified ends with this call, so the sink must not hold on to this pointer.
            target->AddGlyphRun(x, y, to - from, glyphIndices.data() + from, justified.data() + (from - base),
                                glyphOffsets.data() + from, faces[slot].Get(), emSize[slot], run.orientation,
                                run.isRightToLeft, run.isSideways);
            t += width;
        }
        return S_OK;
    } catch (...) {
        return HResultFromCaughtException();
    }
}

// Places the analyzed text in the sink relative to a reference point, using the GDI alignment
// values. The point is given in scaled units and divided by scale, which must not be 0: 150 at
// scale 1.5 becomes 100. Anything other than a ready layout with a sink and runs gives E_FAIL.
HRESULT FlowLayout::PositionGlyphRuns(float xIn, float yIn, uint32_t horizontalAlign, uint32_t verticalAlign,
                                      float scale) {
    if (!ready || !sink || runs.empty()) return E_FAIL;
    sink->Reserve(static_cast<uint32_t>(glyphIndices.size()));

    // The cursor starts at text unit 0 and needs the run that holds it; empty runs are passed
    // over.
    ClusterCursor cursor;
    cursor.runIndex = static_cast<uint32_t>(runs.size() - 1);
    for (uint32_t r = 0; r < runs.size(); ++r) {
        if (runs[r].textStart == 0 && runs[r].textLength > 0) {
            cursor.runIndex = r;
            break;
        }
    }
    cursor.runEnd = runs[cursor.runIndex].textStart + runs[cursor.runIndex].textLength;

    double x = xIn / scale;
    double y = yIn / scale;
    double w = 0;
    for (float a : advances)
        w += a;
    const uint16_t upm = mainMetrics.designUnitsPerEm;
    const double a = Scaled(emSize[0], mainMetrics.ascent, upm);
    const double d = Scaled(emSize[0], mainMetrics.descent, upm);
    const double g = Scaled(emSize[0], mainMetrics.lineGap, upm);
    double h = a + d + g;
    // With ascent 10, descent 3 and gap 2, h is 15. Top drops the gap, so the baseline is at y +
    // 10. Baseline moves y up by 12, which puts the line bottom at y + 3 and the baseline on y
    // itself.
    auto alignAcross = [&] {
        if (verticalAlign == kTaTop)
            h -= g;
        else if (verticalAlign == kTaBottom)
            y -= h;
        else if (verticalAlign == kTaBaseline)
            y -= h - d;
    };
    switch (readingDirection) {
    case 0:
        if (horizontalAlign == kTaRight)
            x -= w;
        else if (horizontalAlign == kTaCenter)
            x -= w / 2;
        alignAcross();
        break;
    case 1:
        // Here x is the right end of the line, so it is left alignment that has to move it, by the
        // full width.
        if (horizontalAlign == kTaLeft)
            x += w;
        else if (horizontalAlign == kTaCenter)
            x += w / 2;
        alignAcross();
        break;
    case 6:
        // In vertical text the horizontal alignment acts down the column and the vertical
        // alignment across it.
        if (horizontalAlign == kTaRight)
            y -= w;
        else if (horizontalAlign == kTaCenter)
            y -= w / 2;
        if (verticalAlign == kTaTop)
            x -= h - g;
        else if (verticalAlign == kTaBaseline)
            x -= d;
        break;
    default:
        break;
    }

    const uint32_t textEnd = static_cast<uint32_t>(text.size());
    while (cursor.textPosition < textEnd) {
        dw::D2D1_RECT_F line;
        if (readingDirection & 1) {
            line = {-kUnbounded, float(y), float(x), float(y + h)};
        } else if (readingDirection & 4) {
            // right is less than left here, because the column is measured leftward from x.
            line = {float(x), float(y), float(x - h), kUnbounded};
        } else {
            line = {float(x), float(y), kUnbounded, float(y + h)};
        }
        // Both extents have to be empty; testing either one alone would reject every vertical
        // line.
        if (line.left >= line.right && line.top >= line.bottom) break;
        const float available = (readingDirection & 4) ? line.bottom - line.top : line.right - line.left;
        if (available < 0) break;
        const ClusterCursor end = FitClusters(cursor, textEnd, available);
        // Without progress the loop would never end.
        if (end.textPosition <= cursor.textPosition) break;
        if (FAILED(ProduceRunGlyphs(sink, line, cursor, end, verticalAlign))) break;
        cursor = end; // text after a hard break is placed again from the same origin: the text is one line
    }
    return S_OK;
}

// Places and draws the text last given to SetTextAndAnalyze. The caller's brush keeps the new
// color afterwards.
HRESULT FlowLayout::DrawRuns(dw::ID2D1RenderTarget* target, dw::IDWriteRenderingParams* params,
                             dw::IDWriteFactory*, dw::ID2D1SolidColorBrush* brush, uint32_t horizontalAlign,
                             uint32_t verticalAlign, float x, float y, float scale, uint32_t color) {
    if (!target || !brush || !sink) return E_FAIL;
    const dw::D2D1_COLOR_F c = dw::ColorFromRgb(color);
    brush->SetColor(&c);
    if (source) {
        source->positionX = 0;
        source->positionY = 0;
    }
    // Has to come before placement, which adds to the sink; otherwise the runs of the previous
    // draw would appear again.
    sink->Reset();
    const HRESULT hr = PositionGlyphRuns(x, y, horizontalAlign, verticalAlign, scale);
    if (FAILED(hr)) return hr;
    // Color glyphs came with Windows 8.1 (6.3), so older systems draw plain runs and colorFont has
    // no effect there.
    if (!platform::IsWindowsVersionOrGreater(6, 3)) {
        sink->DrawGlyphRuns(target, params, brush);
    } else if (!platform::IsWindowsVersionOrGreater(10, 0)) {
        sink->DrawColorGlyphRuns(target, params, brush, colorFont);
    } else {
        sink->DrawColorGlyphRunsV10(target, params, brush, colorFont);
    }
    return S_OK;
}

} // namespace fonts
