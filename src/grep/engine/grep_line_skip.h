// LineSkipper: lets a search layout pass over the source lines a plain-text search will never read,
// without composing them, while every line it does read is composed from exactly the state words a full
// layout gives it, or read from its source where composing could not change its text.
//
// Only quiet lines are passed over: whole source lines past the front matter, of kana, kanji, Latin
// letters, digits, punctuation and ruby, with no note (but emphasis notes right after their targets, which
// mark cells and show nothing), gaiji marker, accent bracket, sound mark, tab or hyphen. Composing such a
// line changes the state words the same way whatever its units are, so the first quiet line composed from
// given words (and of the same shape: empty or not, CR LF or LF) records what the composition did (words
// after, result, advance, flags) and the later quiet lines met with the same words get that record instead of
// a composition; the records serve every file laid out with the same filter. A line is composed whenever no
// record fits, or composing it added a heading or a title line. A quiet line whose text (with or without each
// ruby mark and reading) may hold the search text is composed too, unless its rubies are simple (a kanji or a
// barred base, then a reading that is not empty) and no caption or accent section is open: then it takes the
// record and is marked kLineTextFromSource, and the search reads its units less the bars and readings.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pageview/pagination.h"

namespace compose {
struct DisplayLine;
}
namespace geometry {
struct LineTextBuffer;
}
namespace pageview {
struct PageView;
}

namespace grep {

class HitPrefilter;

class LineSkipper {
public:
    // filter null (or lineUnit < 0): every line is composed.
    void Start(const HitPrefilter* filter, int lineUnit);

    // Adds this layout's figures to SkipFigures().
    void Finish();

    // Composes the line through compose, or fills the request and state words from a record.
    uint16_t Compose(compose::DisplayLine& line, pageview::ComposeRequest& r, pageview::ComposerState& s,
                     const pageview::ComposeLineFn& compose, const pageview::PageView& view);

private:
    struct Key {
        pageview::ComposerState state;
        double position, extentLeft, areaExtent, lineLength;
        const void* paragraphFormat;
        int16_t lineFlags, unit;
        uint8_t continueLayout, shape;
        bool operator==(const Key&) const;
    };
    struct Record {
        Key key;
        pageview::ComposerState state;
        uint16_t result;
        int16_t lineFlags;
        double advance;
    };
    // 0: the line may not be passed over; else the shape of its text (1 empty, 2 not, 2 more without a
    // CR, 4 more with an emphasis note). holds: the text
    // may hold the search text; fromSource: the text is the units less simple rubies (and emphasis
    // notes); marked: the line holds a ruby mark or a note (shown as they stand without the notation).
    uint8_t Shape(const compose::DisplayLine& line, pageview::SourcePosition& next, bool& holds,
                  bool& fromSource, bool& marked) const;

    const HitPrefilter* filter_ = nullptr;
    int lineUnit_ = -1;
    std::vector<Record> records_;
    struct Tables {
        std::array<uint8_t, 0x10000> kinds;       // 0 when the unit stops a line from being passed over
        std::array<uint64_t, 0x10000 / 64> plain; // a bit per quiet unit neither a ruby mark nor needed
    };
    // Per line unit of the filter the tables were made for (one for all with a sequence).
    uint64_t tablesFor_ = 0;
    std::vector<std::unique_ptr<Tables>> tables_;
    const Tables* kinds_ = nullptr;
    // The line unit is quiet too: a line holding it is composed only when its text may hold the
    // search text's first units in a row (the filter's sequence).
    bool bySequence_ = false;
    int64_t skipped_ = 0, mismatches_ = 0, fromSource_ = 0;
};

// The text of a line marked compose::kLineTextFromSource, appended as geometry::CopyLineText appends a
// composed line's (positions and line numbers when asked); returns the units written.
int32_t CopySourceLineText(const compose::DisplayLine& line, geometry::LineTextBuffer& out, bool lineNumbers,
                           bool positions = true);

// Developer figures (the benchmark): lines passed over, lines read from their source, and, with checking
// on, the lines composed anyway whose composition (or text) did not match the record (or the source
// units) that would have stood for it.
struct LineSkipFigures {
    std::atomic<int64_t> skipped{0};
    std::atomic<int64_t> fromSource{0};
    std::atomic<int64_t> mismatches{0};
    std::atomic<bool> check{false};
};
LineSkipFigures& SkipFigures();

} // namespace grep
