// The document commands of the File and Move menus: reopen with an encoding, the recent files, next and
// previous file, back, forward and reload, the clipboard, the open dialog and the file information.
#include "import/document_host.h"
#include "import/epub_open.h"
#include "import/web_open.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/system_time.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "settings/handover_mailbox.h"
#include "settings/ini_settings.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/program_launch.h"
#include "settings/style_settings.h"
#include "settings/window_state.h"
#include "text/clipboard_text.h"
#include "text/text_store.h"
#include "viewer/document_switch.h"
#include "viewer/folder_commands.h"
#include "viewer/key_binding_file.h"
#include "viewer/open_dialogs.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// Row of CommandKeyTable() for command 43001. The 13 encoding commands lie there in order, so
// choice k is row 13 + k: command 43003 is choice 2 in row 15.
constexpr int kReopenRow = 13;

// Tested after reads, openings and relayouts, during which the window can be closed. When it is
// true the command returns at once and leaves the window's state alone.
bool Gone(const MainWindowState& s) {
    return !s.app || !ui::IsWindow(s.window);
}

void RefreshRuler(MainWindowState& s) {
    CreateWindowRulerTools(s);
    MeasureDc dc(s);
    LayoutWindowRuler(s, dc.dc);
}

// Ends a command that may have kept a close: the relayout is over.
bool CloseWhenKept(MainWindowState& s) {
    // Cleared even when no close was kept, so callers need not reset it themselves. A kept code
    // travels as the last argument of WM_CLOSE, and true tells the caller to stop.
    s.app->relayoutFlag = 0;
    if (!s.app->keptCloseCode) return false;
    SendSelf(s, ui::WM_CLOSE, 0, s.app->keptCloseCode);
    return true;
}

// 43001 + k: the shown document read again with encoding choice k, at the place it was.
void Reopen(MainWindowState& s, int k) {
    settings::AppSettings& app = *s.app;
    pageview::PageView& pv = *s.pageView;
    if (settings::Text(app.documentPath).empty() || app.busyFlag) return;
    // The position is taken while the old text is still there and held in a local, because the
    // read and the messages below may change the view. It is put back just before the relayout.
    TakeTopPosition(s);
    const int64_t stored = s.view.topPosition;
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    SendSelf(s, kDisableCommandsMessage, 0, 0);
    settings::EnterBusyState(app, s.window);
    ReplaceWindowTextStore(s);
    s.documentFile->reader.charSelect = static_cast<int16_t>(k);
    app.accessTime = platform::GetLocalTime();
    int32_t lastError = 0;
    const int32_t result = ReadDocumentByKind(s, lastError);
    if (Gone(s)) return;
    // A failed read may leave part of a text behind; another replacement keeps that from being
    // laid out.
    if (result != 0) ReplaceWindowTextStore(s);
    // A close requested during the read ended it. Both flags are reset before the forced close is
    // sent.
    if (result == text::kReadCancelled) {
        app.relayoutFlag = 0;
        app.closeRequested = 0;
        SendSelf(s, ui::WM_CLOSE, 0, kCloseForced);
        return;
    }
    // The report is shown first, then the kind of failure decides. An empty file, a text that
    // could not be converted and the import failures 12001 to 12014 are reported too, but the
    // window stays open and goes on below with laidOut 0.
    if (ReportReadResult(s, result, lastError) &&
        (result == text::kReadOpenFailed || result == text::kReadSizeFailed || result == text::kReadFailed)) {
        // The document cannot be read any more: the window closes.
        settings::LeaveBusyState(app, s.window);
        SendSelf(s, ui::WM_CLOSE, 0, kCloseForced);
        return;
    }
    pv.laidOut = result == 0 ? 1 : 0;
    s.view.topPosition = stored;
    // The read has just set this role for the document. It is held across the settings message and
    // restored, so the relayout works with the right value.
    const int32_t role = s.view.titlePageRole;
    app.relayoutFlag = 1;
    SendSelf(s, kApplyViewSettingsMessage, 0, 1);
    s.view.titlePageRole = role;
    SendSelf(s, kRelayoutMessage, 0, 0);
    if (Gone(s)) return;
    if (CloseWhenKept(s)) return;
    const std::u16string display(text::GetDisplayFileName(*s.documentFile));
    settings::SetMainWindowTitle(app, s.window, display);
    settings::UpdateInstanceSlot(app, display);
    SendSelf(s, kWindowListChangedMessage, 0, 0);
    settings::NotifyOtherWindows(app, true, kWindowListChangedMessage);
    RefreshRuler(s);
    TakeTopPosition(s);
    SendSelf(s, kRebuildBookmarkMenuMessage, 0, 0);
    import::ReleaseWebDocument();
    import::ReleaseEpubDocuments();
    ui::InvalidateRect(s.window, &pv.viewRect, false);
}

// 40397 / 40398: the next or previous text of the archive list.
void StepFile(MainWindowState& s, int step) {
    settings::AppSettings& app = *s.app;
    if (app.busyFlag || s.archiveCount <= 0) return;
    const int index = s.archiveIndex + step;
    // The index is checked against the count and against the list itself. With 3 files, index 2
    // and step 1 give 3, and nothing happens.
    if (index < 0 || index >= s.archiveCount || index >= static_cast<int>(s.archiveFiles.size())) return;
    // A nonzero answer means the document is not opened here. Returning before archiveIndex
    // changes keeps this window's place in its list.
    if (SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) != 0) return;
    s.archiveIndex = index;
    const std::u16string path = s.archiveFiles[static_cast<size_t>(index)];
    // For an unpacked text the origin is its archive, otherwise the text's own path. The origin,
    // not the unpacked file, becomes the chosen path and decides archiveFlag.
    const std::u16string origin = index < static_cast<int>(s.archiveOrigins.size())
                                      ? s.archiveOrigins[static_cast<size_t>(index)]
                                      : path;
    settings::SetText(app.styleName, u"");
    s.documentFile->styleName.fill(0);
    app.archiveFlag = settings::IsZipPath(origin) ? 1 : 0;
    text::SetPathText(s.documentFile->paths[text::kPathChosen], origin);
    // The switch message was already sent above; prepared keeps OpenDocumentHere from sending it a
    // second time.
    OpenDocumentHere(s, path, origin, {.prepared = true, .charSelect = CommandLineEncodingChoice(app)});
    if (Gone(s)) return;
    if (CloseWhenKept(s)) return;
    FinishOpening(s);
    RecordVisit(s);
}

// 40444 / 40445: back and forward; 40446: reload.
void NavigationStep(MainWindowState& s, uint32_t id) {
    settings::AppSettings& app = *s.app;
    NavigationHistory& h = s.navigation;
    // The lock keeps a second step out while messages sent by this one are being handled. Any
    // return that leaves the window open must release it first, or back, forward and reload stop
    // working.
    if (app.busyFlag || s.followingLink || !h.Current() || s.navigationStepLock) return;
    s.navigationStepLock = true;
    if (id == 40446) {
        // Reload is a reopen with the encoding in use. Choice 4 gives row 17 and k 4; a choice
        // outside 0 to 12 falls back to 0.
        const int choice = text::GetCharSelect(*s.documentFile);
        const int row = kReopenRow + (choice >= 0 && choice < 13 ? choice : 0);
        const int16_t before = CommandKeyTable()[static_cast<size_t>(row)].enabled;
        // The row counts as enabled only during the reload. The old value is restored, so a row
        // that was switched off stays off.
        CommandKeyTable()[static_cast<size_t>(row)].enabled = 1;
        Reopen(s, row - kReopenRow);
        if (Gone(s)) return;
        CommandKeyTable()[static_cast<size_t>(row)].enabled = before;
        s.navigationStepLock = false;
        ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
        return;
    }
    const bool back = id == 40444;
    const int neighbour = h.current + (back ? -1 : 1);
    const bool exists = neighbour >= 0 && neighbour < static_cast<int>(h.entries.size());
    if (exists) {
        TakeTopPosition(s);
        // The place being left goes into its entry before current moves, since Current() then
        // gives the neighbour.
        h.Current()->position = s.view.topPosition;
        h.Current()->page = s.view.topPage;
        const bool same = h.entries[static_cast<size_t>(neighbour)].path == h.Current()->path;
        h.current = neighbour;
        // Both entries lie in the same document, so a jump is enough and nothing is read again.
        // This holds with or without SingleWindow.
        if (same) {
            GoToTextPosition(s, h.Current()->position);
            ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
            UpdateNavigationButtons(h);
            settings::ActivateWindow(s.window);
            s.navigationStepLock = false;
            return;
        }
    }
    // Without SingleWindow, back and forward move between windows instead of loading the entry
    // here, even when the history has no neighbour.
    if (!app.sharedSettings.SingleWindow) {
        if (back)
            settings::ActivatePreviousWindow(app);
        else
            settings::ActivateNextWindow(app);
        s.navigationStepLock = false;
        return;
    }
    if (!exists) {
        s.navigationStepLock = false;
        return;
    }
    // A copy, so the entry stays usable if the opening changes the history.
    const NavigationEntry entry = *h.Current();
    std::vector<std::u16string> files;
    if (settings::IsZipPath(entry.path)) {
        const int found = UnpackArchive(s, entry.path, files);
        // A negative count gives up the step and keeps the shown document; zero means an archive
        // without a text and takes the closing path.
        if (found < 0) {
            s.navigationStepLock = false;
            return;
        }
        if (found == 0) {
            CloseForArchiveWithoutText(s);
            return;
        }
    }
    s.archiveFiles = files;
    // Each unpacked file gets the archive as its origin, at the same index that StepFile uses. For
    // a plain document both lists become empty.
    s.archiveOrigins.assign(files.size(), entry.path);
    if (SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) == 0) {
        app.archiveFlag = files.empty() ? 0 : 1;
        settings::SetText(app.styleName, u"");
        s.documentFile->styleName.fill(0);
        text::SetPathText(s.documentFile->paths[text::kPathChosen], entry.path);
        const std::u16string path = files.empty() ? entry.path : files.front();
        // The document comes back where the reader left it (the access history keeps that place).
        OpenDocumentHere(s, path, entry.path, {.prepared = true, .charSelect = 0});
        if (Gone(s)) return;
    }
    if (app.sharedSettings.SingleWindow) {
        // The place in the list is found from the path that is open now. It is 0 when none matches
        // or the list is empty.
        int at = 0;
        for (size_t i = 0; i < s.archiveFiles.size(); ++i)
            if (s.archiveFiles[i] == settings::Text(app.documentPath)) at = static_cast<int>(i);
        s.archiveIndex = at;
        s.archiveCount = static_cast<int>(s.archiveFiles.size());
    } else {
        s.archiveFiles.clear();
        s.archiveOrigins.clear();
        s.archiveIndex = s.archiveCount = 0;
    }
    FinishOpening(s);
    s.navigationStepLock = false;
    ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
    if (CloseWhenKept(s)) return;
    UpdateNavigationButtons(h);
}

// 40414: the clipboard's text as a document of its own.
void OpenClipboard(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    const int16_t choice = CommandLineEncodingChoice(app);
    if (SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) != 0) {
        // The text is meant for another viewer, which is started only if a document name could be
        // made for it. This window keeps its document and its archive list.
        std::array<char16_t, 512> name{};
        if (settings::MakeClipboardDocumentName(app, name))
            settings::StartViewerForDocument(app, platform::FixedView(name), settings::Text(app.extraPath),
                                             choice);
        DropForwardEntries(s.navigation);
        return;
    }
    // Clipboard text belongs to no archive; with a count of 0, StepFile returns at once.
    s.archiveFiles.clear();
    s.archiveOrigins.clear();
    s.archiveIndex = s.archiveCount = 0;
    // Chosen first: the title that the opening sets is the clipboard text's, not the last document's.
    text::SetPathText(s.documentFile->paths[text::kPathChosen], u"*Clipboard1");
    const int32_t result =
        OpenDocumentHere(s, u"*Clipboard1", u"*Clipboard1", {.prepared = true, .charSelect = choice});
    if (Gone(s)) return;
    if (result == text::kReadOpenFailed || result == text::kReadSizeFailed) {
        SendSelf(s, ui::WM_CLOSE, 0, kCloseForced);
        return;
    }
    // A clipboard document cannot be read again.
    for (int k = 0; k < 13; ++k) {
        // The table row is switched off even when there is no reopen menu; only the graying needs
        // one.
        CommandKeyTable()[static_cast<size_t>(kReopenRow + k)].enabled = 0;
        if (s.reopenMenu) ui::EnableMenuItem(s.reopenMenu, 43001 + k, ui::MF_BYCOMMAND | ui::MF_GRAYED);
    }
    // Other failures, such as an empty clipboard, leave the window open but are not recorded as a
    // visit.
    if (result == 0) RecordVisit(s, u"*Clipboard1");
}

} // namespace

// Returns 0 for every id it knows, even if the command was disabled or did nothing, and -1 for the
// rest, so the caller can tell that the id was not taken here.
intptr_t OnDocumentCommand(MainWindowState& s, uint32_t id) {
    settings::AppSettings& app = *s.app;
    if (id >= 43001 && id <= 43013) {
        if (CommandRowEnabled(static_cast<uint16_t>(id))) Reopen(s, static_cast<int>(id - 43001));
        return 0;
    }
    if (id >= 44001 && id <= 44010) {
        if (!CommandRowEnabled(static_cast<uint16_t>(id))) return 0;
        // The list index is sent, so 44004 opens entry 3. The ruler is refreshed only if the
        // window is neither gone nor about to close.
        SendSelf(s, kOpenRecentFileMessage, 0, static_cast<intptr_t>(id - 44001));
        if (Gone(s)) return 0;
        if (!CloseWhenKept(s)) RefreshRuler(s);
        return 0;
    }
    switch (id) {
    case 40075:
        OpenWithDialog(s);
        return 0;
    case 40023:
        if (CommandRowEnabled(40023))
            ShowFileInfoDialog(*s.documentFile, s.window, settings::Text(app.documentPath));
        return 0;
    case 40397:
    case 40398:
        // StepSerialFile has the first try; the archive list is used only when it returns false.
        if (!StepSerialFile(s, id == 40397 ? 1 : -1)) StepFile(s, id == 40397 ? 1 : -1);
        return 0;
    case 40444:
    case 40445:
    case 40446:
        NavigationStep(s, id);
        return 0;
    case 40414:
        OpenClipboard(s);
        return 0;
    default:
        return -1;
    }
}

} // namespace viewer
