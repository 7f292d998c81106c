/*
 * Links text areas into a page and display lines into an area. Both inserts go after a current
 * element and then make the new one current, so repeated calls build the chains in order.
 * Ownership runs forward through next, and the raw last and current pointers are updated
 * alongside.
 */
#include "pageview/page_frame.h"

#include "compose/display_line.h"

namespace pageview {

TextArea::TextArea() = default;

// Out of line: the line records are complete only here.
TextArea::~TextArea() = default;

bool AddTextArea(PageFrame& page) {
    auto area = std::make_unique<TextArea>();
    TextArea* raw = area.get();
    TextArea* after = page.currentArea;
    // Without a current area the new one goes to the front, ahead of areas already there.
    if (!after) {
        area->next = std::move(page.firstArea);
        if (area->next) area->next->prev = raw;
        page.firstArea = std::move(area);
        if (!page.lastArea) page.lastArea = raw;
    } else {
        area->prev = after;
        area->next = std::move(after->next);
        if (area->next) area->next->prev = raw;
        after->next = std::move(area);
        if (page.lastArea == after) page.lastArea = raw;
    }
    page.currentArea = raw;
    return true;
}

void InsertAreaLine(TextArea& area, std::unique_ptr<compose::DisplayLine> line) {
    compose::DisplayLine* raw = line.get();
    if (!area.insertLine) {
        line->next = std::move(area.firstLine);
        area.firstLine = std::move(line);
    } else {
        line->next = std::move(area.insertLine->next);
        area.insertLine->next = std::move(line);
    }
    // A line without a successor is the new end of the chain.
    if (!raw->next) area.lastLine = raw;
    area.insertLine = raw;
    ++area.lineCount;
}

compose::DisplayLine* LineAfter(const compose::DisplayLine& line) {
    return line.next.get();
}

void FreeAreaLines(TextArea& area) {
    area.firstLine.reset(); // the line chain frees itself one line at a time
    area.lastLine = area.insertLine = nullptr;
    area.lineCount = 0;
}

} // namespace pageview
