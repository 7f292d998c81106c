// The DirectWrite factory, system font collection, fonts, text formats, GDI interop and rendering
// parameters.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/base/strings.h"
#include "platform/base/version.h"
#include "platform/dwrite/dwrite_internal.h"
#include "platform/gfx/font_lookup.h"
#include "platform/gfx/gdi.h"

namespace platform::dwrite {
namespace {

// One installed face as Families reads it from fontconfig. The weight is on the OpenType scale,
// index picks the face inside a file that holds several, and the defaults describe an upright
// regular face.
struct FontEntry {
    std::string file;
    int index = 0;
    int weight = 400;
    bool italic = false;
};

// The fonts filed under one family. The names are those of the first pattern seen for it, and
// later patterns add fonts but no names. There is at least one name, because patterns without a
// family are skipped.
struct FamilyEntry {
    std::vector<std::u16string> names; // first name first
    std::vector<FontEntry> fonts;
};

// The installed families, once per process, in name order.
struct SystemFamilies {
    // The position in this vector is the family's identity: Font and FontFamily keep the index and
    // look the entry up again, so the order must not change once built.
    std::vector<FamilyEntry> families;
    // Names folded by FoldName, mapped to an index in families. When two families claim the same
    // folded name, the first one entered keeps it.
    std::map<std::u16string, uint32_t> byFoldedName;
};

// Lowers ASCII A to Z and leaves every other unit alone, so "GOTHIC" meets "gothic" while accented
// or full-width letters must match exactly. Stored keys and looked-up names must both pass through
// here.
std::u16string FoldName(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// Built on the first call; the local static makes other threads wait until it is complete. It is
// never deleted, so references into it hold until the process ends, and fonts installed after that
// first call do not appear.
const SystemFamilies& Families() {
    static const SystemFamilies* families = [] {
        auto* out = new SystemFamilies;
        gfx::FontsConfPath(); // loads our configuration into fontconfig's current one
        FcPattern* all = FcPatternCreate();
        // The listed patterns carry just these properties, so one that the loop below reads must
        // also be named here.
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
        // A null configuration means fontconfig's current one, so ours has to be loaded before
        // this call.
        FcFontSet* set = FcFontList(nullptr, all, os);
        FcObjectSetDestroy(os);
        FcPatternDestroy(all);
        // Keyed by the first family name, which gathers the regular and bold files of a family in
        // one entry and gives the name order of the final list.
        std::map<std::u16string, FamilyEntry> byName;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* s = nullptr;
            std::vector<std::u16string> names;
            // A font can carry several family names, for instance an English and a Japanese one; k
            // walks them until there is no further match. The strings belong to the pattern, so
            // they are copied before the set is destroyed.
            for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &s) == FcResultMatch; ++k)
                names.push_back(Utf8ToUtf16(reinterpret_cast<const char*>(s)));
            // A font without a family name cannot be looked up and one without a file cannot be
            // opened, so both are left out.
            if (names.empty() || FcPatternGetString(p, FC_FILE, 0, &s) != FcResultMatch) continue;
            FontEntry f;
            f.file = reinterpret_cast<const char*>(s);
            FcPatternGetInteger(p, FC_INDEX, 0, &f.index);
            // These values stand when the pattern lacks the property, because a failed get leaves
            // its output untouched.
            int w = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &w);
            FcPatternGetInteger(p, FC_SLANT, 0, &slant);
            // Fontconfig has a weight scale of its own, with regular at 80 and bold at 200. The
            // conversion gives 400 and 700, which is what the matching compares with
            // DWRITE_FONT_WEIGHT.
            f.weight = FcWeightToOpenType(w);
            // Any slant other than roman counts, so oblique faces are treated as italic.
            f.italic = slant != FC_SLANT_ROMAN;
            FamilyEntry& fam = byName[names[0]];
            if (fam.names.empty()) fam.names = names;
            fam.fonts.push_back(f);
        }
        if (set) FcFontSetDestroy(set);
        // The Japanese default face comes first: a layout that finds no family takes index 0.
        std::u16string first = gfx::ResolveFace(u"", 400, false).family;
        // Has to run before the loop to land at index 0. If the default face is not among the
        // listed fonts, nothing is pushed and the first family in name order takes index 0.
        if (auto it = byName.find(first); it != byName.end()) out->families.push_back(it->second);
        for (auto& [name, fam] : byName) {
            if (name == first && !out->families.empty()) continue;
            // Read before the push, so it equals the position the family is about to get: with the
            // default at 0, the next family gets 1.
            uint32_t idx = static_cast<uint32_t>(out->families.size());
            for (auto& n : fam.names)
                out->byFoldedName.emplace(FoldName(n), idx);
            out->families.push_back(std::move(fam));
        }
        // The loop passes over the default family, so its names are entered here. When the default
        // was not found, the loop has already entered the names of index 0 and this test fails.
        if (!out->families.empty() && out->families[0].names[0] == first)
            for (auto& n : out->families[0].names)
                out->byFoldedName.emplace(FoldName(n), 0);
        return out;
    }();
    return *families;
}

// Index of the family a name (or a fonts.conf alias) names; UINT32_MAX when none.
uint32_t FindFamily(std::u16string_view name) {
    const SystemFamilies& sf = Families();
    // Installed names are tried first; the resolver is asked only after a miss.
    if (auto it = sf.byFoldedName.find(FoldName(name)); it != sf.byFoldedName.end()) return it->second;
    // A resolved family is accepted only if it is marked exact and is in the list. Otherwise the
    // name is reported as unknown, not silently replaced by whatever face was resolved.
    gfx::ResolvedFace r = gfx::ResolveFace(name, 400, false);
    if (r.exactFamily)
        if (auto it = sf.byFoldedName.find(FoldName(r.family)); it != sf.byFoldedName.end())
            return it->second;
    return UINT32_MAX;
}

// The size counts the terminator, which the length getters leave out: a name of 6 units needs a
// size of 7. With 6 the buffer receives an empty string and the call fails, so a truncated name is
// never returned.
HRESULT CopyOut(const std::u16string& s, char16_t* buffer, uint32_t size) {
    if (!buffer) return E_INVALIDARG;
    if (s.size() + 1 > size) {
        if (size) buffer[0] = 0;
        return E_NOT_SUFFICIENT_BUFFER;
    }
    std::copy(s.begin(), s.end(), buffer);
    buffer[s.size()] = 0;
    return S_OK;
}

// Keeps its own copy of the names and addresses them by position. An index at or past the count
// gives E_INVALIDARG.
class LocalizedStrings final : public RefCounted<IDWriteLocalizedStrings> {
public:
    explicit LocalizedStrings(std::vector<std::u16string> s) : strings_(std::move(s)) {}
    uint32_t GetCount() override { return static_cast<uint32_t>(strings_.size()); }
    // The length excludes the terminator, so a caller adds one to it before calling GetString.
    HRESULT GetStringLength(uint32_t index, uint32_t* length) override {
        if (!length || index >= strings_.size()) return E_INVALIDARG;
        *length = static_cast<uint32_t>(strings_[index].size());
        return S_OK;
    }
    HRESULT GetString(uint32_t index, char16_t* buffer, uint32_t size) override {
        return index < strings_.size() ? CopyOut(strings_[index], buffer, size) : E_INVALIDARG;
    }

private:
    std::vector<std::u16string> strings_;
};

class FontFamily;

// An opened face together with the simulations that make it fit the request. The family is held as
// an index into Families(), and the family object is made when asked for.
class Font final : public RefCounted<IDWriteFont> {
public:
    Font(uint32_t family, gfx::FacePtr face, int weight, bool italic, bool simBold, bool simOblique)
        : family_(family), face_(std::move(face)), weight_(weight), italic_(italic), simBold_(simBold),
          simOblique_(simOblique) {}
    // The body follows FontFamily, which is still an incomplete type here.
    HRESULT GetFontFamily(IDWriteFontFamily** family) override;
    // This is the reported weight: 700 for a simulated bold, although the file itself is lighter.
    DWRITE_FONT_WEIGHT GetWeight() override { return static_cast<DWRITE_FONT_WEIGHT>(weight_); }
    // Width is not among the properties read from fontconfig, so the answer is the same for all
    // fonts.
    DWRITE_FONT_STRETCH GetStretch() override { return DWRITE_FONT_STRETCH_NORMAL; }
    DWRITE_FONT_STYLE GetStyle() override {
        return italic_ ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL;
    }
    void GetMetrics(DWRITE_FONT_METRICS* metrics) override {
        if (metrics) FillFontMetrics(face_->metrics(), metrics);
    }
    HRESULT HasCharacter(uint32_t cp, BOOL* exists) override {
        if (!exists) return E_INVALIDARG;
        *exists = face_->HasChar(cp) ? 1 : 0;
        return S_OK;
    }
    // Makes a new face object over the same shared face data. Both simulation flags go along,
    // since the file's data does not show them.
    HRESULT CreateFontFace(IDWriteFontFace** face) override {
        if (!face) return E_INVALIDARG;
        *face = MakeCom<FontFace>(face_, simBold_, simOblique_);
        return *face ? S_OK : E_OUTOFMEMORY;
    }

private:
    uint32_t family_;
    gfx::FacePtr face_;
    int weight_;
    bool italic_;
    bool simBold_;
    bool simOblique_;
};

// A view of one entry in Families(). The methods use the index unchecked, so whoever constructs
// this must pass one that is in range; UINT32_MAX from FindFamily has to be filtered out first.
class FontFamily final : public RefCounted<IDWriteFontFamily> {
public:
    explicit FontFamily(uint32_t index) : index_(index) {}
    // Takes the font with the lowest score and simulates what it lacks. The stretch argument has
    // no influence.
    HRESULT GetFirstMatchingFont(DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STRETCH, DWRITE_FONT_STYLE style,
                                 IDWriteFont** font) override {
        if (!font) return E_INVALIDARG;
        *font = nullptr;
        const FamilyEntry& fam = Families().families[index_];
        bool wantItalic = style != DWRITE_FONT_STYLE_NORMAL;
        const FontEntry* best = nullptr;
        int bestScore = INT32_MAX;
        for (const FontEntry& f : fam.fonts) {
            // A wrong slant costs 10000, so slant decides before weight. For a request of 700
            // italic, a 400 italic scores 300 and a 700 upright scores 10000; the 400 italic wins
            // and its boldness is simulated.
            int score = (f.italic != wantItalic ? 10000 : 0) + std::abs(f.weight - static_cast<int>(weight));
            // The strict comparison keeps the earlier font on a tie: for 500, fonts of 400 and 600
            // both score 100 and the one listed first is taken.
            if (score < bestScore) {
                bestScore = score;
                best = &f;
            }
        }
        if (!best) return DWRITE_E_NOFONT;
        gfx::FacePtr face = gfx::FaceData::Open(best->file, best->index);
        if (!face) return DWRITE_E_NOFONT;
        // Bold is simulated when the request is 600 or more and the file is below 600. A 400 file
        // asked for 600 or 900 reports 700; asked for 500 it is used as it is and reports 400.
        bool simBold = weight >= 600 && best->weight < 600;
        bool simOblique = wantItalic && !best->italic;
        int reported = simBold ? 700 : best->weight;
        *font = MakeCom<Font>(index_, std::move(face), reported, wantItalic, simBold, simOblique);
        return *font ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetFamilyNames(IDWriteLocalizedStrings** names) override {
        if (!names) return E_INVALIDARG;
        *names = MakeCom<LocalizedStrings>(Families().families[index_].names);
        return *names ? S_OK : E_OUTOFMEMORY;
    }
    uint32_t GetFontCount() override {
        return static_cast<uint32_t>(Families().families[index_].fonts.size());
    }

private:
    uint32_t index_;
};

HRESULT Font::GetFontFamily(IDWriteFontFamily** family) {
    if (!family) return E_INVALIDARG;
    *family = MakeCom<FontFamily>(family_);
    return *family ? S_OK : E_OUTOFMEMORY;
}

// Holds no state of its own. All collections read Families(), so an index obtained from one is
// valid in another.
class FontCollection final : public RefCounted<IDWriteFontCollection> {
public:
    uint32_t GetFontFamilyCount() override { return static_cast<uint32_t>(Families().families.size()); }
    HRESULT GetFontFamily(uint32_t index, IDWriteFontFamily** family) override {
        if (!family) return E_INVALIDARG;
        *family = nullptr;
        // FontFamily relies on this range check.
        if (index >= Families().families.size()) return E_INVALIDARG;
        *family = MakeCom<FontFamily>(index);
        return *family ? S_OK : E_OUTOFMEMORY;
    }
    // An unknown name is not an error: the call returns S_OK with exists 0 and index UINT32_MAX,
    // so a caller must test exists before using the index.
    HRESULT FindFamilyName(const char16_t* name, uint32_t* index, BOOL* exists) override {
        if (!name || !index || !exists) return E_INVALIDARG;
        uint32_t i = FindFamily(name);
        *index = i;
        *exists = i != UINT32_MAX ? 1 : 0;
        return S_OK;
    }
};

// Fixed at construction except for the reading and flow directions. The family name is kept as
// given, with no check that it is installed.
class TextFormat final : public RefCounted<IDWriteTextFormat> {
public:
    TextFormat(std::u16string family, IDWriteFontCollection* collection, DWRITE_FONT_WEIGHT weight,
               DWRITE_FONT_STYLE style, DWRITE_FONT_STRETCH stretch, float size, std::u16string locale)
        : family_(std::move(family)), collection_(collection, true), weight_(weight), style_(style),
          stretch_(stretch), size_(size), locale_(std::move(locale)) {}
    HRESULT SetReadingDirection(DWRITE_READING_DIRECTION d) override {
        // The enum can arrive holding any integer, so the range is checked before storing. A
        // refused value leaves the previous direction in place.
        if (d < DWRITE_READING_DIRECTION_LEFT_TO_RIGHT || d > DWRITE_READING_DIRECTION_BOTTOM_TO_TOP)
            return E_INVALIDARG;
        reading_ = d;
        return S_OK;
    }
    HRESULT SetFlowDirection(DWRITE_FLOW_DIRECTION d) override {
        if (d < DWRITE_FLOW_DIRECTION_TOP_TO_BOTTOM || d > DWRITE_FLOW_DIRECTION_RIGHT_TO_LEFT)
            return E_INVALIDARG;
        flow_ = d;
        return S_OK;
    }
    DWRITE_READING_DIRECTION GetReadingDirection() override { return reading_; }
    DWRITE_FLOW_DIRECTION GetFlowDirection() override { return flow_; }
    HRESULT GetFontCollection(IDWriteFontCollection** collection) override {
        if (!collection) return E_INVALIDARG;
        *collection = collection_.Get();
        // The caller receives a reference of its own. A format created without a collection
        // returns null here, still with S_OK.
        if (*collection) (*collection)->AddRef();
        return S_OK;
    }
    uint32_t GetFontFamilyNameLength() override { return static_cast<uint32_t>(family_.size()); }
    HRESULT GetFontFamilyName(char16_t* buffer, uint32_t size) override {
        return CopyOut(family_, buffer, size);
    }
    DWRITE_FONT_WEIGHT GetFontWeight() override { return weight_; }
    DWRITE_FONT_STYLE GetFontStyle() override { return style_; }
    DWRITE_FONT_STRETCH GetFontStretch() override { return stretch_; }
    float GetFontSize() override { return size_; }
    uint32_t GetLocaleNameLength() override { return static_cast<uint32_t>(locale_.size()); }
    HRESULT GetLocaleName(char16_t* buffer, uint32_t size) override { return CopyOut(locale_, buffer, size); }

private:
    std::u16string family_;
    ComPtr<IDWriteFontCollection> collection_;
    DWRITE_FONT_WEIGHT weight_;
    DWRITE_FONT_STYLE style_;
    DWRITE_FONT_STRETCH stretch_;
    float size_;
    std::u16string locale_;
    DWRITE_READING_DIRECTION reading_ = DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    DWRITE_FLOW_DIRECTION flow_ = DWRITE_FLOW_DIRECTION_TOP_TO_BOTTOM;
};

// Values are fixed at construction and not checked here; Factory::CreateCustomRenderingParams
// enforces the ranges.
class RenderingParams final : public RefCounted<IDWriteRenderingParams> {
public:
    RenderingParams(float gamma, float contrast, float level, DWRITE_PIXEL_GEOMETRY geometry,
                    DWRITE_RENDERING_MODE mode)
        : gamma_(gamma), contrast_(contrast), level_(level), geometry_(geometry), mode_(mode) {}
    float GetGamma() override { return gamma_; }
    float GetEnhancedContrast() override { return contrast_; }
    float GetClearTypeLevel() override { return level_; }
    DWRITE_PIXEL_GEOMETRY GetPixelGeometry() override { return geometry_; }
    DWRITE_RENDERING_MODE GetRenderingMode() override { return mode_; }

private:
    float gamma_, contrast_, level_;
    DWRITE_PIXEL_GEOMETRY geometry_;
    DWRITE_RENDERING_MODE mode_;
};

// Owns the memory DC and the bitmap selected into it. The stored size is in pixels, after clamping
// by the creator.
class BitmapRenderTarget final : public RefCounted<IDWriteBitmapRenderTarget> {
public:
    BitmapRenderTarget(gfx::HDC dc, gfx::HBITMAP bitmap, float ppd, int w, int h)
        : dc_(dc), bitmap_(bitmap), ppd_(ppd), w_(w), h_(h) {}
    ~BitmapRenderTarget() override {
        // The DC goes first, because GDI does not delete a bitmap that is still selected into a
        // DC.
        gfx::DeleteDC(dc_);
        gfx::DeleteObject(bitmap_);
    }
    float GetPixelsPerDip() override { return ppd_; }
    HRESULT SetPixelsPerDip(float ppd) override {
        // The negated test also refuses NaN, which a plain ppd <= 0 would let through.
        if (!(ppd > 0)) return E_INVALIDARG;
        // Changes the stored scale alone; the bitmap keeps its pixel size.
        ppd_ = ppd;
        return S_OK;
    }
    // The DC is lent, not handed over: it is deleted together with this target.
    gfx::DeviceContext* GetMemoryDC() override { return dc_; }
    HRESULT GetSize(int32_t* w, int32_t* h) override {
        if (!w || !h) return E_INVALIDARG;
        *w = w_;
        *h = h_;
        return S_OK;
    }

private:
    gfx::HDC dc_;
    gfx::HBITMAP bitmap_;
    float ppd_;
    int w_, h_;
};

class GdiInterop final : public RefCounted<IDWriteGdiInterop> {
public:
    HRESULT CreateFontFromLOGFONT(const LogFontW* lf, IDWriteFont** font) override {
        if (!lf || !font) return E_INVALIDARG;
        *font = nullptr;
        // A name may fill all 32 units with no terminator, so its length is bounded by the array.
        std::u16string_view name(lf->lfFaceName, FixedLength(lf->lfFaceName, 32));
        // Zero means "don't care" in a LOGFONT; it becomes 400, as do negative weights.
        int weight = lf->lfWeight > 0 ? lf->lfWeight : 400;
        gfx::ResolvedFace r = gfx::ResolveFace(name, weight, lf->lfItalic != 0);
        if (r.file.empty()) return DWRITE_E_NOFONT;
        gfx::FacePtr face = gfx::FaceData::Open(r.file, r.index);
        // The resolved family may differ from the name asked for, so the index is looked up from
        // the result and GetFontFamily then matches the face actually opened.
        uint32_t family = FindFamily(r.family);
        if (!face || family == UINT32_MAX) return DWRITE_E_NOFONT;
        // The same threshold of 600 as in FontFamily::GetFirstMatchingFont. Keep the two in step,
        // or the same request gives different fonts by the two routes.
        bool simBold = weight >= 600 && r.weight < 600;
        bool simOblique = lf->lfItalic && !r.italic;
        *font = MakeCom<Font>(family, std::move(face), simBold ? 700 : r.weight, lf->lfItalic != 0, simBold,
                              simOblique);
        return *font ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateBitmapRenderTarget(gfx::DeviceContext* dc, uint32_t width, uint32_t height,
                                     IDWriteBitmapRenderTarget** target) override {
        if (!target) return E_INVALIDARG;
        *target = nullptr;
        // A width of 0 becomes 1 and 20000 becomes 16384, so the bitmap is never empty and the
        // value fits an int.
        int w = static_cast<int>(std::clamp<uint32_t>(width, 1, 16384));
        int h = static_cast<int>(std::clamp<uint32_t>(height, 1, 16384));
        gfx::HDC mem = gfx::CreateCompatibleDC(dc);
        gfx::HBITMAP bm = gfx::CreateCompatibleBitmap(mem, w, h);
        if (!mem || !bm) {
            gfx::DeleteDC(mem);
            gfx::DeleteObject(bm);
            return E_OUTOFMEMORY;
        }
        gfx::SelectObject(mem, bm);
        // 96 dpi is a scale of 1, so a DC at 144 dpi gives 1.5. Without a DC the scale is 1.
        float ppd = dc ? gfx::GetDeviceCaps(dc, gfx::LOGPIXELSY) / 96.0f : 1.0f;
        *target = MakeCom<BitmapRenderTarget>(mem, bm, ppd, w, h);
        return *target ? S_OK : E_OUTOFMEMORY;
    }
};

// Keeps no state, and the objects it creates hold no pointer back to it, so they can outlive it.
class Factory final : public RefCounted<IDWriteFactory4> {
public:
    HRESULT GetSystemFontCollection(IDWriteFontCollection** collection, BOOL) override {
        if (!collection) return E_INVALIDARG;
        *collection = MakeCom<FontCollection>();
        return *collection ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateTextFormat(const char16_t* family, IDWriteFontCollection* collection,
                             DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style, DWRITE_FONT_STRETCH stretch,
                             float size, const char16_t* locale, IDWriteTextFormat** format) override {
        if (!format) return E_INVALIDARG;
        *format = nullptr;
        // The collection may be null but the family and locale may not. The negated size test also
        // refuses NaN.
        if (!family || !locale || !(size > 0) || size > 100000) return E_INVALIDARG;
        *format = MakeCom<TextFormat>(family, collection, weight, style, stretch, size, locale);
        return *format ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateTextAnalyzer(IDWriteTextAnalyzer** analyzer) override {
        return CreateTextAnalyzerObject(analyzer);
    }
    HRESULT GetGdiInterop(IDWriteGdiInterop** interop) override {
        if (!interop) return E_INVALIDARG;
        *interop = MakeCom<GdiInterop>();
        return *interop ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateCustomRenderingParams(float gamma, float contrast, float level,
                                        DWRITE_PIXEL_GEOMETRY geometry, DWRITE_RENDERING_MODE mode,
                                        IDWriteRenderingParams** params) override {
        if (!params) return E_INVALIDARG;
        *params = nullptr;
        // Gamma must be above 0 and at most 256, and its negated test refuses NaN too. The output
        // is already null when a value is rejected.
        if (!(gamma > 0 && gamma <= 256) || contrast < 0 || level < 0 || level > 1 ||
            geometry < DWRITE_PIXEL_GEOMETRY_FLAT || geometry > DWRITE_PIXEL_GEOMETRY_BGR ||
            mode < DWRITE_RENDERING_MODE_DEFAULT || mode > DWRITE_RENDERING_MODE_OUTLINE)
            return E_INVALIDARG;
        *params = MakeCom<RenderingParams>(gamma, contrast, level, geometry, mode);
        return *params ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT TranslateColorGlyphRun(float x, float y, const DWRITE_GLYPH_RUN* run, const void*,
                                   DWRITE_MEASURING_MODE, const DWRITE_MATRIX*, uint32_t palette,
                                   IDWriteColorGlyphRunEnumerator** layers) override {
        if (!layers) return E_INVALIDARG;
        // The translator returns the derived interface while this overload hands out the base one,
        // so a separate pointer is needed. It starts null and is passed on whatever the result
        // code.
        IDWriteColorGlyphRunEnumerator1* e = nullptr;
        // Callers of this overload cannot name formats, so the request is fixed to outline glyphs
        // and COLR layers; bitmap formats are not asked for.
        HRESULT hr = TranslateColorRun(x, y, run,
                                       DWRITE_GLYPH_IMAGE_FORMATS_TRUETYPE | DWRITE_GLYPH_IMAGE_FORMATS_CFF |
                                           DWRITE_GLYPH_IMAGE_FORMATS_COLR,
                                       palette, &e);
        *layers = e;
        return hr;
    }
    HRESULT TranslateColorGlyphRun(D2D1_POINT_2F origin, const DWRITE_GLYPH_RUN* run, const void*,
                                   DWRITE_GLYPH_IMAGE_FORMATS formats, DWRITE_MEASURING_MODE,
                                   const DWRITE_MATRIX*, uint32_t palette,
                                   IDWriteColorGlyphRunEnumerator1** layers) override {
        if (!layers) return E_INVALIDARG;
        return TranslateColorRun(origin.x, origin.y, run, formats, palette, layers);
    }

protected:
    // Newer interface versions exist only on the systems that have them.
    bool Accepts(const Guid& iid) const override {
        // Version 10.0 is Windows 10 and 6.3 is Windows 8.1. Ids other than these two pass this
        // check on any system.
        if (iid == IDWriteFactory4::kIid) return IsWindowsVersionOrGreater(10, 0);
        if (iid == IDWriteFactory2::kIid) return IsWindowsVersionOrGreater(6, 3);
        return true;
    }
};

} // namespace

// Values stay in design units and are narrowed to 16 bits. Ascent and descent come from the win
// metrics, the line gap from hhea. The output must not be null; both GetMetrics methods check that
// first.
void FillFontMetrics(const gfx::FaceMetrics& m, DWRITE_FONT_METRICS* out) {
    out->designUnitsPerEm = static_cast<uint16_t>(m.upem);
    out->ascent = static_cast<uint16_t>(m.winAscent);
    out->descent = static_cast<uint16_t>(m.winDescent);
    out->lineGap = static_cast<int16_t>(m.hheaLineGap);
    out->capHeight = static_cast<uint16_t>(m.capHeight);
    out->xHeight = static_cast<uint16_t>(m.xHeight);
    out->underlinePosition = static_cast<int16_t>(m.underlinePosition);
    out->underlineThickness = static_cast<uint16_t>(m.underlineThickness);
    out->strikethroughPosition = static_cast<int16_t>(m.strikeoutPosition);
    out->strikethroughThickness = static_cast<uint16_t>(m.strikeoutSize);
}

void FontFace::GetMetrics(DWRITE_FONT_METRICS* metrics) {
    if (metrics) FillFontMetrics(face_->metrics(), metrics);
}

HRESULT FontFace::GetGlyphIndices(const uint32_t* cps, uint32_t count, uint16_t* out) {
    // Null arrays are accepted when the count is 0.
    if ((count && (!cps || !out))) return E_INVALIDARG;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(face_->NominalGlyph(cps[i]));
    return S_OK;
}

// Advances are in design units, so the caller scales them by size over units per em. Sideways
// glyphs use the vertical advance.
HRESULT FontFace::GetDesignGlyphAdvances(uint32_t count, const uint16_t* glyphs, int32_t* advances,
                                         BOOL sideways) {
    if (count && (!glyphs || !advances)) return E_INVALIDARG;
    for (uint32_t i = 0; i < count; ++i)
        advances[i] = sideways ? face_->VAdvance(glyphs[i]) : face_->HAdvance(glyphs[i]);
    return S_OK;
}

// The factory type is ignored and each call makes a new factory; what is shared between them lives
// in Families().
HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE, const Guid& iid, IUnknown** factory) {
    if (!factory) return E_INVALIDARG;
    *factory = nullptr;
    Factory* f = MakeCom<Factory>();
    if (!f) return E_OUTOFMEMORY;
    HRESULT hr = f->QueryInterface(iid, reinterpret_cast<void**>(factory));
    // The query takes its own reference, so dropping the creation reference leaves the caller as
    // sole owner. If the query failed, this release destroys the factory.
    f->Release();
    return hr;
}

} // namespace platform::dwrite
