#include "pageview/document_export.h"

#include "compose/display_line.h"
#include "pageview/page_text.h"
#include "pageview/page_view.h"
#include "settings/app_settings.h"
#include "text/progress_holder.h"
#include "text/text_export.h"

namespace pageview {

int32_t ExportDocumentText(const PageView& view, text::DocumentFile& doc, int32_t* records,
                           int32_t* lastError, platform::WindowHandle owner) {
    if (records) *records = 0;
    if (lastError) *lastError = 0;
    // The document's text in one piece, source units unchanged, each unit with its line. A paragraph
    // that runs on into the next area or page is then one record, written once.
    int64_t pages = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next)
        ++pages;
    if (int32_t r = text::BeginExport(doc, lastError); r != 0) return r;
    PageTextBuffer all;
    int64_t number = 0;
    int lastPercent = -1;
    for (PageFrame* p = view.firstPage; p; p = p->next) {
        // A window closing meanwhile stops the walk after this page; what was collected is written.
        if (view.settings && view.settings->closeRequested) break;
        PageTextWalk walk;
        CollectPageText(*p, walk, all, true, {.all = true});
        int percent = static_cast<int>(++number * 100 / pages);
        if (percent != lastPercent) {
            lastPercent = percent;
            if (doc.pumpMessages) doc.pumpMessages();
            text::SendProgressPercent(doc.progress, percent);
        }
    }
    auto selected = [&all](size_t i) { return all.lines[i]->selectionRanges != nullptr; };
    return text::WriteExportRecords(doc, all.text.text, selected, records, lastError, owner);
}

} // namespace pageview
