// The text of a display line, re-read from its source: CopyLineText writes the line's visible text with,
// for every unit, the running source position and its position on the line; CountLineCharacters says
// how many units CopyLineText writes for the same options and state.
// The state word is the line-state (range-annotation) word the page view carries from line to line within
// a text area; only its accent bit and its caption bit (a caption block open over source lines) are read
// and changed here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace compose {
struct DisplayLine;
}
namespace settings {
struct WindowSettings;
}

namespace geometry {

struct LineTextOptions {
    bool all = false;         // every source unit of every run, markup included
    bool gaiji = false;       // resolve a gaiji marker and its note into the character named
    bool accent = false;      // combine letter sequences inside accent sections
    bool lineNumbers = false; // record each unit's source line number (the search program's hits)
    bool positions = true;    // record each unit's source and line positions (off: the counter alone)
};

// Text collected line after line. sourcePositions holds one entry more than text: the source counter
// behind the last unit.
struct LineTextBuffer {
    std::u16string text;
    std::vector<int32_t> sourcePositions;
    std::vector<int32_t> linePositions;
    int32_t sourceCounter = 0; // advances by one for every source unit passed, written or not
    // With LineTextOptions::lineNumbers: each unit's 1-based source line, the value of lineCounter, which
    // the caller sets to the file line of each display line before copying it.
    std::vector<int32_t> lineNumbers;
    int32_t lineCounter = 1;

    void Clear() {
        text.clear();
        sourcePositions.clear();
        linePositions.clear();
        sourceCounter = 0;
        lineNumbers.clear();
        lineCounter = 1;
    }
};

// Appends the line's text; returns the number of units appended.
int32_t CopyLineText(const compose::DisplayLine& line, LineTextBuffer& out, const LineTextOptions& options,
                     uint32_t& state);
int32_t CountLineCharacters(const compose::DisplayLine& line, const LineTextOptions& options,
                            uint32_t& state);

// Appends the characters under the line's selection ranges to text (null: only counts) and advances
// outIndex by the count returned. A gaiji marker under a range comes out as the character its note names;
// with [Setting] Aozora inside an accent section the letters are combined. Counting includes the
// zero-width spaces that copying leaves out, so the count can size a buffer.
int32_t CopyColumnText(const compose::DisplayLine& line, std::u16string* text, int32_t& outIndex,
                       uint32_t& state, const settings::WindowSettings& settings);

// Characters of a line by its run counts alone (source units, markup included).
int32_t CountRunUnits(const compose::DisplayLine& line);

// Hands the source units the line's runs cover (markup included) to piece, a stored line's part at a
// time, until piece returns true; returns whether it did.
bool AnySourcePiece(const compose::DisplayLine& line, const std::function<bool(std::u16string_view)>& piece);

} // namespace geometry
