// A driver that classifies a document display line after display line, carrying the state words as the
// page view does, for the developer tools and the tests: every unit of the text is classified once, with
// the notes before it in force.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "compose/compose_context.h"
#include "compose/display_line.h"
#include "compose/source_reader.h"

namespace compose {

class LineWalk {
public:
    LineWalk(const text::TextStore& store, const fonts::FontSetList& fontSets, fonts::FontSetKey key,
             const settings::WindowSettings& settings, std::u16string_view documentPath);

    // Classifies the next display line; false at the end of the text.
    bool Next();

    // The line just classified.
    int16_t count() const { return count_; }
    uint16_t result() const { return result_; }
    const DisplayLine& line() const { return *line_; }
    const WorkBuffer& buffer() const { return *buffer_; }
    const CellArray& cells() const { return *cells_; }
    // Where the line just classified starts: block number, line index in the block and unit.
    int32_t blockNumber() const { return blockNumber_; }

    CarriedState state;
    HeadingTable headings;
    TitleLineTable titles;

private:
    const fonts::FontSetList& fontSets_;
    fonts::FontSetKey key_;
    const settings::WindowSettings& settings_;
    std::u16string documentPath_;
    std::unique_ptr<WorkBuffer> buffer_;
    std::unique_ptr<CellArray> cells_;
    std::unique_ptr<DisplayLine> line_;
    SourceReader next_;
    int32_t blockNumber_ = 0;
    int16_t count_ = 0;
    uint16_t result_ = 0;
};

} // namespace compose
