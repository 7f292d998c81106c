/*
 * Registers a folder together with its files in one transaction, and deletes ticked folders with
 * their file rows. A registration works by generations: the folder's row gets the next
 * updateCount, each listed file is inserted with that number and the reading position of its older
 * row, and then the folder's rows with another number are removed. The manager carries that number
 * between the steps, along with the folder, title and author being registered. RegisterFolder
 * keeps registrations from overlapping, and both operations use a connection of their own and send
 * the window its refresh messages only after closing it.
 */
#include "databases/folder_registration.h"

#include <sqlite3.h>

#include <algorithm>

#include "databases/folders_window.h"
#include "databases/sqlite_steps.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/base/system_time.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/folder_dialogs.h"
#include "settings/app_settings.h"
#include "settings/paths.h"
#include "settings/window_state.h"

namespace databases {
namespace ui = platform::ui;

namespace {

// A folder not yet registered gives no row, which WriteFolder takes as generation 0.
constexpr char16_t kOldGeneration[] = u"SELECT updateCount FROM folderTable WHERE path = ?";
constexpr char16_t kUpdateFolder[] =
    u"UPDATE folderTable SET title = ?, author = ?, lastDate = ?,lastTime = ?, "
    u"updateCount = ?, groupId = ? WHERE path = ? ;";
constexpr char16_t kInsertFolder[] = u"INSERT INTO folderTable ( path, lastDate, lastTime, title, author, "
                                     u"updateCount, groupId ) VALUES (?,?,?,?,?,?,?);";
constexpr char16_t kInsertFile[] =
    u"INSERT INTO folderSubTable ( rootPath, path, title, updateCount, charSelect, "
    u"buffSize, buffPositionA, buffPositionB) VALUES (?,?,?,?,?,?,?,?);";
// Has to run before the file's new row is inserted, otherwise it would also find that row.
constexpr char16_t kOldPosition[] = u"SELECT updateCount, buffSize, buffPositionA, buffPositionB  FROM "
                                    u"folderSubTable WHERE rootPath = ? AND path = ? ;";
// After generation 5 is written, the rows of generation 4 go, including those of files that are no
// longer in the folder.
constexpr char16_t kDropOldGenerations[] =
    u"DELETE FROM folderSubTable WHERE rootPath = ? AND NOT updateCount = ?";
constexpr char16_t kDeleteFolder[] = u"DELETE FROM folderTable WHERE path = ? ;";
constexpr char16_t kDeleteFolderFiles[] = u"DELETE FROM folderSubTable WHERE rootPath = ? ;";

// Column positions in lists that are set up elsewhere; a change of column order there has to be
// followed here.
constexpr int32_t kFolderPathColumn = 3, kFileNameColumn = 1, kFilePercentColumn = 2;

std::u16string Cut(std::u16string_view t) {
    return std::u16string(t.substr(0, std::min(t.size(), kStoredTextUnits)));
}

// A value bound by position: a text or a whole number.
struct Bound {
    // Chooses which of the two values below is bound; the other is left empty or zero.
    bool text;
    // Only a view, so the string behind it must stay alive until the statement has run.
    std::u16string_view t;
    int32_t n;
};

// Element i goes to SQLite's parameter i + 1, so the vector must follow the order of the question
// marks. failedAt is zero-based and is written only on failure: a bad third value gives 2, which
// the callers show as bind error 3.
int BindAll(sqlite3_stmt* st, const std::vector<Bound>& values, int& failedAt) {
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const int rc =
            values[i].text ? BindTextValue(st, index, values[i].t) : sqlite3_bind_int(st, index, values[i].n);
        if (rc != SQLITE_OK) {
            failedAt = static_cast<int>(i);
            return rc;
        }
    }
    return SQLITE_OK;
}

std::u16string BindMessage(int index) {
    return u"SQLite3 bind error " + platform::ToU16(index);
}

// The registration's own connection and statements: nothing a nested message can close or reuse.
class Registration {
public:
    Registration(FolderManager& m, platform::WindowHandle owner) : m_(m), owner_(owner) {}
    // Cleans up after the early returns of Run. Closing without a commit drops whatever the
    // transaction had written.
    ~Registration() {
        FinalizeStatement(insert_);
        FinalizeStatement(lookup_);
        if (db_) sqlite3_close(db_);
    }

    bool Run(std::u16string_view titleText, std::u16string_view authorText);

private:
    // Always returns false, so a step can report and leave in one statement. The flag stays set,
    // and Run looks at it instead of the results of the single steps.
    bool Fail(std::u16string_view text, int place, int rc) {
        ReportStep(owner_, text, place, rc);
        failed_ = true;
        return false;
    }
    bool WriteFolder(const std::u16string& root, const std::u16string& title, const std::u16string& author);
    bool WriteFile(const std::u16string& root, const std::u16string& name);
    bool DropOldGenerations(const std::u16string& root);

    FolderManager& m_;
    platform::WindowHandle owner_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* lookup_ = nullptr;
    bool failed_ = false;
};

// Works out the next generation and writes the folder's own row: an update when the folder was
// registered before, an insert otherwise.
bool Registration::WriteFolder(const std::u16string& root, const std::u16string& title,
                               const std::u16string& author) {
    int rc = PrepareStatement(db_, kOldGeneration, &lookup_);
    if (rc != SQLITE_OK) return Fail(u"SQLite3 prepare error", 14012, rc);
    // Stored generations start at 1, so 0 is free to mean that the folder is new.
    int32_t old = 0;
    BindTextValue(lookup_, 1, root);
    while (sqlite3_step(lookup_) == SQLITE_ROW)
        old = sqlite3_column_int(lookup_, 0);
    if ((rc = FinalizeStatement(lookup_)) != SQLITE_OK)
        ReportStep(owner_, u"SQLite3 finalize error", 14013, rc);
    const platform::SystemTime now = platform::GetLocalTime();
    const int32_t date = now.wYear * 10000 + now.wMonth * 100 + now.wDay;
    // Date and time are packed as decimal digits, so a later moment gives a larger number:
    // 14:05:09 becomes 140509.
    const int32_t time = now.wHour * 10000 + now.wMinute * 100 + now.wSecond;
    const int32_t group = m_.browsing ? m_.browsedGroupId : m_.registrationGroupId;
    // Places of prepare, reset and clear, then of each bound value in order.
    int first;
    std::vector<int> bindPlaces;
    std::vector<Bound> values;
    // A stored generation of 4 leads to an update with 5. The same 5 goes into m_.updateCount,
    // which WriteFile stamps on each file and DropOldGenerations keeps.
    if (old != 0) {
        m_.updateCount = old + 1;
        first = 14023;
        values = {{true, title, 0},     {true, author, 0},  {false, {}, date}, {false, {}, time},
                  {false, {}, old + 1}, {false, {}, group}, {true, root, 0}};
        // Runs parallel to `values`: a failing author, at index 1, is reported as bind error 2
        // with place 14027. A parameter added to the statement needs an entry in both vectors at
        // the same position.
        bindPlaces = {14026, 14027, 14028, 14029, 14030, 14165, 14031};
    } else {
        m_.updateCount = 1;
        first = 14014;
        values = {{true, root, 0},   {false, {}, date}, {false, {}, time}, {true, title, 0},
                  {true, author, 0}, {false, {}, 1},    {false, {}, group}};
        bindPlaces = {14017, 14018, 14019, 14020, 14021, 14022, 14164};
    }
    sqlite3_stmt* st = nullptr;
    // st is local and unknown to the destructor, so a failure must finalize it here; left open, it
    // would keep the connection from closing.
    auto fail = [&](std::u16string_view text, int place, int code) {
        FinalizeStatement(st);
        return Fail(text, place, code);
    };
    if ((rc = PrepareStatement(db_, old != 0 ? kUpdateFolder : kInsertFolder, &st)) != SQLITE_OK)
        return fail(u"SQLite3 prepare error", first, rc);
    if ((rc = sqlite3_reset(st)) != SQLITE_OK) return fail(u"SQLite3 reset error", first + 1, rc);
    if ((rc = sqlite3_clear_bindings(st)) != SQLITE_OK)
        return fail(u"SQLite3 clear_bindings error", first + 2, rc);
    int at = 0;
    if ((rc = BindAll(st, values, at)) != SQLITE_OK)
        return fail(BindMessage(at + 1), bindPlaces[static_cast<size_t>(at)], rc);
    // Only a finished write counts, so that a failed registration is never taken for a done one.
    if ((rc = sqlite3_step(st)) != SQLITE_DONE) return fail(u"SQLite3 step error", 14032, rc);
    // Counts as a failed write, unlike the finalize of the lookup above, which is only reported.
    if ((rc = FinalizeStatement(st)) != SQLITE_OK) return Fail(u"SQLite3 finalize error", 14033, rc);
    return true;
}

// Adds one file's row for the current generation. A file whose head cannot be read is still
// registered, with an empty title and charSelect 0.
bool Registration::WriteFile(const std::u16string& root, const std::u16string& name) {
    std::u16string title;
    int16_t charSelect = 0;
    if (m_.titleReader && m_.titleStore && m_.appSettings) {
        std::u16string path = root.empty() ? name : root + u"/" + name;
        int32_t lastError = 0;
        if (text::ReadTextFileHead(*m_.titleReader, path, &lastError, *m_.appSettings) == text::kReadOk) {
            title = Cut(text::TitleOf(*m_.titleReader));
            charSelect = text::EncodingToCharSelect(*m_.titleReader);
        }
        // The store is emptied and attached to the reader again after each file, read or not, so
        // that the next file does not start with this one's text.
        text::FreeTextBlocks(*m_.titleStore);
        text::InitTextStore(*m_.titleStore);
        m_.titleReader->reader.store = m_.titleStore.get();
    }
    int rc = PrepareStatement(db_, kOldPosition, &lookup_);
    if (rc != SQLITE_OK) return Fail(u"SQLite3 prepare error", 14035, rc);
    if ((rc = BindTextValue(lookup_, 1, root)) != SQLITE_OK) return Fail(u"SQLite3 bind error 1", 14036, rc);
    if ((rc = BindTextValue(lookup_, 2, name)) != SQLITE_OK) return Fail(u"SQLite3 bind error 2", 14037, rc);
    // These values stand for a file without an earlier row. Otherwise the old size and positions
    // are carried over, so registering a folder again keeps the reading progress.
    int32_t size = 1, top = 0, below = 0;
    while (sqlite3_step(lookup_) == SQLITE_ROW) {
        size = sqlite3_column_int(lookup_, 1);
        top = sqlite3_column_int(lookup_, 2);
        below = sqlite3_column_int(lookup_, 3);
    }
    if ((rc = FinalizeStatement(lookup_)) != SQLITE_OK) return Fail(u"SQLite3 finalize error", 14038, rc);
    const std::vector<Bound> values = {
        {true, root, 0},         {true, name, 0},   {true, title, 0}, {false, {}, m_.updateCount},
        {false, {}, charSelect}, {false, {}, size}, {false, {}, top}, {false, {}, below}};
    int at = 0;
    // The eight values use places 14039 to 14046, for example 14046 when the last one (at = 7)
    // fails, which is why the step continues with 14047.
    if ((rc = BindAll(insert_, values, at)) != SQLITE_OK) return Fail(BindMessage(at + 1), 14039 + at, rc);
    if ((rc = sqlite3_step(insert_)) != SQLITE_DONE) return Fail(u"SQLite3 step error", 14047, rc);
    // insert_ is prepared once in Run and serves the whole file list, so it is made ready for the
    // next file here.
    if ((rc = sqlite3_reset(insert_)) != SQLITE_OK) return Fail(u"SQLite3 reset error", 14048, rc);
    if ((rc = sqlite3_clear_bindings(insert_)) != SQLITE_OK)
        return Fail(u"SQLite3 clear_bindings error", 14049, rc);
    return true;
}

// Ends the registration: removes the folder's older rows and commits. It may run only after all
// the files were written, because WriteFile takes the reading positions from the rows deleted
// here.
bool Registration::DropOldGenerations(const std::u16string& root) {
    int rc = PrepareStatement(db_, kDropOldGenerations, &lookup_);
    if (rc != SQLITE_OK) return Fail(u"SQLite3 prepare error", 14050, rc);
    if ((rc = BindTextValue(lookup_, 1, root)) != SQLITE_OK) return Fail(u"SQLite3 bind error 1", 14051, rc);
    if ((rc = sqlite3_bind_int(lookup_, 2, m_.updateCount)) != SQLITE_OK)
        return Fail(u"SQLite3 bind error 2", 14052, rc);
    if ((rc = sqlite3_step(lookup_)) != SQLITE_DONE) return Fail(u"SQLite3 step error", 14053, rc);
    if ((rc = sqlite3_reset(lookup_)) != SQLITE_OK) return Fail(u"SQLite3 reset error", 14054, rc);
    if ((rc = sqlite3_clear_bindings(lookup_)) != SQLITE_OK)
        return Fail(u"SQLite3 clear_bindings error", 14055, rc);
    if ((rc = FinalizeStatement(lookup_)) != SQLITE_OK) return Fail(u"SQLite3 finalize error", 14056, rc);
    // Everything since BEGIN takes effect here; until then an early return leaves the database as
    // it was.
    if ((rc = ExecSql(db_, "COMMIT;")) != SQLITE_OK) return Fail(u"SQLite3 commit error", 14057, rc);
    if ((rc = FinalizeStatement(insert_)) != SQLITE_OK)
        ReportStep(owner_, u"SQLite3 finalize error", 14058, rc);
    return true;
}

// Registers the browsed folder while browsing, otherwise the shown document's folder. True only
// when the transaction was committed.
bool Registration::Run(std::u16string_view titleText, std::u16string_view authorText) {
    const bool browsing = m_.browsing;
    // A copy, so the path stays the same for all the steps even if the manager's folder changes
    // meanwhile. Title and author below are references, so the shortened texts are kept in the
    // manager.
    const std::u16string root = browsing ? m_.browsedFolder : m_.folder;
    if (root.empty()) {
        ShowWarning(owner_, u"フォルダーが未指定です");
        return false;
    }
    std::u16string& title = browsing ? m_.browsedTitle : m_.title;
    std::u16string& author = browsing ? m_.browsedAuthor : m_.author;
    title = Cut(titleText);
    author = Cut(authorText);
    if (title.empty()) {
        ShowWarning(owner_, browsing ? u"タイトルが未指定です" : u"タイトルーが未指定です");
        return false;
    }
    int rc = OpenDatabaseFile(m_.databasePath, &db_);
    if (rc != SQLITE_OK) return Fail(u"SQLite3 open error", 14010, rc);
    if ((rc = ExecSql(db_, "BEGIN;")) != SQLITE_OK) return Fail(u"SQLite3 begin error", 14011, rc);
    // The result is not needed here: a failure sets failed_, which is tested before the insert is
    // prepared and before each file.
    WriteFolder(root, title, author);
    // A folder that cannot be listed ends the registration; the close abandons the transaction.
    if (!ListFolderFilesBySerial(m_, root)) return false;
    if (!failed_ && (rc = PrepareStatement(db_, kInsertFile, &insert_)) != SQLITE_OK)
        Fail(u"SQLite3 prepare error", 14034, rc);
    // Done once ahead of the loop, so all the files are read with the same detection settings.
    if (m_.titleReader && m_.appSettings) text::CopyDetectionSettings(*m_.titleReader, *m_.appSettings);
    // The files to register are the rows of the list that ListFolderFilesBySerial has dealt with
    // above. The loop stops at the first file that fails.
    const int32_t rows = ListRowCount(m_.fileList);
    for (int32_t r = 0; r < rows && !failed_; ++r)
        WriteFile(root, ListCell(m_.fileList, r, kFileNameColumn));
    if (!failed_) DropOldGenerations(root);
    ui::InvalidateRect(m_.fileList, nullptr, true);
    // The connection is closed before the refresh messages go out, so their handlers do not run
    // while it is open. After a failure this close is also what rolls the transaction back.
    FinalizeStatement(insert_);
    FinalizeStatement(lookup_);
    sqlite3_close(db_);
    db_ = nullptr;
    if (failed_) return false;
    // Registering the document's own folder makes folder and file known ones; while browsing both
    // flags become false.
    m_.folderFound = m_.fileFound = !browsing;
    if (m_.dialog) {
        // SendMessage returns only when the message was handled, so both lists are refreshed
        // before the file item is selected.
        ui::SendMessage(m_.dialog, kRefreshFolderListMessage, 0, 0);
        ui::SendMessage(m_.dialog, kRefreshFileListMessage, 0, 0);
        ui::SendMessage(m_.dialog, kSelectFileItemMessage, 0, 0);
    }
    // The refresh may have changed the list, so the item is checked against the present row count
    // before its progress is written.
    if (!browsing && m_.fileItem >= 0 && m_.fileItem < ListRowCount(m_.fileList))
        SetListCell(m_.fileList, m_.fileItem, kFilePercentColumn,
                    FolderPercentText(m_.buffSize, m_.buffPositionA, m_.buffPositionB));
    return true;
}

} // namespace

// False covers both a registration that failed and one that was not started because another one or
// a long operation is running.
bool RegisterFolder(FolderManager& m, platform::WindowHandle owner, std::u16string_view title,
                    std::u16string_view author) {
    if (m.registering) return false;
    settings::AppSettings* app = m.appSettings;
    // Evaluated once and used for both calls, so entering and leaving the busy state stay paired.
    const bool mainWindow = app && m.mainWindow && ui::IsWindow(m.mainWindow);
    // A long operation of the main window is pumping this message: the registration waits for its end.
    if (mainWindow && app->busyFlag) return false;
    if (mainWindow) settings::EnterBusyState(*app, m.mainWindow);
    // Turns away a second call that arrives through a message handled while this one is running.
    m.registering = true;
    bool done = false;
    {
        // The inner block makes the destructor close the connection before `registering` is
        // cleared, so the next registration cannot start while this one still holds the database.
        Registration registration(m, owner);
        done = registration.Run(title, author);
    }
    m.registering = false;
    if (mainWindow) settings::LeaveBusyState(*app, m.mainWindow);
    return done;
}

void DeleteCheckedFolders(FolderManager& m, platform::WindowHandle owner) {
    std::vector<int32_t> rows;
    std::vector<std::u16string> paths;
    if (!TakeRowsToDelete(owner, m.folderList, kFolderPathColumn, rows, paths)) return;
    sqlite3* db = nullptr;
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 open error", 14059, rc);
        // SQLite may return a handle even for a failed open, and it has to be released.
        if (db) sqlite3_close(db);
        return;
    }
    // The row whose files fill the file list: the browsed folder's while browsing, else that of
    // the document's folder.
    const int32_t shown = m.browsing ? m.browsedItem : m.folderItem;
    // The second deletion runs only if the first succeeded. File rows are matched by rootPath
    // alone, so here, unlike in the group deletion, the folder rows can go first.
    const bool ok =
        RunForEachPath(owner, db, kDeleteFolder, paths,
                       {14060, 14061, 14062, 14063, 14064, 14065, 14066, 14067, u"SQLite3 bind error 1"}) &&
        RunForEachPath(owner, db, kDeleteFolderFiles, paths,
                       {14068, 14069, 14070, 14071, 14072, 14073, 14074, 14075, u"SQLite3 bind error 1"});
    bool shownGone = false;
    // Walks the rows backwards so that a removal does not shift the ones still to come; this needs
    // them in ascending order.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        shownGone = shownGone || *r == shown;
        ui::SendMessage(m.folderList, ui::LVM_DELETEITEM, static_cast<uintptr_t>(*r), 0);
    }
    // The file list showed a folder that has just gone, so its rows and the numbers kept for them
    // are emptied together.
    if (shownGone) {
        ui::SendMessage(m.fileList, ui::LVM_DELETEALLITEMS, 0, 0);
        m.fileNumbers.clear();
    }
    // Removing rows shifts the ones below, so the remembered row numbers no longer hold.
    m.folderItem = m.browsedItem = -1;
    sqlite3_close(db);
    if (!ok) return;
    // Returns the manager to the document's own folder; without settings the path is empty, and so
    // are both parts.
    std::u16string folder, name;
    settings::SplitFolderAndName(
        m.appSettings ? settings::Text(m.appSettings->documentPath) : std::u16string_view(), folder, name);
    m.folder = Cut(folder);
    m.fileName = Cut(name);
    // The document's own folder went: its file is no longer one of a registered folder.
    if (std::find(paths.begin(), paths.end(), m.folder) != paths.end()) m.folderFound = m.fileFound = false;
    // While browsing, the fields showed the browsed folder, so they are set back to the document's
    // texts before browsing ends.
    if (m.browsing && m.dialog) {
        ui::SetDlgItemText(m.dialog, resources::kFolderPathEdit, m.folder);
        ui::SetDlgItemText(m.dialog, resources::kFolderTitleEdit, m.title);
        ui::SetDlgItemText(m.dialog, resources::kFolderAuthorEdit, m.author);
    }
    m.browsing = m.fileClicked = false;
    if (m.dialog) {
        // Sent after `browsing` is cleared, so the handlers see the document's folder as the
        // current one; the selection again comes last, when both lists are refreshed.
        ui::SendMessage(m.dialog, kRefreshFolderListMessage, 0, 0);
        ui::SendMessage(m.dialog, kRefreshFileListMessage, 0, 0);
        ui::SendMessage(m.dialog, kSelectFileItemMessage, 0, 0);
    }
}

} // namespace databases
