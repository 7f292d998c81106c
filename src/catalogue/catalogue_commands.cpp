// The catalogue window's menus, commands and private messages.
#include <algorithm>

#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_archive.h"
#include "catalogue/catalogue_bookshelf.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_key_bindings.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_registry.h"
#include "catalogue/catalogue_window.h"
#include "catalogue/catalogue_writers.h"
#include "frame/style_list.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/catalogue_resources.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"
#include "settings/program_launch.h"

namespace catalogue {

namespace ui = platform::ui;
using namespace resources;

namespace {

CatalogueContext& Ctx(CatalogueWindow& c) {
    return c.data->context;
}

CatalogueListModel& Model(CatalogueWindow& c) {
    return c.data->model;
}

// There is no range test here, and a negative row would turn into a huge index. RowAllows tests
// the range before it calls.
frame::CommandKeyRow& Row(int row) {
    return CatalogueCommandKeyTable()[size_t(row)];
}

// A command whose row says it may not run now does nothing.
bool RowAllows(int row) {
    // A row outside the table counts as allowed, so a command without a row is not blocked here.
    // Inside the table 1 lets the command run, while 0 and the -1 set for the length of an update
    // both refuse it.
    return row < 0 || row >= kCatalogueCommandRows || Row(row).enabled >= 1;
}

// The recent files take consecutive rows from here, in step with their command ids: the third file
// (i = 2) has row 12 and id kCatFirstRecentCommand + 2.
constexpr int kRecentRow = 10;

// SendMessage runs the handler before it returns, so the functions here send WM_CLOSE as their
// last step and do not touch the window's state afterwards.
void SendSelf(CatalogueWindow& c, uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0) {
    ui::SendMessage(c.window, msg, wParam, lParam);
}

// The list's vertical position after an operation that moved it.
void TakeVerticalPosition(CatalogueWindow& c) {
    // The ranges come first because a scroll bar clamps a new position to the range it has at that
    // moment; a position valid for the new list could be cut to the old one.
    UpdateCatalogueScrollRanges(c);
    ui::ScrollInfo info;
    info.mask = ui::SIF_POS;
    info.pos = c.scroll[1];
    ui::SetScrollInfo(c.window, ui::SB_VERT, &info, true);
}

// True means the caller now holds busy and has to finish with EndCatalogueOperation. False leaves
// the flag alone, since it belongs to the operation already running.
bool BeginOperation(CatalogueWindow& c) {
    if (Ctx(c).busy) return false;
    Ctx(c).busy = 1;
    return true;
}

// The way out after a database error, also used when the open itself failed. The database is
// closed and busy is cleared before WM_CLOSE, which is handled inside the call; callers return at
// once.
void FailAndClose(CatalogueWindow& c) {
    CloseCatalogueDatabase(Model(c));
    Ctx(c).busy = 0;
    SendSelf(c, ui::WM_CLOSE, 0, 0);
}

void SendCategoryCounts(CatalogueWindow& c) {
    if (c.category.dialog) ui::SendMessage(c.category.dialog, kCategoryCountsChangedMessage, 0, 0);
}

// Keeps the position of the list being left, so that Navigate can restore it. It has to run before
// the current entry or c.scroll changes; a negative current means there is no entry to keep it in.
void StoreScrollInCurrentEntry(CatalogueWindow& c) {
    CatalogueNavigationHistory& h = c.navigation.history;
    if (h.current >= 0) h.entries[size_t(h.current)].scrollY = c.scroll[1];
}

// The queries of 32848, 32858, 32861 and 32863.
void RunQuery(CatalogueWindow& c, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (Ctx(c).busy) return; // refused while another operation runs
    StoreScrollInCurrentEntry(c);
    CatalogueQueryState& q = c.data->query;
    // The category query gets its condition from the message's two parameters. The other three run
    // on the conditions already in the window's query state.
    if (msg == kCategoryQueryMessage) BuildCategoryPattern(int(wParam), int(lParam), q.categoryParm);
    Ctx(c).busy = 1;
    CatalogueListModel& m = Model(c);
    int rc = OpenCatalogueDatabase(m, c.window);
    if (rc == 0) {
        switch (msg) {
        case kRunNarrowingQueryMessage: rc = QueryCatalogueList(m, c.window, q, -1, false); break;
        case kCategoryQueryMessage: rc = QueryCatalogueByCategory(m, c.window, q, false); break;
        case kRunNewWorksQueryMessage: rc = QueryNewWorks(m, c.window, q, false); break;
        default: rc = QueryAccessRanking(m, c.window, q); break;
        }
    }
    // A failed open lands here as well as a failed query, so neither adds a history entry nor
    // overwrites the saved query state.
    if (rc != 0) {
        FailAndClose(c);
        return;
    }
    RecordCatalogueQuery(c);
    CloseCatalogueDatabase(m);
    // The new result starts at its top left corner. The old position is not lost, as it went into
    // the history entry before the query ran.
    c.scroll[0] = c.scroll[1] = 0;
    InvalidateCatalogueList(c);
    switch (msg) {
    case kRunNarrowingQueryMessage: SaveNarrowingQueryState(Ctx(c), q, c.window); break;
    case kCategoryQueryMessage: SaveCategoryQueryState(Ctx(c), q, c.window); break;
    case kRunNewWorksQueryMessage: SaveNewWorksQueryState(Ctx(c), q, c.window); break;
    default: SaveAccessRankingQueryState(Ctx(c), q, c.window); break;
    }
    EndCatalogueOperation(c);
}

int RunQueryOfKind(CatalogueWindow& c) {
    return RunQueryByKind(Model(c), c.window, c.data->query);
}

// Moves one entry along the history, runs that entry's query again and rebuilds the view the user
// left. It changes current without calling RecordCatalogueQuery, so the step itself is not
// recorded as a new query.
void Navigate(CatalogueWindow& c, bool back) {
    CatalogueNavigationHistory& h = c.navigation.history;
    if (h.current < 0 || Ctx(c).busy) return;
    Ctx(c).busy = 1;
    // With three entries and current at 2, back gives 1 and runs, while forward gives 3, which is
    // past the end: busy is released and the list stays as it is.
    const int target = h.current + (back ? -1 : 1);
    if (target < 0 || target >= int(h.entries.size())) {
        Ctx(c).busy = 0;
        return;
    }
    // This must come before current changes, or the position of the list being left would be
    // written into the target entry.
    StoreScrollInCurrentEntry(c);
    h.current = target;
    const CatalogueNavigationEntry& e = h.entries[size_t(target)];
    CopyEntryToQueryState(e, c.data->query);
    CatalogueListModel& m = Model(c);
    int rc = OpenCatalogueDatabase(m, c.window);
    if (rc == 0) rc = RunQueryOfKind(c);
    if (rc != 0) {
        FailAndClose(c);
        return;
    }
    CloseCatalogueDatabase(m);
    Ctx(c).busy = 0;
    UpdateCatalogueNavigationButtons(h);
    // The query brings back the rows but not which authors were open, so the recorded actions are
    // replayed and the rows laid out again. Only then does the stored scroll position fit the
    // list, and the scroll ranges can be worked out from its final height.
    ReplayExpandActions(e, m);
    RelayoutByExpandState(m);
    c.scroll[1] = e.scrollY;
    UpdateCatalogueScrollRanges(c);
    InvalidateCatalogueList(c);
    settings::ActivateWindow(c.window);
    EndCatalogueOperation(c);
}

void Refresh(CatalogueWindow& c) {
    // A refresh that arrives during another operation is noted in pendingRefresh instead of being
    // dropped.
    if (Ctx(c).busy) {
        c.pendingRefresh = true;
        return;
    }
    CatalogueQueryState& q = c.data->query;
    int rc = 0;
    Ctx(c).busy = 1;
    // A query kind other than 0, 1 or 2 is not run again: rc stays 0, and the rows in the list are
    // just measured for scrolling and drawn again.
    switch (q.categoryQuery) {
    case 0: rc = RequeryCatalogueList(Model(c), c.window, c.scroll, q); break;
    case 1: rc = RequeryCatalogueByCategory(Model(c), c.window, c.scroll, q); break;
    case 2: rc = RequeryNewWorks(Model(c), c.window, c.scroll, q); break;
    default: break;
    }
    if (rc != 0) return; // the requery closed the window
    SendCategoryCounts(c);
    // The requery was given c.scroll and may have moved it, so the scroll bar has to follow.
    TakeVerticalPosition(c);
    InvalidateCatalogueList(c);
    EndCatalogueOperation(c);
}

// Relinks the bookshelf after the works were moved into another folder; false after a failure (closed).
bool RelinkAfterMove(CatalogueWindow& c) {
    CatalogueListModel& m = Model(c);
    // Runs after ApplyDownloadFolderChange, so the folder worked out from the settings is the one
    // the works were moved to.
    int rc = RelinkBookshelf(m, c.window, CurrentDownloadFolder(Ctx(c).settings, Ctx(c)));
    if (rc != 0) {
        FailAndClose(c);
        return false;
    }
    // Sent after the relink has succeeded; the receiving window answers it by reading its folder
    // settings again.
    NotifyOtherCatalogueWindow(Ctx(c), kDownloadFolderMovedMessage);
    return true;
}

// Each step builds on the one before: the face is set, the fonts are rebuilt for the window's dpi,
// their sizes are measured, and the rows are laid out from those sizes.
void ApplyFontChange(CatalogueWindow& c) {
    CatalogueListModel& m = Model(c);
    if (!m.font) return;
    SetCatalogueListFontFace(*m.font, Ctx(c).settings);
    RebuildCatalogueListFonts(*m.font, c.dpiY);
    gfx::HDC dc = ui::GetDC(c.window);
    // Without a window DC the measuring falls back to the memory DC. That one belongs to the
    // model, so only a DC obtained here is released.
    MeasureCatalogueListFonts(m, dc ? dc : m.memoryDc);
    if (dc) ui::ReleaseDC(c.window, dc);
    RelayoutForFontChange(m, c.window, c.scroll);
    TakeVerticalPosition(c);
}

void RunSettings(CatalogueWindow& c) {
    CatalogueContext& ctx = Ctx(c);
    ctx.dialogOpen = 1;
    // The dialog works on a copy. ApplyDownloadFolderChange can then compare it with the settings
    // in force, and a cancelled dialog leaves those untouched.
    CatalogueSettings edited = ctx.settings;
    // Lets kDownloadFolderMovedMessage see that a settings dialog is open and pass new folder
    // settings on to it. The pointer leads to a local variable, so it is cleared as soon as the
    // dialog returns.
    c.editedSettings = &edited;
    const bool ok = RunCatalogueSettingsDialog(c.window, edited, &c.modalDialog);
    c.modalDialog = platform::kNoWindow;
    c.editedSettings = nullptr;
    bool moved = false;
    const int result = ApplyDownloadFolderChange(c.window, ctx, edited, ok, moved);
    ctx.dialogOpen = 0;
    if (result != 0) {
        // When the relink fails the window has already been told to close, so nothing more may be
        // done with it, not even the pending close below.
        if (moved && !RelinkAfterMove(c)) return;
        if (result == 2) ApplyFontChange(c);
        InvalidateCatalogueList(c);
    }
    // A close held over while the dialog was open is carried out now that its local state is no
    // longer in use.
    if (ctx.closePending) SendSelf(c, ui::WM_CLOSE, 0, 4);
}

void RunKeyAssignment(CatalogueWindow& c) {
    CatalogueContext& ctx = Ctx(c);
    ctx.dialogOpen = 1;
    if (RunCatalogueKeyAssignDialog(c.window)) {
        uint32_t error = 0;
        // The other window reloads its keys from this file, so it is told only after the save
        // succeeded. This window does not reload; it just renews the key texts in its menus.
        const int r = SaveCatalogueKeyBindings(ctx.iniPath, error);
        if (r != 0) {
            settings::ShowErrorBox(c.window, u"キーバインドファイルアクセスエラー", r, error);
        } else {
            NotifyOtherCatalogueWindow(ctx, kKeyBindingsChangedMessage);
            SendSelf(c, kRefreshMenuKeyTextsMessage);
            SendSelf(c, kRefreshRecentKeyTextsMessage);
        }
    }
    ctx.dialogOpen = 0;
    if (ctx.closePending) SendSelf(c, ui::WM_CLOSE, 0, 4);
}

void ExitBoth(CatalogueWindow& c) {
    CatalogueContext& ctx = Ctx(c);
    // The handles are read afresh because the other window may have opened or closed since the
    // last look.
    ReadWindowRegistry(ctx);
    const platform::WindowHandle other = IsIndexWindow(ctx) ? ctx.bookshelfWindow : ctx.indexWindow;
    // The second test keeps this window from closing itself here, before the cells are cleared and
    // the other programs are told; its own WM_CLOSE comes last.
    if (other && other != c.window) ui::SendMessage(other, ui::WM_CLOSE, 0, 4);
    ClearCatalogueWindowCells(ctx);
    NotifyCatalogueWindowsClosed(ctx);
    SendSelf(c, ui::WM_CLOSE, 0, 4);
}

void OpenRecent(CatalogueWindow& c, int index) {
    if (index < 0 || index >= databases::kRecentFileCount) return;
    const databases::RecentFileEntry& e = c.recent[size_t(index)];
    if (e.path.empty()) return;
    CatalogueContext& ctx = Ctx(c);
    // The archive is unpacked just to learn whether it holds a text. The extracted names are not
    // used further: the viewer is given the paths stored in the entry.
    if (EndsWithZip(e.openPath)) {
        std::vector<std::u16string> texts;
        UnzipWorkToTemp(e.openPath, texts, CatalogueFolderInUse(ctx));
        if (texts.empty()) {
            // The window stays open: the archive only lacked a text.
            platform::MessageBox(c.window, u"テキストファイルが含まれていません", kProgramName, platform::kMbIconWarning);
            return;
        }
    }
    ClearHandOverFlag(ctx);
    LaunchViewerWithWork(ctx.viewerPath, e.path, e.openPath, e.charSelect, ctx.settings.styleName);
}

void BringOrStart(CatalogueWindow& c, platform::WindowHandle window, const std::function<void()>& start) {
    // A handle from the registry can outlive its window, so a stale one is treated like none and
    // the program is started.
    if (window && ui::IsWindow(window))
        settings::ActivateWindow(window);
    else
        start();
}

void ToggleNavigationBar(CatalogueWindow& c) {
    CatalogueContext& ctx = Ctx(c);
    ctx.settings.navigationBar = ctx.settings.navigationBar ? 0 : 1;
    ui::CheckMenuItem(c.menuBar, kCatNavBarCommand,
                      ui::MF_BYCOMMAND | (ctx.settings.navigationBar ? ui::MF_CHECKED : ui::MF_UNCHECKED));
    // SW_SHOWNOACTIVATE shows the bar without moving the keyboard focus to it.
    if (c.navigation.history.bar)
        ui::ShowWindow(c.navigation.history.bar, ctx.settings.navigationBar ? ui::SW_SHOWNOACTIVATE : ui::SW_HIDE);
    SaveCatalogueNavBarSwitch(ctx, c.window);
    settings::ActivateWindow(c.window);
}

void ShowVersion(CatalogueWindow& c) {
    settings::ShowVersionBox(c.window, kProgramName, u"青空文庫の作品を探して読むためのプログラムです。");
}

void StyleChosen(CatalogueWindow& c) {
    const intptr_t sel = ui::SendMessage(c.styleBox, ui::CB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    const intptr_t n = ui::SendMessage(c.styleBox, ui::CB_GETLBTEXTLEN, uintptr_t(sel), 0);
    // The reported length leaves out the terminating zero: a name of 5 units needs a buffer of 6.
    // An error result of -1 is raised to 0, which still gives room for the terminator.
    std::u16string text(size_t(std::max<intptr_t>(n, 0)) + 1, u'\0');
    ui::SendMessage(c.styleBox, ui::CB_GETLBTEXT, uintptr_t(sel), reinterpret_cast<intptr_t>(text.data()));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    // The setting holds at most 64 units, so a name of 70 is stored as its first 64.
    Ctx(c).settings.styleName = text.substr(0, 64);
    SaveCatalogueStyleName(Ctx(c), c.window);
}

// Handles menu items, buttons and shortcut keys alike. A greyed menu item does not stop a key or
// button, which is why the branches ask RowAllows themselves. A refused command still returns
// true, because it was recognised.
bool OnCommand(CatalogueWindow& c, uint32_t id, uint32_t code) {
    CatalogueContext& ctx = Ctx(c);
    CatalogueListModel& m = Model(c);
    const int row = FindCatalogueCommandRow(uint16_t(id));
    switch (id) {
    case kAuthorsButton:
    case kWorksButton:
        if (!RowAllows(row)) return true;
        if (id == kAuthorsButton)
            ShowAuthorsOnly(m, c.window, c.scroll);
        else
            ShowAllWorks(m, c.window, c.scroll);
        TakeVerticalPosition(c);
        InvalidateCatalogueList(c);
        return true;
    case kCheckAllButton:
    case kUncheckButton:
        if (!RowAllows(row)) return true;
        if (id == kCheckAllButton)
            CheckAllRows(m);
        else
            UncheckAllRows(m);
        InvalidateCatalogueList(c);
        return true;
    case kDownloadButton:
    case kDeleteButton:
    case kReadButton:
        // The order matters: BeginOperation takes the busy flag, so it may run only once the row
        // has allowed the command. Otherwise a refused command would leave the window busy.
        if (!RowAllows(row) || !BeginOperation(c)) return true;
        if (id == kDownloadButton) {
            DownloadCheckedWorks(m, c.window);
        } else if (id == kDeleteButton) {
            // The category counts change only when something was really deleted, but the scroll
            // position is taken over in either case.
            if (DeleteCheckedWorks(m, c.window, c.data->query, c.scroll) > 0) SendCategoryCounts(c);
            TakeVerticalPosition(c);
        } else {
            OpenCheckedWorks(m, c.window);
        }
        InvalidateCatalogueList(c);
        EndCatalogueOperation(c);
        return true;
    case kStyleBox:
        if (code == ui::CBN_SELCHANGE) StyleChosen(c);
        return true;
    case kCatExportCommand:
        WriteCatalogueSettingsExport(ctx, c.window);
        return true;
    case kCatHelpCommand:
        settings::OpenHelpPage(c.window, ctx.helpPath, int(kCatHelpCommand));
        return true;
    case kCatVersionCommand:
        ShowVersion(c);
        return true;
    case kCatExitCommand:
        ExitBoth(c);
        return true;
    // The keyboard scroll commands are turned into scroll bar messages, so keys and bars share one
    // handler and its limits.
    case 40224: SendSelf(c, ui::WM_VSCROLL, ui::SB_PAGEDOWN); return true;
    case 40225: SendSelf(c, ui::WM_VSCROLL, ui::SB_PAGEUP); return true;
    case 40226: SendSelf(c, ui::WM_HSCROLL, ui::SB_LINELEFT); return true;
    case 40227: SendSelf(c, ui::WM_HSCROLL, ui::SB_LINERIGHT); return true;
    case 40228: SendSelf(c, ui::WM_VSCROLL, ui::SB_LINEUP); return true;
    case 40229: SendSelf(c, ui::WM_VSCROLL, ui::SB_LINEDOWN); return true;
    case 40347:
    case 40348:
        SendSelf(c, ui::WM_VSCROLL, id == 40347 ? ui::SB_TOP : ui::SB_BOTTOM);
        SendSelf(c, ui::WM_HSCROLL, ui::SB_LEFT);
        return true;
    case kCatScrapbookCommand:
        if (!RowAllows(row)) return true;
        ReadWindowRegistry(ctx);
        BringOrStart(c, ctx.scrapbookWindow, [&] { LaunchViewerScrapbook(ctx.viewerPath); });
        return true;
    case kCatIndexWindowCommand:
    case kCatBookshelfWindowCommand: {
        if (!RowAllows(row)) return true;
        const bool wantIndex = id == kCatIndexWindowCommand;
        if (wantIndex == IsIndexWindow(ctx)) return true; // the window itself
        ReadWindowRegistry(ctx);
        BringOrStart(c, wantIndex ? ctx.indexWindow : ctx.bookshelfWindow,
                     [&] { StartCatalogueProgram(ctx.programPath, wantIndex ? kIndexMode : kBookshelfMode); });
        return true;
    }
    case kCatGrepWindowCommand:
        if (!RowAllows(row)) return true;
        ReadWindowRegistry(ctx);
        BringOrStart(c, ctx.grepWindow, [&] { LaunchGrepProgram(ctx.grepPath); });
        return true;
    case kCatUpdateCommand:
        if (!RowAllows(row)) return true;
        RunCatalogueUpdateCommand(c);
        return true;
    case kCatCloseCommand:
        SendSelf(c, ui::WM_CLOSE, 0, 0);
        return true;
    case kCatNarrowCommand:
        if (!RowAllows(row) || !c.narrowing.dialog) return true;
        // The dialog handles this message before it becomes visible, since SendMessage waits for
        // it.
        ui::SendMessage(c.narrowing.dialog, kShowNarrowingDialogMessage, 0, 0);
        ui::ShowWindow(c.narrowing.dialog, ui::SW_SHOW);
        return true;
    case kCatSettingsCommand:
        if (RowAllows(row)) RunSettings(c);
        return true;
    case kCatKeysCommand:
        if (RowAllows(row)) RunKeyAssignment(c);
        return true;
    case kCatCategoryCommand:
        if (RowAllows(row) && c.category.dialog) ui::ShowWindow(c.category.dialog, ui::SW_SHOW);
        return true;
    // No RowAllows here: Navigate itself refuses while busy, without a history and at either end
    // of it.
    case kCatBackCommand:
    case kCatForwardCommand:
        Navigate(c, id == kCatBackCommand);
        return true;
    case kCatNavBarCommand:
        if (RowAllows(row)) ToggleNavigationBar(c);
        return true;
    case kCatNewWorksCommand:
        if (RowAllows(row)) SendSelf(c, kRunNewWorksQueryMessage);
        return true;
    case kCatRankingCommand:
        if (RowAllows(row)) SendSelf(c, kRunAccessRankingQueryMessage);
        return true;
    default:
        break;
    }
    // These ids carry the index into the window list: kCatFirstViewerCommand + 3 means entry 3.
    // RebuildCatalogueWindowMenu hands them out in the same way.
    if (id >= kCatFirstViewerCommand && id < kCatFirstViewerCommand + settings::kMaxWindows) {
        BringListedWindowForward(ctx, int(id - kCatFirstViewerCommand));
        return true;
    }
    if (id >= kCatFirstRecentCommand && id < kCatFirstRecentCommand + databases::kRecentFileCount) {
        if (RowAllows(row)) OpenRecent(c, int(id - kCatFirstRecentCommand));
        return true;
    }
    return false;
}

// Keeps the row, which RowAllows consults, and the greyed state of the menu item in agreement.
// menuItem false changes the row alone.
void SetNavigationRow(CatalogueWindow& c, uint16_t command, bool on, bool menuItem) {
    SetCatalogueRowEnabled(FindCatalogueCommandRow(command), on ? 1 : 0);
    if (menuItem && c.menuBar) ui::EnableMenuItem(c.menuBar, command, ui::MF_BYCOMMAND | (on ? ui::MF_ENABLED : ui::MF_GRAYED));
}

constexpr uint16_t kUpdateMenuCommands[] = {kCatUpdateCommand, kCatNarrowCommand, kCatCategoryCommand,
                                           kCatSettingsCommand};
// Commands switched through their rows only during an update; the loops over this list touch no
// menu item.
constexpr uint16_t kUpdateRowCommands[] = {100,   101,   102,   103,   104,   105,  106,  47022,
                                          47023, 47024, 47025, 41203, 47030};

} // namespace

void DisableCatalogueCommandsForUpdate(CatalogueWindow& c) {
    for (uint16_t id : kUpdateMenuCommands) {
        // RowAllows refuses -1 just as it refuses 0, but the value differs from the 0 of a command
        // that is unavailable for other reasons.
        SetCatalogueRowEnabled(FindCatalogueCommandRow(id), -1);
        if (c.menuBar) ui::EnableMenuItem(c.menuBar, id, ui::MF_BYCOMMAND | ui::MF_GRAYED);
    }
    for (uint16_t id : kUpdateRowCommands)
        SetCatalogueRowEnabled(FindCatalogueCommandRow(id), -1);
}

void EnableCatalogueCommandsAfterUpdate(CatalogueWindow& c) {
    for (uint16_t id : kUpdateMenuCommands) {
        SetCatalogueRowEnabled(FindCatalogueCommandRow(id), 1);
        if (c.menuBar) ui::EnableMenuItem(c.menuBar, id, ui::MF_BYCOMMAND | ui::MF_ENABLED);
    }
    for (uint16_t id : kUpdateRowCommands)
        SetCatalogueRowEnabled(FindCatalogueCommandRow(id), 1);
    // The index window has no use of the delete command and the bookshelf none of the download
    // command, so that row is set to 0. It comes after the loops, which set their rows to 1.
    const bool index = IsIndexWindow(Ctx(c));
    SetCatalogueRowEnabled(FindCatalogueCommandRow(index ? kDeleteButton : kDownloadButton), 0);
}

void RunCatalogueUpdateCommand(CatalogueWindow& c) {
    // Tested before anything is disabled; otherwise a refused update would leave the commands shut
    // off, as nothing would send kUpdateFinishedMessage.
    if (Ctx(c).busy) return;
    DisableCatalogueCommandsForUpdate(c);
    const UpdateResult r = RunCatalogueUpdate(*c.data, false);
    // The window is on its way out, so its commands are not enabled again. Any other result goes
    // on to kUpdateFinishedMessage, whether or not the update was completed.
    if (r == UpdateResult::kClosing) return;
    if (r == UpdateResult::kDone) {
        SendCategoryCounts(c);
        RecordCatalogueQuery(c);
        ui::InvalidateRect(c.window, nullptr, false);
    }
    SendSelf(c, kUpdateFinishedMessage);
    EndCatalogueOperation(c);
}

void BuildCatalogueMenus(CatalogueWindow& c) {
    c.menuBar = ui::MenuFromTemplate(CatalogueMainMenuTemplate().items, false);
    c.fileMenu = ui::GetSubMenu(c.menuBar, 0);
    c.searchMenu = ui::GetSubMenu(c.menuBar, 1);
    c.settingsMenu = ui::GetSubMenu(c.menuBar, 2);
    c.recentMenu = ui::CreatePopupMenu();
    ui::InsertMenu(c.fileMenu, 3, ui::MF_BYPOSITION | ui::MF_POPUP, reinterpret_cast<uintptr_t>(c.recentMenu),
                   u"最近使ったファイル(&F)");
    c.windowMenu = ui::CreatePopupMenu();
    // Inserting at position 3 pushes the help menu from 3 to 4, so the lookup of item 4 below
    // works only after this call.
    ui::InsertMenu(c.menuBar, 3, ui::MF_BYPOSITION | ui::MF_POPUP, reinterpret_cast<uintptr_t>(c.windowMenu),
                   u"ウィンドウ(&W)");
    c.helpMenu = ui::GetSubMenu(c.menuBar, 4);
    // Both popups are filled before SetMenu, so the bar is complete when the window first shows
    // it.
    RebuildCatalogueWindowMenu(c);
    RebuildCatalogueRecentMenu(c);
    ui::SetMenu(c.window, c.menuBar);
}

void RebuildCatalogueWindowMenu(CatalogueWindow& c) {
    if (!c.windowMenu) return;
    // Deleting item 0 moves the rest up, so the same position is removed until the menu is empty.
    // The popup itself stays, and c.windowMenu remains valid.
    while (ui::GetMenuItemCount(c.windowMenu) > 0)
        ui::DeleteMenu(c.windowMenu, 0, ui::MF_BYPOSITION);
    const CatalogueContext& ctx = Ctx(c);
    const bool index = IsIndexWindow(ctx);
    struct Item {
        uint16_t id;
        const char16_t* text;
        bool checked;
    };
    const Item items[] = {{kCatIndexWindowCommand, u"インデックス(&X)", index},
                          {kCatBookshelfWindowCommand, u"本棚(&B)", !index},
                          {kCatGrepWindowCommand, u"Grep(&G)", false},
                          {kCatScrapbookCommand, u"スクラップブック(&S)", false}};
    for (const Item& it : items) {
        const int row = FindCatalogueCommandRow(it.id);
        ui::AppendMenu(c.windowMenu, ui::MF_STRING | (it.checked ? ui::MF_CHECKED : 0), it.id,
                       frame::FormatCommandMenuText(Row(row), it.text));
    }
    if (ctx.windowCount > 0) {
        ui::AppendMenu(c.windowMenu, ui::MF_SEPARATOR, 0, u"");
        // The second limit keeps the ids inside the range that OnCommand recognises as listed
        // windows, even if the count were larger.
        for (int i = 0; i < ctx.windowCount && i < settings::kMaxWindows; ++i) {
            std::u16string title(platform::FixedView(ctx.windowList[size_t(i)].title));
            if (title.empty()) title = u"(空白)";
            ui::AppendMenu(c.windowMenu, ui::MF_STRING, kCatFirstViewerCommand + uint32_t(i), title);
        }
    }
    // A changed menu bar is not redrawn by itself. There may be no window yet when the menus are
    // first built.
    if (c.window) ui::DrawMenuBar(c.window);
}

void RebuildCatalogueRecentMenu(CatalogueWindow& c) {
    if (!c.recentMenu) return;
    while (ui::GetMenuItemCount(c.recentMenu) > 0)
        ui::DeleteMenu(c.recentMenu, 0, ui::MF_BYPOSITION);
    // All recent rows are switched off before the list is read, so a shortcut key for a slot that
    // is now empty is refused.
    for (int i = 0; i < databases::kRecentFileCount; ++i)
        SetCatalogueRowEnabled(kRecentRow + i, 0);
    c.recent = {};
    databases::LoadRecentFiles(c.history, c.window, Ctx(c).historyDatabasePath, c.recent);
    int filled = 0;
    for (int i = 0; i < databases::kRecentFileCount; ++i) {
        const databases::RecentFileEntry& e = c.recent[size_t(i)];
        // The first empty path ends the list, so entries must stand without gaps. With three
        // files, rows 10 to 12 are switched on and the rest stay at 0.
        if (e.path.empty()) break;
        SetCatalogueRowEnabled(kRecentRow + i, 1);
        ui::AppendMenu(c.recentMenu, ui::MF_STRING, kCatFirstRecentCommand + uint32_t(i),
                       frame::FormatCommandMenuText(Row(kRecentRow + i), e.menuText));
        ++filled;
    }
    // The placeholder borrows the first recent id. It is greyed and its row is 0, so neither the
    // mouse nor a key can start anything through it.
    if (filled == 0) ui::AppendMenu(c.recentMenu, ui::MF_GRAYED, kCatFirstRecentCommand, u"（なし）");
}

void RefreshCatalogueMenuKeyTexts(CatalogueWindow& c) {
    // The numbers are positions in the command key table, grouped by the menu that shows them. A
    // change in the table's order has to be repeated here and in kRecentRow.
    const std::pair<ui::MenuHandle, std::vector<int>> groups[] = {
        {c.fileMenu, {8, 9, 20}},       {c.searchMenu, {21, 37, 38, 39}}, {c.settingsMenu, {40, 22, 23, 24}},
        {c.windowMenu, {25, 26, 27}}, {c.helpMenu, {28, 29}}};
    for (const auto& [menu, rows] : groups)
        if (menu)
            for (int r : rows)
                frame::SetMenuItemKeyText(menu, Row(r));
}

void RefreshCatalogueRecentKeyTexts(CatalogueWindow& c) {
    if (!c.recentMenu) return;
    // Rows at 0 have no item of their own in the menu, so they are passed over.
    for (int i = 0; i < databases::kRecentFileCount; ++i)
        if (Row(kRecentRow + i).enabled != 0) frame::SetMenuItemKeyText(c.recentMenu, Row(kRecentRow + i));
}

void FillCatalogueStyleBox(CatalogueWindow& c) {
    frame::FillStyleComboBox(c.styleBox, c.window, Ctx(c).iniPath, Ctx(c).settings.styleName);
}

// Returns true when the message was dealt with here, with a result of 0; false leaves it to the
// caller.
bool HandleCatalogueCommandMessage(CatalogueWindow& c, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                                   intptr_t* result) {
    *result = 0;
    CatalogueContext& ctx = Ctx(c);
    switch (msg) {
    case ui::WM_COMMAND:
        return OnCommand(c, ui::LoWord(wParam), ui::HiWord(wParam));
    case kWindowListChangedMessage:
    case kWindowLeftMessage:
        // The menu is built from the window list in the context, so the list is read again first.
        ReadWindowRegistry(ctx);
        RebuildCatalogueWindowMenu(c);
        if (msg == kWindowLeftMessage) SendSelf(c, kRebuildRecentFilesMenuMessage);
        return true;
    case kStyleListChangedMessage:
        FillCatalogueStyleBox(c);
        return true;
    case kRebuildRecentFilesMenuMessage:
        RebuildCatalogueRecentMenu(c);
        return true;
    case kKeyBindingsChangedMessage:
        LoadCatalogueKeysOrBuiltIn(ctx.iniPath, c.window);
        SendSelf(c, kRefreshMenuKeyTextsMessage);
        SendSelf(c, kRefreshRecentKeyTextsMessage);
        return true;
    case kRefreshMenuKeyTextsMessage:
        RefreshCatalogueMenuKeyTexts(c);
        return true;
    case kRefreshRecentKeyTextsMessage:
        RefreshCatalogueRecentKeyTexts(c);
        return true;
    case kNavigationUpdateOnMessage:
    case kNavigationUpdateOffMessage:
        SetNavigationRow(c, kCatUpdateCommand, msg == kNavigationUpdateOnMessage, false);
        if (c.menuBar)
            ui::EnableMenuItem(c.menuBar, kCatUpdateCommand,
                               ui::MF_BYCOMMAND | (msg == kNavigationUpdateOnMessage ? ui::MF_ENABLED : ui::MF_GRAYED));
        return true;
    case kNavigationBackOnMessage:
    case kNavigationBackOffMessage:
        SetNavigationRow(c, kCatBackCommand, msg == kNavigationBackOnMessage, true);
        return true;
    case kNavigationForwardOnMessage:
    case kNavigationForwardOffMessage:
        SetNavigationRow(c, kCatForwardCommand, msg == kNavigationForwardOnMessage, true);
        return true;
    case kNavigationBarMovedMessage:
        // The coordinate passes through a signed type so that a bar left of the main screen keeps
        // its sign: -8 arrives as a huge unsigned value and becomes -8 again.
        ctx.settings.navigationBarPosX = int32_t(intptr_t(wParam));
        ctx.settings.navigationBarPosY = int32_t(lParam);
        SaveCatalogueNavBarPosition(ctx, c.window);
        settings::ActivateWindow(c.window);
        return true;
    case kRunNarrowingQueryMessage:
    case kCategoryQueryMessage:
    case kRunNewWorksQueryMessage:
    case kRunAccessRankingQueryMessage:
        RunQuery(c, msg, wParam, lParam);
        return true;
    case kRefreshCatalogueListMessage:
        Refresh(c);
        return true;
    case kRepaintCatalogueMessage:
        // While an operation runs the rows may be half changed, so the repaint is noted for later
        // instead of drawn now.
        if (ctx.busy)
            c.pendingRepaint = true;
        else
            InvalidateCatalogueList(c);
        return true;
    case kDownloadFolderMovedMessage:
        ReloadFolderSettings(ctx);
        // An open settings dialog holds its own copy and would keep showing the old folder. The
        // pointer is good for the length of the call, as SendMessage waits for the dialog.
        if (c.editedSettings && c.modalDialog)
            ui::SendMessage(c.modalDialog, kFolderSettingsChangedMessage, 0, reinterpret_cast<intptr_t>(&ctx.settings));
        return true;
    case kCategoryDialogMovedMessage:
        ctx.settings.categoryDlgPosX = int32_t(intptr_t(wParam));
        ctx.settings.categoryDlgPosY = int32_t(lParam);
        SaveCatalogueCategoryDialogPosition(ctx, c.window);
        return true;
    case kExpandStateChangedMessage:
        // Adds the opened or closed author to the history, from which Navigate replays it when the
        // user returns to this list.
        AppendExpandAction(c.navigation.history, int16_t(wParam), int32_t(lParam));
        return true;
    case kUpdateFinishedMessage:
        EnableCatalogueCommandsAfterUpdate(c);
        return true;
    default:
        return false;
    }
}

} // namespace catalogue
