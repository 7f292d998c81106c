// The reading text of display lines: what a listener should hear, for the speech hand-over file. Notes
// are left out, a ruby is spoken instead of its base, and each base learnt with its reading is spoken by
// that reading wherever it comes again in the same export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "render/line_walk.h"

namespace compose {
struct DisplayLine;
struct TextRun;
} // namespace compose
namespace settings {
struct WindowSettings;
}

namespace geometry {

// Base words and their ruby readings of one export.
class ReadingWordMap {
public:
    // An existing entry of the same base is replaced.
    void Learn(std::u16string_view base, std::u16string_view reading);
    // The reading of a base; empty when none is known.
    std::u16string_view Find(std::u16string_view base) const;
    // No candidate longer than the longest base can be found, so lookups stop there.
    size_t LongestBase() const { return longest_; }
    size_t Size() const { return words_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
    };
    std::unordered_map<std::u16string, std::u16string, Hash, std::equal_to<>> words_;
    size_t longest_ = 0;
};

// The text of one page, with the number of units appended to it.
struct ReadingPageText {
    std::u16string text;
    int32_t count = 0;
    void Append(std::u16string_view units) {
        text.append(units);
        count += static_cast<int32_t>(units.size());
    }
};

// Where a line's walk starts and the values it hands on to the next line.
struct ReadingLineCall {
    int32_t direction = 0; // the page's writing direction: 64 for vertical writing
    const settings::WindowSettings* settings = nullptr;
    render::CarriedValues* carried = nullptr;
    int32_t* caption = nullptr; // the area's caption record (a line end turns 1 into 2)
    int32_t level = 0;          // nonzero in a nested call, which reads [startRun, stopRun)
    const compose::TextRun* startRun = nullptr;
    const compose::TextRun* stopRun = nullptr;
};

// Appends the reading text of a line to the page text and updates the carried values.
void AppendLineReadingText(const compose::DisplayLine& line, const ReadingLineCall& call, ReadingWordMap& map,
                           ReadingPageText& out);

// Hands over the pending segment: without its last baseLength units, followed by the waiting reading.
void FlushReadingSegment(ReadingWordMap& map, std::u16string_view segment, ReadingPageText& out,
                         size_t baseLength, std::u16string_view reading);
// Appends text with every ideograph word replaced by the readings known for it.
void AppendReadingWords(ReadingWordMap& map, std::u16string_view text, ReadingPageText& out);
// Appends the ideograph word [start, end) of text: the longest prefix with a reading wins at each place,
// characters without one pass one at a time.
void ReplaceWordsByReading(const ReadingWordMap& map, std::u16string_view text, size_t start, size_t end,
                           ReadingPageText& out);

} // namespace geometry
