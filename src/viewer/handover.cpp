// Documents and lines handed over by other processes: another viewer in single-window mode, the search
// program or the catalogue leaves a document in the mailbox and sends OpenHandedOverMessage; a second
// viewer of the shown document sends GoToLineMessage.
#include <array>

#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/archive_extract.h"
#include "settings/dialog_window.h"
#include "settings/error_box.h"
#include "settings/handover_mailbox.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/style_settings.h"
#include "settings/work_folder.h"
#include "viewer/document_switch.h"
#include "viewer/favorite_commands.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// The reader is sent here by another program: the window comes to the front, restored when minimised.
void RestoreAndActivate(MainWindowState& s) {
    if (ui::IsIconic(s.window)) ui::ShowWindow(s.window, ui::SW_RESTORE);
    ui::SetForegroundWindow(s.window);
}

// A search handed over with the document shown already: the line, then the search there.
void RunHandedOverRequestHere(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    if (!app.findHandOverFlag) return;
    // The request's annotation switches lay the document out again first when they differ.
    if (TakeRequestLayoutOptions(s)) SendSelf(s, kRelayoutMessage, 0, 0);
    s.view.topPosition = pageview::LineNumberToTextPosition(*s.pageView, app.findHandOverLine);
    GoToTextPosition(s, s.view.topPosition);
    SendSelf(s, app.findHandOverKind == 0 ? kRunPendingFindRequestMessage : kRunPendingColumnRequestMessage,
             0, 0);
    TakeTopPosition(s);
    SyncFavorites(s);
    SendSelf(s, kRebuildBookmarkMenuMessage, 0, 0);
    app.findHandOverFlag = 0;
}

} // namespace

intptr_t OnOpenHandedOver(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    if (s.handOverRunning) return 0;
    // The mailbox stays as it is: this window reads it once its dialog is closed, so that the document
    // the sender gave up is not lost (a later hand-over may overwrite it first; the last one wins).
    if (const ui::WindowHandle dialog = settings::CurrentDialogWindow()) {
        // The box belongs to the open dialog, which has the keyboard again when the box is closed.
        platform::MessageBox(dialog, settings::kHandOverRefusedText, kMainWindowTitle,
                             platform::kMbIconWarning);
        const ui::WindowHandle window = s.window;
        settings::WhenDialogsClosed([window] {
            if (ui::IsWindow(window)) ui::PostMessage(window, kOpenHandedOverMessage, 0, 0);
        });
        return 0;
    }
    s.handOverRunning = true;
    std::array<char16_t, 512> pathBuffer{};
    std::array<char16_t, 65> styleBuffer{};
    if (!settings::ReadHandOverMailbox(app, pathBuffer, styleBuffer)) {
        s.handOverRunning = false;
        return 0;
    }
    const std::u16string mailboxPath(platform::FixedView(pathBuffer));
    const std::u16string style(platform::FixedView(styleBuffer));
    if (mailboxPath.empty()) {
        s.handOverRunning = false;
        return 0;
    }
    std::u16string target = mailboxPath;
    bool unpacked = false;
    if (settings::IsZipPath(mailboxPath)) {
        std::vector<std::u16string> files;
        settings::ExtractionReport extraction;
        const int found =
            settings::UnpackZipToTemp(mailboxPath, files, settings::RegisteredFolderInUse(app), &extraction);
        if (settings::ReportUnpackFailures(s.window, extraction)) {
            s.handOverRunning = false;
            return 0;
        }
        if (found == 0) {
            platform::MessageBox(s.window, u"テキストファイルが含まれていません", kMainWindowTitle,
                                 platform::kMbIconWarning);
            s.handOverRunning = false;
            SendSelf(s, ui::WM_CLOSE, 0, kCloseNoTextInArchive);
            return 0;
        }
        s.archiveFiles = std::move(files);
        s.archiveIndex = 0;
        target = s.archiveFiles.front();
        unpacked = true;
    }
    RestoreAndActivate(s);

    if (target == settings::Text(app.documentPath)) {
        s.handOverRunning = false;
        RunHandedOverRequestHere(s);
        ui::InvalidateRect(s.window, nullptr, false);
        return 0;
    }
    if (!style.empty()) {
        uint32_t code = 0;
        const int r = settings::ReadStyleFile(app, style, code);
        if (r == settings::kStyleFileOpenError || r == settings::kStyleFileReadError)
            settings::ShowErrorBox(s.window,
                                   r == settings::kStyleFileOpenError ? u"スタイルファイル オープンエラー"
                                                                      : u"スタイルファイル リードエラー",
                                   r, code);
        else
            settings::SetText(app.styleName, style);
    }
    const int32_t result = OpenDocumentHere(s, target, mailboxPath);
    if (!s.app || !ui::IsWindow(s.window)) return 0;
    s.handOverRunning = false;
    if (result == kOpenedElsewhere) return 0;
    if (unpacked && app.sharedSettings.SingleWindow) {
        s.archiveOrigins.assign(s.archiveFiles.size(), mailboxPath);
        s.archiveIndex = 0;
        s.archiveCount = static_cast<int>(s.archiveFiles.size());
    } else {
        s.archiveFiles.clear();
        s.archiveOrigins.clear();
        s.archiveIndex = s.archiveCount = 0;
    }
    FinishOpening(s);
    RecordVisit(s, VisitPath(s));
    UpdateNavigationButtons(s.navigation);
    return 0;
}

intptr_t OnGoToLine(MainWindowState& s, intptr_t line) {
    s.view.topPosition = pageview::LineNumberToTextPosition(*s.pageView, static_cast<int32_t>(line));
    GoToTextPosition(s, s.view.topPosition);
    TakeTopPosition(s);
    SyncFavorites(s);
    ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
    return 0;
}

} // namespace viewer
