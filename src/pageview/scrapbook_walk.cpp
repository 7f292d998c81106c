/*
 * Walks the scraps one after another in a single forward pass. Each scrap gives its page formats,
 * paragraph formats, fonts and style, then paragraphs made of runs, closed by -2 for a paragraph
 * and -1 for the scrap. Parts the handlers do not ask for are skipped, yet their counts and
 * indices are still checked. The first failure or non-zero handler result ends the walk and is
 * returned.
 */
#include "pageview/scrapbook_walk.h"

#include <string>

namespace pageview::scrap {

namespace {

// Indices are 1-based, so 0 is refused, and the lower test keeps negative values away from the
// unsigned cast.
bool InRange(int32_t index, size_t count) {
    return index >= 1 && static_cast<size_t>(index) <= count;
}

// Reads n units of a run in pieces of at most 2048 units.
int32_t ReadRunText(Reader& r, int32_t n, const WalkCodes& c, std::u16string& text) {
    text.resize(static_cast<size_t>(n));
    size_t at = 0;
    while (at < text.size()) {
        const size_t len = std::min<size_t>(kPieceUnits, text.size() - at);
        // The code depends on the size of the piece: 5000 units are read as 2048, 2048 and 904,
        // the first two with c.piece and the last with c.rest.
        const int32_t code = len == kPieceUnits ? c.piece : c.rest;
        if (int32_t e = r.Get(text.data() + at, static_cast<int64_t>(len) * 2, code)) return e;
        at += len;
    }
    return 0;
}

// Reads straight into the vector, so T must have exactly the stored layout. Resizing also drops
// surplus records of the scrap before.
template <class T> int32_t ReadRecords(Reader& r, int32_t count, int32_t code, std::vector<T>& out) {
    out.resize(static_cast<size_t>(count));
    if (count == 0) return 0;
    return r.Get(out.data(), static_cast<int64_t>(sizeof(T)) * count, code);
}

} // namespace

int32_t WalkScraps(Reader& r, const WalkCodes& c, const WalkHandlers& h) {
    ScrapParts parts;
    std::u16string text;
    for (;;) {
        int32_t p = 0;
        // Tells the end of the file from a cut count: with 1 to 3 bytes left, the walk returns the
        // short-read code.
        int64_t got = 0;
        // Nothing where a scrap would begin is the end of the file.
        if (int32_t e = r.Get(&p, 4, c.pageFormatCount, &got)) return got == 0 ? 0 : e;
        // Checked before the vector is resized, so a damaged count cannot cause a huge allocation.
        // Three records, for example, need 3696 remaining bytes. A count that does not fit gets
        // the same code as a short read.
        if (!CountFits(p, sizeof(ScrapPageFormatRecord), r.Remaining())) return c.pageFormatRecord + 1;
        if (int32_t e = ReadRecords(r, p, c.pageFormatRecord, parts.pageFormats)) return e;

        int32_t q = 0;
        if (int32_t e = r.GetInt(q, c.paragraphCount)) return e;
        if (!CountFits(q, compose::kParagraphFormatImageSize, r.Remaining())) return c.paragraphRecord + 1;
        // Set even when the records are skipped, so that scrapStarted can still learn the count.
        parts.paragraphFormatCount = q;
        if (h.readParagraphFormats) {
            if (int32_t e = ReadRecords(r, q, c.paragraphRecord, parts.paragraphFormats)) return e;
        } else if (int32_t e = r.Skip(static_cast<int64_t>(q) * compose::kParagraphFormatImageSize,
                                      c.paragraphRecord)) {
            return e;
        }

        int32_t f = 0;
        if (int32_t e = r.GetInt(f, c.fontCount)) return e;
        if (!CountFits(f, sizeof(ScrapFontRecord), r.Remaining())) return c.fontRecord + 1;
        parts.fontCount = f;
        if (h.readFonts) {
            if (int32_t e = ReadRecords(r, f, c.fontRecord, parts.fonts)) return e;
        } else if (int32_t e = r.Skip(static_cast<int64_t>(f) * sizeof(ScrapFontRecord), c.fontRecord)) {
            return e;
        }
        if (h.readStyle) {
            if (int32_t e = r.Get(&parts.style, sizeof parts.style, c.style)) return e;
        } else if (int32_t e = r.Skip(sizeof(settings::StyleSettings), c.style)) {
            return e;
        }
        if (h.scrapStarted) {
            if (int32_t e = h.scrapStarted(parts)) return e;
        }

        int32_t pageFormat = 0, paragraphFormat = 0;
        if (int32_t e = r.GetInt(pageFormat, c.firstPageFormat)) return e;
        bool first = true;
        while (pageFormat != kScrapEnd) {
            // An index out of range is reported under the code of the read that fetched it, plus
            // one.
            const int32_t pfCode = first ? c.firstPageFormat : c.nextPageFormat;
            const int32_t paraCode = first ? c.firstParagraphFormat : c.nextParagraphFormat;
            if (!InRange(pageFormat, parts.pageFormats.size())) return pfCode + 1;
            if (int32_t e = r.GetInt(paragraphFormat, paraCode)) return e;
            if (!InRange(paragraphFormat, static_cast<size_t>(q))) return paraCode + 1;
            // Without this handler no paragraph is wanted and all text is skipped.
            const bool wanted = h.paragraphStarted ? h.paragraphStarted(pageFormat, paragraphFormat) : false;
            int32_t font = 0;
            if (int32_t e = r.GetInt(font, c.font)) return e;
            bool firstRun = true;
            while (font != kParagraphEnd) {
                const int32_t fontCode = firstRun ? c.font : c.nextFont;
                if (!InRange(font, static_cast<size_t>(f))) return fontCode + 1;
                int32_t n = 0;
                if (int32_t e = r.GetInt(n, c.runLength)) return e;
                // Picks the code that the first piece of the run would have had.
                if (!CountFits(n, 2, r.Remaining())) return (n >= kPieceUnits ? c.piece : c.rest) + 1;
                if (wanted) {
                    if (int32_t e = ReadRunText(r, n, c, text)) return e;
                    // The text buffer is reused, so the view given to run holds only until the
                    // next run is read.
                    if (h.run) {
                        if (int32_t e = h.run(font, text)) return e;
                    }
                } else if (int32_t e = r.Skip(static_cast<int64_t>(n) * 2, c.rest)) {
                    return e;
                }
                if (int32_t e = r.GetInt(font, c.nextFont)) return e;
                firstRun = false;
            }
            if (wanted && h.paragraphEnded) {
                if (int32_t e = h.paragraphEnded()) return e;
            }
            // Called for skipped paragraphs too.
            if (h.progress) h.progress(r.Position());
            if (int32_t e = r.GetInt(pageFormat, c.nextPageFormat)) return e;
            first = false;
        }
    }
}

} // namespace pageview::scrap
