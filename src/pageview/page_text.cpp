/*
 * Gathers text along a page's chain of areas, either as units paired with their display lines or
 * as reading text. Paragraph collection is resumable: the caller's walk keeps the cursor, area
 * count and stop flag, so a paragraph can be followed onto another page. Each area starts from its
 * own stored state, which is then handed from line to line, so lines must be visited in order.
 */
#include "pageview/page_text.h"

#include "compose/display_line.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"

namespace pageview {

namespace {

constexpr int16_t kContinues = 0x1, kContinued = 0x2;

bool CarriesBoth(const compose::DisplayLine& l) {
    return (l.lineFlags & (kContinues | kContinued)) == (kContinues | kContinued);
}

// Repeats the line pointer once per unit copied, so a line yielding 5 units adds 5 equal pointers
// and both buffers stay in step. The pointers do not own their lines, which must outlive them.
int32_t AppendLine(const compose::DisplayLine& line, PageTextBuffer& out, const geometry::LineTextOptions& o,
                   uint32_t& state) {
    int32_t n = geometry::CopyLineText(line, out.text, o, state);
    out.lines.insert(out.lines.end(), static_cast<size_t>(n), &line);
    return n;
}

} // namespace

int32_t CollectPageText(PageFrame& page, PageTextWalk& walk, PageTextBuffer& out, bool wholeArea,
                        const geometry::LineTextOptions& options) {
    // A null cursor starts at the first area; a walk that ran off one page enters the next this
    // way, with areaCounter still above zero.
    if (!walk.cursor) walk.cursor = page.firstArea.get();
    int32_t appended = 0;
    while (walk.cursor && walk.continueFlag) {
        TextArea& area = *walk.cursor;
        // Advanced before the area is read, so a stop leaves the cursor past the collected area.
        walk.cursor = area.next.get();
        uint32_t state = area.startRangeState;
        if (walk.areaCounter == 0) {
            if ((walk.flags & 0x1) && &area == page.currentArea) walk.flags |= 0x2;
            for (const compose::DisplayLine* l = area.firstLine.get(); l; l = l->next.get())
                appended += AppendLine(*l, out, options, state);
            ++walk.areaCounter;
            if (area.lastLine && !(area.lastLine->lineFlags & kContinues)) {
                walk.endKind = 2;
                // The whole page is wanted in whole-area mode, whatever paragraph ends first.
                if (!wholeArea) {
                    walk.continueFlag = 0;
                    break;
                }
            } else if (area.firstLine && !CarriesBoth(*area.firstLine)) {
                walk.endKind = 1;
            }
            continue;
        }
        if ((walk.flags & 0x4) && &area == page.currentArea) walk.flags |= 0x8;
        for (const compose::DisplayLine* l = area.firstLine.get(); l; l = l->next.get()) {
            appended += AppendLine(*l, out, options, state);
            // A line lacking either flag ends the paragraph, but its text is already included.
            if (!wholeArea && !CarriesBoth(*l)) {
                walk.continueFlag = 0;
                break;
            }
        }
        ++walk.areaCounter;
    }
    return appended;
}

render::CarriedValues StoredCarriedValues(const TextArea& area) {
    return render::CarriedValues{static_cast<int32_t>(area.startLayoutState), area.startRangeState,
                                 static_cast<int16_t>(area.startCarry),
                                 static_cast<int16_t>(area.startParagraphFlags)};
}

void CollectPageReadingText(const PageFrame& page, const settings::WindowSettings& settings,
                            geometry::ReadingWordMap& map, geometry::ReadingPageText& out) {
    geometry::ReadingLineCall call;
    call.direction = page.format && page.format->writingDirection == 1 ? 64 : 0;
    call.settings = &settings;
    for (const TextArea* area = page.firstArea.get(); area; area = area->next.get()) {
        render::CarriedValues carried = StoredCarriedValues(*area);
        int32_t caption = 0;
        call.carried = &carried;
        call.caption = &caption;
        for (const compose::DisplayLine* l = area->firstLine.get(); l; l = l->next.get())
            geometry::AppendLineReadingText(*l, call, map, out);
    }
}

} // namespace pageview
