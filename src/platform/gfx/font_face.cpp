/*
 * Opens a font file once per path and index, shares the result, and reads, shapes and paints with
 * it. FaceData::Open does the main reading up front: metrics and kerning pairs come from the raw
 * tables, the rest through HarfBuzz. Cairo faces, decoded picture glyphs and the
 * glyph-to-character list are built on first request and kept in the face. One mutex guards the
 * cache of open faces and these late-built members. ShapeText returns font units, and
 * PaintBitmapGlyphs scales by 1/upem to get from them to the size drawn.
 */
#include "platform/gfx/font_face.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/strings.h"
#include "platform/image/image_decode.h"

namespace platform::gfx {
namespace {

// Holds a reference to one raw font table for its own lifetime and reads big-endian numbers from
// it. A missing table comes back as an empty blob, so Has fails and the readers give 0. Copying is
// off because the destructor gives the reference back.
struct Table {
    hb_blob_t* blob = nullptr;
    const uint8_t* data = nullptr;
    unsigned size = 0;
    Table(hb_face_t* face, const char* tag) {
        blob = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
        data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &size));
    }
    ~Table() { hb_blob_destroy(blob); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    bool Has(unsigned offset, unsigned bytes) const { return data && offset + bytes <= size; }
    uint16_t U16(unsigned o) const { return Has(o, 2) ? uint16_t(data[o] << 8 | data[o + 1]) : 0; }
    // The cast restores the sign: bytes FF 38 are 65336 as U16 and -200 here.
    int16_t S16(unsigned o) const { return static_cast<int16_t>(U16(o)); }
    uint32_t U32(unsigned o) const { return Has(o, 4) ? (uint32_t(U16(o)) << 16) | U16(o + 2) : 0; }
};

// Each block runs only when its table is long enough for every field it reads; otherwise those
// fields keep their initial values or get a fallback below.
FaceMetrics ReadMetrics(hb_face_t* face) {
    FaceMetrics m;
    // The lower bound also keeps the later division by upem away from zero.
    m.upem = std::max(16u, hb_face_get_upem(face));
    Table head(face, "head"), hhea(face, "hhea"), os2(face, "OS/2"), post(face, "post");
    if (hhea.Has(0, 12)) {
        m.hheaAscender = hhea.S16(4);
        m.hheaDescender = hhea.S16(6);
        m.hheaLineGap = hhea.S16(8);
        m.advanceWidthMax = hhea.U16(10);
    }
    // 78 bytes are the version 0 layout. Version 1 adds the code page ranges up to byte 86 and
    // version 2 the two heights up to byte 90, so both the version and the length are tested
    // before those are read.
    if (os2.Has(0, 78)) {
        m.xAvgCharWidth = os2.S16(2);
        m.weightClass = os2.U16(4);
        m.strikeoutSize = os2.S16(26);
        m.strikeoutPosition = os2.S16(28);
        m.italic = (os2.U16(62) & 1) != 0;
        m.typoAscender = os2.S16(68);
        m.typoDescender = os2.S16(70);
        m.typoLineGap = os2.S16(72);
        m.winAscent = os2.U16(74);
        m.winDescent = os2.U16(76);
        if (os2.U16(0) >= 1 && os2.Has(0, 86)) {
            m.codePageRange1 = os2.U32(78);
            m.codePageRange2 = os2.U32(82);
        }
        if (os2.U16(0) >= 2 && os2.Has(0, 90)) {
            m.xHeight = os2.S16(86);
            m.capHeight = os2.S16(88);
        }
    } else {
        // Without OS/2 the hhea values stand in. hhea counts the descender as negative below the
        // baseline and winDescent as positive, so -200 becomes 200; a value of the wrong sign
        // becomes 0.
        m.winAscent = std::max(0, m.hheaAscender);
        m.winDescent = std::max(0, -m.hheaDescender);
    }
    // A line height of 0 is replaced by a split of the em: upem 1000 gives 800 above and 200 below
    // the baseline.
    if (m.winAscent + m.winDescent == 0) {
        m.winAscent = m.upem * 4 / 5;
        m.winDescent = m.upem / 5;
    }
    if (post.Has(0, 12)) {
        m.underlinePosition = post.S16(8);
        m.underlineThickness = post.S16(10);
    }
    // The head table has an italic flag of its own; either flag is enough.
    if (head.Has(0, 46) && (head.U16(44) & 2)) m.italic = true;
    return m;
}

// Format 0 subtables of the legacy 'kern' table (the Microsoft and the Apple header), horizontal only.
std::vector<GlyphKernPair> ReadKernPairs(hb_face_t* face) {
    std::vector<GlyphKernPair> pairs;
    Table kern(face, "kern");
    if (!kern.Has(0, 4)) return pairs;
    // The Apple header starts with the 32-bit version 1.0 and a 32-bit count, the Microsoft one
    // with a 16-bit version and a 16-bit count. Subtables therefore begin at byte 8 or 4.
    bool apple = kern.U16(0) == 1 && kern.U16(2) == 0;
    unsigned count = apple ? kern.U32(4) : kern.U16(2);
    unsigned o = apple ? 8 : 4;
    for (unsigned t = 0; t < count && kern.Has(o, apple ? 8 : 6); ++t) {
        unsigned length, format, headerSize;
        bool horizontal;
        if (apple) {
            length = kern.U32(o);
            uint16_t coverage = kern.U16(o + 4);
            format = coverage & 0xFF;
            // The top three bits mark vertical, cross-stream and variation subtables, none of
            // which are plain horizontal kerning.
            horizontal = (coverage & 0xE000) == 0;
            headerSize = 8;
        } else {
            length = kern.U16(o + 2);
            uint16_t coverage = kern.U16(o + 4);
            format = coverage >> 8;
            horizontal = (coverage & 0x7) == 1; // horizontal, not minimum, not cross-stream
            headerSize = 6;
        }
        if (format == 0 && horizontal && kern.Has(o + headerSize, 8)) {
            unsigned n = kern.U16(o + headerSize);
            // Eight bytes of pair count and search fields come before the pairs. In a Microsoft
            // table the first subtable's pairs start at 4 + 6 + 8 = 18.
            unsigned p = o + headerSize + 8;
            // The pair count and the table's end bound this loop, not length: 10921 pairs need 14
            // + 6 * 10921 = 65540 bytes, more than a 16-bit length can state.
            for (unsigned i = 0; i < n && kern.Has(p, 6); ++i, p += 6)
                pairs.push_back({kern.U16(p), kern.U16(p + 2), kern.S16(p + 4)});
        }
        // A length shorter than its own header, such as 0, would make the loop read the same bytes
        // again.
        if (length < headerSize) break;
        o += length;
    }
    return pairs;
}

// Shared by all faces and not recursive: Open, cairoFace, BitmapGlyph and GlyphToChar each lock
// it, so none of them may call another while holding it. The destructor does not lock, which lets
// Open drop a half-built face.
std::mutex& FaceMutex() {
    static std::mutex m;
    return m;
}

} // namespace

std::shared_ptr<const FaceData> FaceData::Open(const std::string& file, int index) {
    // The map holds weak references, so a face goes with its last user and a later Open reads the
    // file again, replacing the expired entry. The map itself is never deleted and stays usable
    // during program exit.
    static std::map<std::pair<std::string, int>, std::weak_ptr<const FaceData>>* cache =
        new std::map<std::pair<std::string, int>, std::weak_ptr<const FaceData>>;
    std::lock_guard lock(FaceMutex());
    auto key = std::make_pair(file, index);
    if (auto it = cache->find(key); it != cache->end())
        if (auto p = it->second.lock()) return p;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob) return nullptr;
    // Index 0 is let through even when the count is 0; the glyph count below then decides. A
    // collection of 4 fonts accepts 0 to 3.
    if (index < 0 || static_cast<unsigned>(index) >= std::max(1u, hb_face_count(blob))) {
        hb_blob_destroy(blob);
        return nullptr;
    }
    std::shared_ptr<FaceData> face(new FaceData);
    face->file_ = file;
    face->index_ = index;
    face->blob_ = blob;
    face->hbFace_ = hb_face_create(blob, index);
    face->glyphCount_ = hb_face_get_glyph_count(face->hbFace_);
    // The FaceData destructor releases the blob and the HarfBuzz face on this path.
    if (face->glyphCount_ == 0) return nullptr;
    // The face and font are shared between users of the cache; once immutable, they can be used by
    // several threads without a lock.
    hb_face_make_immutable(face->hbFace_);
    face->hbFont_ = hb_font_create(face->hbFace_);
    hb_font_make_immutable(face->hbFont_);
    face->metrics_ = ReadMetrics(face->hbFace_);
    face->kernPairs_ = ReadKernPairs(face->hbFace_);
    face->hasPng_ = hb_ot_color_has_png(face->hbFace_);
    // Layers take their colours from palette entries, so both tables are needed.
    face->hasLayers_ = hb_ot_color_has_layers(face->hbFace_) && hb_ot_color_has_palettes(face->hbFace_);
    // len is the buffer's capacity going in and the name's length coming out; a longer name is cut
    // to 127 units and a terminator.
    unsigned len = 128;
    uint16_t name[128];
    if (hb_ot_name_get_utf16(face->hbFace_, HB_OT_NAME_ID_FONT_FAMILY, hb_language_from_string("en", 2), &len,
                             name) > 0)
        face->family_.assign(reinterpret_cast<const char16_t*>(name), len);
    (*cache)[key] = face;
    return face;
}

FaceData::~FaceData() {
    for (auto& [g, surface] : bitmapGlyphs_)
        if (surface) cairo_surface_destroy(surface);
    for (auto* f : cairoFaces_)
        if (f) cairo_font_face_destroy(f);
    hb_font_destroy(hbFont_);
    hb_face_destroy(hbFace_);
    hb_blob_destroy(blob_);
}

// The returned face belongs to this FaceData, which keeps one plain and one emboldened face and
// destroys them with itself. A caller that outlives the FaceData needs its own reference.
cairo_font_face_t* FaceData::cairoFace(bool synthBold) const {
    int slot = synthBold ? 1 : 0;
    std::lock_guard lock(FaceMutex());
    if (!cairoFaces_[slot]) {
        // Cairo hands out one shared face per file and options: the emboldening must be in the pattern,
        // not set on the face afterwards, or the plain face would be emboldened with it.
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file_.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, index_);
        FcPatternAddBool(pattern, FC_EMBOLDEN, synthBold ? FcTrue : FcFalse);
        cairoFaces_[slot] = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
    }
    return cairoFaces_[slot];
}

void ShearForSlant(cairo_matrix_t* fontMatrix) {
    // Glyph space has y downwards: x moves forward by a fifth of the height above the baseline.
    cairo_matrix_t shear;
    cairo_matrix_init(&shear, 1, 0, -0.2, 1, 0, 0);
    // The shear is applied after the font matrix: a point 10 units above the baseline has y = -10
    // and moves by -0.2 * -10 = 2 to the right, while the baseline stays in place.
    cairo_matrix_multiply(fontMatrix, &shear, fontMatrix);
}

// Decodes a glyph's picture once and keeps the surface, which the face owns and destroys. Null
// means the glyph has no picture that can be used.
cairo_surface_t* FaceData::BitmapGlyph(uint32_t glyph) const {
    if (!hasPng_) return nullptr;
    std::lock_guard lock(FaceMutex());
    auto it = bitmapGlyphs_.find(glyph);
    if (it != bitmapGlyphs_.end()) return it->second;
    cairo_surface_t* surface = nullptr;
    hb_blob_t* png = hb_ot_color_glyph_reference_png(hbFont_, glyph);
    unsigned size = 0;
    const char* data = hb_blob_get_data(png, &size);
    image::DecodedImage img;
    if (size && image::DecodeImageMemory(reinterpret_cast<const uint8_t*>(data), size, &img) ==
                    image::ImageResult::Ok) {
        const image::ImageFrame& f = img.frames[0];
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, f.width, f.height);
        // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
        cairo_surface_flush(surface);
        unsigned char* dst = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        // Rows are copied one by one because cairo's stride may be wider than width * 4 bytes.
        for (int y = 0; y < f.height; ++y)
            std::memcpy(dst + y * stride, f.pixels.data() + size_t(y) * f.width, size_t(f.width) * 4);
        cairo_surface_mark_dirty(surface);
    }
    hb_blob_destroy(png);
    // A null result is stored too, so a glyph without a picture is not looked up and decoded
    // again.
    bitmapGlyphs_[glyph] = surface;
    return surface;
}

// Draws the glyphs that have pictures and skips the others. Each glyph's transform is set up from
// the outside in: position, font matrix, font units, then the picture's own pixels.
void PaintBitmapGlyphs(cairo_t* cr, const FaceData& face, const cairo_glyph_t* glyphs, int count,
                       const cairo_matrix_t& fontMatrix, bool silhouette) {
    double unit = 1.0 / face.metrics().upem;
    for (int i = 0; i < count; ++i) {
        cairo_surface_t* image = face.BitmapGlyph(static_cast<uint32_t>(glyphs[i].index));
        hb_glyph_extents_t ext;
        // An extent of 0 would give a scale of 0, which puts the cairo context into a lasting
        // error state.
        if (!image ||
            !hb_font_get_glyph_extents(face.hbFont(), static_cast<hb_codepoint_t>(glyphs[i].index), &ext) ||
            ext.width == 0 || ext.height == 0)
            continue;
        cairo_save(cr);
        cairo_translate(cr, glyphs[i].x, glyphs[i].y);
        cairo_transform(cr, &fontMatrix);
        cairo_scale(cr, unit, unit);
        // Extents are y-up font units: the image's top-left is at (x bearing, -y bearing).
        cairo_translate(cr, ext.x_bearing, -ext.y_bearing);
        // Height is negative in y-up extents, hence the minus. With upem 1000, a 20-unit font
        // matrix and extents of 1000 by -1000, a 100-pixel picture is scaled by 10 * 0.001 * 20 =
        // 0.2 and covers 20 units.
        cairo_scale(cr, double(ext.width) / cairo_image_surface_get_width(image),
                    double(-ext.height) / cairo_image_surface_get_height(image));
        if (silhouette) {
            // The picture's alpha serves as a mask for the source the caller has set; its colours
            // are not used.
            cairo_mask_surface(cr, image, 0, 0);
        } else {
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint(cr);
        }
        // Also brings back the caller's source, which the coloured branch replaces.
        cairo_restore(cr);
    }
}

// Returns 0, the missing-glyph index, when the font does not map the character.
uint32_t FaceData::NominalGlyph(char32_t cp) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(hbFont_, cp, &g) ? g : 0;
}

int32_t FaceData::HAdvance(uint32_t glyph) const {
    return hb_font_get_glyph_h_advance(hbFont_, glyph);
}

// HarfBuzz counts vertical advances as negative going down; the sign is turned so that callers get
// a positive length.
int32_t FaceData::VAdvance(uint32_t glyph) const {
    return -hb_font_get_glyph_v_advance(hbFont_, glyph);
}

void FaceData::VOrigin(uint32_t glyph, int32_t* x, int32_t* y) const {
    hb_position_t px = 0, py = 0;
    hb_font_get_glyph_v_origin(hbFont_, glyph, &px, &py);
    *x = px;
    *y = py;
}

// Pairs are sorted by glyph and then character, so a glyph reached from several characters has
// them side by side, lowest first. Once built the list is not changed again, so the reference
// stays good after the lock is released, for as long as the face lives.
const std::vector<std::pair<uint16_t, char16_t>>& FaceData::GlyphToChar() const {
    std::lock_guard lock(FaceMutex());
    if (!glyphToCharReady_) {
        hb_set_t* set = hb_set_create();
        hb_face_collect_unicodes(hbFace_, set);
        hb_codepoint_t cp = HB_SET_VALUE_INVALID;
        // Code points come in ascending order, so the first one above U+FFFF ends the walk; a pair
        // has room for 16 bits only.
        while (hb_set_next(set, &cp) && cp <= 0xFFFF) {
            hb_codepoint_t g;
            if (hb_font_get_nominal_glyph(hbFont_, cp, &g) && g <= 0xFFFF)
                glyphToChar_.emplace_back(static_cast<uint16_t>(g), static_cast<char16_t>(cp));
        }
        hb_set_destroy(set);
        std::sort(glyphToChar_.begin(), glyphToChar_.end());
        glyphToCharReady_ = true;
    }
    return glyphToChar_;
}

// Shapes text[start, start + length) and replaces the contents of out. The whole text is handed
// over so that neighbours outside the range can affect joining, and cluster values are indexes
// into the whole text: a range starting at 5 has clusters from 5 up, not from 0.
void ShapeText(const FaceData& face, const char16_t* text, uint32_t textLength, uint32_t start,
               uint32_t length, ShapeDirection direction, hb_script_t script, const char* language,
               const hb_feature_t* features, unsigned featureCount, std::vector<ShapedGlyph>* out) {
    out->clear();
    if (length == 0) return;
    // Each thread reuses one buffer, which saves an allocation per call and needs no lock.
    thread_local struct Buffer {
        hb_buffer_t* b = hb_buffer_create();
        ~Buffer() { hb_buffer_destroy(b); }
    } buffer;
    hb_buffer_t* b = buffer.b;
    hb_buffer_clear_contents(b);
    hb_buffer_add_utf16(b, reinterpret_cast<const uint16_t*>(text), static_cast<int>(textLength), start,
                        static_cast<int>(length));
    hb_buffer_set_direction(b, direction == ShapeDirection::Ttb   ? HB_DIRECTION_TTB
                               : direction == ShapeDirection::Rtl ? HB_DIRECTION_RTL
                                                                  : HB_DIRECTION_LTR);
    if (script) hb_buffer_set_script(b, script);
    if (language && *language) hb_buffer_set_language(b, hb_language_from_string(language, -1));
    // Fills in only what is still unset, so a direction, script or language given above is kept.
    hb_buffer_guess_segment_properties(b);
    hb_shape(face.hbFont(), b, features, featureCount);
    if (direction == ShapeDirection::Rtl) hb_buffer_reverse(b); // logical order, as the cluster maps expect
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
    out->resize(n);
    for (unsigned i = 0; i < n; ++i)
        (*out)[i] = {info[i].codepoint, info[i].cluster, pos[i].x_advance,
                     pos[i].y_advance,  pos[i].x_offset, pos[i].y_offset};
}

// The listed ranges are the zero-width joiner, variation selectors, skin tone modifiers and tag
// characters. Several of them are not marks by general category, so the test on u_charType alone
// would miss them.
bool StaysWithPrevious(char32_t cp) {
    if (cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) ||
        (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F))
        return true;
    int8_t gc = u_charType(static_cast<UChar32>(cp));
    return gc == U_NON_SPACING_MARK || gc == U_ENCLOSING_MARK || gc == U_COMBINING_SPACING_MARK;
}

// Everything but plain "rotated" counts as upright, including characters that want a special
// vertical form: U+3042 gives true, the letter A gives false.
bool IsUprightInVertical(char32_t cp) {
    return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_VERTICAL_ORIENTATION) != U_VO_ROTATED;
}

} // namespace platform::gfx
