// The second half of the main window: menus, commands, the start and control of search runs, the
// messages of the other programs and closing.
#include <system_error>
#include <thread>

#include "frame/key_dialog.h"
#include "frame/style_list.h"
#include "grep/grep_key_bindings.h"
#include "grep/grep_main_window.h"
#include "grep/grep_paths.h"
#include "grep/grep_registry.h"
#include "grep/grep_settings_dialogs.h"
#include "grep/result_export.h"
#include "grep/search_dialogs.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ipc/named_event.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/grep_resources.h"
#include "settings/error_box.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/program_launch.h"

namespace grep {

namespace ui = platform::ui;
using namespace resources;

namespace {

// The listed windows take consecutive ids from 41001, so entry 4 of the list is 41005, and
// OnCommand subtracts the base to get the entry back. That range must end before 41201, because
// OnCommand tests the fixed ids first.
constexpr uint32_t kWindowMenuIndex = 41201, kWindowMenuBookshelf = 41202, kWindowMenuGrep = 41203,
                   kWindowMenuScrapbook = 41000, kWindowMenuFirstViewer = 41001;

// Holds the switch behind SetGrepRunStartFailure. While it is true, StartRun skips StartGrepRun
// and goes back to idle in the same way as after a failed thread start.
bool& RunStartFails() {
    static bool fail = false;
    return fail;
}

void SetExportItem(GrepWindow& g, bool enabled) {
    if (!g.menu) return;
    ui::EnableMenuItem(g.menu, kGrepExportCommand, enabled ? ui::MF_ENABLED : ui::MF_GRAYED);
}

void Box(GrepWindow& g, std::u16string_view text, uint32_t flags) {
    platform::MessageBox(g.window, text, kGrepProgramName, flags);
}

// Ends the modal state and sends again a close that OnClose put off meanwhile. The code is cleared
// before the send, because SendMessage runs OnClose at once and an old value would be sent once
// more after the next dialog. 0 stands for no close waiting.
void AfterModal(GrepWindow& g) {
    g.settings->modalDialogOpen = 0;
    g.settings->modalDialog = 0;
    if (g.settings->closeCode) {
        const intptr_t code = g.settings->closeCode;
        g.settings->closeCode = 0;
        ui::SendMessage(g.window, ui::WM_CLOSE, 0, code);
    }
}

// The common way back to idle, for a run that ended and for one that could not start. It undoes
// what StartRun and the two search starts set: timer, buttons, cursor, running marks, export item
// and runActive.
void EnterIdle(GrepWindow& g) {
    ui::KillTimer(g.window, kProgressTimer);
    SetGrepRunControls(g, false, false, false);
    g.cursorState = kCursorArrow;
    // Sent by hand so that the new cursor state shows without waiting for the mouse to move.
    ui::SendMessage(g.window, ui::WM_SETCURSOR, g.window, 1);
    for (SearchModeState& m : g.state->modes)
        m.running = 0;
    SetExportItem(g, true);
    g.runActive = false;
}

// The common tail of both run starts.
void StartRun(GrepWindow& g) {
    SetGrepRunControls(g, true, false, true);
    ui::SetTimer(g.window, kProgressTimer, g.timerMs);
    g.gate = platform::NamedEvent::Create(kGateEventName, true, false);
    // Resume and Abort leave the gate set, so it is reset here before the next run.
    if (g.gate) g.gate->Reset();
    g.cursorState = kCursorWait;
    ui::SendMessage(g.window, ui::WM_SETCURSOR, g.window, 1);
    // The run only borrows these pointers from g, so none of the objects may be freed or replaced
    // while runActive is true. OnClose keeps the window open for that time.
    g.run = {};
    g.run.settings = g.settings.get();
    g.run.scale = g.scale.get();
    g.run.state = g.state.get();
    g.run.list = g.list.get();
    g.run.status = &g.status;
    g.run.mainWindow = g.window;
    g.run.pool = g.pool.get();
    // Cleared before the start: an abort left over from the previous run would otherwise still
    // count, and FinishedText would report the new run as aborted.
    g.state->paused = g.state->aborted = g.state->stop = 0;
    if (g.status.window) ui::ShowWindow(g.status.window, ui::SW_SHOWNOACTIVATE);
    g.runActive = true;
    bool started = !RunStartFails();
    if (started) {
        try {
            StartGrepRun(g.run, nullptr);
        } catch (const std::system_error&) {
            // A std::thread that cannot be started throws system_error. It is turned into the same
            // failure path as the switch above, so the window does not stay in its running state.
            started = false;
        }
    }
    if (!started) {
        // No end message will come: the window returns to idle at once.
        if (g.status.window) ui::ShowWindow(g.status.window, ui::SW_HIDE);
        EnterIdle(g);
        settings::ShowErrorBox(g.window, u"スレッド作成エラー", 2153, platform::GetLastError());
    }
}

void StartFileSearch(GrepWindow& g) {
    SetExportItem(g, false);
    // Every mode is marked as running, not just the one that searches; EnterIdle clears them all
    // together.
    for (SearchModeState& m : g.state->modes)
        m.running = 1;
    ClearResultList(*g.list);
    ShowEmptiedResultList(g);
    g.state->searchMode = kFileSearchMode;
    settings::WindowSettings& ws = g.settings->windowSettings;
    // The options go from the state into the settings first, because the save and publish calls
    // below are given the settings.
    ws.WordUnit = g.state->WordUnit;
    ws.Uppercase = g.state->Uppercase;
    ws.RegularExpression = g.state->RegularExpression;
    ws.AutoClose = g.state->AutoClose;
    StoreFileSearchOptions(*g.state, *g.settings);
    settings::SaveFindOptionsTo(ws, g.settings->sharedSettings,
                                platform::FixedView(g.settings->viewerIniPath), g.window);
    SaveFileSearchOptions(*g.settings, g.window);
    PublishFileSearchRequest(*g.settings, *g.state);
    SaveSearchTextHistory(*g.state, *g.settings);
    SaveFolderHistory(*g.state, *g.settings, kFileSearchMode);
    SaveFileTypeHistory(*g.state, *g.settings, kFileSearchMode);
    // The column mode loads these lists only after the file mode has saved them. Loaded earlier,
    // it would get them as they were before this search.
    LoadFolderHistory(*g.state, *g.settings, kColumnSearchMode);
    LoadFileTypeHistory(*g.state, *g.settings, kColumnSearchMode);
    NotifyListedWindows(*g.settings, kReloadSearchHistoryMessage);
    // Comes last, as the run is given pointers to the state and settings filled above.
    StartRun(g);
}

// Follows the same pattern as StartFileSearch, but saves no search text history and notifies no
// other window. The folder and file-type lists go the other way, from the column mode to the file
// mode.
void StartColumnSearch(GrepWindow& g) {
    SetExportItem(g, false);
    for (SearchModeState& m : g.state->modes)
        m.running = 1;
    ClearResultList(*g.list);
    ShowEmptiedResultList(g);
    g.state->searchMode = kColumnSearchMode;
    PublishColumnSearchRequest(*g.settings, *g.state);
    StoreColumnSearchOptions(*g.state, *g.settings);
    SaveColumnSearchOptions(*g.settings, g.window);
    SaveFolderHistory(*g.state, *g.settings, kColumnSearchMode);
    SaveFileTypeHistory(*g.state, *g.settings, kColumnSearchMode);
    LoadFolderHistory(*g.state, *g.settings, kFileSearchMode);
    LoadFileTypeHistory(*g.state, *g.settings, kFileSearchMode);
    StartRun(g);
}

void OnProgress(GrepWindow& g) {
    // A run holds the list while it takes a file's rows: the window waits for that file, not the run.
    const auto lock = LockResultListForWindow(*g.list);
    // Without new rows nothing is painted. With new rows, the repaint and the scroll to the end
    // are finished before these calls return, so their handlers run while the list lock is still
    // held.
    if (g.list->count != g.list->shownCount) {
        ui::InvalidateRect(g.window, nullptr, false);
        ui::UpdateWindow(g.window);
        ui::SendMessage(g.window, ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
        g.list->shownCount = g.list->count;
    }
}

// The end box: what the run passed over follows the usual words, so that a silent gap is never taken
// for a file without hits.
std::u16string FinishedText(const GrepWindow& g) {
    // A count of 0 adds no line, and the blank line appears only if some count is above 0. With 2
    // unreadable files and no archive trouble, the text is the usual words, a blank line and one
    // line ending in "2 件".
    std::u16string text = g.state->aborted ? u"Grep 中止しました！" : u"Grep 完了しました！";
    const auto guard = LockResultListForWindow(*g.list);
    auto add = [&](std::u16string_view what, int32_t count) {
        if (count <= 0) return;
        text += u"\r\n";
        text += what;
        text += platform::ToU16(count);
        text += u" 件";
    };
    if (g.list->unreadableFiles > 0 || g.list->unexpandedArchives > 0 || g.list->unexpandedEntries > 0)
        text += u"\r\n";
    add(u"読めなかったファイル：", g.list->unreadableFiles);
    add(u"開けなかったZIPファイル：", g.list->unexpandedArchives);
    add(u"解凍できなかったZIP内のファイル：", g.list->unexpandedEntries);
    return text;
}

// Ends a run in a fixed order. The timer stops first, then one last repaint brings in rows that
// came after the last tick, and EnterIdle comes before the box, because the box runs its own
// message loop and commands arriving there must find an idle window.
void OnFinished(GrepWindow& g) {
    ui::KillTimer(g.window, kProgressTimer);
    if (g.status.window) ui::ShowWindow(g.status.window, ui::SW_HIDE);
    ui::InvalidateRect(g.window, nullptr, false);
    ui::UpdateWindow(g.window);
    EnterIdle(g);
    // FinishedText gives up the list lock when it returns, so the lock is not held while the box
    // is open.
    Box(g, FinishedText(g), platform::kMbOk);
    // A close that OnClose refused during the run is carried out now, when runActive is false.
    if (g.settings->closeRequested) ui::SendMessage(g.window, ui::WM_CLOSE, 0, 0);
}

// The run stays active while paused: runActive is untouched, so a close still has to abort it
// first. The export item is enabled because Export accepts a paused run.
void Pause(GrepWindow& g) {
    SetExportItem(g, true);
    SetGrepRunControls(g, false, true, true);
    // The gate is reset before paused is set, so paused is never 1 here with the gate still open
    // from an earlier Resume.
    if (auto gate = platform::NamedEvent::Open(kGateEventName)) gate->Reset();
    g.state->paused = 1;
    ui::KillTimer(g.window, kProgressTimer);
    g.cursorState = kCursorArrow;
}

void Resume(GrepWindow& g) {
    // Without a pause there is nothing to resume, and going on would start the timer and enable
    // the buttons for a run that may not exist.
    if (!g.state->paused) return;
    SetExportItem(g, false);
    SetGrepRunControls(g, true, false, true);
    if (auto gate = platform::NamedEvent::Open(kGateEventName)) gate->Set();
    g.state->paused = 0;
    // The timer is set with the current timerMs, so an interval changed during the pause takes
    // effect from here.
    ui::SetTimer(g.window, kProgressTimer, g.timerMs);
    g.cursorState = kCursorWait;
}

// Only asks the run to stop. The window stays in its running state until GrepFinishedMessage
// brings OnFinished, and all three buttons are off meanwhile, so the request cannot be repeated
// from them.
void Abort(GrepWindow& g) {
    // Set before the gate opens, so that a run released from its pause already finds the abort.
    g.state->aborted = 1;
    if (g.state->paused) {
        if (auto gate = platform::NamedEvent::Open(kGateEventName)) gate->Set();
        g.state->paused = 0;
    }
    SetGrepRunControls(g, false, false, false);
}

// Stores the mode in g, in every search mode and in both saved settings, so that all of them agree
// whichever search filled the list. The file dialog is told before the list lock is taken; the
// repaint then runs under the lock.
void SetPathMode(GrepWindow& g, int16_t mode) {
    g.pathMode = mode;
    for (SearchModeState& m : g.state->modes)
        m.pathMode = mode;
    g.settings->own.FileNameS = g.settings->own.FileNameC = mode;
    if (g.state->fileDialog) ui::SendMessage(g.state->fileDialog, kPathDisplayModeMessage, 0, 0);
    const auto guard = LockResultListForWindow(*g.list);
    ui::InvalidateRect(g.window, nullptr, false);
    ui::UpdateWindow(g.window);
}

void FillStyleList(GrepWindow& g) {
    std::u16string style(platform::FixedView(g.settings->own.StyleName));
    frame::FillStyleComboBox(g.styleBox, g.window, platform::FixedView(g.settings->viewerIniPath), style);
    // Whatever name the local string holds after the call becomes the stored one, cut to 64 units.
    platform::CopyToFixed(g.settings->own.StyleName, std::u16string_view(style).substr(0, 64));
}

void StyleChosen(GrepWindow& g) {
    const intptr_t sel = ui::SendMessage(g.styleBox, ui::CB_GETCURSEL, 0, 0);
    // The combo box answers -1 when no entry is selected.
    if (sel < 0) return;
    const intptr_t n = ui::SendMessage(g.styleBox, ui::CB_GETLBTEXTLEN, uintptr_t(sel), 0);
    // CB_GETLBTEXTLEN does not count the terminating null that CB_GETLBTEXT writes, hence one
    // extra unit, which the resize below removes. An error answer of -1 is treated as length 0.
    std::u16string text(size_t(std::max<intptr_t>(n, 0)) + 1, u'\0');
    ui::SendMessage(g.styleBox, ui::CB_GETLBTEXT, uintptr_t(sel), reinterpret_cast<intptr_t>(text.data()));
    text.resize(size_t(std::max<intptr_t>(n, 0)));
    platform::CopyToFixed(g.settings->own.StyleName, text.substr(0, 64));
    SaveGrepStyleName(*g.settings, g.window);
}

void ClearHistory(GrepWindow& g) {
    if (platform::MessageBox(g.window, u"検索履歴をクリアします。\nよろしいですか?", kGrepProgramName,
                             platform::kMbOkCancel | platform::kMbIconQuestion) != platform::kIdOk)
        return;
    // The stored history is cleared first, then read back into the state, and only then are the
    // other windows told to reload; told earlier, they could read the old entries.
    ClearSearchTextHistory(*g.settings);
    LoadSearchTextHistory(*g.state, *g.settings);
    NotifyListedWindows(*g.settings, kReloadSearchHistoryMessage);
}

void ReloadSearchHistory(GrepWindow& g) {
    LoadSearchTextHistory(*g.state, *g.settings);
    // During a file search only the text history is refreshed. The find options in the state
    // belong to that run and must not change under it.
    if (g.runActive && g.state->searchMode == kFileSearchMode) return;
    LoadFirstGrepFindOptions(*g.settings);
    const settings::WindowSettings& ws = g.settings->windowSettings;
    g.state->WordUnit = ws.WordUnit;
    g.state->Uppercase = ws.Uppercase;
    g.state->RegularExpression = ws.RegularExpression;
    g.state->AutoClose = ws.AutoClose;
    // The dialog is handed the state itself, so the options must have been copied into it before
    // this message.
    if (g.state->fileDialog)
        ui::SendMessage(g.state->fileDialog, kFindOptionsLoadedMessage, 0,
                        reinterpret_cast<intptr_t>(g.state.get()));
}

void ActivateOrStart(GrepWindow& g, uint32_t command) {
    // The window handles tested below come from the settings, so they are refreshed first;
    // otherwise a program closed or started since the last refresh would be misjudged.
    RefreshGrepWindowList(*g.settings);
    const GrepSettings& s = *g.settings;
    if (command == kWindowMenuScrapbook) {
        if (s.scrapbookWindow)
            settings::ActivateWindow(s.scrapbookWindow);
        else
            settings::StartScrapbookViewer(platform::FixedView(s.viewerProgramPath));
        return;
    }
    const bool index = command == kWindowMenuIndex;
    const platform::WindowHandle w = index ? s.catalogueIndexWindow : s.catalogueBookshelfWindow;
    if (w)
        settings::ActivateWindow(w);
    else
        settings::StartCatalogueProgram(platform::FixedView(s.catalogueProgramPath), index ? 895 : 896);
}

// While modalDialogOpen is set, OnClose puts a close off instead of destroying the window under
// the dialog. An accepted dialog clears the flag before the redraw, and AfterModal clears it on
// the cancelled path too.
void DisplaySettings(GrepWindow& g) {
    g.settings->modalDialogOpen = 1;
    const int r = ShowGrepSettingsDialog(*g.settings, g.window);
    if (r >= 1) {
        g.settings->modalDialogOpen = 0;
        if (r == 2) {
            // The vertical position is kept across the rebuild, so the list stays at the same
            // place.
            const int32_t top = g.vertical.pos;
            BuildGrepListStyle(g);
            g.vertical.pos = top;
        }
        // Seconds become milliseconds: 0.5 gives 500, while 0 or a negative value falls back to
        // 2.0 and gives 2000. A timer already running keeps its old interval until StartRun or
        // Resume sets it again.
        g.timerMs = static_cast<uint32_t>((g.settings->own.Second > 0 ? g.settings->own.Second : 2.0) * 1000);
        const ui::Rect paint = GetResultListPaintRect(g.view);
        ui::InvalidateRect(g.window, &paint, false);
    }
    AfterModal(g);
}

void ColorSettings(GrepWindow& g) {
    g.settings->modalDialogOpen = 1;
    if (ShowGrepColorDialog(*g.settings, g.window)) {
        g.settings->modalDialogOpen = 0;
        const ui::Rect paint = GetResultListPaintRect(g.view);
        ui::InvalidateRect(g.window, &paint, false);
        SaveGrepPalette(*g.settings, g.window);
    }
    AfterModal(g);
}

void ColumnSearch(GrepWindow& g) {
    GrepSettings& s = *g.settings;
    s.modalDialogOpen = 1;
    // OnClose tests busyFlag before modalDialogOpen, so a close arriving now is noted in
    // closeRequested rather than closeCode, and is taken up at the end of this function.
    s.busyFlag = 1;
    if (RunColumnSearchDialog(*g.state, s, g.window)) {
        s.modalDialogOpen = 0;
        // SendMessage returns only after StartColumnSearch has run, so the search has already been
        // started when busyFlag is cleared.
        ui::SendMessage(g.window, kStartColumnSearchMessage, 0, 0);
    }
    s.modalDialogOpen = 0;
    s.busyFlag = 0;
    // If the run has started, this close does not end the window yet: OnClose aborts the run and
    // sets closeRequested again, and OnFinished sends the final close.
    if (s.closeRequested) ui::SendMessage(g.window, ui::WM_CLOSE, 0, 0);
}

void Export(GrepWindow& g) {
    // A running walk appends to the list; the item is offered only while idle or paused.
    if (g.runActive && !g.state->paused) return;
    g.settings->modalDialogOpen = 1;
    if (ChooseResultExportFile(g.exportChoices, g.window)) {
        g.settings->modalDialogOpen = 0;
        // Disabled while the rows are written, so that the menu cannot start a second export.
        SetExportItem(g, false);
        int32_t rows = 0, error = 0;
        const int32_t r = ExportResultList(g.exportChoices, *g.list, g.state->modes[kFileSearchMode].pathMode,
                                           g.progress.get(), &rows, &error, g.window);
        // 3801 stands for a file that could not be opened; other nonzero results are shown as
        // write errors.
        if (r == 3801)
            settings::ShowErrorBox(g.window, u"ファイル オープンエラー", r, error);
        else if (r != 0)
            settings::ShowErrorBox(g.window, u"ファイル ライトエラー", r, error);
        else
            platform::MessageBox(g.window, frame::ExportCountText(rows), kGrepProgramName,
                                 platform::kMbOk | platform::kMbIconInformation);
        // Enabling is right in both cases that get this far, idle and paused.
        SetExportItem(g, true);
    }
    AfterModal(g);
}

// Menu texts do not follow the key table by themselves, so this must run after each change to it.
void RefreshGrepMenuKeyTexts(GrepWindow& g) {
    const frame::KeyTable& table = GrepKeyTable();
    for (int row = 0; row < static_cast<int>(table.rows.size()); ++row)
        frame::SetMenuItemKeyText(g.menu, table, row);
}

// Saves the edited key table and then tells the other windows, which read the keys from the file,
// so the write must come first. This window already holds the new table and only refreshes its
// menu. If the write fails, neither message is sent.
void KeySettings(GrepWindow& g) {
    g.settings->modalDialogOpen = 1;
    if (frame::ShowKeyBindingDialog(GrepKeyTable(), frame::SearchProgramKeyDialogSpec(), g.window)) {
        g.settings->modalDialogOpen = 0;
        uint32_t error = 0;
        const int r = SaveGrepKeyBindings(platform::FixedView(g.settings->grepIniPath), error);
        if (r != 0) {
            settings::ShowErrorBox(g.window, u"キーバインドファイルアクセスエラー", r, error);
        } else {
            NotifyListedWindows(*g.settings, kKeyBindingsChangedMessage);
            ui::SendMessage(g.window, kRefreshMenuKeyTextsMessage, 0, 0);
        }
    }
    AfterModal(g);
}

bool OnCommand(GrepWindow& g, uint32_t id, uint32_t code) {
    switch (id) {
    case kPauseButton:
        Pause(g);
        return true;
    case kResumeButton:
        Resume(g);
        return true;
    case kAbortButton:
        Abort(g);
        return true;
    case kFullPathButton:
    case kNameOnlyButton:
    case kLastFolderButton:
        // The mode is the distance from kFullPathButton, so the ids of the three buttons must stay
        // consecutive and in the order of the mode numbers.
        SetPathMode(g, int16_t(id - kFullPathButton));
        return true;
    case kStyleList:
        // Other notifications of the combo box are accepted without action.
        if (code == ui::CBN_SELCHANGE) StyleChosen(g);
        return true;
    case kGrepFindCommand:
        if (g.state->fileDialog) {
            ui::ShowWindow(g.state->fileDialog, ui::SW_SHOW);
            ui::SetForegroundWindow(g.state->fileDialog);
        }
        return true;
    case kGrepExitCommand:
        ui::SendMessage(g.window, ui::WM_CLOSE, 0, 0);
        return true;
    case kGrepDisplaySettingsCommand:
        DisplaySettings(g);
        return true;
    case kGrepColorCommand:
        ColorSettings(g);
        return true;
    case kGrepColumnFindCommand:
        ColumnSearch(g);
        return true;
    case kGrepExportCommand:
        Export(g);
        return true;
    case kGrepKeysCommand:
        KeySettings(g);
        return true;
    case 40124:
        return true;
    case kGrepHelpCommand:
        settings::OpenHelpPage(g.window, platform::FixedView(g.settings->helpPath), int(kGrepHelpCommand));
        return true;
    case kGrepVersionCommand:
        settings::ShowVersionBox(g.window, u"kibGrep", u"テキストファイルから文字列を探すプログラムです。");
        return true;
    case 40224:
    case 40225:
        // Keys and menu scroll through the same messages as the scroll bar, so the position is
        // handled in one place.
        ui::SendMessage(g.window, ui::WM_VSCROLL, id == 40224 ? ui::SB_PAGEDOWN : ui::SB_PAGEUP, 0);
        return true;
    case 40226:
    case 40227:
        ui::SendMessage(g.window, ui::WM_HSCROLL, id == 40226 ? ui::SB_LINELEFT : ui::SB_LINERIGHT, 0);
        return true;
    case 40228:
    case 40229:
        ui::SendMessage(g.window, ui::WM_VSCROLL, id == 40228 ? ui::SB_LINEUP : ui::SB_LINEDOWN, 0);
        return true;
    case 40347:
    case 40348:
        ui::SendMessage(g.window, ui::WM_VSCROLL, id == 40347 ? ui::SB_TOP : ui::SB_BOTTOM, 0);
        ui::SendMessage(g.window, ui::WM_HSCROLL, ui::SB_LEFT, 0);
        return true;
    case kGrepClearHistoryCommand:
        ClearHistory(g);
        return true;
    case kGrepWriteSettingsCommand:
        SaveGrepDisplaySettings(*g.settings, g.window);
        return true;
    case kWindowMenuGrep:
        // This entry stands for this window itself, so there is nothing to activate.
        return true;
    case kWindowMenuScrapbook:
        ActivateOrStart(g, id);
        return true;
    case kWindowMenuIndex:
    case kWindowMenuBookshelf:
        // Tested here as well as in the menu, because a key can be bound to these ids even when
        // the menu does not show them.
        if (g.settings->sharedSettings.Vendalore) ActivateOrStart(g, id);
        return true;
    default:
        break;
    }
    if (id >= kWindowMenuFirstViewer && id < kWindowMenuFirstViewer + settings::kMaxWindows) {
        const int index = int(id - kWindowMenuFirstViewer);
        // The list may have become shorter since the menu was built; such an id is consumed
        // without action.
        if (index < g.settings->listCount) settings::ActivateWindow(g.settings->windowList[index].window);
        return true;
    }
    return false;
}

// Closing: deferred while the column dialog, another modal dialog or a run is active.
bool OnClose(GrepWindow& g, intptr_t code) {
    GrepSettings& s = *g.settings;
    // Each attempt starts afresh; the flag is set again only where this close has to wait.
    s.closeRequested = 0;
    // Code 9 passes this test, but the tests for a modal dialog and an active run still apply to
    // it.
    if (s.busyFlag && code != 9) {
        s.closeRequested = 1;
        return false;
    }
    if (s.modalDialogOpen && !s.systemShutdown) {
        s.closeCode = int16_t(code);
        // Code 4 also cancels the open dialog. The cancel is posted, not sent, so this function
        // returns first; AfterModal then sends the close again with the stored code.
        if (code == 4 && s.modalDialog)
            ui::PostMessage(s.modalDialog, ui::WM_COMMAND, platform::kIdCancel, 0);
        return false;
    }
    // Takes the same steps as Abort, including opening the gate, since a paused run could not
    // reach its end otherwise. The close follows from OnFinished, after its box.
    if (g.runActive) {
        g.state->aborted = 1;
        if (g.state->paused) {
            if (auto gate = platform::NamedEvent::Open(kGateEventName)) gate->Set();
            g.state->paused = 0;
        }
        s.closeRequested = 1;
        return false;
    }
    s.closing = 1;
    if (g.menu) {
        // The menu is detached before it is destroyed, so the window never refers to a dead
        // handle. With g.menu at 0, SetExportItem and RebuildGrepWindowMenu do nothing from here
        // on.
        ui::SetMenu(g.window, 0);
        ui::DestroyMenu(g.menu);
        g.menu = 0;
    }
    // The window leaves the map before the others are notified, so that they no longer find it
    // when they refresh their lists.
    LeaveInstanceMapAsGrep(s, g.window);
    NotifyListedWindows(s, settings::kWindowListChangedMessage2);
    return true;
}

} // namespace

// The setting stays in force for every later start until it is called with false.
void SetGrepRunStartFailure(bool fail) {
    RunStartFails() = fail;
}

// The callers use three states: running is pause and abort, paused is resume and abort, idle or
// aborting is none.
void SetGrepRunControls(GrepWindow& g, bool pause, bool resume, bool abort) {
    ui::EnableWindow(g.buttons[0], pause);
    ui::EnableWindow(g.buttons[1], resume);
    ui::EnableWindow(g.buttons[2], abort);
}

// Builds the Window menu anew at position 3 of the menu bar. On the first call the bar has at most
// 4 entries and nothing is deleted; later calls find more than 4 and remove the previous popup.
void RebuildGrepWindowMenu(GrepWindow& g) {
    if (!g.menu) return;
    // The old Window menu goes; the new one stands before "ヘルプ(&H)".
    if (ui::GetMenuItemCount(g.menu) > 4) ui::DeleteMenu(g.menu, 3, ui::MF_BYPOSITION);
    ui::MenuHandle popup = ui::CreatePopupMenu();
    const GrepSettings& s = *g.settings;
    if (s.sharedSettings.Vendalore) {
        ui::AppendMenu(popup, ui::MF_STRING, kWindowMenuIndex, u"インデックス(&X)");
        ui::AppendMenu(popup, ui::MF_STRING, kWindowMenuBookshelf, u"本棚(&B)");
    }
    ui::AppendMenu(popup, ui::MF_STRING | ui::MF_CHECKED, kWindowMenuGrep, u"Grep(&G)");
    ui::AppendMenu(popup, ui::MF_STRING, kWindowMenuScrapbook, u"スクラップブック(&S)");
    if (s.listCount > 0) {
        ui::AppendMenu(popup, ui::MF_SEPARATOR, 0, u"");
        for (int i = 0; i < s.listCount && i < settings::kMaxWindows; ++i) {
            std::u16string title(platform::FixedView(s.windowList[i].title));
            if (title.empty()) title = u"(空白)";
            // The id carries the list index, so the order here must be that of windowList, which
            // OnCommand uses to find the window.
            ui::AppendMenu(popup, ui::MF_STRING, kWindowMenuFirstViewer + uint32_t(i), title);
        }
    }
    ui::InsertMenu(g.menu, 3, ui::MF_BYPOSITION | ui::MF_POPUP, popup, u"ウィンドウ(&W)");
    // Windows does not redraw the menu bar by itself after such a change.
    ui::DrawMenuBar(g.window);
}

// Returns true when the message was dealt with and *result holds the reply; false leaves it to the
// caller.
bool HandleGrepCommandMessage(GrepWindow& g, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                              intptr_t* result) {
    *result = 0;
    switch (msg) {
    case ui::WM_COMMAND:
        return OnCommand(g, ui::LoWord(wParam), ui::HiWord(wParam));
    case ui::WM_CLOSE:
        // The default handling destroys the window, so it is reached only when OnClose agrees. A
        // close put off is still reported as handled.
        if (OnClose(g, lParam)) *result = ui::DefWindowProc(g.window, msg, wParam, lParam);
        return true;
    case ui::WM_QUERYENDSESSION:
        *result = 1;
        return true;
    case ui::WM_ENDSESSION:
        // Set before the close is sent, so that an open modal dialog does not hold it up.
        g.settings->systemShutdown = 1;
        ui::SendMessage(g.window, ui::WM_CLOSE, 0, 4);
        return true;
    case settings::kWindowListChangedMessage:
    case settings::kWindowListChangedMessage2:
        RefreshGrepWindowList(*g.settings);
        RebuildGrepWindowMenu(g);
        return true;
    case kEncodingSettingsChangedMessage:
        // The window number 901 names no slot: the encoding settings stay.
        return true;
    case kKeyBindingsChangedMessage:
        LoadGrepKeysOrBuiltIn(platform::FixedView(g.settings->grepIniPath), g.window);
        RefreshGrepMenuKeyTexts(g);
        return true;
    case kRefreshMenuKeyTextsMessage:
        RefreshGrepMenuKeyTexts(g);
        return true;
    case kReloadSearchHistoryMessage:
        ReloadSearchHistory(g);
        return true;
    case settings::kStyleListChangedMessage:
        FillStyleList(g);
        return true;
    case kSharedSettingsChangedMessage:
        if (lParam == 0) LoadGrepSharedSettings(*g.settings);
        return true;
    case 32813:
    case 32814:
        return true;
    case kSearchHistoryChangedMessage:
        SaveSearchTextHistory(*g.state, *g.settings);
        NotifyListedWindows(*g.settings, kReloadSearchHistoryMessage);
        return true;
    case kStartFileSearchMessage:
        StartFileSearch(g);
        return true;
    case kStartColumnSearchMessage:
        StartColumnSearch(g);
        return true;
    case GrepProgressMessage:
        OnProgress(g);
        return true;
    case GrepFinishedMessage:
        OnFinished(g);
        return true;
    case kFolderHistoryChangedMessage:
        // An lParam of 1 means the column mode changed, anything else the file mode. The changed
        // mode saves first and the other one then loads the result.
        SaveFolderHistory(*g.state, *g.settings, lParam == 1 ? kColumnSearchMode : kFileSearchMode);
        LoadFolderHistory(*g.state, *g.settings, lParam == 1 ? kFileSearchMode : kColumnSearchMode);
        return true;
    case kFileTypeHistoryChangedMessage:
        SaveFileTypeHistory(*g.state, *g.settings, lParam == 1 ? kColumnSearchMode : kFileSearchMode);
        LoadFileTypeHistory(*g.state, *g.settings, lParam == 1 ? kFileSearchMode : kColumnSearchMode);
        return true;
    default:
        return false;
    }
}

} // namespace grep
