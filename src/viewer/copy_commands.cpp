/*
 * Chooses what the copy command does from the selection mode, the kind of window and the
 * CopyinSelectmode setting, and writes the selected records to a file picked in a dialog. A
 * selection copy runs through SelectionText, which collects the text, and CopyTextReportingErrors,
 * which hands it to the clipboard and shows a failure. An ordinary window may instead pass the
 * page to CopyPageToScrapbook. The export ends in CloseWithKeptReason once its dialog has been
 * shown, whatever came of it.
 */
#include "viewer/copy_commands.h"

#include "pageview/document_export.h"
#include "pageview/page_hit_test.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"
#include "text/clipboard_text.h"
#include "viewer/export_dialogs.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/settings_commands.h"

namespace viewer {

namespace {

constexpr int16_t kCopySelection = 0, kCopyNothing = 2;

bool HasDocument(const MainWindowState& s) {
    return s.pageView && s.pageView->textStore && s.pageView->textStore->firstBlock;
}

} // namespace

std::u16string SelectionText(MainWindowState& s) {
    const settings::WindowSettings& ws = s.app->windowSettings;
    int32_t index = 0;
    // The first pass has no output string and only gives the length; the second fills the string.
    // index goes back to 0 in between, so both passes start at the same place.
    const int32_t length = pageview::GetSelectionText(*s.pageView, nullptr, index, ws);
    std::u16string text;
    if (length <= 0) return text;
    text.reserve(static_cast<size_t>(length) + 1);
    index = 0;
    pageview::GetSelectionText(*s.pageView, &text, index, ws);
    return text;
}

void CopyTextReportingErrors(MainWindowState& s, const std::u16string& text) {
    int32_t lastError = 0;
    const int32_t r = text::CopyTextToClipboard(*s.documentFile, s.window, text.data(),
                                                static_cast<int32_t>(text.size()), &lastError);
    if (r != 0) settings::ShowErrorBox(s.window, u"クリップボード更新エラー", r, lastError);
}

void RunCopyCommand(MainWindowState& s) {
    if (!CommandRowEnabled(40124)) return;
    const settings::AppSettings& app = *s.app;
    const bool selecting = app.selectMode != 0;
    const int16_t mode = app.sharedSettings.CopyinSelectmode;
    // With CopyinSelectmode 1 a scrapbook window still copies the selection, while an ordinary one
    // goes on to the page copy below.
    const bool copySelection = settings::IsScrapbookWindow(app) ? selecting && mode != kCopyNothing
                                                                : selecting && mode == kCopySelection;
    if (copySelection) {
        // Nothing selected: nothing happens, the clipboard keeps what it holds.
        const std::u16string text = SelectionText(s);
        if (!text.empty()) CopyTextReportingErrors(s, text);
        return;
    }
    // Nothing is copied from a scrapbook window outside a selection copy, nor from an ordinary
    // window in selection mode with setting 2.
    if (settings::IsScrapbookWindow(app) || (selecting && mode == kCopyNothing)) return;
    if (HasDocument(s)) CopyPageToScrapbook(s);
}

void RunExportRecordsCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    if (!pageview::HasSelectedRanges(*s.pageView)) {
        platform::MessageBox(s.window, u"選択レコードがありません", kMainWindowTitle,
                             platform::kMbIconWarning);
        return;
    }
    // The flag covers only the dialog; it is down again before the export starts.
    app.relayoutFlag = 1;
    const bool chosen = ChooseExportFile(*s.documentFile, s.window, app);
    app.relayoutFlag = 0;
    if (chosen) {
        int32_t records = 0, lastError = 0;
        const int32_t r =
            pageview::ExportDocumentText(*s.pageView, *s.documentFile, &records, &lastError, s.window);
        if (r == 0)
            platform::MessageBox(s.window, frame::ExportCountText(records), kMainWindowTitle,
                                 platform::kMbIconInformation);
        else
            ReportExportFailure(s, r, lastError);
    }
    CloseWithKeptReason(s);
}

void ReportExportFailure(MainWindowState& s, int32_t result, int32_t lastError) {
    settings::ShowErrorBox(s.window, result == 3801 ? u"ファイル オープンエラー" : u"ファイル ライトエラー",
                           result, lastError);
}

} // namespace viewer
