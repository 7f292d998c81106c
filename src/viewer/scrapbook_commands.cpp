// The scrapbook commands that ask the user through the export dialogs: the marked records into the
// scrapbook (40012) and the scrapbook written out as text (40254).
#include <string>
#include <vector>

#include "pageview/page_view.h"
#include "pageview/scrapbook_file.h"
#include "pageview/view_position.h"
#include "platform/ui/message_box.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"
#include "viewer/export_dialogs.h"
#include "viewer/main_window.h"
#include "viewer/scrapbook_window.h"

namespace viewer {

namespace {

void Report(MainWindowState& s, std::u16string_view text, uint32_t icon) {
    platform::MessageBox(s.window, text, kMainWindowTitle, icon);
}

// The file is probed first and the user asked only when there is something to lose or the file is
// in use. The write then runs in the mode that came out of this.
void RunRecordsToScrapbook(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    text::DocumentFile& doc = *s.documentFile;
    // Tested before the file is touched, so an empty selection never leads to the overwrite
    // question.
    if (!pageview::HasSelectedRanges(*s.pageView)) {
        Report(s, u"選択レコードがありません", platform::kMbIconWarning);
        return;
    }
    int32_t error = 0;
    // Overwriting is the mode for a missing or empty scrapbook, where no question is asked.
    int16_t mode = pageview::kScrapOverwrite;
    const int32_t probe = pageview::ProbeScrapbookFile(doc, app, &error);
    if (probe == pageview::kScrapInUse || probe == pageview::kScrapHoldsData) {
        // The last argument tells the dialog why it asks: 1 for a scrapbook in use, 0 for one that
        // holds data.
        const int32_t choice = ShowScrapbookBusyDialog(doc, s.window, probe == pageview::kScrapInUse ? 1 : 0);
        // Any answer other than overwrite or append gives up here, before anything is written.
        if (choice != pageview::kScrapOverwrite && choice != pageview::kScrapAppend) return;
        // The box's 2 is its "追加": the write appends.
        mode = static_cast<int16_t>(choice);
    } else if (probe != pageview::kScrapMissing && probe != pageview::kScrapEmpty) {
        settings::ShowErrorBox(s.window, u"スクラップブックチェックエラー", probe, error);
        return;
    }
    // Brought up to date just before the write, which receives the same settings object.
    settings::RefreshWindowList(app);
    int32_t written = 0;
    // The document borrows the pointer; the window state keeps ownership of the progress object.
    doc.progress = s.progress.get();
    const int32_t r = pageview::WriteScrap(*s.pageView, doc, &written, app, mode, &error);
    if (r != 0)
        settings::ShowErrorBox(s.window, u"スクラップブック保存エラー", r, error);
    else
        Report(s, frame::ExportCountText(written), platform::kMbIconInformation);
}

void RunExportScrapbook(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    text::DocumentFile& doc = *s.documentFile;
    std::vector<std::u16string> titles;
    int32_t error = 0;
    doc.progress = s.progress.get();
    // Fills titles, which both the file dialog and the export use afterwards. The check comes
    // before the dialog so that the user is not asked for a file name when there is nothing to
    // export.
    const int32_t r = pageview::CheckScrapbookEntries(doc, app, titles, &error);
    if (r == pageview::kScrapInUse) {
        Report(s, u"スクラップブックは現在ロックされています。", platform::kMbIconWarning);
        return;
    }
    if (r == pageview::kScrapMissing || r == pageview::kScrapEmpty) {
        Report(s, u"スクラップブックがありません。", platform::kMbIconWarning);
        return;
    }
    // 2 is the only result that continues. Once the cases above are gone, every other value is an
    // error.
    if (r != 2) {
        settings::ShowErrorBox(s.window, u"スクラップブックチェックエラー", r, error);
        return;
    }
    // A cancelled dialog ends the command without a message.
    if (!ChooseScrapbookExportFile(doc, s.window, app, titles)) return;
    int32_t written = 0;
    const int32_t e = pageview::ExportScrapbookAsText(doc, app, titles, &written, &error);
    // The in-use and missing cases are tested again because the scrapbook can change while the
    // dialog is open. Of the remaining codes, 3902 is titled as an open error and the rest as
    // write errors.
    if (e == 0)
        Report(s, frame::ExportCountText(written), platform::kMbIconInformation);
    else if (e == pageview::kScrapInUse)
        Report(s, u"スクラップブックは現在ロックされています。", platform::kMbIconWarning);
    else if (e == pageview::kScrapMissing || e == pageview::kScrapEmpty)
        Report(s, u"スクラップブックがありません。", platform::kMbIconWarning);
    else
        settings::ShowErrorBox(s.window, e == 3902 ? u"ファイル オープンエラー" : u"ファイル ライトエラー", e,
                               error);
}

} // namespace

// Every id except 40012 runs the export, so the caller must pass only 40012 or 40254.
// OnScrapbookCommand does.
void RunScrapbookDialogCommand(MainWindowState& s, uint32_t id) {
    if (id == 40012)
        RunRecordsToScrapbook(s);
    else
        RunExportScrapbook(s);
}

} // namespace viewer
