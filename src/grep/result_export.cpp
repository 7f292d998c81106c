/*
 * Carries the result list from a file choice to a written text file. One ResultExportChoices runs
 * through it: the chooser lends a copy to the dialog hook, which edits it in place, and the export
 * reads whatever was accepted. The export walks the rows under the list's lock, builds each row's
 * text and hands it to the shared writer, pumping window messages as the percentage moves. Once
 * BeginExport has succeeded, FinishExportFile runs before the DocumentFile is destroyed, also
 * after a failed write.
 */
#include "grep/result_export.h"

#include <algorithm>
#include <memory>

#include "grep/grep_paths.h"
#include "platform/base/strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "settings/numbers.h"
#include "text/document_file.h"
#include "text/text_export.h"

namespace grep {

namespace ui = platform::ui;

namespace {

// Where the line's own end (CR LF, CR or LF) begins; the size when it has none.
size_t LineEndStart(std::u16string_view line) {
    // The pair is tested before the single units: "abc\r\n" gives 3, where the test for a lone LF
    // would give 4 and leave the CR in the body.
    if (line.ends_with(u"\r\n")) return line.size() - 2;
    if (line.ends_with(u'\r') || line.ends_with(u'\n')) return line.size() - 1;
    return line.size();
}

} // namespace

void RegisterResultExportTemplate() {
    ui::DialogTemplate t = resources::ExportStripTemplate(kResultExportTemplate, 36);
    t.controls = resources::ExportEncodingControls(82, 3);
    t.controls.insert(t.controls.begin(),
                      ui::CheckBox(kExportMatchedOnly, u"一致部のみ(&M)", 6, 4, 70, 10, ui::WS_TABSTOP));
    ui::AddDialogTemplate(std::move(t));
}

// The choices arrive through custData at WM_INITDIALOG and are kept in the dialog's user data,
// where later messages find them. Until then, or when none were given, commands are left
// unhandled.
intptr_t ResultExportDialogHook(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* c = reinterpret_cast<ResultExportChoices*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
    if (msg == ui::WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<ui::OpenFileName*>(lParam);
        c = ofn ? reinterpret_cast<ResultExportChoices*>(ofn->custData) : nullptr;
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(c));
        if (!c) return 1;
        ui::CheckDlgButton(dialog, kExportMatchedOnly, c->matchedOnly ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        frame::InitExportEncodingControls(dialog, *c);
        return 1;
    }
    if (msg != ui::WM_COMMAND || !c) return 0;
    const int32_t id = int32_t(ui::LoWord(wParam));
    if (id == kExportMatchedOnly) {
        c->matchedOnly = ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED;
        return 1;
    }
    return frame::OnExportEncodingCommand(dialog, id, *c) ? 1 : 0;
}

bool ChooseResultExportFile(ResultExportChoices& choices, ui::WindowHandle owner) {
    RegisterResultExportTemplate();
    // The dialog edits this copy, so a cancel leaves the caller's choices as they were. The line
    // end and the matched-only flag carry over from the last accepted export.
    ResultExportChoices h = choices;
    h.encoding = 3; // UTF-8 without a mark, every time
    h.byteOrderMark = 0;
    ui::OpenFileName ofn = frame::TextSaveDialogRecord(owner, u"タブ区切りのテキストファイルに保存します。",
                                                       kResultExportTemplate, ResultExportDialogHook,
                                                       reinterpret_cast<intptr_t>(&h));
    ofn.file = std::u16string(kProposedExportName);
    if (!ui::GetSaveFileName(ofn)) return false;
    choices = h;
    choices.path = ofn.file;
    return true;
}

std::u16string ResultExportRow(const ResultList& list, const HitRecord& row, int16_t pathMode,
                               bool matchedOnly, size_t* bodyEnd) {
    const HitFile& file = FileOf(list, row);
    std::u16string path;
    ExtractPathPart(pathMode, file.path, path);
    std::u16string out = settings::FormatIntThousands(row.number, 15);
    out += u'\t';
    out += path;
    out += u'\t';
    out += file.title;
    out += u'\t';
    out += file.author;
    out += u'\t';
    out += settings::FormatIntThousands(row.lineNumber, 15);
    // A text that cannot be read back comes out empty; the row is still written, with its other
    // columns.
    const std::u16string whole = LineTextOf(list, row);
    const std::u16string_view line = whole;
    const size_t lineBody = LineEndStart(line);
    if (matchedOnly) {
        for (const MatchRange& m : MatchesOf(list, row)) {
            out += u'\t';
            // Both ends are clamped to the line, since substr throws on a start past the size.
            // With a line of 10 units, a match at 8 of length 5 yields 2 units.
            const size_t start = std::min(size_t(std::max(m.start, 0)), line.size());
            out += line.substr(start, std::min(size_t(std::max(m.length, 0)), line.size() - start));
        }
    } else {
        out += u'\t';
        out += line.substr(0, lineBody);
    }
    *bodyEnd = out.size();
    const std::u16string_view end = line.substr(lineBody);
    out += end.empty() ? std::u16string_view(u"\r\n") : end;
    return out;
}

int32_t ExportResultList(const ResultExportChoices& c, ResultList& list, int16_t pathMode,
                         text::ProgressHolder* progress, int32_t* rows, int32_t* lastError,
                         ui::WindowHandle owner) {
    *rows = 0;
    *lastError = 0;
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);
    doc->progress = progress;
    platform::CopyToFixed(doc->paths[text::kPathExportFile], c.path);
    doc->exportEncoding = c.encoding;
    doc->exportLineEnd = c.lineEnd;
    doc->exportByteOrderMark = c.byteOrderMark;
    doc->exportNameBytes = true; // a path keeps the bytes of its name
    int32_t result = text::BeginExport(*doc, lastError);
    if (result != 0) {
        text::DestroyDocumentFile(doc);
        return result;
    }
    // The lock is recursive, so reading texts back, or a window handler dispatched below, can take
    // it again on this thread.
    std::lock_guard<std::recursive_mutex> guard(list.lock);
    const int32_t total = list.last ? list.last->number : 0;
    bool first = true;
    // No real percentage equals -1, so the first row always pumps messages and reports progress.
    int percent = -1;
    for (HitRecord* row = list.first; row; row = row->next) {
        size_t bodyEnd = 0;
        const std::u16string text = ResultExportRow(list, *row, pathMode, c.matchedOnly != 0, &bodyEnd);
        result = text::WriteEncodedBlock(*doc, text, 0, text.size(), bodyEnd, &first, lastError);
        if (result != 0) break;
        ++*rows;
        // Widened to 64 bits because the number times 100 overflows 32 bits past 21,474,836 rows.
        // Row 1 of 3 gives 33.
        const int now = total > 0 ? int(int64_t(row->number) * 100 / total) : 100;
        // Row numbers only rise, so the pump runs at most 101 times however long the list is.
        if (now != percent) {
            percent = now;
            ui::Message m;
            while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
                if (m.message == ui::WM_QUIT) {
                    // PeekMessage has removed the quit message, so it is posted again for the
                    // outer loop. The break leaves only the pump; the export goes on.
                    ui::PostQuitMessage(int32_t(m.wParam));
                    break;
                }
                ui::TranslateMessage(&m);
                ui::DispatchMessage(&m);
            }
            text::SendProgressPercent(progress, percent);
        }
    }
    // The file is cut at what was written on every path, so no old bytes stay behind a failure.
    int32_t finishError = 0;
    const int32_t finished = text::FinishExportFile(*doc, &finishError, owner);
    // The first failure wins: an error in finishing is reported only when every row was written.
    if (result == 0 && finished != 0) {
        result = finished;
        *lastError = finishError;
    }
    text::DestroyDocumentFile(doc);
    return result;
}

} // namespace grep
