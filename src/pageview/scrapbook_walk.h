// One walk over the scraps of the file, shared by reading, listing and exporting: it reads or skips each
// part, checks every count, length and index against the file and its scrap, and hands what was read to
// the caller. Each caller has its own failure codes (the first of each pair; the second is a short read).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "compose/paragraph_format.h"
#include "pageview/scrapbook_io.h"
#include "pageview/scrapbook_records.h"
#include "settings/style_settings.h"

namespace pageview::scrap {

struct WalkCodes {
    int32_t pageFormatCount, pageFormatRecord, paragraphCount, paragraphRecord, fontCount, fontRecord, style;
    int32_t firstPageFormat, firstParagraphFormat, font, runLength, piece, rest, nextFont, nextPageFormat,
        nextParagraphFormat;
};

using ParagraphImage = std::array<uint8_t, compose::kParagraphFormatImageSize>;

struct ScrapParts {
    std::vector<ScrapPageFormatRecord> pageFormats;
    std::vector<ParagraphImage> paragraphFormats; // empty unless readParagraphFormats
    std::vector<ScrapFontRecord> fonts;           // empty unless readFonts
    int32_t paragraphFormatCount = 0, fontCount = 0;
    settings::StyleSettings style{}; // zero unless readStyle
};

struct WalkHandlers {
    bool readParagraphFormats = false, readFonts = false, readStyle = false;
    // After the records of a scrap; a non-zero result ends the walk with it.
    std::function<int32_t(ScrapParts&)> scrapStarted;
    // A paragraph begins (1-based indices, checked); true when its text is wanted.
    std::function<bool(int32_t pageFormat, int32_t paragraphFormat)> paragraphStarted;
    // A run of a wanted paragraph (font index checked).
    std::function<int32_t(int32_t font, std::u16string_view text)> run;
    // The wanted paragraph's -2 was read.
    std::function<int32_t()> paragraphEnded;
    // After each paragraph: the bytes walked so far.
    std::function<void(int64_t position)> progress;
};

// Walks from the reader's position to the end of the file. 0 when a scrap would begin at the end, else
// the failure code.
int32_t WalkScraps(Reader& reader, const WalkCodes& codes, const WalkHandlers& handlers);

} // namespace pageview::scrap
