// A driver that composes a document display line after display line into text areas of one size, the
// way the page view's area filler does (state words, paragraph flags, the line that does not fit moved
// to the next area), for the developer tools and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "compose/compose_line.h"
#include "compose/paragraph_format.h"
#include "text/text_store.h"

namespace compose {

struct AreaSize {
    double lineLength = 0; // along the line, layout unit
    double extent = 0;     // across the lines
    int16_t unit = 0;
};

class ComposeWalk {
public:
    ComposeWalk(const text::TextStore& store, const fonts::FontSetList& fontSets, MeasureBackend& measure,
                const settings::WindowSettings& settings, const settings::ScaleContext& scale, AreaSize area,
                std::u16string_view documentPath);
    // Composes the next display line; false at the end of the text.
    bool Next();

    const DisplayLine& line() const { return *line_; }
    uint16_t result() const { return result_; }
    double advance() const { return advance_; }
    // Where the line just composed began and where the next one begins.
    SourcePosition start() const { return start_; }
    SourcePosition next() const { return next_; }
    // Units the line's runs cover.
    int runUnits() const;
    int areas() const { return areas_; }
    bool startedArea() const { return startedArea_; }

    ParagraphFormat paragraph{};
    CarriedState state;
    uint16_t carriedWord = 0;
    HeadingTable headings;
    TitleLineTable titles;

private:
    void NewArea();

    const fonts::FontSetList& fontSets_;
    MeasureBackend& measure_;
    const settings::WindowSettings& settings_;
    const settings::ScaleContext& scale_;
    AreaSize area_;
    std::u16string documentPath_;
    std::unique_ptr<CellArray> cells_;
    std::unique_ptr<TabStopList> tabs_;
    std::unique_ptr<DisplayLine> line_;
    std::unique_ptr<DisplayLine> waiting_; // the line that did not fit, first of the next area
    SourcePosition start_, next_;
    double position_ = 0;
    int16_t boxMin_ = 32767, boxMax_ = -32768;
    int32_t blockNumber_ = 0;
    uint16_t result_ = 0;
    double advance_ = 0;
    int areas_ = 1;
    bool startedArea_ = true;
    bool areaFull_ = false;
};

} // namespace compose
