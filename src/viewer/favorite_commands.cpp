// The main window's side of the favourites and the access history: the manager made with the window,
// its messages, the synchronisation after every layout and page change, the access-history command and
// the trimming of the history at close.
#include "viewer/favorite_commands.h"

#include "databases/access_history_dialog.h"
#include "databases/favorites_window.h"
#include "databases/folder_store.h"
#include "databases/history_keep.h"
#include "databases/tool_window_support.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/work_folder.h"
#include "text/text_position.h"
#include "viewer/favorite_links.h"
#include "viewer/folder_commands.h"
#include "viewer/private_messages.h"

namespace viewer {
namespace ui = platform::ui;
using namespace databases;

namespace {

// The favourites window keeps its position and growth in slots 16 to 19, so its column values
// begin right behind them at 20. The numbers must fit the stored settings: a shifted start would
// read another window's values.
constexpr size_t kAccessGeometryAt = 4, kFavoriteGeometryAt = 16, kFavoriteColumnsAt = 20;
constexpr int kFavoriteSlot = 3;

// Gives 0 both without a manager and for a manager whose window was not made, so callers need a
// single test.
platform::WindowHandle FavoritesDialog(const MainWindowState& s) {
    return s.favorites ? s.favorites->dialog : 0;
}

// The command sits in the main menu and in the context popup; a menu that does not exist yet is
// skipped.
void CheckFavoriteItem(MainWindowState& s, bool on) {
    const uint32_t check = ui::MF_BYCOMMAND | (on ? ui::MF_CHECKED : ui::MF_UNCHECKED);
    for (ui::MenuHandle m : {s.mainMenu, s.contextPopup})
        if (m) ui::CheckMenuItem(m, 40448, check);
}

// The device-to-base ratio column widths are scaled by (1 before the screen is known).
double Ratio(const MainWindowState& s, bool x) {
    // A missing scale yields 0.0 here and so takes the same way out as a stored ratio of zero or
    // less: the result is 1.0, and no caller scales by zero.
    const double r = !s.scale ? 0.0 : x ? s.scale->deviceToBaseX : s.scale->deviceToBaseY;
    return r > 0 ? r : 1.0;
}

// The cast to int16_t brings the sign back: a half of 0xFFF6 becomes -10, where the unsigned value
// would be 65526. Coordinates can be negative, for instance on a screen left of the main one.
int16_t SignedHalf(uint32_t v, bool high) {
    return static_cast<int16_t>(high ? (v >> 16) & 0xFFFF : v & 0xFFFF);
}

// The favourite's path among the unpacked files (its folder may have taken a suffix), else the first.
size_t RequestedFileIndex(const FavoritesManager& m) {
    for (size_t i = 0; i < m.requestFiles.size(); ++i)
        if (settings::UsualWorkPath(m.requestFiles[i]) == m.requestPath) return i;
    return 0;
}

void OpenFavorite(MainWindowState& s) {
    FavoritesManager& m = *s.favorites;
    // While the program is busy the request is dropped, not queued; nothing has been taken from
    // the manager at this point.
    if (s.app->busyFlag) return;
    // Copies, so that both paths stay as they are even if the opening leads to a new request in
    // the manager.
    const std::u16string path = m.requestPath, openPath = m.requestOpenPath;
    if (settings::ClassifyPath(path) == settings::kPathAddress) {
        // The message handler is called directly with the text's pointer as an integer, so this
        // local string stays alive for the whole call.
        std::u16string address = path;
        OnOpenUrlMessage(s, reinterpret_cast<intptr_t>(address.c_str()));
        return;
    }
    std::vector<std::u16string> files = std::move(m.requestFiles);
    m.requestFiles.clear();
    const size_t index = RequestedFileIndex(m);
    const std::u16string shown = files.empty() ? path : files[std::min(index, files.size() - 1)];
    s.archiveFiles = std::move(files);
    s.archiveIndex = s.archiveFiles.empty() ? 0 : static_cast<int>(std::min(index, s.archiveFiles.size() - 1));
    OpenDocumentHere(s, shown, openPath);
}

} // namespace

// Needs the settings, the document file and the text store in place, since their pointers go into
// the manager before the window is made. The folders come last and are made even when no
// favourites window appeared.
void CreateFavorites(MainWindowState& s) {
    s.favorites = std::make_unique<FavoritesManager>();
    FavoritesManager& m = *s.favorites;
    CreateFavoritesManager(m);
    // Borrowed pointers: the main window's state stays the owner. SyncFavorites sets the text
    // store again, so a replaced store reaches the manager there.
    m.appSettings = s.app.get();
    m.document = s.documentFile.get();
    m.textStore = s.textStore.get();
    // Hands the database side a way to start viewers. The lambda captures nothing and therefore
    // does not depend on how long this window's state lives.
    SetViewerStarter([](std::u16string_view program, std::u16string_view document, std::u16string_view extra,
                        int16_t window, int16_t charSelect) {
        StartViewerWindow(program, document, extra, window, charSelect);
    });
    // Starts at 0, so if no window is made the modeless slot holds 0 and the showing below is
    // skipped.
    platform::WindowHandle dialog = 0;
    ShowFavoritesWindow(m, s.window, Ratio(s, true), Ratio(s, false),
                        &dialog);
    if (s.modeless) (*s.modeless)[kFavoriteSlot] = dialog;
    if (dialog && s.app->sharedSettings.Favorite == 1) ui::ShowWindow(dialog, ui::SW_SHOW);

    CreateFolders(s);
}

// A second call does nothing, as the pointer is empty by then. The slot is zeroed so that no
// handle of a destroyed window stays in the modeless list. The folders' manager is not touched.
void DestroyFavorites(MainWindowState& s) {
    if (!s.favorites) return;
    DestroyFavoritesManager(*s.favorites);
    if (s.modeless) (*s.modeless)[kFavoriteSlot] = 0;
    s.favorites.reset();
}

// Does nothing for a scrapbook window or before the manager exists; in both cases the folders are
// not synchronised either.
void SyncFavorites(MainWindowState& s) {
    if (!s.favorites || settings::IsScrapbookWindow(*s.app)) return;
    s.favorites->textStore = s.textStore.get();
    SyncFavoritesWithDocument(*s.favorites, s.window, pageview::StoredPosition(s.view.topPosition),
                              pageview::StoredPosition(s.view.endPosition), -1, {});
    // Size and positions are read from the favourites manager after its own synchronisation. With
    // the two calls swapped, the folders could receive the values of the previous state.
    if (s.folders)
        SyncFoldersWithDocument(*s.folders, s.window, s.favorites->buffSize, s.favorites->buffPositionA,
                                s.favorites->buffPositionB);
}

// The light counterpart of SyncFavorites: it stores the two positions without looking the document
// up again. They are written before the messages are posted, so the windows find the new values
// when they handle them, and a page turn does not wait for their redraw.
void FollowVisiblePages(MainWindowState& s) {
    if (!s.favorites || settings::IsScrapbookWindow(*s.app)) return;
    s.favorites->buffPositionA = pageview::StoredPosition(s.view.topPosition);
    s.favorites->buffPositionB = pageview::StoredPosition(s.view.endPosition);
    if (platform::WindowHandle d = FavoritesDialog(s)) ui::PostMessage(d, kUpdateFavoritePercentMessage, 0, 0);
    if (s.folders) {
        s.folders->buffPositionA = s.favorites->buffPositionA;
        s.folders->buffPositionB = s.favorites->buffPositionB;
        if (s.folders->dialog) ui::PostMessage(s.folders->dialog, kUpdateReadPercentMessage, 0, 0);
    }
}

// Only reads the switch; callers set or load it first. The menu check is updated even when there
// is no window to show or hide.
void ShowFavoritesBySwitch(MainWindowState& s) {
    const bool on = s.app->sharedSettings.Favorite != 0;
    CheckFavoriteItem(s, on);
    if (platform::WindowHandle d = FavoritesDialog(s)) ui::ShowWindow(d, on ? ui::SW_SHOW : ui::SW_HIDE);
}

// Messages that need a missing manager still return 0, so they count as handled; -1 tells the
// caller that the message belongs to someone else.
intptr_t OnFavoriteMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    FavoritesManager* m = s.favorites.get();
    switch (msg) {
    case kSaveAccessLogGeometryMessage:
        // Each parameter carries two signed 16-bit values, low half first. A wParam of 0x00640032
        // puts 50 into slot 4 and 100 into slot 5; lParam fills slots 6 and 7 in the same way.
        app.dialogGeometry[kAccessGeometryAt] = SignedHalf(static_cast<uint32_t>(wParam), false);
        app.dialogGeometry[kAccessGeometryAt + 1] = SignedHalf(static_cast<uint32_t>(wParam), true);
        app.dialogGeometry[kAccessGeometryAt + 2] = SignedHalf(static_cast<uint32_t>(lParam), false);
        app.dialogGeometry[kAccessGeometryAt + 3] = SignedHalf(static_cast<uint32_t>(lParam), true);
        settings::SaveAccessLogDialogGeometry(app, s.window);
        return 0;
    case kSaveFavoriteGroupStateMessage:
        if (!m) return 0;
        app.favoriteGroups[0] = m->registerGroupId;
        app.favoriteGroups[1] = m->displayGroupId;
        app.favoriteGroups[2] = m->displayOrder;
        settings::SaveFavoriteGroupState(app, s.window);
        return 0;
    case kRefreshFavoriteLinksMessage:
        // Opening returns 0 on success. Only then are the links rebuilt and the database closed,
        // so a failed opening is neither used nor closed.
        if (m && OpenFavoritesDatabase(*m, s.window, settings::Text(app.favoriteDbPath)) == 0) {
            RefreshFavoriteLinks(*s.pageView, s.window, *m);
            CloseFavoritesDatabase(*m);
        }
        return 0;
    case kOpenFavoriteMessage:
        if (m) OpenFavorite(s);
        return 0;
    case kUpdateFavoritePositionMessage:
        // Nothing is stored for a document that is neither a favourite nor a link entry. If both
        // flags are set, the link entry's position is the one written.
        if (m && (m->isFavorite || m->isLinkEntry) &&
            OpenFavoritesDatabase(*m, s.window, settings::Text(app.favoriteDbPath)) == 0) {
            if (m->isLinkEntry) UpdateFavoriteLinkPosition(*m, s.window);
            else UpdateFavoriteProgress(*m, s.window);
            CloseFavoritesDatabase(*m);
        }
        return 0;
    case kSaveFavoriteGeometryMessage:
        if (!m) return 0;
        app.dialogGeometry[kFavoriteGeometryAt] = m->dialogPosX;
        app.dialogGeometry[kFavoriteGeometryAt + 1] = m->dialogPosY;
        app.dialogGeometry[kFavoriteGeometryAt + 2] = m->dialogGrowX;
        app.dialogGeometry[kFavoriteGeometryAt + 3] = m->dialogGrowY;
        settings::SaveFavoriteDialogGeometry(app, s.window);
        return 0;
    case kSaveFavoriteColumnsMessage:
        if (!m) return 0;
        // The link list's widths follow directly behind the favourites' columns, so a change of
        // kFavoriteColumns also moves where they are stored.
        for (int i = 0; i < kFavoriteColumns; ++i)
            app.dialogGeometry[kFavoriteColumnsAt + i] = m->favoriteColumnDeltas[i];
        for (int i = 0; i < kFavoriteLinkColumns; ++i)
            app.dialogGeometry[kFavoriteColumnsAt + kFavoriteColumns + i] = m->linkColumnDeltas[i];
        settings::SaveFavoriteColumns(app, s.window);
        return 0;
    case kUpdateFolderPositionMessage:
        if (s.folders && s.folders->fileFound &&
            OpenFolderDatabase(*s.folders, s.window, s.folders->databasePath) == 0) {
            UpdateFolderFilePosition(*s.folders, s.window);
            CloseFolderDatabase(*s.folders);
        }
        return 0;
    // The notice sent by another window's close case below. The switch is reloaded from the shared
    // settings first, because ShowFavoritesBySwitch goes by this window's copy.
    case kFavoriteShownChangedMessage:
        settings::LoadSharedSettings(app);
        ShowFavoritesBySwitch(s);
        return 0;
    // The order matters: the switch is cleared before ShowFavoritesBySwitch reads it, and
    // published before the other windows are told, since they reload the shared settings on that
    // message. In single-window mode nobody is notified.
    case kFavoriteWindowClosedMessage:
        app.sharedSettings.Favorite = 0;
        ShowFavoritesBySwitch(s);
        settings::PublishSharedSettings(app);
        settings::SaveFavoriteShown(app, s.window);
        settings::ActivateWindow(s.window);
        if (!app.sharedSettings.SingleWindow) settings::NotifyOtherWindows(app, false, kFavoriteShownChangedMessage);
        return 0;
    default:
        return -1;
    }
}

// The last argument packs two numbers between hyphens: charSelect 1 and windowNumber 3 give
// "-1-3-". An empty extra path is still passed as an argument, which keeps the packed one in
// fourth place.
void StartViewerWindow(std::u16string_view program, std::u16string_view document, std::u16string_view extraPath,
                       int16_t windowNumber, int16_t charSelect) {
    std::vector<std::u16string> argv{std::u16string(program), std::u16string(document), std::u16string(extraPath),
                                     u"-" + platform::ToU16(charSelect) + u"-" + platform::ToU16(windowNumber) + u"-"};
    platform::StartProcess(argv);
}

// Fills a request from the settings, lets the dialog work on it and then acts on the result:
// changed columns are saved first, and a document is opened here only if the dialog returned true.
void RunAccessHistoryCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    AccessHistoryRequest request;
    request.programPath = settings::Text(app.programPath);
    request.databasePath = settings::Text(app.historyDbPath);
    request.currentPath = settings::Text(app.documentPath);
    request.openHere = app.sharedSettings.SingleWindow != 0 && !settings::IsScrapbookWindow(app);
    request.order = app.windowSettings.LogSequence;
    if (s.scale) {
        request.scale[0] = Ratio(s, true);
        request.scale[1] = Ratio(s, false);
    }
    for (size_t i = 0; i < request.geometry.size(); ++i)
        request.geometry[i] = app.dialogGeometry[kAccessGeometryAt + i];
    request.mainWindow = s.window;
    const bool empty = request.currentPath.empty();
    AccessHistoryResult result;
    const bool openHere = ShowAccessHistoryDialog(s.window, request, result);
    bool columnsChanged = false;
    // Only values from index 4 on are compared, the column part. The first four are the position
    // and size, which arrive through kSaveAccessLogGeometryMessage.
    for (size_t i = 4; i < result.geometry.size(); ++i)
        columnsChanged = columnsChanged || result.geometry[i] != app.dialogGeometry[kAccessGeometryAt + i];
    if (columnsChanged) {
        for (size_t i = 4; i < result.geometry.size(); ++i)
            app.dialogGeometry[kAccessGeometryAt + i] = result.geometry[i];
        settings::SaveAccessLogColumns(app, s.window);
    }
    // The main window may have been destroyed while the dialog was up. The columns are already
    // saved; everything after this point needs the window.
    if (!ui::IsWindow(s.window)) return;
    if (result.currentDeleted && s.pageView) s.pageView->bookmarksChanged = 1;
    if (!openHere) {
        // A window without a document whose entries went to new viewers has nothing left to show.
        if (empty && result.opened && !request.openHere && !settings::IsScrapbookWindow(app))
            SendSelf(s, ui::WM_CLOSE, 0, kCloseByUser);
        return;
    }
    s.archiveFiles = std::move(result.files);
    s.archiveIndex = 0;
    // The first unpacked file is shown if the result brought a list, otherwise the chosen path
    // itself. The archive list is replaced in both cases, so an old one cannot be stepped through.
    const std::u16string shown = s.archiveFiles.empty() ? result.path : s.archiveFiles.front();
    OpenDocumentHere(s, shown, result.openPath);
}

// Call this while the favourites manager still exists: after DestroyFavorites no keep scope can be
// built, and the trimming receives a null pointer for it.
void TrimHistoryAtClose(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    const settings::SharedSettings& shared = app.sharedSettings;
    if (!shared.AutoRemoveF || !s.historyStore) return;
    // Owned here until the function ends, because the trimming gets only a raw pointer. It stays
    // empty when sparing is switched off.
    std::unique_ptr<HistoryKeepScope> keep;
    if (shared.AutoRemoveFavoriteF && s.favorites) keep = MakeRegisteredKeepScope(*s.favorites, s.folders.get(), s.window);
    TrimAccessHistory(*s.historyStore, s.window, settings::Text(app.historyDbPath), shared.AutoRemoveCount,
                      shared.AutoRemoveFavoriteF != 0, keep.get());
}

} // namespace viewer
