/*
 * Keeps the favourites database in step with the shown document: recognises the document as a
 * favourite or as a link of one, stores reading positions and rebuilds a favourite's link entries.
 * SyncFavoritesWithDocument fills the manager's paths, positions and flags over a connection of
 * its own and then messages the favourites window. The stores write those same fields through
 * m.database, so they need a sync before them and must run between OpenFavoritesDatabase and
 * CloseFavoritesDatabase. Failing SQLite steps are reported with a place number that identifies
 * the step.
 */
#include "databases/favorites_store.h"

#include <sqlite3.h>

#include <algorithm>

#include "databases/sqlite_steps.h"
#include "platform/base/last_error.h"
#include "platform/base/system_time.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/numbers.h"
#include "settings/paths.h"
#include "settings/work_folder.h"
#include "text/document_file.h"
#include "text/text_position.h"
#include "text/text_store.h"

namespace databases {

namespace {

constexpr char kCreateFavorites[] =
    "CREATE TABLE IF NOT EXISTS favoriteTable (path TEXT PRIMARY KEY NOT NULL,groupId INTEGER,lastDate "
    "INTEGER,lastTime INTEGER,openPath TEXT NOT NULL,title TEXT,author TEXT,keyCount INTEGER,referCount "
    "INTEGER,updateCount INTEGER,charSelect INTEGER,buffSize INTEGER,buffPositionA INTEGER,buffPositionB "
    "INTEGER)";
// Unlike in favoriteTable, path is not unique here: one target may be linked from several
// favourites and exist in two generations during a rebuild. rootPath is the path of the owning
// favourite and updateCount the generation.
constexpr char kCreateLinks[] =
    "CREATE TABLE IF NOT EXISTS favoriteSubTable (id INTEGER PRIMARY KEY AUTOINCREMENT,path TEXT NOT "
    "NULL,rootPath TEXT NOT NULL,title TEXT,updateCount INTEGER,charSelect INTEGER,buffSize "
    "INTEGER,buffPositionA INTEGER,buffPositionB INTEGER)";
constexpr char kCreateGroups[] =
    "CREATE TABLE IF NOT EXISTS groupTable (groupId INTEGER PRIMARY KEY AUTOINCREMENT,groupDesc TEXT)";
constexpr char16_t kFindLinkEntry[] = u"SELECT rootPath FROM favoriteSubTable WHERE path = ?";
constexpr char16_t kFindFavorite[] =
    u"SELECT title, author, referCount, updateCount, groupId FROM favoriteTable WHERE path = ?";
constexpr char16_t kUpdateProgress[] = u"UPDATE favoriteTable SET keyCount = ?, referCount = ?, buffSize = ?, "
                                       u"buffPositionA = ?, buffPositionB = ? WHERE path = ? ;";
// With no condition on rootPath, this moves the position in every row for the target, whichever
// favourite owns it.
constexpr char16_t kUpdateLinkPosition[] =
    u"UPDATE favoriteSubTable SET buffSize = ?, buffPositionA = ?, buffPositionB = ? WHERE path = ? ;";
constexpr char16_t kInsertLink[] =
    u"INSERT INTO favoriteSubTable ( path, rootPath, title, updateCount, charSelect, buffSize, "
    u"buffPositionA, buffPositionB) VALUES (?,?,?,?,?,?,?,?);";
constexpr char16_t kCarriedPosition[] = u"SELECT updateCount, buffSize, buffPositionA, buffPositionB  FROM "
                                        u"favoriteSubTable WHERE path = ? AND updateCount = ? ;";
constexpr char16_t kDeleteOldLinks[] = u"DELETE FROM favoriteSubTable WHERE rootPath = ? AND NOT updateCount = ?";

// Stored paths and looked-up paths pass through the same cut, so an overlong path still matches
// its own row.
std::u16string Cut(std::u16string_view text) {
    return std::u16string(text.substr(0, std::min(text.size(), kStoredTextUnits)));
}

std::u16string Numbered(std::u16string_view text, int n) {
    return std::u16string(text) + platform::ToU16(n);
}

bool IsClipboardPath(std::u16string_view path) {
    return path.size() >= 2 && path[0] == u'*' && path[1] == u'C';
}

// The key a link entry or a favourite is looked up by: an address without its fragment.
std::u16string LookupKey(std::u16string_view path) {
    std::u16string key = Cut(path);
    // Only an address loses its fragment; in a file path "#" is an ordinary character.
    if (settings::ClassifyPath(key) == settings::kPathAddress) settings::StripUrlFragment(key);
    return key;
}

// SendMessage returns after the window has handled the message, so a series of calls updates the
// window in exactly that order. A missing or already destroyed window is skipped.
void Send(const FavoritesManager& m, uint32_t msg, intptr_t lParam = 0) {
    if (m.dialog && platform::ui::IsWindow(m.dialog)) platform::ui::SendMessage(m.dialog, msg, 0, lParam);
}

// BEGIN; prepare; reset; clear; bind integers then the path; step (done); COMMIT; finalize.
struct PositionPlaces {
    int begin, prepare, reset, clear, step, commit, finalize;
    // One place for each number, then one for the path: five numbers need six entries.
    std::vector<int> binds;
};
// Returns SQLITE_OK or the code of the first failing step. A path without a row is no failure,
// since an UPDATE that changes nothing also ends with SQLITE_DONE.
int RunPositionUpdate(FavoritesManager& m, platform::WindowHandle owner, const char16_t* sql,
                      const std::vector<int32_t>& numbers, std::u16string_view path, const PositionPlaces& at) {
    int rc = ExecSql(m.database, "BEGIN;");
    if (rc != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 begin error", at.begin, rc);
        return rc;
    }
    // Issues no ROLLBACK: the transaction stays open on m.database, and SQLite discards it when
    // the connection closes.
    auto fail = [&](std::u16string_view text, int place, int code) {
        ReportStep(owner, text, place, code);
        FinalizeStatement(m.statement);
        return code;
    };
    rc = PrepareStatement(m.database, sql, &m.statement);
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", at.prepare, rc);
    if ((rc = sqlite3_reset(m.statement)) != SQLITE_OK) return fail(u"SQLite3 reset error", at.reset, rc);
    if ((rc = sqlite3_clear_bindings(m.statement)) != SQLITE_OK)
        return fail(u"SQLite3 clear_bindings error", at.clear, rc);
    // SQLite counts parameters from 1 while the places count from 0, hence index - 1 below. After
    // the loop index stands on the path's parameter.
    int index = 1;
    for (int32_t n : numbers) {
        if ((rc = sqlite3_bind_int(m.statement, index, n)) != SQLITE_OK)
            return fail(Numbered(u"SQLite3 bind error ", index), at.binds[index - 1], rc);
        ++index;
    }
    if ((rc = BindTextValue(m.statement, index, path)) != SQLITE_OK)
        return fail(Numbered(u"SQLite3 bind error ", index), at.binds[index - 1], rc);
    if ((rc = sqlite3_step(m.statement)) != SQLITE_DONE) return fail(u"SQLite3 step error", at.step, rc);
    if ((rc = ExecSql(m.database, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", at.commit, rc);
    if ((rc = FinalizeStatement(m.statement)) != SQLITE_OK)
        ReportStep(owner, u"SQLite3 finalize error", at.finalize, rc);
    return rc;
}

} // namespace

// Size 4000, top 1000 and end 1500 give 1500 * 100 / 4000 = 37, shown as "37%". The test for -1
// comes first, so it wins even when top is 0.
std::u16string FavoritePercentText(int32_t size, int32_t top, int32_t end) {
    const int64_t lowEnd = std::min(size, end), lowTop = std::min(size, top);
    if (lowEnd == -1) return u"100%";
    if (lowTop == 0 || size <= 0) return u"0%";
    // In 32 bits the product would overflow for an end above 21474836.
    const int64_t percent = lowEnd * 100 / size;
    return settings::FormatIntLastDigits(static_cast<int32_t>(percent % 1000), 2) + u"%";
}

// Top and end are not limited to size here. With size -1, top 5 and end 10 this gives "0%", where
// FavoritePercentText gives "100%".
std::u16string FavoriteViewPercentText(int32_t size, int32_t top, int32_t end) {
    if (end == -1) return u"100%";
    if (top == 0 || size <= 0) return u"0%";
    const int64_t percent = static_cast<int64_t>(end) * 100 / size;
    return settings::FormatIntLastDigits(static_cast<int32_t>(percent % 1000), 2) + u"%";
}

// "100%" needs its own case because the loop reads two characters and would return 10. Characters
// that are not digits are passed over, so "5%" gives 5 and an empty text 0.
int32_t FavoritePercentValue(std::u16string_view text) {
    if (text == u"0%") return 0;
    if (text == u"100%") return 100;
    int32_t n = 0;
    for (size_t i = 0; i < 2 && i < text.size(); ++i)
        if (text[i] >= u'0' && text[i] <= u'9') n = n * 10 + (text[i] - u'0');
    return n;
}

// A site code of -1, which the sync sets when there is no document, counts as other than 0 here.
int32_t FavoriteKeyCount(int32_t siteCode, int32_t end, int32_t referCount) {
    return siteCode != 0 && end == -1 ? -1 : referCount;
}

// The block number is not stored, so it is counted by walking the list from the first block; the
// cost grows with the number of blocks. A store with one block gives index 0.
int32_t TextStoreEndPosition(const text::TextStore* store) {
    if (!store || !store->lastBlock) return 0;
    const text::TextBlock& last = *store->lastBlock;
    int32_t blockIndex = 0;
    for (const text::TextBlock* b = store->firstBlock; b && b != &last; b = b->next)
        ++blockIndex;
    const int32_t line = last.lineCount > 0 ? last.lineCount - 1 : 0;
    const int32_t column = static_cast<int32_t>(text::LineText(last, line).size());
    return text::StoredPosition(text::MakeWidePosition(blockIndex, line, column));
}

std::u16string FavoriteDocumentPath(std::u16string_view documentPath) {
    return Cut(settings::UsualWorkPath(documentPath));
}

void CreateFavoritesManager(FavoritesManager& m) {
    m.mutex = platform::NamedMutex::Open(kFavoritesMutexName);
    m.locked = false;
    m.dialog = 0;
}

// The order matters: the window goes while the manager is still intact, and the mutex handle goes
// last because closing the database still works with it.
void DestroyFavoritesManager(FavoritesManager& m) {
    if (m.dialog && platform::ui::IsWindow(m.dialog)) platform::ui::DestroyWindow(m.dialog);
    m.dialog = 0;
    CloseFavoritesDatabase(m);
    m.mutex.reset();
    m.groupNames.clear();
    m.groupIds.clear();
    m.requestFiles.clear();
}

namespace {

LockedConnection Connection(FavoritesManager& m) {
    return {m.mutex, m.locked, m.database, m.statement, m.lookupStatement};
}

} // namespace

int OpenFavoritesDatabase(FavoritesManager& m, platform::WindowHandle owner, std::u16string_view path) {
    const TableCreation tables[] = {{kCreateFavorites, 11302}, {kCreateLinks, 11303}, {kCreateGroups, 11304}};
    const int rc = OpenLockedConnection(Connection(m), kFavoritesMutexName, path, owner, 11301, tables);
    // Nobody would release a mutex held for a file that did not open.
    if (rc != SQLITE_OK && m.locked) CloseFavoritesDatabase(m);
    return rc;
}

int CloseFavoritesDatabase(FavoritesManager& m) {
    return CloseLockedConnection(Connection(m));
}

// Needs the open database. Group 1 has to exist because the group dialogs move favourites into it
// and registerGroupId starts at 1.
int EnsureDefaultFavoriteGroup(FavoritesManager& m, platform::WindowHandle owner) {
    return InsertDefaultGroup(m.database, m.statement, owner, 11305);
}

// Works in three stages: take positions, paths, title and author from the document; look the path
// up, first among the links and then among the favourites; send the results to the window. A
// database failure is reported but does not stop the third stage, so the window still follows the
// document. The connection is local, and m.database and m.statement are left alone.
void SyncFavoritesWithDocument(FavoritesManager& m, platform::WindowHandle mainWindow, int32_t top, int32_t end,
                               int32_t authorSelector, const std::vector<std::u16string>& candidates) {
    // Cleared first, so that a failing lookup leaves the document as neither favourite nor link
    // entry.
    m.isFavorite = m.isLinkEntry = false;
    m.buffSize = TextStoreEndPosition(m.textStore);
    m.siteCode = m.document ? m.document->importerPosition : -1;
    m.buffPositionA = top;
    m.buffPositionB = end;
    const settings::AppSettings* app = m.appSettings;
    const std::u16string_view documentPath = app ? settings::Text(app->documentPath) : std::u16string_view();
    m.path = FavoriteDocumentPath(documentPath);
    const bool clipboard = IsClipboardPath(documentPath);
    // path is the key the document is looked up by, openPath what is needed to open it again. A
    // path of a known class, or the clipboard's, serves itself; otherwise extraPath is taken when
    // set, else the path of the unpacked text.
    if (settings::ClassifyPath(documentPath) != settings::kPathOther || clipboard)
        m.openPath = Cut(documentPath);
    else if (app && !settings::Text(app->extraPath).empty())
        m.openPath = Cut(settings::Text(app->extraPath));
    else
        m.openPath = m.document ? Cut(text::GetUnpackedTextPath(*m.document)) : std::u16string();
    // Provisional values: if the lookup below finds a row, its title and author replace these,
    // even with selector -3.
    if (authorSelector != -3 && app) {
        const bool titles = app->windowSettings.Aozora && app->windowSettings.Title;
        std::u16string_view own = m.document ? text::PathText(m.document->paths[text::kPathDisplayName]) : u"";
        std::u16string_view heading = m.document ? text::PathText(m.document->paths[text::kPathTitle]) : u"";
        // The display name comes before the document's heading, but not for the clipboard; with
        // neither usable, or the title settings off, the opened file's name is used.
        if (titles && !clipboard && !own.empty())
            m.title = Cut(own);
        else if (titles && !heading.empty())
            m.title = Cut(heading);
        else
            m.title = Cut(settings::GetOpenedFileName(*app));
        if (authorSelector == -2)
            m.author.clear();
        else if (authorSelector == -1)
            m.author = m.document ? Cut(platform::FixedView(m.document->captureA.text)) : std::u16string();
        else if (authorSelector >= 0 && static_cast<size_t>(authorSelector) < candidates.size())
            m.author = Cut(candidates[authorSelector]);
    }
    // Tells whether the document belongs to a different favourite than at the previous sync, so
    // rootPath has to keep its old value until the rows are compared with it.
    bool rootChanged = false;
    m.referCount = 0;
    sqlite3* db = nullptr;
    int rc = OpenDatabaseFile(m.databasePath, &db);
    if (rc != SQLITE_OK) {
        ReportStep(mainWindow, u"SQLite3 open error", 11013, rc);
    } else {
        sqlite3_stmt* st = nullptr;
        bool linkQueryDone = false;
        if ((rc = PrepareStatement(db, kFindLinkEntry, &st)) != SQLITE_OK) {
            ReportStep(mainWindow, u"SQLite3 prepare error", 5061, rc);
        } else {
            BindTextValue(st, 1, LookupKey(m.path));
            bool found = false;
            // When several favourites link to the target, the last row read decides rootPath.
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::u16string root = ColumnStoredText(st, 0);
                if (root != m.rootPath) rootChanged = true;
                m.rootPath = std::move(root);
                found = true;
            }
            if (!found) m.rootPath.clear();
            m.isLinkEntry = found;
            // A step that fails ends the loop just as the last row does; sqlite3_finalize then
            // returns its error, so it is noticed here.
            if ((rc = FinalizeStatement(st)) != SQLITE_OK)
                ReportStep(mainWindow, u"SQLite3 finalize error", 11020, rc);
            else
                linkQueryDone = true;
        }
        // Without a reliable answer on the link entry it is unclear which path to look up, so the
        // second query is not tried.
        if (!linkQueryDone) {
            m.isLinkEntry = false;
        } else if ((rc = PrepareStatement(db, kFindFavorite, &st)) != SQLITE_OK) {
            ReportStep(mainWindow, u"SQLite3 prepare error", 5061, rc);
        } else {
            // For a link entry the owning favourite is looked up, so title, author, group,
            // reference count and isFavorite describe that favourite and not the linked page.
            BindTextValue(st, 1, m.isLinkEntry ? m.rootPath : m.path);
            // A row whose updateCount is 0 does not make the document a favourite, though its
            // title, author and group are still taken over.
            int32_t updateCount = 0;
            bool found = false;
            while (sqlite3_step(st) == SQLITE_ROW) {
                m.title = ColumnStoredText(st, 0);
                m.author = ColumnStoredText(st, 1);
                m.referCount = sqlite3_column_int(st, 2);
                updateCount = sqlite3_column_int(st, 3);
                m.registerGroupId = sqlite3_column_int(st, 4);
                found = true;
            }
            if ((rc = FinalizeStatement(st)) != SQLITE_OK)
                ReportStep(mainWindow, u"SQLite3 finalize error", 11020, rc);
            else
                m.isFavorite = found && updateCount != 0;
        }
    }
    // sqlite3_open usually yields a handle even when it fails, and that handle has to be closed
    // too.
    if (db) sqlite3_close(db);
    m.charSelect = m.document ? text::GetCharSelect(*m.document) : 0;

    // These flags describe how this one document was opened. They are copied and cleared before
    // the messages go out, so they cannot affect the next sync.
    const bool wasBrowsing = m.browsing, fromLinkList = m.openedFromLinkList;
    m.browsing = m.openedFromLinkList = m.linkRowClicked = false;
    Send(m, kShowCurrentFavoriteMessage);
    Send(m, kSelectFavoriteItemMessage);
    // The link list is kept only for a link entry that was opened from that list, or that belongs
    // to the same favourite as before with no browsing under way. Any other document gets a fresh
    // list, including one that is no link entry.
    if (!(m.isLinkEntry && (fromLinkList || (!wasBrowsing && !rootChanged)))) Send(m, kRefreshLinkListMessage);
    Send(m, kSelectLinkItemMessage);
    Send(m, kSetFavoriteDefaultButtonMessage, m.isFavorite || m.isLinkEntry ? 1 : 0);
}

// Stores referCount + 1 without raising m.referCount: with 4 loaded, 5 is written, and a second
// call before the next sync writes 5 again. keyCount gets the same 5, or -1 when FavoriteKeyCount
// finds the end in view.
int UpdateFavoriteProgress(FavoritesManager& m, platform::WindowHandle owner) {
    const std::vector<int32_t> numbers{FavoriteKeyCount(m.siteCode, m.buffPositionB, m.referCount + 1),
                                       m.referCount + 1, m.buffSize, m.buffPositionA, m.buffPositionB};
    return RunPositionUpdate(m, owner, kUpdateProgress, numbers, m.path,
                             {11314, 11315, 11316, 11317, 11323, 11324, 11325,
                              {11318, 11319, 11337, 11320, 11321, 11322}});
}

// Uses the path without a fragment, the same key by which the sync recognises a link entry. The
// three numbers take parameters 1 to 3 and the path 4.
int UpdateFavoriteLinkPosition(FavoritesManager& m, platform::WindowHandle owner) {
    const std::vector<int32_t> numbers{m.buffSize, m.buffPositionA, m.buffPositionB};
    return RunPositionUpdate(m, owner, kUpdateLinkPosition, numbers, LookupKey(m.path),
                             {11326, 11327, 11328, 11329, 11334, 11335, 11336, {11330, 11331, 11332, 11333}});
}

namespace {

// The position a target had in the previous generation; 1, 0, 0 without a row. Non-zero: failed (box).
int CarriedPosition(FavoritesManager& m, platform::WindowHandle owner, std::u16string_view target,
                    std::array<int32_t, 3>& carried) {
    // These defaults stand for a target that is new in this generation.
    carried = {1, 0, 0};
    int rc = PrepareStatement(m.database, kCarriedPosition, &m.lookupStatement);
    if (rc != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 prepare error", 12001, rc);
        FinalizeStatement(m.lookupStatement);
        return rc;
    }
    if ((rc = BindTextValue(m.lookupStatement, 1, target)) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 bind error 1", 12002, rc);
        FinalizeStatement(m.lookupStatement);
        return rc;
    }
    // With generation 7 being built, this reads the position from the rows of generation 6.
    if ((rc = sqlite3_bind_int(m.lookupStatement, 2, m.generation - 1)) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 bind error 2", 12003, rc);
        FinalizeStatement(m.lookupStatement);
        return rc;
    }
    // Column 0 is updateCount, already fixed by the condition, so the three carried values start
    // at column 1.
    while (sqlite3_step(m.lookupStatement) == SQLITE_ROW)
        for (int i = 0; i < 3; ++i)
            carried[i] = sqlite3_column_int(m.lookupStatement, 1 + i);
    if ((rc = FinalizeStatement(m.lookupStatement)) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 finalize error", 12004, rc);
        return rc;
    }
    return SQLITE_OK;
}

// Expects m.statement to hold the prepared kInsertLink and leaves it ready for the next link. The
// old position is read through m.lookupStatement, so the two statements do not disturb each other.
int InsertLink(FavoritesManager& m, platform::WindowHandle owner, const FavoriteLinkRecord& link) {
    std::array<int32_t, 3> carried{};
    int rc = CarriedPosition(m, owner, link.target, carried);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* st = m.statement;
    // Parameters 4 to 8: updateCount, charSelect, buffSize, buffPositionA and buffPositionB.
    // Parameter 4 takes numbers[0], the generation.
    const int32_t numbers[] = {m.generation, 0, carried[0], carried[1], carried[2]};
    for (int i = 1; i <= 8 && rc == SQLITE_OK; ++i) {
        if (i == 1) rc = BindTextValue(st, 1, link.target);
        else if (i == 2) rc = BindTextValue(st, 2, m.path);
        else if (i == 3) rc = BindTextValue(st, 3, link.text);
        else rc = sqlite3_bind_int(st, i, numbers[i - 4]);
        if (rc != SQLITE_OK) ReportStep(owner, Numbered(u"SQLite3 bind error ", i), 12004 + i, rc);
    }
    if (rc == SQLITE_OK) {
        const int stepped = sqlite3_step(st);
        if (stepped != SQLITE_DONE) ReportStep(owner, u"SQLite3 step error", 12013, rc = stepped);
    }
    // Reset and clear run after a failure as well, or the next link would meet a statement still
    // in use. sqlite3_reset repeats the error of a failed step, so its code counts only when
    // nothing failed before; otherwise one fault would show two boxes.
    int r = sqlite3_reset(st);
    if (rc == SQLITE_OK && r != SQLITE_OK) ReportStep(owner, u"SQLite3 reset error", 12014, rc = r);
    r = sqlite3_clear_bindings(st);
    if (rc == SQLITE_OK && r != SQLITE_OK) ReportStep(owner, u"SQLite3 clear_bindings error", 12015, rc = r);
    return rc;
}

} // namespace

// The caller sets m.generation to a new value beforehand: it marks the rows inserted here, and
// every other generation of this path is deleted at the end. An empty list of links therefore
// removes all entries of the path.
void StoreFavoriteLinks(FavoritesManager& m, platform::WindowHandle owner,
                        const std::vector<FavoriteLinkRecord>& links) {
    int rc = ExecSql(m.database, "BEGIN;");
    if (rc != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 begin error", 12101, rc);
        return;
    }
    if ((rc = PrepareStatement(m.database, kInsertLink, &m.statement)) != SQLITE_OK) {
        ReportStep(owner, u"SQLite3 prepare error", 12102, rc);
        FinalizeStatement(m.statement);
        return;
    }
    // If the first of three links on pages 3, 3 and 4 fails, the second is skipped and the third
    // tried. This spares the user a box for each link of a page, and relies on the links of a page
    // being adjacent.
    bool skipping = false;
    int32_t skippedPage = 0;
    for (const FavoriteLinkRecord& link : links) {
        if (skipping && link.page == skippedPage) continue;
        skipping = false;
        // A failed link does not end the transaction; the links inserted before and after it are
        // still committed.
        if (InsertLink(m, owner, link) != SQLITE_OK) {
            skipping = true;
            skippedPage = link.page;
        }
    }
    auto fail = [&](std::u16string_view text, int place, int code) {
        ReportStep(owner, text, place, code);
        FinalizeStatement(m.lookupStatement);
        FinalizeStatement(m.statement);
    };
    // The old rows may go only now, because each insertion read its carried position from them.
    // m.lookupStatement is free again, as CarriedPosition finalizes it on every way out.
    if ((rc = PrepareStatement(m.database, kDeleteOldLinks, &m.lookupStatement)) != SQLITE_OK)
        return fail(u"SQLite3 prepare error", 12103, rc);
    if ((rc = BindTextValue(m.lookupStatement, 1, m.path)) != SQLITE_OK)
        return fail(u"SQLite3 bind error 1", 12104, rc);
    if ((rc = sqlite3_bind_int(m.lookupStatement, 2, m.generation)) != SQLITE_OK)
        return fail(u"SQLite3 bind error 2", 12105, rc);
    if ((rc = sqlite3_step(m.lookupStatement)) != SQLITE_DONE) return fail(u"SQLite3 step error", 12106, rc);
    if ((rc = sqlite3_reset(m.lookupStatement)) != SQLITE_OK) return fail(u"SQLite3 reset error", 12107, rc);
    if ((rc = sqlite3_clear_bindings(m.lookupStatement)) != SQLITE_OK)
        return fail(u"SQLite3 clear_bindings error", 12108, rc);
    if ((rc = FinalizeStatement(m.lookupStatement)) != SQLITE_OK) return fail(u"SQLite3 finalize error", 12109, rc);
    // The insert statement is still prepared at this point but was reset after its last use, so it
    // does not hold up the commit.
    if ((rc = ExecSql(m.database, "COMMIT;")) != SQLITE_OK) return fail(u"SQLite3 commit error", 12110, rc);
    if ((rc = FinalizeStatement(m.statement)) != SQLITE_OK) ReportStep(owner, u"SQLite3 finalize error", 12111, rc);
}

} // namespace databases
