/*
 * Keeps a window's folder state and reaches Folder.db in two ways. The open and close calls
 * bracket work on the manager's own connection under the named mutex; the position store runs on
 * that connection, and the registered-file lookup on a statement prepared beforehand. Following
 * the shown document instead uses a short-lived connection of its own, so it can run while the
 * mutex is held elsewhere. It fills the found flags and positions that its closing window messages
 * and a later position store read.
 */
#include "databases/folder_store.h"

#include <sqlite3.h>

#include <algorithm>

#include "databases/sqlite_steps.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/paths.h"
#include "text/document_file.h"

namespace databases {

namespace {

constexpr char kCreateFolders[] = "CREATE TABLE IF NOT EXISTS folderTable (path TEXT PRIMARY KEY NOT NULL,lastDate "
                                  "INTEGER,lastTime INTEGER,title TEXT,author TEXT,updateCount INTEGER,groupId "
                                  "INTEGER)";
// Insertion order is the serial order: readers sort by id, and no serial number is stored. Nothing
// makes a folder and file name pair unique, so the lookups step through whatever rows match.
constexpr char kCreateFiles[] =
    "CREATE TABLE IF NOT EXISTS folderSubTable (id INTEGER PRIMARY KEY AUTOINCREMENT,path TEXT NOT NULL,rootPath "
    "TEXT NOT NULL,title TEXT,updateCount INTEGER,charSelect INTEGER,buffSize INTEGER,buffPositionA "
    "INTEGER,buffPositionB INTEGER)";
constexpr char kCreateGroups[] =
    "CREATE TABLE IF NOT EXISTS groupTable (groupId INTEGER PRIMARY KEY AUTOINCREMENT,groupDesc TEXT)";
constexpr char16_t kFindFile[] = u"SELECT title FROM folderSubTable WHERE rootPath = ? AND path = ?";
constexpr char16_t kFindFolder[] = u"SELECT title, author FROM folderTable WHERE path = ?";
// Parameters 1 to 3 are the numbers, 4 the folder and 5 the file name; UpdateFolderFilePosition
// binds them by these positions.
constexpr char16_t kUpdatePosition[] = u"UPDATE folderSubTable SET buffSize = ?, buffPositionA = ?, buffPositionB = "
                                       u"? WHERE rootPath = ? AND path = ? ;";

std::u16string Cut(std::u16string_view t) {
    return std::u16string(t.substr(0, std::min(t.size(), kStoredTextUnits)));
}

void Split(std::u16string_view path, std::u16string& folder, std::u16string& name) {
    settings::SplitFolderAndName(path, folder, name);
}

// SendMessage returns after the window has handled the message, so the caller's sends take effect
// in the order written. With no window the message is dropped.
void Send(const FolderManager& m, uint32_t msg, intptr_t lParam = 0) {
    if (m.dialog && platform::ui::IsWindow(m.dialog)) platform::ui::SendMessage(m.dialog, msg, 0, lParam);
}

} // namespace

void CreateFolderManager(FolderManager& m) {
    m.dialog = 0;
    m.foldMutex = platform::NamedMutex::Open(kFoldersMutexName);
    m.locked = false;
    m.titleStore = std::make_unique<text::TextStore>();
    text::InitTextStore(*m.titleStore);
    m.titleReader = std::make_unique<text::TitleReader>();
    text::InitTitleReader(*m.titleReader);
    // The reader keeps a plain pointer into the store, so the store has to outlive it;
    // DestroyFolderManager therefore drops the reader first.
    m.titleReader->reader.store = m.titleStore.get();
}

void DestroyFolderManager(FolderManager& m) {
    if (m.titleReader) {
        m.titleReader->conversionMutex.reset();
        m.titleReader.reset();
    }
    if (m.titleStore) text::DestroyTextStore(m.titleStore);
    if (m.dialog && platform::ui::IsWindow(m.dialog)) platform::ui::DestroyWindow(m.dialog);
    m.dialog = 0;
    CloseFolderDatabase(m);
    // The mutex goes last because CloseFolderDatabase above still works through it.
    m.foldMutex.reset();
}

namespace {

LockedConnection Connection(FolderManager& m) {
    return {m.foldMutex, m.locked, m.db, m.stmt, m.lookupStmt};
}

} // namespace

int OpenFolderDatabase(FolderManager& m, platform::WindowHandle owner, std::u16string_view path) {
    const TableCreation tables[] = {{kCreateFolders, 14084}, {kCreateFiles, 14085}, {kCreateGroups, 14104}};
    // Only this result and the UPDATE's land in rc. The ALTER is merely compared: on a file that
    // already has the column it fails, the && chain stops there, and rc stays SQLITE_OK.
    int rc = OpenLockedConnection(Connection(m), kFoldersMutexName, path, owner, 14083, tables);
    // An older file lacks the folders' group: it is added with every folder in group 1.
    if (rc == SQLITE_OK && ExecSql(m.db, "ALTER TABLE folderTable ADD COLUMN groupId INTEGER") == SQLITE_OK &&
        (rc = ExecSql(m.db, "UPDATE folderTable SET groupId = 1 ;")) != SQLITE_OK)
        ReportStep(owner, DatabaseErrorText(m.db), 14163, rc);
    // Covers a failed UPDATE after a successful open, when the mutex and connection are still
    // held.
    if (rc != SQLITE_OK && m.locked) CloseFolderDatabase(m);
    return rc;
}

int CloseFolderDatabase(FolderManager& m) {
    return CloseLockedConnection(Connection(m));
}

int EnsureDefaultFolderGroup(FolderManager& m, platform::WindowHandle owner) {
    return InsertDefaultGroup(m.db, m.stmt, owner, 14154);
}

void SyncFoldersWithDocument(FolderManager& m, platform::WindowHandle owner, int32_t documentEnd, int32_t top,
                             int32_t below) {
    const std::u16string_view path =
        m.appSettings ? settings::Text(m.appSettings->documentPath) : std::u16string_view();
    // Without a path nothing changes, neither the stored positions nor the window.
    if (path.empty()) return;
    m.folderFound = m.fileFound = false;
    m.buffSize = documentEnd;
    m.buffPositionA = top;
    m.buffPositionB = below;
    bool folderChanged = false;
    if (settings::ClassifyPath(path) != settings::kPathOther) {
        m.folder.clear();
        m.fileName.clear();
        m.title.clear();
        m.author.clear();
    } else {
        std::u16string folder, name;
        Split(path, folder, name);
        // Compared before m.folder is overwritten; the result later decides whether the file list
        // must be refilled.
        folderChanged = folder != m.folder;
        m.folder = Cut(folder);
        m.fileName = Cut(name);
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        int rc = OpenDatabaseFile(m.databasePath, &db);
        auto fail = [&](std::u16string_view text, int place) { ReportStep(owner, text, place, rc); };
        if (rc != SQLITE_OK) {
            fail(u"SQLite3 open error", 14076);
        } else if ((rc = PrepareStatement(db, kFindFile, &st)) != SQLITE_OK) {
            fail(u"SQLite3 prepare error", 14077);
        } else if ((rc = BindTextValue(st, 1, m.folder)) != SQLITE_OK) {
            fail(u"SQLite3 bind 1 error", 14078);
        } else if ((rc = BindTextValue(st, 2, m.fileName)) != SQLITE_OK) {
            fail(u"SQLite3 bind 2 error", 14079);
        } else {
            // The loop ends on a row's absence and on an error alike; SQLite hands a step's error
            // back from the finalize that follows.
            while (sqlite3_step(st) == SQLITE_ROW)
                m.fileFound = true;
            if ((rc = FinalizeStatement(st)) != SQLITE_OK) {
                fail(u"SQLite3 finalize error", 14080);
            } else if ((rc = PrepareStatement(db, kFindFolder, &st)) != SQLITE_OK) {
                fail(u"SQLite3 prepare error", 14081);
            } else {
                BindTextValue(st, 1, m.folder);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    m.title = ColumnStoredText(st, 0);
                    m.author = ColumnStoredText(st, 1);
                    m.folderFound = true;
                }
                if ((rc = FinalizeStatement(st)) != SQLITE_OK) fail(u"SQLite3 finalize error", 14082);
            }
        }
        // A failed bind leaves the statement prepared, and sqlite3_close refuses a connection that
        // still has one.
        FinalizeStatement(st);
        if (db) sqlite3_close(db);
    }
    m.charSelect = m.documentFile ? text::GetCharSelect(*m.documentFile) : 0;
    // The document may have come from the browsed folder, so its count is taken over and a refill
    // is asked for. The next test cancels that when the file was opened from this window, whose
    // list already shows the right folder.
    if (m.browsing) {
        m.fileCount = m.browsedFileCount;
        folderChanged = true;
    }
    if (m.openedFromDialog) folderChanged = false;
    // Cleared before the messages go out: the window's handlers read m.browsing to choose between
    // the browsed folder and the document's, and would otherwise refill with the browsed one.
    m.browsing = m.fileClicked = m.openedFromDialog = false;
    Send(m, kShowCurrentFolderMessage);
    Send(m, kSelectFolderItemMessage);
    if (!m.fileFound || folderChanged) Send(m, kRefreshFileListMessage, 1);
    Send(m, kSelectFileItemMessage);
    Send(m, kSetFolderDefaultButtonMessage, m.fileFound || m.folderFound ? 1 : 0);
}

int UpdateFolderFilePosition(FolderManager& m, platform::WindowHandle owner) {
    std::u16string folder, name;
    Split(m.appSettings ? settings::Text(m.appSettings->documentPath) : std::u16string_view(), folder, name);
    int rc = ExecSql(m.db, "BEGIN;");
    if (rc != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 begin error", 14086, rc);
        return rc;
    }
    // Reports and finalizes without a ROLLBACK; the uncommitted transaction ends when the
    // connection is closed.
    auto fail = [&](std::u16string_view text, int place) {
        ReportStep(owner, text, place, rc);
        FinalizeStatement(m.stmt);
        return rc;
    };
    if ((rc = PrepareStatement(m.db, kUpdatePosition, &m.stmt)) != SQLITE_OK) return fail(u"SQLite3 prepare error", 14087);
    if ((rc = sqlite3_reset(m.stmt)) != SQLITE_OK) return fail(u"SQLite3 reset error", 14088);
    if ((rc = sqlite3_clear_bindings(m.stmt)) != SQLITE_OK) return fail(u"SQLite3 clear_bindings error", 14089);
    const int32_t numbers[] = {m.buffSize, m.buffPositionA, m.buffPositionB};
    // SQLite counts parameters from 1. For i = 1, buffPositionA goes to parameter 2 and a failure
    // is reported as Place=14091.
    for (int i = 0; i < 3; ++i)
        if ((rc = sqlite3_bind_int(m.stmt, i + 1, numbers[i])) != SQLITE_OK)
            return fail(u"SQLite3 bind error " + platform::ToU16(i + 1), 14090 + i);
    if ((rc = BindTextValue(m.stmt, 4, folder)) != SQLITE_OK) return fail(u"SQLite3 bind error 4", 14093);
    if ((rc = BindTextValue(m.stmt, 5, name)) != SQLITE_OK) return fail(u"SQLite3 bind error 5", 14094);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so an unregistered file is no error
    // and simply changes nothing.
    if ((rc = sqlite3_step(m.stmt)) != SQLITE_DONE) return fail(u"SQLite3 step error", 14095);
    if ((rc = ExecSql(m.db, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 14096);
    if ((rc = FinalizeStatement(m.stmt)) != SQLITE_OK) ReportStep(owner, u"SQLite3 finalize error", 14097, rc);
    return rc;
}

int IsFileInRegisteredFolder(FolderManager& m, platform::WindowHandle owner, std::u16string_view path, bool& found) {
    found = false;
    std::u16string folder, name;
    Split(path, folder, name);
    int rc = BindTextValue(m.lookupStmt, 1, folder);
    if (rc != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 bind error 1", 14099, rc);
        return rc;
    }
    if ((rc = BindTextValue(m.lookupStmt, 2, name)) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 bind error 2", 14100, rc);
        return rc;
    }
    while (sqlite3_step(m.lookupStmt) == SQLITE_ROW)
        found = true;
    // The statement is shared by successive lookups. SQLite rejects a bind on a statement that was
    // stepped and not reset, so the next path depends on this.
    if ((rc = sqlite3_reset(m.lookupStmt)) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 reset error", 14101, rc);
        return rc;
    }
    if ((rc = sqlite3_clear_bindings(m.lookupStmt)) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 clear_bindings error", 14102, rc);
        return rc;
    }
    return SQLITE_OK;
}

} // namespace databases
