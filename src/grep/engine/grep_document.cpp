/*
 * Prepares and runs layouts of one text at a time on a page view without a window. A document is
 * created, given its context by BuildGrepLayoutContext or asked for one by
 * RequestGrepLayoutContext, then laid out and freed as often as needed; the context outlives each
 * layout. Its view, paginator and lambdas hold pointers into the document, so it must stay at one
 * address.
 */
#include "grep/engine/grep_document.h"

#include "compose/compose_line.h"
#include "compose/paragraph_format.h"
#include "fonts/font_set.h"
#include "frame/web_path.h"
#include "grep/engine/grep_range_tracker.h"
#include "pageview/line_composer.h"
#include "pageview/main_font_set.h"
#include "pageview/page_format_settings.h"

namespace grep {

std::unique_ptr<GrepDocument> CreateGrepDocument() {
    auto doc = std::make_unique<GrepDocument>();
    pageview::ConstructPageView(doc->view);
    settings::ConstructScaleContext(doc->scale);
    doc->view.scale = &doc->scale;
    doc->view.pageGapX = doc->view.pageGapY = 0.125;
    doc->options.classifyDocumentPath = &frame::GrepClassifyWebPath;
    doc->options.trackRanges = &GrepTrackRangeAnnotations;
    doc->paginator.search = &doc->options;
    return doc;
}

pageview::PageFormat& AppendSearchPageFormat(pageview::PageFormatList& formats, uint8_t aozora) {
    pageview::PageFormat& f = pageview::AppendPageFormat(formats);
    pageview::SetPageFormatDefaults(f);
    pageview::ComputeTextAreaSize(f);
    // The DPI and the Aozora flag are set last, so the defaults cannot overwrite them.
    f.dpiX = f.dpiY = 96;
    f.Aozora = aozora;
    return f;
}

void BuildGrepLayoutContext(GrepDocument& doc, platform::gfx::HDC reference,
                            const settings::ScaleContext& scale, const settings::WindowSettings& ws,
                            pageview::PageFormatList& formats) {
    doc.dc.reset(platform::gfx::CreateCompatibleDC(reference));
    doc.scale = scale;
    doc.view.pageFormats = &formats;
    // The copy turns DirectWrite off for the fonts; the caller's settings stay as they are and go
    // to the paragraph format.
    settings::WindowSettings gdi = ws;
    gdi.DWriteFlag = 0;
    pageview::BuildMainFontSet(doc.view, doc.dc.get(), gdi, doc.scale, false);
    compose::ParagraphFormatList& paragraphs = pageview::ResetParagraphFormatList(doc.view);
    pageview::ApplyParagraphSettings(ws, compose::AppendParagraphFormat(paragraphs));
    doc.paginator.dc = doc.dc.get();
    doc.paginator.search = &doc.options;
    pageview::AttachLineComposer(doc.paginator, doc.view);
    // Wraps the composer in place after AttachLineComposer, so this must follow that call. Each
    // line goes to the skipper first, which either reuses a recorded result or calls the wrapped
    // composer.
    doc.paginator.compose = [&doc, compose = std::move(doc.paginator.compose)](compose::DisplayLine& line,
                                                                               pageview::ComposeRequest& r,
                                                                               pageview::ComposerState& s) {
        return doc.skipper.Compose(line, r, s, compose, doc.view);
    };
    doc.paginator.hooks.closeRequested = [&doc] { return doc.cancel && doc.cancel(); };
    pageview::ResetSearchLayout(doc.view);
    doc.contextBuilt = true;
}

void RequestGrepLayoutContext(GrepDocument& doc, const settings::ScaleContext& scale,
                              const settings::WindowSettings& ws, pageview::PageFormatList& formats) {
    if (doc.contextBuilt || doc.pendingContext) return;
    doc.pendingContext = std::make_unique<GrepDocument::PendingContext>();
    doc.pendingContext->scale = scale;
    doc.pendingContext->settings = ws;
    // Scale and settings are copied, but formats is kept by address: the list must still exist at
    // the first layout and after it, as the view then points to it.
    doc.pendingContext->formats = &formats;
}

void GrepPaginateDocument(GrepDocument& doc, text::TextStore& store, const settings::WindowSettings& ws,
                          std::u16string_view documentPath) {
    if (!doc.contextBuilt && doc.pendingContext) {
        const std::unique_ptr<GrepDocument::PendingContext> pending = std::move(doc.pendingContext);
        BuildGrepLayoutContext(doc, nullptr, pending->scale, pending->settings, *pending->formats);
    }
    // The view keeps this address until GrepFreeDocumentLayout or the next layout, so the store
    // must live that long.
    doc.view.textStore = &store;
    doc.view.laidOut = 1;
    doc.paginator.documentPath = documentPath;
    settings::WindowSettings run = ws;
    run.DWriteFlag = 0;
    run.Ligature = 0;
    pageview::ResetCharCellFonts(doc.view);
    // Start sets the filter the skipper reads during pagination, so it must come first; Finish
    // adds the skipper's counts to the shared figures and clears them.
    doc.skipper.Start(doc.layoutFilter, doc.lineUnit);
    pageview::PaginateTextStore(doc.view, doc.paginator, run);
    doc.skipper.Finish();
}

void GrepFreeDocumentLayout(GrepDocument& doc) {
    pageview::ResetSearchLayout(doc.view);
    doc.view.textStore = nullptr;
}

// Walks the page list on each call, so the cost grows with the number of pages.
int32_t GrepPageCount(const GrepDocument& doc) {
    int32_t n = 0;
    for (const pageview::PageFrame* p = doc.view.firstPage; p; p = p->next)
        ++n;
    return n;
}

} // namespace grep
