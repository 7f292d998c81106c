/*
 * Connects pagination to the line composer through two callbacks stored in the Paginator.
 * AttachLineComposer prepares the view's measuring backend and installs the callbacks; each
 * compose call gathers the view's resources, the request and the running state into one
 * compose::ComposeRequest, then copies the carried values back for the next line.
 * PaginateTextStore starts such a run at the first block with a new ComposerState, so the composer
 * has to be attached to its paginator beforehand.
 */
#include "pageview/line_composer.h"

#include <atomic>

#include "compose/compose_line.h"
#include "compose/line_metrics.h"
#include "pageview/page_view.h"
#include "text/text_store.h"

namespace pageview {

namespace {
std::atomic<uint64_t> g_composedLines{0};
}

uint64_t ComposedLineCount() {
    return g_composedLines.load();
}

void AttachLineComposer(Paginator& paginator, PageView& view) {
    // The backend is bound to one device context, so another context needs a new one. Restore
    // comes first because the assignment builds the new backend before it destroys the old.
    if (!view.measure || view.measureDc != paginator.dc) {
        if (view.measure) view.measure->Restore();
        view.measure = std::make_unique<compose::DeviceMeasureBackend>(paginator.dc);
        view.measureDc = paginator.dc;
    }
    // The callbacks hold the view's address and a copy of the search pointer: the view must
    // outlive them and stay in place, and a later change of paginator.search does not reach them.
    PageView* v = &view;
    const compose::SearchLayoutOptions* search = paginator.search;
    paginator.compose = [v, search](compose::DisplayLine& line, ComposeRequest& r,
                                    ComposerState& s) -> uint16_t {
        // Counts calls, including those that return 0 below without composing. Relaxed order is
        // enough, as no other data depends on the counter.
        g_composedLines.fetch_add(1, std::memory_order_relaxed);
        compose::SourcePosition next;
        compose::CarriedState carried{s.layoutState, s.rangeState, s.paragraphFlags};
        // The composer counts blocks from the one the line starts in.
        int32_t blockNumber = line.textBlock ? line.textBlock->number : 0;
        compose::ComposeRequest q;
        q.line = &line;
        q.measure = v->measure.get();
        q.cells = v->cells.get();
        q.tabs = v->tabStops.get();
        q.scale = v->scale;
        q.unit = r.unit;
        q.fontSets = v->fontSets.get();
        q.next = &next;
        q.extentLeft = r.extentLeft;
        q.areaExtent = r.areaExtent;
        q.lineLength = r.lineLength;
        q.advance = &r.advance;
        q.settings = r.settings;
        q.state = &carried;
        q.carriedWord = &s.carry;
        q.documentPath = r.documentPath;
        q.boxMin = &s.extentMin;
        q.boxMax = &s.extentMax;
        q.headings = &v->headings;
        q.titles = &v->titleLines;
        q.blockNumber = &blockNumber;
        q.continuation = r.continueLayout != 0;
        q.sizeFactor = v->pixelsPerDip;
        q.search = search;
        // Without a backend, scale or settings the result is 0, the carried state goes back
        // unchanged and r.next receives a default position.
        const uint16_t result =
            q.measure && q.scale && q.settings ? compose::ComposeDisplayLine(q) : uint16_t{0};
        s.layoutState = carried.layoutState;
        s.rangeState = carried.rangeState;
        s.paragraphFlags = carried.paragraphFlags;
        r.next = {next.block, next.lineIndex, next.charIndex};
        return result;
    };
    paginator.lineAdvance = [v, search](const compose::DisplayLine& line, const settings::WindowSettings& ws,
                                        int16_t unit) -> double {
        return v->scale ? compose::MeasureLineAdvance(line, *v->scale, unit, ws, search) : 0;
    };
}

void PaginateTextStore(PageView& view, const Paginator& paginator, const settings::WindowSettings& settings) {
    if (!view.textStore) return;
    int32_t blocks = 0;
    for (const text::TextBlock* b = view.textStore->firstBlock; b; b = b->next)
        ++blocks;
    const int32_t lines = view.textStore->currentBlock ? view.textStore->currentBlock->lineCount : 0;
    ComposerState state;
    PaginateDocument(view, paginator, {view.textStore->firstBlock, 0, 0}, settings, 0, state, blocks, lines);
}

} // namespace pageview
