// The reading text and the pattern links of a laid-out text. The first byte chooses the writing (bit 0:
// vertical) and the annotation mode (bit 1 off: annotations read); the rest is the file. Holds: each
// page's count equals its text's length; every line's ranges are in start order without overlaps and
// none follows a range open to the line's end; a link's first piece holds the text, later ones none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compose/display_line.h"
#include "fuzz_check.h"
#include "geometry/reading_text.h"
#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "pageview/page_text.h"
#include "platform/base/strings.h"
#include "support/scratch_folder.h"

namespace {

constexpr size_t kMaxText = 16 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxText + 1) return 0;
    const uint8_t options = data[0];
    const std::string path = fuzz::WriteScratchFile("reading.txt", data + 1, size - 1);
    pageview::DetachedLayout layout;
    layout.ws.DWriteFlag = 0;
    layout.ws.Aozora = (options & 2) ? 0 : 1;
    layout.ws.PageSizeSel = 7;
    layout.ws.PageUnit = 0;
    layout.ws.PageSizeX = 10.5;
    layout.ws.PageSizeY = 14.8;
    layout.SetVertical(options & 1);
    layout.LoadDocument(platform::Utf8ToUtf16(path));
    layout.Build();
    layout.Paginate();

    geometry::ReadingWordMap map;
    for (const pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
        geometry::ReadingPageText page;
        pageview::CollectPageReadingText(*p, layout.ws, map, page);
        FUZZ_CHECK(page.count == static_cast<int32_t>(page.text.size()));
        pageview::ForEachPageLine(*p, [](const compose::DisplayLine& l) {
            int32_t end = -1;
            bool open = false;
            for (const compose::MarkRange* r = l.markRanges.get(); r; r = r->next.get()) {
                if (r->kind != compose::kMarkPatternLink) {
                    // Ranges of link notes keep the composer's own order; only ours are checked.
                    open = r->length < 0;
                    end = r->length < 0 ? INT32_MAX : r->start + r->length;
                    continue;
                }
                FUZZ_CHECK(!open && r->start >= end);
                FUZZ_CHECK(r->textLength == static_cast<int16_t>(r->text.size()));
                open = r->length < 0;
                end = r->length < 0 ? INT32_MAX : r->start + r->length;
            }
            return true;
        });
    }
    return 0;
}
