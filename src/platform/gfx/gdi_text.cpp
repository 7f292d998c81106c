// GDI fonts: creation from a LogFontW, metrics, extents, legacy kerning pairs, text output, enumeration.
#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "platform/base/strings.h"
#include "platform/gfx/gdi_internal.h"

namespace platform::gfx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) {
    return static_cast<int>(std::lround(v));
}

cairo_antialias_t AntialiasOf(uint8_t quality) {
    return quality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY;
}

// Needs logFont and face set, so MakeFont calls it last. Derives the pixel scale and the
// horizontal stretch that shaping and drawing use, then fills the metrics from them.
void ComputeMetrics(FontImpl* f) {
    const FaceMetrics& m = f->face->metrics();
    int cell = m.winAscent + m.winDescent;
    int h = f->logFont.lfHeight;
    if (h == 0) h = -16;
    // A negative height asks for an em size, a positive one for a cell height, ascent plus
    // descent. With 2048 units per em and a cell of 2400 units, -16 gives 16/2048, an em of 16
    // pixels, while 24 gives 24/2400 = 0.01, an em of 20 pixels.
    f->scale = h < 0 ? double(-h) / m.upem : double(h) / cell;
    f->emPx = Round(m.upem * f->scale);
    TextMetricW& tm = f->metrics;
    tm = {};
    tm.tmAscent = Round(m.winAscent * f->scale);
    tm.tmDescent = Round(m.winDescent * f->scale);
    // Summed from the rounded parts, not rounded from their sum, so ascent and descent add up
    // exactly to the height of the background box in ExtTextOutW.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - f->emPx);
    // Windows: what the hhea line gap adds beyond the win metrics.
    int gap = m.hheaLineGap - ((m.winAscent + m.winDescent) - (m.hheaAscender - m.hheaDescender));
    // A line gap of 100 units with a win height of 2400 and an hhea height of 2350 leaves 100 - 50
    // = 50 units; a negative rest counts as 0.
    tm.tmExternalLeading = std::max(0, Round(gap * f->scale));
    // A face that states no average width is measured by the advance of its 'x'.
    double avg = m.xAvgCharWidth > 0 ? m.xAvgCharWidth : f->face->HAdvance(f->face->NominalGlyph(U'x'));
    // lfWidth is the wanted average width in pixels. An average that comes to 8 pixels with
    // lfWidth 12 gives a stretch of 1.5; zero or a negative width leaves it at 1.
    if (f->logFont.lfWidth > 0 && avg > 0) f->xScale = f->logFont.lfWidth / (avg * f->scale);
    tm.tmAveCharWidth = Round(avg * f->scale * f->xScale);
    tm.tmMaxCharWidth = Round(m.advanceWidthMax * f->scale * f->xScale);
    tm.tmWeight = f->logFont.lfWeight > 0 ? f->logFont.lfWeight : m.weightClass;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f->logFont.lfItalic ? 1 : 0;
    tm.tmUnderlined = f->logFont.lfUnderline;
    tm.tmStruckOut = f->logFont.lfStrikeOut;
    tm.tmPitchAndFamily = 0x06 | 0x01; // TrueType, vector, variable pitch
    // The default charset is replaced by a concrete one: Shift-JIS if the face has a hiragana
    // letter, ANSI if not. Another requested charset is reported back unchanged.
    tm.tmCharSet = f->logFont.lfCharSet == kDefaultCharset
                       ? (f->face->HasChar(U'あ') ? kShiftJisCharset : kAnsiCharset)
                       : f->logFont.lfCharSet;
}

// One glyph of a laid-out text in the text frame: along the text (u) from the start of its cluster's
// first unit, and across it (v, down), in pixels.
struct LaidGlyph {
    const FaceData* face;
    uint32_t glyph;
    uint32_t unit;    // first unit of the cluster
    double inCluster; // advance before this glyph inside its cluster
    double dx;        // offsets: text frame for turned glyphs, screen axes for upright ones
    double dy;
    bool upright;
};

struct Laid {
    std::vector<LaidGlyph> glyphs;
    // A cluster's whole advance stands at its first unit and its other units hold 0, so the second
    // half of a surrogate pair adds no width.
    std::vector<int> advance; // per unit
};

// Cuts the text into runs that share one face and one orientation, shapes each run and appends its
// glyphs in order. Advances are rounded to whole pixels per glyph, so the widths measured and the
// positions drawn come from the same integers.
void Shape(const FontImpl& f, const char16_t* text, uint32_t count, Laid* out) {
    out->glyphs.clear();
    out->advance.assign(count, 0);
    // Upright setting needs both an '@' face and an escapement of exactly 270 degrees; an '@' font
    // at another angle is laid out like a horizontal one.
    bool verticalFrame = f.vertical && f.logFont.lfEscapement == 2700;
    // Kerning, ligatures and contextual alternates are switched off, so spacing follows the plain
    // advances. A caller can get kerning by reading GetKerningPairsW and passing its own dx to
    // ExtTextOutW.
    static const hb_feature_t kHorizontal[] = {{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
                                               {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                               {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u},
                                               {HB_TAG('c', 'a', 'l', 't'), 0, 0, ~0u}};
    static const hb_feature_t kVertical[] = {{HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u},
                                             {HB_TAG('v', 'r', 't', '2'), 1, 0, ~0u},
                                             {HB_TAG('v', 'k', 'r', 'n'), 0, 0, ~0u}};
    thread_local std::vector<ShapedGlyph> shaped;
    uint32_t i = 0;
    while (i < count) {
        uint32_t units;
        char32_t cp = CodePointAt(text, count, i, &units);
        const FaceData* face = f.FaceFor(cp);
        bool upright = verticalFrame && IsUprightInVertical(cp);
        uint32_t start = i;
        i += units;
        // The run grows until the face or the orientation changes. A character that belongs to the
        // one before it never starts a run, even if the face lacks it, because a mark must be
        // shaped together with its base.
        while (i < count) {
            char32_t next = CodePointAt(text, count, i, &units);
            if (!StaysWithPrevious(next) &&
                (f.FaceFor(next) != face || (verticalFrame && IsUprightInVertical(next) != upright)))
                break;
            i += units;
        }
        // The whole text goes in with the run's start and length, and the clusters that come back
        // index the whole text, not the run. The 3 and 4 are the entry counts of the two feature
        // tables and must change with them.
        ShapeText(*face, text, count, start, i - start, upright ? ShapeDirection::Ttb : ShapeDirection::Ltr,
                  HB_SCRIPT_INVALID, "ja", upright ? kVertical : kHorizontal, upright ? 3 : 4, &shaped);
        double s = f.scale * (face == f.face.get() ? 1.0 : 1.0);
        uint32_t lastCluster = UINT32_MAX;
        double inCluster = 0;
        for (const ShapedGlyph& g : shaped) {
            // A new cluster starts counting from zero. If one cluster has glyphs with advances 8
            // and 3, they get inCluster 0 and 8, and the cluster's advance is 11.
            if (g.cluster != lastCluster) {
                lastCluster = g.cluster;
                inCluster = 0;
            }
            // Font coordinates point up, so a downward advance is negative and is negated here.
            // The horizontal stretch applies only to glyphs that run along the line.
            int adv = upright ? Round(-g.yAdvance * s) : Round(g.xAdvance * s * f.xScale);
            LaidGlyph lg{face, g.glyph, g.cluster, inCluster, 0, 0, upright};
            if (upright) {
                lg.dx = g.xOffset * s;
                lg.dy = -g.yOffset * s;
            } else {
                lg.dx = g.xOffset * s * f.xScale;
                lg.dy = -g.yOffset * s;
            }
            out->glyphs.push_back(lg);
            if (g.cluster < count) out->advance[g.cluster] += adv;
            inCluster += adv;
        }
    }
}

// The last texts laid out on this thread, by font and text: a page paint lays out the same lines again
// at every step of a page turn (once to measure and once to draw), and shaping is most of its cost.
struct LaidEntry {
    uint64_t font = 0; // FontImpl::serial; 0: empty
    std::u16string text;
    Laid laid;
};
constexpr size_t kLaidEntries = 4096;

// Gives the layout of a text from a per-thread table in which the hash picks a single slot;
// another text that falls on the slot replaces it. The reference holds only until a later call on
// the same thread reuses that slot, so callers use it at once and don't keep it.
const Laid& LayOut(const FontImpl& f, const char16_t* text, uint32_t count) {
    thread_local std::vector<LaidEntry> entries(kLaidEntries);
    // The font's serial seeds the hash, so the same text in two fonts usually lands in different
    // slots.
    uint64_t hash = 1469598103934665603ull ^ f.serial;
    for (uint32_t k = 0; k < count; ++k)
        hash = (hash ^ text[k]) * 1099511628211ull;
    LaidEntry& e = entries[hash % kLaidEntries];
    const std::u16string_view wanted(text, count);
    // Serial and text are compared in full, so a hash collision costs a new layout but cannot
    // return a wrong one. Comparing serials instead of addresses keeps a new font at a freed
    // font's address from matching old entries, whose face pointers may be gone.
    if (e.font != f.serial || e.text != wanted) {
        // A long text (rare) is laid out without being kept.
        if (count > 4096) {
            // One buffer per thread: the next long text overwrites it.
            thread_local Laid once;
            Shape(f, text, count, &once);
            return once;
        }
        e.font = f.serial;
        e.text.assign(wanted);
        Shape(f, text, count, &e.laid);
    }
    return e.laid;
}

// Returns null when no face can be resolved or opened. The font is not yet registered; both
// callers do that before handing it out.
FontImpl* MakeFont(const LogFontW& lf) {
    static std::atomic<uint64_t> serials{0};
    auto* f = new FontImpl;
    // The first serial is 1, which leaves 0 to mean an empty entry in the layout table.
    f->serial = ++serials;
    f->logFont = lf;
    // Ends the name even if the caller filled all 32 units.
    f->logFont.lfFaceName[31] = 0;
    std::u16string_view name(f->logFont.lfFaceName, FixedLength(f->logFont.lfFaceName, 32));
    // The '@' stays in the name that goes to ResolveFace.
    f->vertical = !name.empty() && name[0] == u'@';
    int weight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    ResolvedFace r = ResolveFace(name, weight, lf.lfItalic != 0);
    f->face = r.file.empty() ? nullptr : FaceData::Open(r.file, r.index);
    if (!f->face) {
        delete f;
        return nullptr;
    }
    // Each face drawn (fallbacks included) is emboldened or slanted when it lacks the style itself.
    f->wantBold = weight >= 600;
    f->wantItalic = lf.lfItalic != 0;
    f->antialias = AntialiasOf(lf.lfQuality);
    ComputeMetrics(f);
    return f;
}

} // namespace

namespace {

// Code points no font maps (a lone surrogate, a noncharacter, beyond Unicode): no face is searched for.
bool NeverHasGlyph(char32_t cp) {
    // The mask test catches the last two code points of every plane, such as U+FFFF and U+1FFFE,
    // while U+FFFD passes.
    return (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE ||
           cp > 0x10FFFF;
}

} // namespace

// Answers with the font's own face where it has the character or where a search makes no sense:
// control characters, marks that stay with their base, and code points without glyphs. For the
// rest it looks for another face and remembers the outcome per character. It never returns null,
// and the map keeps the fallback faces alive for the pointers it gives out.
const FaceData* FontImpl::FaceFor(char32_t cp) const {
    if (face->HasChar(cp) || cp < 0x20 || StaysWithPrevious(cp) || NeverHasGlyph(cp)) return face.get();
    // Held through the search as well, so two threads cannot look up and insert the same character
    // at once.
    std::lock_guard lock(fallbackMutex);
    auto it = fallback.find(cp);
    if (it == fallback.end()) {
        ResolvedFace r =
            ResolveFallbackFace(cp, logFont.lfWeight > 0 ? logFont.lfWeight : 400, logFont.lfItalic);
        FacePtr fb = r.file.empty() ? nullptr : FaceData::Open(r.file, r.index);
        // A failed search is stored as null too, so that a character found nowhere is not searched
        // for at each use.
        it = fallback.emplace(cp, fb).first;
    }
    return it->second ? it->second.get() : face.get();
}

// Built at the first call and shared from then on. A failure is kept as well, so callers can get
// null each time.
FontImpl* StockGuiFont() {
    static FontImpl* font = [] {
        LogFontW lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = kDefaultCharset;
        CopyToFixed(lf.lfFaceName, u"MS UI Gothic");
        FontImpl* f = MakeFont(lf);
        if (f) {
            // Marked before it is registered, so the registry never holds it without the mark.
            f->stock = true;
            RegisterObject(f);
        }
        return f;
    }();
    return font;
}

HFONT CreateFontIndirectW(const LogFontW* logFont) {
    // INT32_MIN is tested first because its absolute value does not fit in an int. A height of 0
    // passes and becomes an em of 16 pixels in ComputeMetrics.
    if (!logFont || logFont->lfHeight == INT32_MIN || std::abs(logFont->lfHeight) > 100000) return nullptr;
    FontImpl* f = MakeFont(*logFont);
    if (f) RegisterObject(f);
    return f;
}

bool GetTextMetricsW(HDC dc, TextMetricW* out) {
    if (!dc || !dc->font || !out) return false;
    *out = dc->font->metrics;
    return true;
}

// Measures the whole text even past maxExtent, so size is always the full width. A negative
// maxExtent means no limit. Advances 8, 8 and 5 with a limit of 17 give dx 8, 16, 21, a fit of 2
// and a width of 21.
bool GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx,
                           Size* size) {
    if (!dc || !dc->font || count < 0 || (count > 0 && !text)) return false;
    const Laid& laid = LayOut(*dc->font, text, static_cast<uint32_t>(count));
    int sum = 0, fitted = 0;
    for (int k = 0; k < count; ++k) {
        sum += laid.advance[k];
        if (dx) dx[k] = sum;
        // Units with no advance keep the sum unchanged, so they fit exactly when the start of
        // their cluster does and a surrogate pair is not split.
        if (maxExtent >= 0 && sum <= maxExtent) fitted = k + 1;
    }
    if (fit) *fit = maxExtent >= 0 ? fitted : count;
    if (size) *size = {sum, dc->font->metrics.tmHeight};
    return true;
}

bool GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, Size* size) {
    return GetTextExtentExPointW(dc, text, count, -1, nullptr, nullptr, size);
}

// With null pairs it counts all pairs; otherwise it writes at most count of them and returns the
// number written. The font stores kerning by glyph, so each glyph pair is expanded to every pair
// of characters that maps to it: two characters on the left and three on the right give six.
uint32_t GetKerningPairsW(HDC dc, uint32_t count, KerningPair* pairs) {
    if (!dc || !dc->font) return 0;
    const FaceData& face = *dc->font->face;
    const auto& kern = face.KernPairs();
    if (kern.empty()) return 0;
    const auto& map = face.GlyphToChar();
    // The search relies on the map being sorted by glyph. The comparison ignores the character, so
    // the range covers all characters of that glyph.
    auto charsOf = [&](uint16_t g) {
        return std::equal_range(map.begin(), map.end(), std::make_pair(g, char16_t(0)),
                                [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    uint32_t n = 0;
    double s = dc->font->scale * dc->font->xScale;
    for (const GlyphKernPair& p : kern) {
        auto [l0, l1] = charsOf(p.left);
        auto [r0, r1] = charsOf(p.right);
        for (auto l = l0; l != l1; ++l)
            for (auto r = r0; r != r1; ++r) {
                if (pairs) {
                    if (n >= count) return n;
                    pairs[n] = {l->second, r->second, Round(p.value * s)};
                }
                ++n;
            }
    }
    return n;
}

uint32_t SetTextAlign(HDC dc, uint32_t align) {
    // All bits set marks failure, since 0 is a valid alignment.
    if (!dc) return 0xFFFFFFFFu;
    return std::exchange(dc->textAlign, align);
}
uint32_t GetTextAlign(HDC dc) {
    return dc ? dc->textAlign : 0;
}
COLORREF SetTextColor(HDC dc, COLORREF c) {
    return dc ? std::exchange(dc->textColor, c & 0xFFFFFF) : 0;
}
COLORREF GetTextColor(HDC dc) {
    return dc ? dc->textColor : 0;
}
COLORREF SetBkColor(HDC dc, COLORREF c) {
    return dc ? std::exchange(dc->bkColor, c & 0xFFFFFF) : 0;
}
int SetBkMode(HDC dc, int mode) {
    // An unknown mode leaves the old one in place; 0 tells the caller so.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->bkMode, mode);
}

// Paints in a fixed order: opaque rectangle, text background, glyphs, then underline and
// strikeout, so each lies over the one before. Positions come from the LayOut result that the
// extent calls also use, unless the caller gives dx.
bool ExtTextOutW(HDC dc, int x, int y, uint32_t options, const Rect* rect, const char16_t* text,
                 uint32_t count, const int* dx) {
    if (!dc || !dc->font || (count > 0 && !text)) return false;
    const FontImpl& f = *dc->font;
    cairo_t* cr = dc->Cr();
    // Narrows the clip that Cr has just applied, so it must come after that call and before any
    // painting.
    if ((options & ETO_CLIPPED) && rect) dc->ApplyClip(cr, rect);
    if ((options & ETO_OPAQUE) && rect) {
        SetSourceColor(cr, dc->bkColor);
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_fill(cr);
    }
    // Comes after the rectangle, so an empty text with ETO_OPAQUE still fills it.
    if (count == 0) return true;
    const Laid& laid = LayOut(f, text, count);
    thread_local std::vector<double> pen;
    pen.assign(count + 1, 0);
    // pen[k] is where unit k starts and pen[count] is the full width. A caller's dx replaces the
    // laid-out advances: 10 and 12 give 0, 10, 22.
    for (uint32_t k = 0; k < count; ++k)
        pen[k + 1] = pen[k] + (dx ? dx[k] : laid.advance[k]);
    double width = pen[count];

    // Text frame: u along the escapement (counter-clockwise tenths of a degree), v across it, down.
    double theta = f.logFont.lfEscapement / 10.0 * kPi / 180.0;
    // Screen y points down, hence the minus. At 900 the text runs up, u = (0, -1) and v = (1, 0);
    // at 2700 it runs down, u = (0, 1) and v = (-1, 0).
    double ux = std::cos(theta), uy = -std::sin(theta);
    double vx = std::sin(theta), vy = std::cos(theta);
    Point ref{x, y};
    // The current position replaces x and y altogether.
    if (dc->textAlign & TA_UPDATECP) ref = dc->current;
    double along = 0, across = 0;
    // TA_CENTER contains the TA_RIGHT bit, so it serves as the mask for the horizontal choice, as
    // TA_BASELINE does for the vertical one below.
    switch (dc->textAlign & TA_CENTER) {
    case TA_RIGHT:
        along = -width;
        break;
    case TA_CENTER:
        along = -width / 2;
        break;
    default:
        break;
    }
    const TextMetricW& tm = f.metrics;
    switch (dc->textAlign & TA_BASELINE) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        across = -tm.tmDescent;
        break;
    default:
        // By default the reference point is the top of the cell, so the baseline lies one ascent
        // below it.
        across = tm.tmAscent;
        break;
    }
    // The start of the baseline. Unrotated, right-aligned text 100 wide at x = 300 starts at 200.
    double ox = ref.x + ux * along + vx * across, oy = ref.y + uy * along + vy * across;
    if (dc->textAlign & TA_UPDATECP)
        dc->current = {Round(ref.x + ux * (along + width)), Round(ref.y + uy * (along + width))};

    // Drawn as a path, not a rectangle, because the box turns with the text. It starts one ascent
    // above the baseline and is as wide as the advances.
    if (dc->bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
        SetSourceColor(cr, dc->bkColor);
        double ax = ox - vx * tm.tmAscent, ay = oy - vy * tm.tmAscent;
        cairo_move_to(cr, ax, ay);
        cairo_rel_line_to(cr, ux * width, uy * width);
        cairo_rel_line_to(cr, vx * tm.tmHeight, vy * tm.tmHeight);
        cairo_rel_line_to(cr, -ux * width, -uy * width);
        cairo_close_path(cr);
        cairo_fill(cr);
    }

    SetSourceColor(cr, dc->textColor);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, f.antialias);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
    // Upright glyphs of a vertical font stand centred on the middle of the ascent and descent.
    double centre = -(tm.tmAscent - tm.tmDescent) / 2.0;
    thread_local std::vector<cairo_glyph_t> batch;
    // Glyphs far outside the clip are left out (a page turn redraws thin bands through long lines); the
    // margin of two ems holds any glyph's ink around its origin.
    double clipLeft, clipTop, clipRight, clipBottom;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    size_t k = 0;
    // Each round takes the longest stretch with the same face and orientation, since one cairo
    // call draws with one font face and matrix. The first glyph always matches itself, so the loop
    // moves on.
    while (k < laid.glyphs.size()) {
        const LaidGlyph& first = laid.glyphs[k];
        batch.clear();
        const double reach = 2 * f.scale * first.face->metrics().upem * std::max(1.0, f.xScale);
        size_t e = k;
        for (; e < laid.glyphs.size() && laid.glyphs[e].face == first.face &&
               laid.glyphs[e].upright == first.upright;
             ++e) {
            const LaidGlyph& g = laid.glyphs[e];
            double u = pen[std::min<uint32_t>(g.unit, count)] + g.inCluster;
            cairo_glyph_t cg;
            // Offsets of an upright glyph are in screen axes and are added as they are; those of a
            // turned glyph follow the text's direction.
            if (g.upright) {
                cg.x = ox + ux * u + vx * centre + g.dx;
                cg.y = oy + uy * u + vy * centre + g.dy;
            } else {
                cg.x = ox + ux * (u + g.dx) + vx * g.dy;
                cg.y = oy + uy * (u + g.dx) + vy * g.dy;
            }
            cg.index = g.glyph;
            if (cg.x + reach < clipLeft || cg.x - reach > clipRight || cg.y + reach < clipTop ||
                cg.y - reach > clipBottom)
                continue;
            batch.push_back(cg);
        }
        if (batch.empty()) {
            k = e;
            continue;
        }
        cairo_matrix_t m;
        // A positive cairo angle turns clockwise on screen, so the counter-clockwise escapement is
        // negated. Upright glyphs are not turned, only placed down the line.
        cairo_matrix_init_rotate(&m, first.upright ? 0.0 : -theta);
        double em = f.scale * first.face->metrics().upem;
        cairo_matrix_scale(&m, first.upright ? em : em * f.xScale, em);
        if (first.face->HasColorBitmaps()) {
            // GDI draws in one colour: a colour-bitmap glyph shows as its shape in the text colour.
            PaintBitmapGlyphs(cr, *first.face, batch.data(), static_cast<int>(batch.size()), m, true);
        } else {
            cairo_set_font_face(cr, first.face->cairoFace(first.face->NeedsBold(f.wantBold)));
            // The slant goes into the matrix, so it must come before the matrix is set.
            if (first.face->NeedsSlant(f.wantItalic)) ShearForSlant(&m);
            cairo_set_font_matrix(cr, &m);
            cairo_show_glyphs(cr, batch.data(), static_cast<int>(batch.size()));
        }
        k = e;
    }
    if (f.logFont.lfUnderline || f.logFont.lfStrikeOut) {
        const FaceMetrics& fm = f.face->metrics();
        // pos is in font units above the baseline: 500 at a scale of 0.01 lies 5 pixels above it.
        // The line is at least one pixel thick, so it does not vanish in small sizes.
        auto line = [&](double pos, double thick) {
            double t = std::max(1.0, thick * f.scale);
            double c = -pos * f.scale;
            cairo_move_to(cr, ox + vx * c, oy + vy * c);
            cairo_rel_line_to(cr, ux * width, uy * width);
            cairo_set_line_width(cr, t);
            cairo_stroke(cr);
        };
        // A face that gives position 0 gets an underline a tenth of an em below the baseline, and
        // below here a strikeout a quarter of an em above it.
        if (f.logFont.lfUnderline)
            line(fm.underlinePosition ? fm.underlinePosition : -fm.upem / 10, fm.underlineThickness);
        if (f.logFont.lfStrikeOut)
            line(fm.strikeoutPosition ? fm.strikeoutPosition : fm.upem / 4, fm.strikeoutSize);
    }
    return true;
}

bool TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
    // A negative count is refused before the cast, which would turn it into a huge one.
    return count >= 0 && ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<uint32_t>(count), nullptr);
}

// Calls proc for each face that passes the filter, until it returns 0. An empty name or the
// default charset matches all. The result is the last one from proc, or 1 when nothing matched.
int EnumFontFamiliesExW(HDC dc, const LogFontW* filter, FontEnumProc proc, intptr_t lParam) {
    if (!proc) return 0;
    std::u16string_view want;
    uint8_t charset = kDefaultCharset;
    if (filter) {
        want = std::u16string_view(filter->lfFaceName, FixedLength(filter->lfFaceName, 32));
        charset = filter->lfCharSet;
    }
    int result = 1;
    for (const FaceEntry& e : EnumerateFaces()) {
        if (!want.empty() && !EqualsNoCase(e.faceName, want)) continue;
        if (charset != kDefaultCharset && e.charSet != charset) continue;
        EnumLogFontExW elf{};
        CopyToFixed(elf.elfLogFont.lfFaceName, e.faceName);
        elf.elfLogFont.lfCharSet = e.charSet;
        elf.elfLogFont.lfWeight = e.weight;
        // Vertical faces are offered with the escapement that Shape requires for upright setting.
        elf.elfLogFont.lfEscapement = e.vertical ? 2700 : 0;
        CopyToFixed(elf.elfFullName, e.faceName);
        CopyToFixed(elf.elfStyle, u"Regular");
        CopyToFixed(elf.elfScript, e.script);
        // Only charset and weight are filled in; the sizes stay 0, as no font is opened here.
        TextMetricW tm{};
        tm.tmCharSet = e.charSet;
        tm.tmWeight = e.weight;
        result = proc(&elf, &tm, TRUETYPE_FONTTYPE, lParam);
        if (result == 0) break;
    }
    return result;
}

} // namespace platform::gfx
