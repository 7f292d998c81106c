// PageFrame and TextArea: one laid-out page and the one to four rectangles of display lines on it.
// A page owns its areas and an area owns its lines; rectangles are 32-bit view pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/node_pool.h"

namespace compose {
struct DisplayLine;
}

namespace pageview {

struct PageFormat;

// Box extents of no open paragraph.
inline constexpr int16_t kExtentUnsetMin = 32767;
inline constexpr int16_t kExtentUnsetMax = -32768;

struct TextArea : platform::PooledNew<TextArea> {
    std::unique_ptr<TextArea> next;
    TextArea* prev = nullptr;
    double usedExtent = 0; // taken along the line progression by the lines placed so far
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Composer state when the area's first line was composed; drawing and extraction start from it.
    uint32_t startLayoutState = 0;
    uint32_t startRangeState = 0;
    uint16_t startCarry = 0;
    uint16_t startParagraphFlags = 0;
    int16_t startExtentMin = 0, startExtentMax = 0;
    int16_t extentMin = kExtentUnsetMin, extentMax = kExtentUnsetMax;
    int32_t lineCount = 0;
    std::unique_ptr<compose::DisplayLine> firstLine;
    compose::DisplayLine* lastLine = nullptr;
    compose::DisplayLine* insertLine = nullptr; // new lines go in after it

    TextArea();
    TextArea(const TextArea&) = delete;
    TextArea& operator=(const TextArea&) = delete;
    ~TextArea();
};

struct PageFrame : platform::PooledNew<PageFrame> {
    PageFrame* next = nullptr;
    PageFrame* prev = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t runningHead = -1; // index of the heading shown as running head, -1 none
    std::unique_ptr<TextArea> firstArea;
    TextArea* lastArea = nullptr;
    TextArea* currentArea = nullptr;
    PageFormat* format = nullptr; // not owned
};

// Appends an empty area after the page's current area (or as its only one) and makes it current.
bool AddTextArea(PageFrame& page);

// Calls fn(line) for every line of the page's areas in order; fn returns false to stop. Returns false
// when it was stopped.
template <class Fn> bool ForEachPageLine(const PageFrame& page, Fn&& fn);
compose::DisplayLine* LineAfter(const compose::DisplayLine& line);

// Inserts a line after the area's insertion line (first when there is none) and makes it the insertion line.
void InsertAreaLine(TextArea& area, std::unique_ptr<compose::DisplayLine> line);
// Frees the area's lines.
void FreeAreaLines(TextArea& area);

template <class Fn> bool ForEachPageLine(const PageFrame& page, Fn&& fn) {
    for (const TextArea* a = page.firstArea.get(); a; a = a->next.get()) {
        for (compose::DisplayLine* l = a->firstLine.get(); l; l = LineAfter(*l)) {
            if (!fn(*l)) return false;
        }
    }
    return true;
}

} // namespace pageview
