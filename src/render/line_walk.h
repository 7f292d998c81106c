// What a call of a line renderer takes: the line, the area and scale, the carried values handed from
// line to line, and the nested-call arguments; shared by the GDI and Direct2D renderers.
#pragma once

#include <cstdint>

#include "compose/display_line.h"
#include "platform/base/geometry.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace render {

// The values handed from line to line of one text area.
struct CarriedValues {
    int32_t blockIndent = 0;    // BlockIndentState
    uint32_t rangeState = 0;    // RangeAnnotationState
    int16_t nextLineShift = 0;  // NextLineShift
    int16_t blockPlacement = 0; // BlockPlacement
};

// The last image drawn in vertical writing, under which a caption is written; one per area painting.
struct ImageRecord {
    int16_t kind = 0; // 0 none; 1 drawn by the current run; 2 drawn earlier, a caption may follow
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t captionX = 0, captionY = 0;
    int32_t extent = 0; // the run's extent across the line after the zoom: a caption's width when width is 0
};

// A piece of the line placed by the walk, told to a measuring pass in place of its drawing: count line
// positions from first, standing from along with the given advances inside the piece rectangle; the line
// rectangle is the row's band. across: a horizontal row set across a vertical line; lineEnd: the line-end
// mark's place, its advances one cell and zeros.
template <class Number> struct PlacedPiece {
    bool vertical = false;
    bool across = false;
    bool lineEnd = false;
    bool tab = false;       // a tab's cell: nothing is drawn there but its mark
    bool fromFirst = false; // a joined sequence shaped as one: a range found in it begins at its start
    int first = 0;
    int count = 0;
    Number along = 0;
    const Number* advances = nullptr;
    platform::Rect piece{};
    platform::Rect line{};
};

// Receives the pieces of a walk that measures; the walk records nothing on the line (no link rectangles).
class PieceSink {
public:
    virtual ~PieceSink() = default;
    virtual void Piece(const PlacedPiece<int32_t>&) {}
    virtual void Piece(const PlacedPiece<float>&) {}
    // True once the sink has what it wanted: the walk ends after the current run.
    virtual bool Done() const { return false; }
};

struct LineDrawRequest {
    compose::DisplayLine* line = nullptr; // its link ranges record where they were drawn
    platform::Rect area{};
    const settings::ScaleContext* scale = nullptr;
    int32_t unitMode = 1; // nonzero inches, zero centimetres
    platform::Point origin{};
    platform::Rect clip{};
    const compose::SelectionRange* currentRange = nullptr;
    const settings::WindowSettings* settings = nullptr;
    CarriedValues* carried = nullptr;
    int16_t ruledStart = 0; // the area's ruled-block sides, pixels at zoom 1
    int16_t ruledEnd = 0;
    const char16_t* documentPath = nullptr;
    int32_t level = 0;
    const compose::TextRun* startRun = nullptr;
    const compose::TextRun* stopRun = nullptr;
    double zoomX = 0;
    double zoomY = 0;
    ImageRecord* imageOut = nullptr;
    int32_t blockWidth = 0; // device pixels; read only when the placement centres the block
    PieceSink* pieces = nullptr; // a measuring pass, told of every piece where it would be drawn
    bool lookAhead = false; // drawn off screen ahead of the reader: pictures are placed, never decoded
};

// Empties the drawn rectangles of a link range before a paint records them anew.
void ClearMarkRects(compose::MarkRange& range);

// Zoom factor of a call: the given one, or 1 + 0.25 x the zoom step when it is 0.
double LineZoomFactor(const settings::ScaleContext& sc, double given);

} // namespace render
