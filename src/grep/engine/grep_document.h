// GrepDocument: the page view a search run lays one file at a time out on, without a window. It is the
// shared PageView with its drawing parts left empty, its own scale context, measuring device context and
// font set, and the search layout's options (no measuring, lines to their line ends, one display line a
// page on the placeholder page format). The worker that owns it lays a file out; the master searches it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "compose/search_layout.h"
#include "grep/engine/grep_line_skip.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "platform/gfx/gdi.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"
#include "text/text_store.h"

namespace grep {

struct GrepDocument {
    pageview::PageView view;
    settings::ScaleContext scale; // this document's copy: pagination writes into it
    pageview::Paginator paginator;
    compose::SearchLayoutOptions options;
    platform::gfx::UniqueDC dc; // a memory device context of its own, compatible with the window's
    // The hit search's two fields.
    int32_t lastHitLine = 0;
    uint8_t startNewRecord = 0;
    // The search text's unit a display line must hold to be searched (the run's filter; -1: every line).
    int lineUnit = -1;
    // Set with lineUnit before a layout: the lines that cannot hold it need not be composed.
    const HitPrefilter* layoutFilter = nullptr;
    LineSkipper skipper;
    // Polled after every page; a set request leaves the layout as far as it got.
    std::function<bool()> cancel;
    bool contextBuilt = false;
    // A context asked for (RequestGrepLayoutContext) and built by the document's first layout, on the
    // thread that lays it out: with the settings of the run that asked for it.
    struct PendingContext {
        settings::ScaleContext scale;
        settings::WindowSettings settings;
        pageview::PageFormatList* formats = nullptr;
    };
    std::unique_ptr<PendingContext> pendingContext;
};

// A document without layout context; ConstructGrepDocument gives it one.
std::unique_ptr<GrepDocument> CreateGrepDocument();

// Builds the layout context once: the device context (compatible with reference), the scale context
// (conversion DPI from the run, 96 x 96 otherwise), the GDI main font set of the settings, a paragraph
// format and the page formats' current entry.
void BuildGrepLayoutContext(GrepDocument& doc, platform::gfx::HDC reference,
                            const settings::ScaleContext& scale, const settings::WindowSettings& ws,
                            pageview::PageFormatList& formats);

// Asks for the context BuildGrepLayoutContext would build now, to be built by the document's first
// layout; a document that has one or was asked already keeps that.
void RequestGrepLayoutContext(GrepDocument& doc, const settings::ScaleContext& scale,
                              const settings::WindowSettings& ws, pageview::PageFormatList& formats);

// The placeholder page format every search layout uses: 1 cm paper, a text area of 0 x 0, so that every
// display line starts a page. The Aozora flag follows the run.
pageview::PageFormat& AppendSearchPageFormat(pageview::PageFormatList& formats, uint8_t aozora);

// Lays the whole store out from its beginning, freeing the previous layout first (and building the
// context asked for, the first time).
void GrepPaginateDocument(GrepDocument& doc, text::TextStore& store, const settings::WindowSettings& ws,
                          std::u16string_view documentPath);

// Frees the layout (one empty page again) and forgets the store.
void GrepFreeDocumentLayout(GrepDocument& doc);

int32_t GrepPageCount(const GrepDocument& doc);

} // namespace grep
