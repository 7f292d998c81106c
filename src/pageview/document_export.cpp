/*
 * Turns laid-out pages back into text and hands it on as a file of selected records, as clipboard
 * text or as a reading file. Both file writers count the pages, call BeginExport and then walk the
 * page chain with progress; when BeginExport fails they return before any text is collected.
 * ExportDocumentText gathers the document in one buffer before it writes, WriteSpeechHandOverFile
 * writes page by page, and the clipboard copy reads just the current page.
 */
#include "pageview/document_export.h"

#include "compose/display_line.h"
#include "pageview/page_text.h"
#include "pageview/page_view.h"
#include "settings/app_settings.h"
#include "settings/paths.h"
#include "settings/program_launch.h"
#include "text/clipboard_text.h"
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
    // The count divides the percentage below. It is zero for an empty document, but then the loop
    // that divides has no page to run for.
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
        // Starting from -1 lets 0 percent be reported too. With 400 pages, page 1 reports 0, pages
        // 2 and 3 report nothing and page 4 reports 1.
        if (percent != lastPercent) {
            lastPercent = percent;
            if (doc.pumpMessages) doc.pumpMessages();
            text::SendProgressPercent(doc.progress, percent);
        }
    }
    // The index is a unit's position in the collected text, and all.lines runs parallel to it.
    auto selected = [&all](size_t i) { return all.lines[i]->selectionRanges != nullptr; };
    return text::WriteExportRecords(doc, all.text.text, selected, records, lastError, owner);
}

int32_t CopyLaidOutTextToClipboard(const PageView& view, platform::WindowHandle owner, int32_t* lastError) {
    if (lastError) *lastError = 0;
    PageFrame* page = view.currentPage;
    if (!page || !page->firstArea) return 0;
    geometry::LineTextOptions options;
    if (view.settings) {
        options.gaiji = view.settings->sharedSettings.FindOptionGaiji != 0;
        options.accent = view.settings->sharedSettings.FindOptionAccent != 0;
    }
    PageTextBuffer text;
    PageTextWalk walk;
    CollectPageText(*page, walk, text, true, options);
    // A local error code lets the caller pass null for lastError.
    int32_t error = 0;
    const int32_t r = text::CopyCollectedTextToClipboard(owner, text.text.text, &error);
    if (lastError) *lastError = error;
    return r;
}

int32_t WriteSpeechHandOverFile(const PageView& view, text::DocumentFile& doc, int32_t* lines,
                                int32_t* lastError) {
    if (lines) *lines = 0;
    if (lastError) *lastError = 0;
    // The settings copy the reading text reads; without a context, the defaults of a new window.
    settings::WindowSettings ws = view.settings ? view.settings->windowSettings : settings::WindowSettings{};
    // Aozora is set by hand here, over whatever the default settings hold.
    if (!view.settings) ws.Aozora = 1;
    geometry::ReadingWordMap map;
    // These three choices and the path below replace what doc held and are not put back, so a
    // later export with the same doc has to set its own. They have to be in place before
    // BeginExport.
    doc.exportEncoding = text::kExportUtf8;
    doc.exportLineEnd = text::kLineEndCrLf;
    doc.exportByteOrderMark = 0;
    const std::u16string path =
        (view.settings ? settings::GetProgramFolder(*view.settings) : std::u16string()) +
        settings::kVoiceInterfaceFile;
    text::SetPathText(doc.paths[text::kPathExportFile], path);
    if (int32_t r = text::BeginExport(doc, lastError); r != 0) return r;
    int64_t pages = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next)
        ++pages;
    int64_t number = 0;
    int lastPercent = -1;
    // Declared outside the page loop, so that it stands for the first record of the file and not
    // of each page.
    bool firstRecord = true;
    for (const PageFrame* p = view.firstPage; p; p = p->next) {
        geometry::ReadingPageText page;
        CollectPageReadingText(*p, ws, map, page);
        for (const text::ExportRecord& rec : text::CutExportRecords(page.text, 0, page.text.size())) {
            const int32_t r = text::WriteEncodedBlock(doc, page.text, rec.start, rec.end, rec.bodyEnd,
                                                      &firstRecord, lastError);
            // FinishExportFile is not reached on this path, so the file is closed here; lines
            // keeps the number of records written before the failure.
            if (r != 0) {
                text::CloseExportFile(doc);
                return r;
            }
            if (lines) ++*lines;
        }
        const int percent = static_cast<int>(++number * 100 / pages);
        if (percent != lastPercent) {
            lastPercent = percent;
            if (doc.pumpMessages) doc.pumpMessages();
            text::SendProgressPercent(doc.progress, percent);
        }
    }
    return text::FinishExportFile(doc, lastError);
}

} // namespace pageview
