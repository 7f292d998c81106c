// The text analyzer: line breaks, bidi levels, scripts, number substitution and vertical glyph
// orientation from ICU; glyphs and placements from HarfBuzz.
#include <hb-ot.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/strings.h"
#include "platform/dwrite/dwrite_internal.h"

namespace platform::dwrite {
namespace {

// The text of [position, position + length) as the source hands it out in pieces.
std::u16string ReadText(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length) {
    // The result can be shorter than length when the source stops early, so callers work with its
    // size and not with the length they asked for.
    std::u16string text;
    uint32_t at = position;
    while (at < position + length) {
        const char16_t* chunk = nullptr;
        uint32_t n = 0;
        // An empty chunk ends the loop as a failure does; otherwise it would never advance.
        if (FAILED(source->GetTextAtPosition(at, &chunk, &n)) || !chunk || n == 0) break;
        // A chunk may reach past the range. For position 10 and length 5, a first chunk of 3 units
        // moves on to 13, and a following chunk of 8 is cut to 2.
        n = std::min(n, position + length - at);
        text.append(chunk, n);
        at += n;
    }
    return text;
}

// Falls back to Japanese when the source fails or gives no locale. The length of the locale's
// range is ignored, so the locale at this position serves the whole analysis.
std::string LocaleAt(IDWriteTextAnalysisSource* source, uint32_t position) {
    uint32_t n = 0;
    const char16_t* locale = nullptr;
    if (FAILED(source->GetLocaleName(position, &n, &locale)) || !locale) return "ja";
    return Utf16ToUtf8(locale);
}

// The Unicode property also covers the no-break space and the ideographic space, so whitespace
// here does not imply a break opportunity.
bool IsWhitespace(char32_t c) {
    return c == '\t' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// Characters that draw nothing: controls and format characters other than the joiners and selectors that
// belong to the glyph sequences around them.
bool IsNoVisual(char32_t c) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0020 && c <= 0xE007F) ||
        (c >= 0xE0100 && c <= 0xE01EF))
        return false;
    // Tabs and line feeds are control characters; the soft hyphen and U+200B are format
    // characters. All of these come out as drawing nothing.
    int8_t gc = u_charType(static_cast<UChar32>(c));
    return gc == U_CONTROL_CHAR || gc == U_FORMAT_CHAR || gc == U_LINE_SEPARATOR ||
           gc == U_PARAGRAPH_SEPARATOR;
}

// The script number is the ICU code that AnalyzeScript stored. Null, Common, Inherited and Unknown
// name no particular script and become the invalid value.
hb_script_t HbScript(const DWRITE_SCRIPT_ANALYSIS* s) {
    if (!s) return HB_SCRIPT_INVALID;
    auto code = static_cast<UScriptCode>(s->script);
    if (code == USCRIPT_COMMON || code == USCRIPT_INHERITED || code == USCRIPT_UNKNOWN)
        return HB_SCRIPT_INVALID;
    // What HarfBuzz's ICU glue does, without linking that glue (and the shared ICU it loads).
    const char* tag = uscript_getShortName(code);
    // The short name is the four-letter ISO 15924 tag, such as "Hani", which HarfBuzz parses; -1
    // tells it that the string is null-terminated.
    return tag ? hb_script_from_string(tag, -1) : HB_SCRIPT_INVALID;
}

std::string HbLanguage(const char16_t* locale) {
    return locale ? Utf16ToUtf8(locale) : std::string("ja");
}

// Turns consecutive range lengths into HarfBuzz features with start and end positions. Vertical
// runs first get the two vertical-form features over the whole text.
void CollectFeatures(const DWRITE_TYPOGRAPHIC_FEATURES** features, const uint32_t* rangeLengths,
                     uint32_t ranges, bool vertical, std::vector<hb_feature_t>* out) {
    out->clear();
    if (vertical) {
        out->push_back({HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u});
        out->push_back({HB_TAG('v', 'r', 't', '2'), 1, 0, ~0u});
    }
    if (!features || !rangeLengths) return;
    unsigned start = 0;
    for (uint32_t r = 0; r < ranges; ++r) {
        // Lengths 3 and 2 give the ranges [0, 3) and [3, 5). The start moves on even when a range
        // has no features, otherwise later ranges would shift.
        unsigned end = start + rangeLengths[r];
        if (const DWRITE_TYPOGRAPHIC_FEATURES* f = features[r])
            for (uint32_t i = 0; i < f->featureCount && f->features; ++i)
                out->push_back({f->features[i].nameTag, f->features[i].parameter, start, end});
        start = end;
    }
}

// Sideways wins over right-to-left: a vertical run is shaped top to bottom whatever its bidi
// direction.
gfx::ShapeDirection DirectionOf(BOOL sideways, BOOL rtl) {
    return sideways ? gfx::ShapeDirection::Ttb : rtl ? gfx::ShapeDirection::Rtl : gfx::ShapeDirection::Ltr;
}

// The last shaping, kept so that GetGlyphPlacements reuses what GetGlyphs computed for the same run.
struct ShapeCache {
    // Compared by address, so two face objects over the same shared data count as the same face.
    const gfx::FaceData* face = nullptr;
    std::u16string text;
    gfx::ShapeDirection direction{};
    hb_script_t script{};
    std::string language;
    std::vector<hb_feature_t> features;
    std::vector<gfx::ShapedGlyph> glyphs;
};

// The feature struct is four 32-bit fields without padding, so comparing bytes compares values.
// The empty case is settled first because an empty vector's data may be null.
bool SameFeatures(const std::vector<hb_feature_t>& a, const std::vector<hb_feature_t>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(hb_feature_t)) == 0);
}

class TextAnalyzer final : public RefCounted<IDWriteTextAnalyzer1> {
public:
    HRESULT AnalyzeScript(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length,
                          IDWriteTextAnalysisSink* sink) override;
    HRESULT AnalyzeBidi(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length,
                        IDWriteTextAnalysisSink* sink) override;
    HRESULT AnalyzeNumberSubstitution(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length,
                                      IDWriteTextAnalysisSink* sink) override;
    HRESULT AnalyzeLineBreakpoints(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length,
                                   IDWriteTextAnalysisSink* sink) override;
    HRESULT GetGlyphs(const char16_t* text, uint32_t textLength, IDWriteFontFace* fontFace, BOOL isSideways,
                      BOOL isRightToLeft, const DWRITE_SCRIPT_ANALYSIS* script, const char16_t* localeName,
                      IDWriteNumberSubstitution*, const DWRITE_TYPOGRAPHIC_FEATURES** features,
                      const uint32_t* featureRangeLengths, uint32_t featureRanges, uint32_t maxGlyphCount,
                      uint16_t* clusterMap, DWRITE_SHAPING_TEXT_PROPERTIES* textProps, uint16_t* glyphIndices,
                      DWRITE_SHAPING_GLYPH_PROPERTIES* glyphProps, uint32_t* actualGlyphCount) override;
    HRESULT GetGlyphPlacements(const char16_t* text, const uint16_t* clusterMap,
                               DWRITE_SHAPING_TEXT_PROPERTIES*, uint32_t textLength,
                               const uint16_t* glyphIndices, const DWRITE_SHAPING_GLYPH_PROPERTIES*,
                               uint32_t glyphCount, IDWriteFontFace* fontFace, float fontEmSize,
                               BOOL isSideways, BOOL isRightToLeft, const DWRITE_SCRIPT_ANALYSIS* script,
                               const char16_t* localeName, const DWRITE_TYPOGRAPHIC_FEATURES** features,
                               const uint32_t* featureRangeLengths, uint32_t featureRanges,
                               float* glyphAdvances, DWRITE_GLYPH_OFFSET* glyphOffsets) override;
    HRESULT AnalyzeVerticalGlyphOrientation(IDWriteTextAnalysisSource1* source, uint32_t position,
                                            uint32_t length, IDWriteTextAnalysisSink1* sink) override;
    HRESULT GetGlyphOrientationTransform(DWRITE_GLYPH_ORIENTATION_ANGLE angle, BOOL isSideways,
                                         DWRITE_MATRIX* transform) override;

private:
    // The returned pointer leads into cache_, so its contents hold until the next Shape call on
    // this analyzer.
    const std::vector<gfx::ShapedGlyph>* Shape(const gfx::FaceData& face, const char16_t* text,
                                               uint32_t length, BOOL sideways, BOOL rtl,
                                               const DWRITE_SCRIPT_ANALYSIS* script, const char16_t* locale,
                                               const DWRITE_TYPOGRAPHIC_FEATURES** features,
                                               const uint32_t* rangeLengths, uint32_t ranges);
    ShapeCache cache_;
};

// Answers from the cache when all inputs to the shaping are equal; otherwise it stores the new
// inputs and shapes again. An input added to the shaping must also join the comparison, or stale
// glyphs would be returned.
const std::vector<gfx::ShapedGlyph>* TextAnalyzer::Shape(const gfx::FaceData& face, const char16_t* text,
                                                         uint32_t length, BOOL sideways, BOOL rtl,
                                                         const DWRITE_SCRIPT_ANALYSIS* script,
                                                         const char16_t* locale,
                                                         const DWRITE_TYPOGRAPHIC_FEATURES** features,
                                                         const uint32_t* rangeLengths, uint32_t ranges) {
    gfx::ShapeDirection dir = DirectionOf(sideways, rtl);
    hb_script_t hbScript = HbScript(script);
    std::string language = HbLanguage(locale);
    // Scratch space kept per thread so that its capacity is reused; CollectFeatures clears it
    // first.
    thread_local std::vector<hb_feature_t> feats;
    CollectFeatures(features, rangeLengths, ranges, sideways != 0, &feats);
    // Cheap comparisons come first, and the text sizes are compared before the contents, so
    // std::equal cannot run past the cached text.
    if (cache_.face == &face && cache_.direction == dir && cache_.script == hbScript &&
        cache_.language == language && cache_.text.size() == length &&
        std::equal(text, text + length, cache_.text.begin()) && SameFeatures(cache_.features, feats))
        return &cache_.glyphs;
    cache_.face = &face;
    cache_.text.assign(text, length);
    cache_.direction = dir;
    cache_.script = hbScript;
    cache_.language = language;
    cache_.features = feats;
    gfx::ShapeText(face, text, length, 0, length, dir, hbScript, language.c_str(), feats.data(),
                   static_cast<unsigned>(feats.size()), &cache_.glyphs);
    return &cache_.glyphs;
}

namespace {

// A line-break iterator per thread, opened again only when the locale changes: opening one costs far more
// than the analysis of a run, and runs are measured at every paint and every mouse move of a selection.
class LineBreaks {
public:
    // Runs when the owning thread ends, since the object is thread-local.
    ~LineBreaks() {
        if (it_) ubrk_close(it_);
    }
    // The iterator reads the caller's text in place, so that string must stay alive and unchanged
    // until the walk is over. Returns null if ICU cannot open an iterator.
    UBreakIterator* Over(const std::string& locale, const std::u16string& text) {
        UErrorCode err = U_ZERO_ERROR;
        const auto* units = reinterpret_cast<const UChar*>(text.data());
        const auto n = static_cast<int32_t>(text.size());
        if (it_ && locale == locale_) {
            ubrk_setText(it_, units, n, &err);
            if (U_SUCCESS(err)) return it_;
            // ICU calls do nothing when handed an error code that already holds a failure, so it
            // is reset before the iterator is opened anew.
            err = U_ZERO_ERROR;
        }
        if (it_) ubrk_close(it_);
        it_ = ubrk_open(UBRK_LINE, locale.c_str(), units, n, &err);
        // After a failure the pointer is null, so the next call tries to open again even for the
        // same locale.
        if (U_FAILURE(err)) {
            if (it_) ubrk_close(it_);
            it_ = nullptr;
        }
        locale_ = locale;
        return it_;
    }

private:
    UBreakIterator* it_ = nullptr;
    std::string locale_;
};

} // namespace

// Collects the boundaries ICU finds, then turns them into conditions before and after each UTF-16
// unit.
HRESULT TextAnalyzer::AnalyzeLineBreakpoints(IDWriteTextAnalysisSource* source, uint32_t position,
                                             uint32_t length, IDWriteTextAnalysisSink* sink) {
    if (!source || !sink) return E_INVALIDARG;
    if (length == 0) return S_OK;
    std::u16string text = ReadText(source, position, length);
    uint32_t n = static_cast<uint32_t>(text.size());
    if (n == 0) return S_OK;
    std::vector<DWRITE_LINE_BREAKPOINT> bp(n);
    // Indexed by unit: the condition between unit i and the one after it. Whatever ICU does not
    // name stays unbreakable.
    std::vector<uint8_t> after(n, DWRITE_BREAK_CONDITION_MAY_NOT_BREAK);
    thread_local LineBreaks breaks;
    UBreakIterator* it = breaks.Over(LocaleAt(source, position), text);
    if (!it) return E_FAIL;
    // Starts with the first boundary after 0, since the start of the text is not a break between
    // units.
    for (int32_t b = ubrk_following(it, 0); b != UBRK_DONE; b = ubrk_next(it)) {
        if (b <= 0 || static_cast<uint32_t>(b) > n) continue;
        int32_t status = ubrk_getRuleStatus(it);
        // A boundary at b lies between units b - 1 and b. In "ab cd" the boundary at 3 marks unit
        // 2, the space. Status values from UBRK_LINE_HARD upward are mandatory breaks, as after a
        // line feed.
        after[b - 1] = static_cast<uint8_t>(status >= UBRK_LINE_HARD ? DWRITE_BREAK_CONDITION_MUST_BREAK
                                                                     : DWRITE_BREAK_CONDITION_CAN_BREAK);
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t units;
        char32_t c = gfx::CodePointAt(text.data(), n, i, &units);
        // Both sides of a gap must agree, so the condition before a unit is the one after its
        // predecessor. The first unit is neutral because the text ahead of the range was not read.
        bp[i].breakConditionBefore = i == 0 ? uint8_t{DWRITE_BREAK_CONDITION_NEUTRAL} : after[i - 1];
        bp[i].breakConditionAfter = after[i];
        bp[i].isWhitespace = IsWhitespace(c) ? 1 : 0;
        bp[i].isSoftHyphen = c == 0x00AD ? 1 : 0;
        bp[i].padding = 0;
        // A surrogate pair must not be split: no break is allowed between its halves. The low half
        // copies the whitespace and hyphen flags and takes over the condition that follows the
        // pair.
        if (units == 2 && i + 1 < n) {
            bp[i].breakConditionAfter = DWRITE_BREAK_CONDITION_MAY_NOT_BREAK;
            bp[i + 1] = bp[i];
            bp[i + 1].breakConditionBefore = DWRITE_BREAK_CONDITION_MAY_NOT_BREAK;
            bp[i + 1].breakConditionAfter = after[i + 1];
            ++i;
        }
    }
    // Reports the n units actually read, which may be fewer than length.
    return sink->SetLineBreakpoints(position, n, bp.data());
}

// Reports one level per logical run, counted from the paragraph level: 0 for left-to-right and 1
// for right-to-left.
HRESULT TextAnalyzer::AnalyzeBidi(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length,
                                  IDWriteTextAnalysisSink* sink) {
    if (!source || !sink) return E_INVALIDARG;
    std::u16string text = ReadText(source, position, length);
    if (text.empty()) return S_OK;
    uint8_t paraLevel =
        source->GetParagraphReadingDirection() == DWRITE_READING_DIRECTION_RIGHT_TO_LEFT ? 1 : 0;
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(text.size()), 0, &err);
    // ICU keeps a pointer to the text, which therefore has to outlive the bidi object. A failure
    // from the open call stays in err and makes this call do nothing, so one check afterwards
    // covers both.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                  paraLevel, nullptr, &err);
    if (U_FAILURE(err)) {
        ubidi_close(bidi);
        return E_FAIL;
    }
    HRESULT hr = S_OK;
    int32_t at = 0, limit = 0;
    UBiDiLevel level = 0;
    while (at < static_cast<int32_t>(text.size()) && SUCCEEDED(hr)) {
        // Finds the end and level of the run that starts at this position. In a left-to-right
        // paragraph, two Latin letters followed by two Hebrew ones give [0, 2) at level 0 and [2,
        // 4) at level 1.
        ubidi_getLogicalRun(bidi, at, &limit, &level);
        // A run that does not advance would loop forever.
        if (limit <= at) break;
        hr = sink->SetBidiLevel(position + at, static_cast<uint32_t>(limit - at), paraLevel, level);
        at = limit;
    }
    ubidi_close(bidi);
    return hr;
}

// Gives each unit a script and a no-visual flag, then reports every stretch in which both stay the
// same.
HRESULT TextAnalyzer::AnalyzeScript(IDWriteTextAnalysisSource* source, uint32_t position, uint32_t length,
                                    IDWriteTextAnalysisSink* sink) {
    if (!source || !sink) return E_INVALIDARG;
    std::u16string text = ReadText(source, position, length);
    uint32_t n = static_cast<uint32_t>(text.size());
    if (n == 0) return S_OK;
    // Per code point: its script, with Common and Inherited taking the script of the run they stand in.
    std::vector<uint16_t> script(n, USCRIPT_COMMON);
    std::vector<uint8_t> noVisual(n, 0);
    UScriptCode current = USCRIPT_COMMON;
    for (uint32_t i = 0; i < n;) {
        uint32_t units;
        char32_t c = gfx::CodePointAt(text.data(), n, i, &units);
        UErrorCode err = U_ZERO_ERROR;
        UScriptCode s = uscript_getScript(static_cast<UChar32>(c), &err);
        // Spaces, digits and punctuation continue the script before them, so a space between two
        // Latin words does not split the run.
        if (s == USCRIPT_INHERITED || s == USCRIPT_COMMON) s = current;
        // Kana and kanji read as one Japanese run.
        if (s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_HAN) s = USCRIPT_HAN;
        current = s;
        bool nv = IsNoVisual(c);
        // Both halves of a surrogate pair get the same values, so no run can begin in the middle
        // of a character.
        for (uint32_t k = 0; k < units; ++k) {
            script[i + k] = static_cast<uint16_t>(s);
            noVisual[i + k] = nv;
        }
        i += units;
    }
    // Leading Common characters take the first real script.
    uint32_t firstReal = 0;
    // In "(abc" the bracket becomes Latin this way. Text with no real script, such as "123", stays
    // Common, which HbScript later maps to no script.
    while (firstReal < n && script[firstReal] == USCRIPT_COMMON)
        ++firstReal;
    if (firstReal < n) std::fill(script.begin(), script.begin() + firstReal, script[firstReal]);
    HRESULT hr = S_OK;
    uint32_t start = 0;
    for (uint32_t i = 1; i <= n && SUCCEEDED(hr); ++i) {
        // Reaching n closes the last run. "a", line feed, "b" gives three Latin runs of one unit
        // each, because the line feed inherits the script but draws nothing.
        if (i == n || script[i] != script[start] || noVisual[i] != noVisual[start]) {
            DWRITE_SCRIPT_ANALYSIS sa{script[start], noVisual[start] ? DWRITE_SCRIPT_SHAPES_NO_VISUAL
                                                                     : DWRITE_SCRIPT_SHAPES_DEFAULT};
            hr = sink->SetScriptAnalysis(position + start, i - start, &sa);
            start = i;
        }
    }
    return hr;
}

// Passes the source's substitutions on to the sink range by range. Ranges without one are skipped
// unreported, and a failed or empty answer ends the walk.
HRESULT TextAnalyzer::AnalyzeNumberSubstitution(IDWriteTextAnalysisSource* source, uint32_t position,
                                                uint32_t length, IDWriteTextAnalysisSink* sink) {
    if (!source || !sink) return E_INVALIDARG;
    uint32_t at = position;
    HRESULT hr = S_OK;
    while (at < position + length && SUCCEEDED(hr)) {
        uint32_t n = 0;
        IDWriteNumberSubstitution* sub = nullptr;
        if (FAILED(source->GetNumberSubstitution(at, &n, &sub)) || n == 0) break;
        // The source's range may extend beyond the one asked for, so it is cut at the end.
        n = std::min(n, position + length - at);
        if (sub) {
            hr = sink->SetNumberSubstitution(at, n, sub);
            // The source handed out a reference, which is dropped here once the sink has been
            // called.
            sub->Release();
        }
        at += n;
    }
    return hr;
}

// Works in two passes: first an orientation for each unit, range by range as the source gives
// modes and levels, then one report per stretch of equal attributes.
HRESULT TextAnalyzer::AnalyzeVerticalGlyphOrientation(IDWriteTextAnalysisSource1* source, uint32_t position,
                                                      uint32_t length, IDWriteTextAnalysisSink1* sink) {
    if (!source || !sink) return E_INVALIDARG;
    std::u16string text = ReadText(source, position, length);
    uint32_t n = static_cast<uint32_t>(text.size());
    struct Attr {
        DWRITE_GLYPH_ORIENTATION_ANGLE angle;
        uint8_t level;
        bool sideways;
        bool operator!=(const Attr& o) const {
            return angle != o.angle || level != o.level || sideways != o.sideways;
        }
    };
    std::vector<Attr> attrs(n);
    uint32_t i = 0;
    Attr prev{DWRITE_GLYPH_ORIENTATION_ANGLE_0_DEGREES, 0, true};
    while (i < n) {
        uint32_t rangeLength = 0;
        DWRITE_VERTICAL_GLYPH_ORIENTATION mode = DWRITE_VERTICAL_GLYPH_ORIENTATION_DEFAULT;
        uint8_t level = 0;
        // A failed call or an empty range makes the remaining text one range, so the loop still
        // moves forward.
        if (FAILED(source->GetVerticalGlyphOrientation(position + i, &rangeLength, &mode, &level)) ||
            rangeLength == 0)
            rangeLength = n - i;
        uint32_t end = std::min(n, i + rangeLength);
        while (i < end) {
            uint32_t units;
            char32_t c = gfx::CodePointAt(text.data(), n, i, &units);
            Attr a;
            // The first character has no base to follow, so it is judged on its own. Later ones
            // may follow a base from the previous range, because prev outlives the range loop.
            if (i > 0 && gfx::StaysWithPrevious(c)) {
                a = prev; // marks, joiners and selectors turn with their base
            } else {
                bool upright =
                    mode == DWRITE_VERTICAL_GLYPH_ORIENTATION_STACKED || gfx::IsUprightInVertical(c);
                // An upright glyph lies sideways within its run, at angle 0; a rotated one is not
                // sideways and has angle 90. GetGlyphOrientationTransform turns both pairs into
                // the same quarter turn.
                a = upright ? Attr{DWRITE_GLYPH_ORIENTATION_ANGLE_0_DEGREES, level, true}
                            : Attr{DWRITE_GLYPH_ORIENTATION_ANGLE_90_DEGREES, level, false};
            }
            // Needed after copying prev, whose level can come from an earlier range.
            a.level = level;
            for (uint32_t k = 0; k < units && i + k < n; ++k)
                attrs[i + k] = a;
            prev = a;
            i += units;
        }
    }
    HRESULT hr = S_OK;
    uint32_t start = 0;
    for (uint32_t k = 1; k <= n && SUCCEEDED(hr); ++k) {
        // With no text the loop does not run and the sink is not called.
        if (k == n || attrs[k] != attrs[start]) {
            const Attr& a = attrs[start];
            // The last argument is the right-to-left flag, and odd bidi levels are right-to-left.
            hr = sink->SetGlyphOrientation(position + start, k - start, a.angle, a.level, a.sideways ? 1 : 0,
                                           (a.level & 1) ? 1 : 0);
            start = k;
        }
    }
    return hr;
}

HRESULT TextAnalyzer::GetGlyphOrientationTransform(DWRITE_GLYPH_ORIENTATION_ANGLE angle, BOOL isSideways,
                                                   DWRITE_MATRIX* m) {
    if (!m) return E_INVALIDARG;
    // Sideways adds one quarter turn to the angle, and the mask wraps the sum. Angle 0 with
    // sideways gives 1, as does 90 degrees without it; 270 degrees with sideways gives 3 + 1 = 4,
    // which wraps to 0, no turn.
    int quarter = ((static_cast<int>(angle) & 3) + (isSideways ? 1 : 0)) & 3;
    static const DWRITE_MATRIX kTurns[4] = {
        {1, 0, 0, 1, 0, 0}, {0, 1, -1, 0, 0, 0}, {-1, 0, 0, -1, 0, 0}, {0, -1, 1, 0, 0, 0}};
    *m = kTurns[quarter];
    return S_OK;
}

// Shapes the run and writes the glyphs together with the map from text units to each cluster's
// first glyph. The same arguments should then go to GetGlyphPlacements, so that it finds the
// shaping in the cache.
HRESULT TextAnalyzer::GetGlyphs(const char16_t* text, uint32_t textLength, IDWriteFontFace* fontFace,
                                BOOL isSideways, BOOL isRightToLeft, const DWRITE_SCRIPT_ANALYSIS* script,
                                const char16_t* localeName, IDWriteNumberSubstitution*,
                                const DWRITE_TYPOGRAPHIC_FEATURES** features,
                                const uint32_t* featureRangeLengths, uint32_t featureRanges,
                                uint32_t maxGlyphCount, uint16_t* clusterMap,
                                DWRITE_SHAPING_TEXT_PROPERTIES* textProps, uint16_t* glyphIndices,
                                DWRITE_SHAPING_GLYPH_PROPERTIES* glyphProps, uint32_t* actualGlyphCount) {
    // Faces from another implementation come back as null and are refused, because shaping needs
    // the face data behind ours.
    FontFace* face = AsFontFace(fontFace);
    if (!face || !actualGlyphCount || (textLength && (!text || !clusterMap || !textProps)) ||
        (maxGlyphCount && (!glyphIndices || !glyphProps)))
        return E_INVALIDARG;
    *actualGlyphCount = 0;
    if (textLength == 0) return S_OK;
    try {
        const auto& glyphs = *Shape(face->face(), text, textLength, isSideways, isRightToLeft, script,
                                    localeName, features, featureRangeLengths, featureRanges);
        // The shaping is already cached at this point, so a retry with larger buffers does not
        // repeat it. The actual count remains 0.
        if (glyphs.size() > maxGlyphCount) return E_NOT_SUFFICIENT_BUFFER;
        uint32_t count = static_cast<uint32_t>(glyphs.size());
        std::fill(clusterMap, clusterMap + textLength, uint16_t{0});
        std::memset(textProps, 0, sizeof(*textProps) * textLength);
        // No real cluster has this value, so the first glyph always starts one.
        uint32_t prevCluster = UINT32_MAX;
        uint16_t firstGlyph = 0;
        for (uint32_t g = 0; g < count; ++g) {
            const gfx::ShapedGlyph& sg = glyphs[g];
            glyphIndices[g] = static_cast<uint16_t>(sg.glyph);
            DWRITE_SHAPING_GLYPH_PROPERTIES p{};
            // Glyphs of one cluster must be adjacent, since only the previous cluster is
            // remembered.
            bool start = sg.cluster != prevCluster;
            p.isClusterStart = start ? 1 : 0;
            p.isDiacritic = hb_ot_layout_get_glyph_class(face->face().hbFace(), sg.glyph) ==
                            HB_OT_LAYOUT_GLYPH_CLASS_MARK;
            glyphProps[g] = p;
            if (start) {
                prevCluster = sg.cluster;
                firstGlyph = static_cast<uint16_t>(g);
                uint32_t end = textLength;
                // The cluster's text ends where the next different cluster begins, so clusters
                // have to come in ascending text order. For "ffix" shaped as an ffi ligature at
                // cluster 0 and x at 3, the map becomes 0, 0, 0, 1.
                for (uint32_t k = g + 1; k < count; ++k)
                    if (glyphs[k].cluster != sg.cluster) {
                        end = glyphs[k].cluster;
                        break;
                    }
                for (uint32_t u = sg.cluster; u < end && u < textLength; ++u)
                    clusterMap[u] = firstGlyph;
            }
        }
        *actualGlyphCount = count;
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Exceptions are turned into result codes so that none leaves through the COM interface.
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Gets the glyphs from Shape again, normally from the cache, and scales their advances and offsets
// to the em size.
HRESULT TextAnalyzer::GetGlyphPlacements(const char16_t* text, const uint16_t*,
                                         DWRITE_SHAPING_TEXT_PROPERTIES*, uint32_t textLength,
                                         const uint16_t* glyphIndices, const DWRITE_SHAPING_GLYPH_PROPERTIES*,
                                         uint32_t glyphCount, IDWriteFontFace* fontFace, float fontEmSize,
                                         BOOL isSideways, BOOL isRightToLeft,
                                         const DWRITE_SCRIPT_ANALYSIS* script, const char16_t* localeName,
                                         const DWRITE_TYPOGRAPHIC_FEATURES** features,
                                         const uint32_t* featureRangeLengths, uint32_t featureRanges,
                                         float* glyphAdvances, DWRITE_GLYPH_OFFSET* glyphOffsets) {
    FontFace* face = AsFontFace(fontFace);
    if (!face || (glyphCount && (!glyphIndices || !glyphAdvances || !glyphOffsets)) || (textLength && !text))
        return E_INVALIDARG;
    try {
        const gfx::FaceData& fd = face->face();
        // Pixels per design unit at this size: with 2048 units per em and a size of 16, an advance
        // of 1024 becomes 8.
        double k = fontEmSize / fd.metrics().upem;
        const auto& glyphs = *Shape(fd, text, textLength, isSideways, isRightToLeft, script, localeName,
                                    features, featureRangeLengths, featureRanges);
        // Shaped positions apply only if the caller's glyphs are exactly the shaped ones, in
        // number and in order. One replaced glyph switches the whole run to plain advances.
        bool same = glyphs.size() == glyphCount;
        for (uint32_t g = 0; same && g < glyphCount; ++g)
            same = glyphs[g].glyph == glyphIndices[g];
        for (uint32_t g = 0; g < glyphCount; ++g) {
            if (!same) { // the caller changed the glyphs: their own advances, no offsets
                glyphAdvances[g] =
                    float((isSideways ? fd.VAdvance(glyphIndices[g]) : fd.HAdvance(glyphIndices[g])) * k);
                glyphOffsets[g] = {0, 0};
                continue;
            }
            const gfx::ShapedGlyph& sg = glyphs[g];
            if (isSideways) {
                // Offsets beyond the standard vertical origin, in the rotated run's frame.
                int32_t vx, vy;
                fd.VOrigin(sg.glyph, &vx, &vy);
                // HarfBuzz's y axis points up, so a downward advance is negative: -1000 at 1000
                // units per em and size 20 becomes 20.
                glyphAdvances[g] = float(-sg.yAdvance * k);
                // The run's axis points down the page, so the negated y offset is the shift along
                // it and the x offset is the shift across. Adding the origin cancels the part
                // HarfBuzz includes: with vx 500 and an x offset of -500, the shift across is 0.
                glyphOffsets[g] = {float(-(sg.yOffset + vy) * k), float((sg.xOffset + vx) * k)};
            } else {
                glyphAdvances[g] = float(sg.xAdvance * k);
                // The offset is measured along the reading direction, so right-to-left runs flip
                // its sign: 100 units at 1000 per em and size 20 gives -2 instead of 2.
                glyphOffsets[g] = {float((isRightToLeft ? -sg.xOffset : sg.xOffset) * k),
                                   float(sg.yOffset * k)};
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

// Each analyzer has a shaping cache of its own, so GetGlyphs and GetGlyphPlacements must go to the
// same object for the result to be reused.
HRESULT CreateTextAnalyzerObject(IDWriteTextAnalyzer** analyzer) {
    if (!analyzer) return E_INVALIDARG;
    *analyzer = MakeCom<TextAnalyzer>();
    return *analyzer ? S_OK : E_OUTOFMEMORY;
}

} // namespace platform::dwrite
