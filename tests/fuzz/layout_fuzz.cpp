// Composition and pagination of a decoded text. The first byte chooses the writing (bit 0: vertical),
// word wrap (bit 1), the column pattern (bits 2-3) and the paper (bit 4: the screen, else A6); the rest
// is the file. Holds: the display lines start in store order, the first at the store's start, and the
// pages' text equals the store's, so every unit is laid out once and in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "fuzz_check.h"
#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "platform/base/strings.h"
#include "support/scratch_folder.h"

namespace {

// Larger texts only take longer: the properties do not depend on the length.
constexpr size_t kMaxText = 24 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxText + 1) return 0;
    const uint8_t options = data[0];
    const std::string path = fuzz::WriteScratchFile("layout.txt", data + 1, size - 1);

    pageview::DetachedLayout layout;
    layout.ws.DWriteFlag = 0;
    layout.ws.Wordwrap = (options & 2) ? 1 : 0;
    layout.ws.Pattern = static_cast<int16_t>((options >> 2) & 3);
    if (options & 16) {
        layout.ws.PageSizeSel = 5; // the screen
    } else {
        layout.ws.PageSizeSel = 7;
        layout.ws.PageUnit = 0;
        layout.ws.PageSizeX = 10.5;
        layout.ws.PageSizeY = 14.8;
    }
    layout.SetVertical(options & 1);
    const int32_t read = layout.LoadDocument(platform::Utf8ToUtf16(path));
    FUZZ_CHECK(read == 0 || read == 1 || read == 2);
    layout.Build();
    layout.Paginate();

    std::tuple<int32_t, int, int> previous{-1, 0, 0};
    bool first = true;
    for (const pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = pageview::LineAfter(*l)) {
                // An empty store still gets one line, of no block.
                if (!l->textBlock) {
                    FUZZ_CHECK(!layout.store.firstBlock || layout.store.firstBlock->lineCount == 0);
                    continue;
                }
                const std::tuple<int32_t, int, int> at{l->textBlock->number, l->lineIndex, l->charIndex};
                if (first) {
                    FUZZ_CHECK(l->textBlock == layout.store.firstBlock && l->lineIndex == 0 &&
                               l->charIndex == 0);
                    first = false;
                } else {
                    FUZZ_CHECK(at > previous);
                }
                previous = at;
            }
        }
    }
    FUZZ_CHECK(layout.PagesText() == layout.StoreText());
    return 0;
}
