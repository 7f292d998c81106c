// PageFrame and TextArea: one laid-out page and the one to four rectangles of display lines on it.
// A page owns its areas and an area owns its lines; rectangles are 32-bit view pixels.
#pragma once

#include <cstdint>
#include <memory>

namespace compose {
struct DisplayLine;
}

namespace pageview {

struct PageFormat;

struct TextArea {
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
    int16_t extentMin = 0, extentMax = 0;
    int32_t lineCount = 0;
    compose::DisplayLine* firstLine = nullptr;
    compose::DisplayLine* lastLine = nullptr;
    compose::DisplayLine* insertLine = nullptr; // new lines go in after it
};

struct PageFrame {
    PageFrame* next = nullptr;
    PageFrame* prev = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    const char16_t* runningHead = nullptr; // text of a heading entry, not owned
    std::unique_ptr<TextArea> firstArea;
    TextArea* lastArea = nullptr;
    TextArea* currentArea = nullptr;
    PageFormat* format = nullptr; // not owned
};

// Appends an empty area after the page's current area (or as its only one) and makes it current.
bool AddTextArea(PageFrame& page);

inline bool AreaHasLines(const TextArea* area) {
    return area && area->firstLine;
}

} // namespace pageview
