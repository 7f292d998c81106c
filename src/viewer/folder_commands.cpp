/*
 * Connects the main window with the serial-file folders: it makes their manager and window, saves
 * what they report, and opens the files they hand over. Stepping goes through the folders window,
 * which is sent the number of the neighbouring file. At a document's end, a page's own next or
 * previous address comes before the folder's list. Before either step the reading position is
 * passed to the managers, because the opening replaces the document.
 */
#include "viewer/folder_commands.h"

#include "databases/folder_store.h"
#include "databases/folders_window.h"
#include "platform/base/strings.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "text/document_file.h"
#include "viewer/document_switch.h"
#include "viewer/favorite_commands.h"
#include "viewer/private_messages.h"

namespace viewer {
namespace ui = platform::ui;
using namespace databases;

namespace {

constexpr int kFolderSlot = 4;
// Where the window's 13 geometry values live among AppSettings::dialogGeometry.
constexpr size_t kFolderGeometryAt = 31, kFolderGeometryCount = 13, kFolderColumnsFrom = 4;

double Ratio(const MainWindowState& s) {
    const double r = s.scale ? s.scale->deviceToBaseX : 0.0;
    return r > 0 ? r : 1.0;
}

platform::WindowHandle FoldersDialog(const MainWindowState& s) {
    return s.folders ? s.folders->dialog : 0;
}

void OpenSerialFile(MainWindowState& s) {
    FolderManager& m = *s.folders;
    if (s.app->busyFlag) return;
    // Copied, since opening the document may change the manager's hand-over fields.
    const std::u16string path = m.handOverPath, file = m.handOverFile;
    // The file is not a member of an archive: the archive's list no longer steps.
    s.archiveFiles.clear();
    s.archiveOrigins.clear();
    s.archiveIndex = s.archiveCount = 0;
    const int32_t result =
        OpenDocumentHere(s, path, file, {.charSelect = static_cast<int16_t>(m.charSelect)});
    // The window or its state may be gone after the opening, so both are tested before further
    // use. A document opened elsewhere is not finished or recorded as a visit here.
    if (!s.app || !ui::IsWindow(s.window) || result == kOpenedElsewhere) return;
    FinishOpening(s);
    RecordVisit(s);
}

} // namespace

// Runs at the end of CreateFavorites. The pointers given to the manager are borrowed from the main
// window's state, which must outlive their use.
void CreateFolders(MainWindowState& s) {
    s.folders = std::make_unique<FolderManager>();
    FolderManager& f = *s.folders;
    CreateFolderManager(f);
    settings::AppSettings& app = *s.app;
    f.appSettings = s.app.get();
    f.documentFile = s.documentFile.get();
    f.scale[0] = Ratio(s);
    f.scale[1] = s.scale && s.scale->deviceToBaseY > 0 ? s.scale->deviceToBaseY : 1.0;
    // Copies slots 31 to 43: the first four belong to the window, the nine from 35 on to its
    // columns.
    for (size_t i = 0; i < kFolderGeometryCount; ++i)
        f.geometry[i] = app.dialogGeometry[kFolderGeometryAt + i];
    if (f.titleReader) {
        f.titleReader->progress = s.progress.get();
        f.titleReader->pumpMessages = s.documentFile->pumpMessages;
    }
    platform::WindowHandle dialog = 0;
    ShowSerialFoldersWindow(f, s.window, &dialog);
    if (s.modeless) (*s.modeless)[kFolderSlot] = dialog;
    if (dialog && app.sharedSettings.Folder == 1) ui::ShowWindow(dialog, ui::SW_SHOW);
}

void ShowFoldersBySwitch(MainWindowState& s) {
    const bool on = s.app->sharedSettings.Folder != 0;
    if (s.mainMenu)
        ui::CheckMenuItem(s.mainMenu, 40537, ui::MF_BYCOMMAND | (on ? ui::MF_CHECKED : ui::MF_UNCHECKED));
    if (platform::WindowHandle d = FoldersDialog(s)) ui::ShowWindow(d, on ? ui::SW_SHOW : ui::SW_HIDE);
}

// As with the favourites' messages, a missing manager still gives 0, while -1 means the message is
// not one of these.
intptr_t OnFolderMessage(MainWindowState& s, uint32_t msg, uintptr_t, intptr_t) {
    settings::AppSettings& app = *s.app;
    FolderManager* m = s.folders.get();
    switch (msg) {
    case kSaveFolderGroupStateMessage:
        if (!m) return 0;
        app.folderGroups[0] = m->registrationGroupId;
        app.folderGroups[1] = m->displayGroupId;
        app.folderGroups[2] = m->displayOrder;
        settings::SaveFolderGroupState(app, s.window);
        return 0;
    case kOpenSerialFileMessage:
        if (m) OpenSerialFile(s);
        return 0;
    case kSaveFolderGeometryMessage:
        if (!m) return 0;
        // Writes slots 31 to 34 only; column changes come with their own message and are saved
        // separately.
        for (size_t i = 0; i < kFolderColumnsFrom; ++i)
            app.dialogGeometry[kFolderGeometryAt + i] = m->geometry[i];
        settings::SaveFolderDialogGeometry(app, s.window);
        return 0;
    case kSaveFolderColumnsMessage:
        if (!m) return 0;
        for (size_t i = kFolderColumnsFrom; i < kFolderGeometryCount; ++i)
            app.dialogGeometry[kFolderGeometryAt + i] = m->geometry[i];
        settings::SaveFolderColumns(app, s.window);
        return 0;
    case kFoldersWindowShownMessage:
        settings::LoadSharedSettings(app);
        ShowFoldersBySwitch(s);
        return 0;
    // The switch must be cleared before ShowFoldersBySwitch reads it and published before the
    // other windows are notified, as they load it again on receipt.
    case kFolderWindowClosedMessage:
        app.sharedSettings.Folder = 0;
        ShowFoldersBySwitch(s);
        settings::PublishSharedSettings(app);
        settings::SaveFolderShown(app, s.window);
        settings::ActivateWindow(s.window);
        if (!app.sharedSettings.SingleWindow)
            settings::NotifyOtherWindows(app, false, kFoldersWindowShownMessage);
        return 0;
    default:
        return -1;
    }
}

// False means there is no list to step through, with both flags false. File numbers start at 0: of
// 5 files, item 4 has a previous one but no next.
bool SerialFileSteps(const MainWindowState& s, bool& next, bool& previous) {
    next = previous = false;
    const FolderManager* m = s.folders.get();
    if (!m || !m->dialog || m->fileCount < 1) return false;
    next = m->fileItem < m->fileCount - 1;
    previous = m->fileItem > 0;
    return true;
}

// Returns true even when busy or at the end of the list: the step belongs to the folder although
// nothing moves. False only says that there is no list.
bool StepSerialFile(MainWindowState& s, int step) {
    bool next = false, previous = false;
    if (!SerialFileSteps(s, next, previous)) return false;
    if (s.app->busyFlag || (step > 0 ? !next : !previous)) return true;
    FolderManager& m = *s.folders;
    // The position has to reach the managers before the message is sent, since the document may
    // already be another one when SendMessage returns.
    TakeTopPosition(s);
    FollowVisiblePages(s);
    ui::SendMessage(m.dialog, kOpenFolderFileAtMessage, 0, m.fileItem + step);
    return true;
}

// A positive step goes forward, any other back. The serial list is tried only if the page has no
// address of its own in that direction.
void StepPastDocumentEnd(MainWindowState& s, int step) {
    if (!s.app->sharedSettings.NextPrevFunction || settings::IsScrapbookWindow(*s.app)) return;
    const text::DocumentFile& doc = *s.documentFile;
    if (step > 0 ? doc.importerFlag1 : doc.importerFlag2) {
        // The favourites keep how far this page was read before the next one replaces it.
        const std::u16string url(platform::FixedView(step > 0 ? doc.importerText1 : doc.importerText2));
        TakeTopPosition(s);
        FollowVisiblePages(s);
        SendSelf(s, kOpenUrlMessage, 0, reinterpret_cast<intptr_t>(url.c_str()));
        return;
    }
    StepSerialFile(s, step);
}

} // namespace viewer
