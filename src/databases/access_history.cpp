/*
 * Stores the reading state of documents in an SQLite file with two tables keyed by the same path:
 * one for settings, position and bookmark places, one for bookmark descriptions. Saving, loading,
 * listing recent files and trimming each run as one bracket: take the named mutex, open the
 * database, run statements, then finalize, close and release through CloseHistoryDatabase. The
 * handles live in HistoryStore, so that this one close can clean up after a failure at any step. A
 * save looks its key up first to choose between insert and update. Error boxes carry a place
 * number that tells which call failed.
 */
#include "databases/access_history.h"

#include "settings/work_folder.h"

#include "databases/sqlite_steps.h"

#include <sqlite3.h>

#include <cstring>
#include <span>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/app_settings.h"
#include "settings/color_rgb.h"
#include "settings/error_box.h"
#include "settings/paths.h"
#include "settings/setting_ranges.h"
#include "text/document_file.h"

namespace databases {

namespace {

// iniData holds the raw bytes of a WindowSettings, so the layout of that struct is part of the
// file format.
constexpr char kCreateLog[] =
    "CREATE TABLE IF NOT EXISTS logTable (path TEXT PRIMARY KEY NOT NULL, lastDate INTEGER,lastTime "
    "INTEGER,iniData BLOB,openPath TEXT NOT NULL,title TEXT,count INTEGER,charSelect INTEGER,pageNumber "
    "INTEGER,buffPosition INTEGER,bkMark01 INTEGER,bkMark02 INTEGER,bkMark03 INTEGER,bkMark04 "
    "INTEGER,bkMark05 INTEGER,bkMark06 INTEGER,bkMark07 INTEGER,bkMark08 INTEGER,bkMark09 INTEGER,bkMark10 "
    "INTEGER)";
// Nothing in the schema ties this table to logTable, so a removal has to delete the path from
// both, as DeleteHistoryEntry does.
constexpr char kCreateDescriptions[] =
    "CREATE TABLE IF NOT EXISTS bkDescTable (path TEXT PRIMARY KEY NOT NULL, bkDesc01 TEXT,bkDesc02 "
    "TEXT,bkDesc03 TEXT,bkDesc04 TEXT,bkDesc05 TEXT,bkDesc06 TEXT,bkDesc07 TEXT,bkDesc08 TEXT,bkDesc09 "
    "TEXT,bkDesc10 TEXT)";
// The placeholders are filled by position: the key first, then nineteen values in the order
// LogValues returns them.
constexpr char16_t kInsert[] =
    u"INSERT INTO logTable ( path, lastDate, lastTime, iniData, openPath, title, count, charSelect, "
    u"pageNumber, buffPosition, bkMark01, bkMark02, bkMark03, bkMark04, bkMark05, bkMark06, bkMark07, "
    u"bkMark08, bkMark09, bkMark10) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
// Takes the same nineteen values as the insert, but with the key last, for the WHERE clause.
constexpr char16_t kUpdate[] =
    u"UPDATE logTable SET lastDate = ?, lastTime = ?, iniData = ?, openPath = ?, title = ?, count = ?, "
    u"charSelect = ?, pageNumber = ?, buffPosition = ?, bkMark01 = ?, bkMark02 = ?, bkMark03 = ?, "
    u"bkMark04 = ?, bkMark05 = ?, bkMark06 = ?, bkMark07 = ?, bkMark08 = ?, bkMark09 = ?, bkMark10 = ? "
    u"WHERE path = ? ;";
// CountRows reads count as column 1, so the order of the two columns matters.
constexpr char16_t kFind[] = u"SELECT path, count FROM logTable WHERE path = ?";
constexpr char16_t kFindDescriptions[] = u"SELECT path FROM bkDescTable WHERE path = ?";
constexpr char16_t kInsertDescriptions[] =
    u"INSERT INTO bkDescTable ( path, bkDesc01, bkDesc02, bkDesc03, bkDesc04, bkDesc05, bkDesc06, "
    u"bkDesc07, bkDesc08, bkDesc09, bkDesc10) VALUES (?,?,?,?,?,?,?,?,?,?,?);";
constexpr char16_t kUpdateDescriptions[] =
    u"UPDATE bkDescTable SET bkDesc01 = ?, bkDesc02 = ?, bkDesc03 = ?, bkDesc04 = ?, bkDesc05 = ?, "
    u"bkDesc06 = ?, bkDesc07 = ?, bkDesc08 = ?, bkDesc09 = ?, bkDesc10 = ? WHERE path = ? ;";
// The outer join still gives a row when the document has no descriptions; their columns are then
// NULL and read as empty text. LoadHistoryEntry reads by column number: 0 the settings, 1 the
// position, 2 to 11 the bookmarks, 12 to 21 the descriptions, 22 charSelect.
constexpr char16_t kLoad[] =
    u"SELECT logTable.iniData, logTable.buffPosition, logTable.bkMark01, logTable.bkMark02, "
    u"logTable.bkMark03, logTable.bkMark04, logTable.bkMark05, logTable.bkMark06, logTable.bkMark07, "
    u"logTable.bkMark08, logTable.bkMark09, logTable.bkMark10, bkDescTable.bkDesc01, bkDescTable.bkDesc02, "
    u"bkDescTable.bkDesc03, bkDescTable.bkDesc04, bkDescTable.bkDesc05, bkDescTable.bkDesc06, "
    u"bkDescTable.bkDesc07, bkDescTable.bkDesc08, bkDescTable.bkDesc09, bkDescTable.bkDesc10, "
    u"logTable.charSelect FROM logTable LEFT OUTER JOIN bkDescTable ON logTable.path = bkDescTable.path "
    u"WHERE logTable.path = ?";
constexpr char16_t kRecent[] = u"SELECT title, openPath, path, charSelect, pageNumber, buffPosition FROM "
                               u"logTable ORDER BY lastDate DESC, lastTime DESC";
// Newest first, so that the rows past the kept number are the oldest ones.
constexpr char16_t kTrimWalk[] = u"SELECT path FROM logTable ORDER BY lastDate DESC, lastTime DESC";
constexpr char16_t kDeleteLog[] = u"DELETE FROM logTable WHERE path = ? ;";
constexpr char16_t kDeleteDescription[] = u"DELETE FROM bkDescTable WHERE path = ? ;";

// Lies outside SQLite's primary result codes, so a caller can tell a mutex that could not be had
// from a database error.
constexpr int kMutexFailure = 9999;

void Report(platform::WindowHandle owner, std::u16string_view text, int place, int code) {
    settings::ShowErrorBox(owner, text, place, code);
}

std::u16string Numbered(std::u16string_view text, int n) {
    return std::u16string(text) + platform::ToU16(n);
}

// The length -1 makes SQLite read up to the terminator, so sql has to be null-terminated.
int Prepare(sqlite3* db, const char16_t* sql, sqlite3_stmt** statement) {
    return sqlite3_prepare16(db, sql, -1, statement, nullptr);
}

// Nulls the caller's pointer, so that a later CloseHistoryDatabase does not finalize the statement
// twice. SQLite accepts a null statement here. It returns the error of a failed last step, which
// is how a broken read loop becomes visible.
int Finalize(sqlite3_stmt*& statement) {
    int rc = sqlite3_finalize(statement);
    statement = nullptr;
    return rc;
}

// SQLite takes the length in bytes, so five units are passed as 10 and the text needs no
// terminator. SQLITE_TRANSIENT makes it copy the text before returning, so the view need not
// outlive the call.
int BindText(sqlite3_stmt* statement, int index, std::u16string_view text) {
    return sqlite3_bind_text16(statement, index, text.data(),
                               static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

// The view points into SQLite's own memory and holds only until the statement is stepped, reset or
// finalized. The text is fetched first because that settles the UTF-16 form whose bytes are then
// counted. A NULL column gives an empty view.
std::u16string_view ColumnText(sqlite3_stmt* statement, int column) {
    const void* text = sqlite3_column_text16(statement, column);
    if (!text) return {};
    size_t units = static_cast<size_t>(sqlite3_column_bytes16(statement, column)) / sizeof(char16_t);
    return {static_cast<const char16_t*>(text), units};
}

// Takes "REKTAVIEWER_SQL3_MUTEX" by name for one bracket; false (box shown) when it cannot be had.
bool LockHistory(HistoryStore& store, platform::WindowHandle owner, int place) {
    store.operation = platform::NamedMutex::Open(kHistoryMutexName);
    platform::WaitResult waited = store.operation ? store.operation->Wait() : platform::WaitResult::kFailed;
    // An abandoned mutex is owned all the same; SQLite's journal has kept the file whole.
    if (waited != platform::WaitResult::kSignaled && waited != platform::WaitResult::kAbandoned) {
        Report(owner, u"ミューテックスオープンエラー", place, static_cast<int>(platform::GetLastError()));
        store.operation.reset();
        return false;
    }
    // CloseHistoryDatabase releases the mutex only when this is set, so a bracket whose wait
    // failed does not release what it does not own.
    store.locked = true;
    return true;
}

// Year, month and day take separate decimal places, so a greater number is a later day and the
// queries can sort by it.
int32_t DateNumber(const platform::SystemTime& t) {
    return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}
// 9:05:03 becomes 90503 and 14:00:00 becomes 140000, so the numbers sort as the times do.
int32_t TimeNumber(const platform::SystemTime& t) {
    return t.wHour * 10000 + t.wMinute * 100 + t.wSecond;
}

// One bound value of a write.
struct Value {
    // kind tells which of the members below counts. text and blob only point at the caller's data,
    // which has to outlive the RunWrite call that binds it.
    enum Kind { kInt, kText, kBlob } kind;
    int32_t number = 0;
    std::u16string_view text;
    const void* blob = nullptr;
    int blobSize = 0;
};
Value Int(int32_t n) {
    return {Value::kInt, n, {}, nullptr, 0};
}
Value Text(std::u16string_view t) {
    return {Value::kText, 0, t, nullptr, 0};
}
Value Blob(const void* data, int size) {
    return {Value::kBlob, 0, {}, data, size};
}

// Place numbers of one write: begin, prepare, reset, first bind (binds follow in order), step, commit,
// finalize.
struct WritePlaces {
    // Callers fill this by position, so the order of the fields matters: the log insert passes
    // 5003 for begin and 5002 for prepare. bind is the place of the first value, and the others
    // count up from it.
    int begin, prepare, reset, bind, step, commit, finalize;
};

// BEGIN, prepare, reset, bind, step (must be done), COMMIT, finalize. A failing step shows its box and
// ends the write; the statement is finalized and the transaction left for the close to roll back.
int RunWrite(HistoryStore& store, platform::WindowHandle owner, const char16_t* sql,
             const std::vector<Value>& values, const WritePlaces& at) {
    if (!store.database) return SQLITE_MISUSE;
    int rc = sqlite3_exec(store.database, "BEGIN;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Report(owner, u"SQLite3 begin error", at.begin, rc);
        return rc;
    }
    // Returns the code of the step that failed, not the one finalize gives.
    auto fail = [&](std::u16string_view text, int place, int code) {
        Report(owner, text, place, code);
        Finalize(store.statement);
        return code;
    };
    rc = Prepare(store.database, sql, &store.statement);
    if (rc != SQLITE_OK) return fail(u"SQLite3 prepare error", at.prepare, rc);
    rc = sqlite3_reset(store.statement);
    if (rc != SQLITE_OK) return fail(u"SQLite3 reset error", at.reset, rc);
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        // SQLite numbers parameters from 1, not 0.
        int index = static_cast<int>(i) + 1;
        switch (v.kind) {
        case Value::kInt:
            rc = sqlite3_bind_int(store.statement, index, v.number);
            break;
        case Value::kText:
            rc = BindText(store.statement, index, v.text);
            break;
        case Value::kBlob:
            rc = sqlite3_bind_blob(store.statement, index, v.blob, v.blobSize, SQLITE_TRANSIENT);
        }
        // With bind at 5005, the 20 values of a log insert use places 5005 to 5024, right below
        // the step's 5025. One more column would run into that number unless the places are spread
        // again.
        if (rc != SQLITE_OK) return fail(Numbered(u"SQLite3 bind error ", index), at.bind + index - 1, rc);
    }
    rc = sqlite3_step(store.statement);
    // A write gives no rows, so any result but SQLITE_DONE is a failure, a violated constraint
    // included.
    if (rc != SQLITE_DONE) return fail(u"SQLite3 step error", at.step, rc);
    rc = sqlite3_exec(store.database, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(u"SQLite3 commit error", at.commit, rc);
    rc = Finalize(store.statement);
    if (rc != SQLITE_OK) Report(owner, u"SQLite3 finalize error", at.finalize, rc);
    return rc;
}

// Counts the rows of a one-key query; a key that cannot be bound counts none and shows nothing.
int CountRows(HistoryStore& store, platform::WindowHandle owner, const char16_t* sql, std::u16string_view key,
              int preparePlace, int finalizePlace, int& rowCount, int* lastCount) {
    // Set before the first return, so that a failed call does not leave an old count behind.
    rowCount = 0;
    if (!store.database) return SQLITE_MISUSE;
    int rc = Prepare(store.database, sql, &store.statement);
    if (rc != SQLITE_OK) {
        Report(owner, u"SQLite3 prepare error", preparePlace, rc);
        Finalize(store.statement);
        return rc;
    }
    if (BindText(store.statement, 1, key) == SQLITE_OK) {
        while (sqlite3_step(store.statement) == SQLITE_ROW) {
            ++rowCount;
            // Needs a query with a second column; FindBookmarkDescriptions selects only one and
            // therefore passes null for lastCount.
            if (lastCount) *lastCount = sqlite3_column_int(store.statement, 1);
        }
    }
    // The loop ends on an error as well as after the last row. Finalize then returns that error,
    // so a count cut short is not taken for a full one.
    rc = Finalize(store.statement);
    if (rc != SQLITE_OK) Report(owner, u"SQLite3 finalize error", finalizePlace, rc);
    return rc;
}

// The order is that of the columns after path in kInsert and of the SET list in kUpdate, so a new
// column has to be added in all three places. The text and blob values point into e, which has to
// live until they are bound.
std::vector<Value> LogValues(const HistoryEntry& e, int32_t count, const int32_t& date, const int32_t& time) {
    std::vector<Value> v{Int(date),         Int(time),         Blob(&e.settings, sizeof(e.settings)),
                         Text(e.openPath),  Text(e.title),     Int(count),
                         Int(e.charSelect), Int(e.pageNumber), Int(e.buffPosition)};
    for (int32_t mark : e.bookmarks)
        v.push_back(Int(mark));
    return v;
}

// The loop takes each description by reference because the value keeps a view, which has to point
// into e and not into a copy that ends with the loop pass.
std::vector<Value> DescriptionValues(const HistoryEntry& e) {
    std::vector<Value> v;
    for (const HistoryDescription& d : e.descriptions)
        v.push_back(Text(platform::FixedView(d)));
    return v;
}

// Copies the whole array and then terminates it, since the stored bytes may hold no terminator.
// The shared N lets only fields of equal size compile.
template <size_t N> void CopyText(char16_t (&to)[N], const char16_t (&from)[N]) {
    std::memcpy(to, from, sizeof(to));
    platform::TerminateFixed(std::span<char16_t>(to, N));
}

} // namespace

// --- Deriving what is stored ---

std::u16string MakeHistoryKey(std::u16string_view documentPath) {
    // A text of an archive is known by its usual folder, not by the "~N" one an unpack moved it to.
    const std::u16string usual = settings::UsualWorkPath(documentPath);
    // Rows are matched by their exact text, so a load has to look up with a key made the same way.
    // The cut to kHistoryKeyCapacity - 1 units comes before the fragment is stripped.
    std::u16string key(usual.substr(0, std::min(usual.size(), kHistoryKeyCapacity - 1)));
    settings::StripUrlFragment(key);
    return key;
}

// The test relies on the numeric order of the path kinds: a key from kPathAddress to kPathEpub is
// opened by itself. For other kinds the extra path wins over the path the text was read from.
std::u16string MakeHistoryOpenPath(std::u16string_view key, std::u16string_view extraPath,
                                   std::u16string_view readPath) {
    int kind = settings::ClassifyPath(key);
    if (kind >= settings::kPathAddress && kind <= settings::kPathEpub) return std::u16string(key);
    return std::u16string(extraPath.empty() ? readPath : extraPath);
}

// The document's titles are used only when Aozora and Title are both on: first ownTitle, passed
// over for the clipboard, then headingTitle. If neither serves, or one setting is off, the file
// name is taken.
std::u16string MakeHistoryTitle(const settings::WindowSettings& ws, bool clipboard,
                                std::u16string_view ownTitle, std::u16string_view headingTitle,
                                std::u16string_view fileName) {
    if (ws.Aozora && ws.Title) {
        if (!clipboard && !ownTitle.empty()) return std::u16string(ownTitle);
        if (!headingTitle.empty()) return std::u16string(headingTitle);
    }
    return std::u16string(fileName);
}

// Cover pages do not count: page 5 behind 2 covers is stored as 3. Page 1, itself a cover, would
// give -1 and is stored as 1.
int32_t HistoryPageNumber(int32_t currentPage, int32_t coverPages) {
    int32_t n = currentPage - coverPages;
    return n < 1 ? 1 : n;
}

// Leaves out scrapbook windows, windows without a path, and paths that begin with *C, which
// MakeHistoryEntry treats as the clipboard.
bool IsHistoryDocument(const settings::AppSettings& app) {
    std::u16string_view path = settings::Text(app.documentPath);
    if (settings::IsScrapbookWindow(app) || path.empty()) return false;
    return !(path.size() >= 2 && path[0] == u'*' && path[1] == u'C');
}

// Gathers what a save writes from the state of the window. The open count is not part of it, since
// the save derives that from the stored row, and bookmarks and descriptions are not set here
// either.
HistoryEntry MakeHistoryEntry(const settings::AppSettings& app, const text::DocumentFile& doc,
                              int32_t currentPage, int32_t coverPages, int32_t topPosition) {
    HistoryEntry e;
    std::u16string_view path = settings::Text(app.documentPath);
    // The key comes first because the open path below is derived from it.
    e.key = MakeHistoryKey(path);
    e.openTime = app.accessTime;
    e.settings = app.windowSettings;
    e.openPath = MakeHistoryOpenPath(e.key, settings::Text(app.extraPath), text::GetUnpackedTextPath(doc));
    bool clipboard = path.size() >= 2 && path[0] == u'*' && path[1] == u'C';
    e.title =
        MakeHistoryTitle(app.windowSettings, clipboard, text::PathText(doc.paths[text::kPathDisplayName]),
                         text::PathText(doc.paths[text::kPathTitle]), settings::GetOpenedFileName(app));
    e.charSelect = text::GetCharSelect(doc);
    e.pageNumber = HistoryPageNumber(currentPage, coverPages);
    e.buffPosition = topPosition;
    return e;
}

// Takes a stored image over field by field; when the image is refused, target stays untouched and
// the result is false. Fields that depend on versionStamp are read only if the stamp is high
// enough and get a fixed default otherwise. Enlarging WindowSettings would make the images already
// stored too short to be restored.
bool RestoreHistorySettings(settings::WindowSettings& target, const void* image, size_t size) {
    // A short or missing image is never written by the viewer: keep the settings rather than read past it.
    if (!image || size < sizeof(settings::WindowSettings)) return false;
    // The blob's address has no promised alignment for the struct, so the bytes go into a local
    // one before any field is read.
    settings::WindowSettings s;
    std::memcpy(&s, image, sizeof(s));
    settings::WindowSettings& t = target;
    // The stamp only steers the choices below; it is not copied, so target keeps its own.
    const int32_t v = s.versionStamp;

    t.PageSizeSel = s.PageSizeSel;
    t.PageUnit = s.PageUnit;
    t.PageSizeX = s.PageSizeX;
    t.PageSizeY = s.PageSizeY;
    t.PageMargineLeft = s.PageMargineLeft;
    t.PageMargineTop = s.PageMargineTop;
    t.PageMargineRight = s.PageMargineRight;
    t.PageMargineBottom = s.PageMargineBottom;
    t.writingDirection = s.writingDirection;
    t.PageWay = s.PageWay;
    t.Pattern = s.Pattern;
    t.PageNumberPosition = s.PageNumberPosition;
    t.IntervalX = s.IntervalX;
    t.IntervalY = s.IntervalY;
    t.PageNumber = s.PageNumber;
    CopyText(t.Charset, s.Charset);
    CopyText(t.FaceNameMain, s.FaceNameMain);
    CopyText(t.FaceNameRuler, s.FaceNameRuler);
    CopyText(t.FaceNamePageN, s.FaceNamePageN);
    CopyText(t.FaceNameSub, s.FaceNameSub);
    CopyText(t.FaceNamePole, s.FaceNamePole);
    CopyText(t.FaceNameDotmark, s.FaceNameDotmark);
    CopyText(t.FaceNameOdorizi, s.FaceNameOdorizi);
    t.FontSizeMain = s.FontSizeMain;
    t.FontSizeRuler = s.FontSizeRuler;
    t.FontSizePageN = s.FontSizePageN;
    t.FontSizePole = s.FontSizePole;
    t.Font2Rate = s.Font2Rate;
    t.Font3Rate = s.Font3Rate;
    t.Font4Rate = s.Font4Rate;
    t.Font5Rate = s.Font5Rate;
    t.FaceMainBold = s.FaceMainBold;
    t.FaceSubBold = s.FaceSubBold;
    t.FacePoleBold = s.FacePoleBold;
    t.FaceDotmarkBold = s.FaceDotmarkBold;
    t.FaceOdoriziBold = s.FaceOdoriziBold;
    t.Kerning = s.Kerning;
    t.KerningScope = s.KerningScope;
    t.Spacing = s.Spacing;
    t.AntiAliasing = s.AntiAliasing;
    t.AntiAliasingSub = s.AntiAliasingSub;
    t.AntiAliasingPole = s.AntiAliasingPole;
    t.AntiAliasingOdorizi = s.AntiAliasingOdorizi;
    t.UnitI = s.UnitI;
    t.UnitG = s.UnitG;
    t.Indent = s.Indent;
    t.LPos = s.LPos;
    t.RPos = s.RPos;
    t.BeforeL = s.BeforeL;
    t.AfterL = s.AfterL;
    t.Feed = s.Feed;
    t.TabWidth = s.TabWidth;
    t.FeedType = s.FeedType;
    t.StyleRun = s.StyleRun;
    t.UnitT = s.UnitT;
    t.RulerTop = s.RulerTop;
    t.RulerLeft = s.RulerLeft;
    t.Return = s.Return;
    t.Tab = s.Tab;
    t.PageFrame = s.PageFrame;
    t.AreaSeparator = s.AreaSeparator;
    t.Aozora = s.Aozora;
    t.Wordwrap = s.Wordwrap;
    t.KinsokuCheck = s.KinsokuCheck;
    CopyText(t.KinsokuT, s.KinsokuT);
    CopyText(t.KinsokuH, s.KinsokuH);
    CopyText(t.KinsokuB, s.KinsokuB);
    CopyText(t.Yokofont, s.Yokofont);
    t.Cache = s.Cache;
    t.Separate = s.Separate;
    t.Rubi = s.Rubi;
    t.Dotmark = s.Dotmark;
    t.Linemark = s.Linemark;
    t.RubiCentering = s.RubiCentering;
    t.RubiAdjust = s.RubiAdjust;
    t.DotmarkAdjust = s.DotmarkAdjust;
    t.LinemarkAdjust = s.LinemarkAdjust;
    t.DpiX = s.DpiX;
    t.DpiY = s.DpiY;
    t.DpiPreset = s.DpiPreset;
    t.Title = s.Title;
    t.Picture = s.Picture;
    t.Hashira = s.Hashira;
    t.HashiraHoseiX = s.HashiraHoseiX;
    t.HashiraHoseiY = s.HashiraHoseiY;
    t.MouseWheel = s.MouseWheel;
    t.VScrollBar = s.VScrollBar;
    t.TPageNumber = s.TPageNumber;
    // A mode of 3 stays, while 4 and above fall back to 0.
    t.PrintMode = s.PrintMode > 3 ? 0 : s.PrintMode;
    // An image without a dash font takes over the main font's name, weight and smoothing, with
    // dash replacement at 0.
    if (s.FaceNameDash[0] != 0) {
        CopyText(t.FaceNameDash, s.FaceNameDash);
        t.FaceDashBold = s.FaceDashBold;
        t.AntiAliasingDash = s.AntiAliasingDash;
        t.DashReplace = s.DashReplace;
    } else {
        CopyText(t.FaceNameDash, s.FaceNameMain);
        t.FaceDashBold = s.FaceMainBold;
        t.AntiAliasingDash = s.AntiAliasing;
        t.DashReplace = 0;
    }
    t.NumOfPage = s.NumOfPage;
    // The tests with > name the last stamp that still gets the default: 1010099 takes the default
    // table, 1010100 the stored colours.
    if (v > 1010099) {
        t.NormalColor = s.NormalColor;
    } else {
        t.NormalColor = settings::DefaultColorTable();
        t.NormalColor.Ruler = {0, 0, 0};
        t.NormalColor.Hyperlink = {0, 0, 0};
    }
    t.MargineSwap = s.MargineSwap;
    t.PagenumAdjustX = s.PagenumAdjustX;
    t.PagenumAdjustY = s.PagenumAdjustY;
    t.DisableWarichu = s.DisableWarichu;
    t.TotalPageNumber = s.TotalPageNumber > 1 ? 0 : s.TotalPageNumber;
    t.TeihonOff = s.TeihonOff;
    t.DisableCaption = s.DisableCaption;
    // These three fields go together: stamp 1020200 gives 0, 33 and 16, and 1020201 keeps the
    // stored values.
    const bool fitting = v > 1020200;
    t.AutoAdjustment = fitting ? s.AutoAdjustment : 0;
    t.NumOfDigits = fitting ? s.NumOfDigits : 33;
    t.NumOfLines = fitting ? s.NumOfLines : 16;
    t.FullScreenMode = s.FullScreenMode;
    t.AozoraCover = v > 1020299 ? s.AozoraCover : 0;
    t.DisableHyperlink = v > 1029999 ? s.DisableHyperlink : 0;
    // Unlike the switches around it, this one defaults to 1 for older images, with 2 characters.
    t.AutoTate = v > 1030100 ? s.AutoTate : 1;
    t.AutoTateChars = v > 1030100 ? s.AutoTateChars : 2;
    t.HeadingPriority = v > 1030299 ? s.HeadingPriority : 0;
    t.TitleFlag = v > 1030299 ? s.TitleFlag : 0;
    t.PictScaling = v > 1030399 ? s.PictScaling : 0;
    t.TateReplace = v > 1030499 ? s.TateReplace : 0;
    // The rendering values are taken or replaced as a set, so stored and default ones do not mix.
    if (v > 1999999) {
        t.DWriteFlag = s.DWriteFlag;
        t.RenderingMode = s.RenderingMode;
        t.Gamma = s.Gamma;
        t.EnhancedContrast = s.EnhancedContrast;
        t.ClearTypeLevel = s.ClearTypeLevel;
        t.PixelGeometry = s.PixelGeometry;
    } else {
        t.DWriteFlag = 0;
        t.RenderingMode = 5;
        t.Gamma = 1.8f;
        t.EnhancedContrast = 0.5f;
        t.ClearTypeLevel = 1.0f;
        t.PixelGeometry = 1;
    }
    t.ColorFont = v > 2010099 ? s.ColorFont : 0;
    t.Oikomigumi = v > 2020099 ? s.Oikomigumi : 0;
    t.Ligature = v > 2020199 ? s.Ligature : 0;
    t.AozoraComment = v > 2020399 ? s.AozoraComment : 0;
    t.IgnoredNote = v > 2020399 ? s.IgnoredNote : 0;
    // Carried over as raw bytes, whatever the stamp says.
    std::memcpy(t.reserved, s.reserved, sizeof(t.reserved));
    // Has to follow the choice of the colour table above because it overrides one entry of it: a
    // stamp below 2060300 gets this link colour whether the table was stored or the default.
    if (v < 2060300) t.NormalColor.Hyperlink = {0, 0, 255};
    // The image comes from a file any program may have written: values no page can hold take their
    // defaults, as those of a settings file do.
    settings::SanitizeWindowSettings(t);
    return true;
}

// --- The store ---

void CreateHistoryStore(HistoryStore& store) {
    // This handle is only opened, not waited on, and stays until DestroyHistoryStore. LockHistory
    // opens another one for each bracket and waits on that.
    store.mutex = platform::NamedMutex::Open(kHistoryMutexName);
    store.operation.reset();
    store.locked = false;
    store.database = nullptr;
    store.statement = store.deleteLog = store.deleteDescription = nullptr;
}

void DestroyHistoryStore(HistoryStore& store) {
    // Ends a bracket that may still be open, so that a held mutex is released before the store
    // gives up its own handle.
    CloseHistoryDatabase(store);
    store.mutex.reset();
}

// Unless the result is kMutexFailure, the mutex is held on return, and the caller has to end the
// bracket with CloseHistoryDatabase. That is true after a failed open too, since SQLite usually
// hands out a connection even then.
int OpenHistoryDatabase(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path) {
    if (!LockHistory(store, owner, 5114)) return kMutexFailure;
    // sqlite3_open16 needs a terminated string, which a view does not promise.
    std::u16string file(path);
    int rc = sqlite3_open16(file.c_str(), &store.database);
    if (rc != SQLITE_OK) return rc;
    // Tables that do not exist yet are created at this point, so a load from a new file finds no
    // rows instead of failing to prepare.
    const TableCreation tables[] = {{kCreateLog, 5001}, {kCreateDescriptions, 5060}};
    return CreateTables(store.database, owner, tables);
}

// Works from any state of a created store, one that was not opened included, because each part is
// tested first and reset afterwards. Statements go first, as sqlite3_close refuses with
// SQLITE_BUSY while one is left. Closing rolls back a transaction that was not committed. The
// mutex is released after that, so its next holder does not meet this connection.
int CloseHistoryDatabase(HistoryStore& store) {
    for (sqlite3_stmt** s : {&store.statement, &store.deleteLog, &store.deleteDescription})
        if (*s) Finalize(*s);
    int rc = SQLITE_OK;
    if (store.database) rc = sqlite3_close(store.database);
    store.database = nullptr;
    if (store.locked && store.operation) store.operation->Release();
    store.locked = false;
    store.operation.reset();
    return rc;
}

// path is the primary key, so rowCount comes out as 0 or 1. count stays 0 when there is no row.
int FindHistoryEntry(HistoryStore& store, platform::WindowHandle owner, std::u16string_view key,
                     int& rowCount, int& count) {
    count = 0;
    return CountRows(store, owner, kFind, key, 5030, 5031, rowCount, &count);
}

// A new row starts with an open count of 1. The key is bound first, as kInsert lists it.
int InsertHistoryEntry(HistoryStore& store, platform::WindowHandle owner, const HistoryEntry& entry) {
    int32_t date = DateNumber(entry.openTime), time = TimeNumber(entry.openTime);
    std::vector<Value> values{Text(entry.key)};
    for (const Value& v : LogValues(entry, 1, date, time))
        values.push_back(v);
    return RunWrite(store, owner, kInsert, values, {5003, 5002, 5004, 5005, 5025, 5026, 5027});
}

// SaveHistoryEntry reads storedCount under the same mutex that covers this write, so two viewers
// saving at once do not lose an increment.
int UpdateHistoryEntry(HistoryStore& store, platform::WindowHandle owner, const HistoryEntry& entry,
                       int storedCount) {
    int32_t date = DateNumber(entry.openTime), time = TimeNumber(entry.openTime);
    std::vector<Value> values = LogValues(entry, storedCount + 1, date, time);
    values.push_back(Text(entry.key));
    return RunWrite(store, owner, kUpdate, values, {5033, 5032, 5034, 5035, 5055, 5056, 5057});
}

// rowCount tells whether a row was found; without one, settings, bookmarks and descriptions keep
// what they held before. A row whose settings image is refused still gives its position and
// bookmarks.
int LoadHistoryEntry(HistoryStore& store, platform::WindowHandle owner, std::u16string_view key,
                     settings::WindowSettings& settings, HistoryLoad& loaded) {
    loaded.rowCount = 0;
    loaded.buffPosition = 0;
    loaded.charSelect = 0;
    if (!store.database) return SQLITE_MISUSE;
    int rc = Prepare(store.database, kLoad, &store.statement);
    if (rc != SQLITE_OK) {
        Report(owner, u"SQLite3 prepare error", 5028, rc);
        Finalize(store.statement);
        return rc;
    }
    sqlite3_stmt* st = store.statement;
    if (BindText(st, 1, key) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++loaded.rowCount;
            RestoreHistorySettings(settings, sqlite3_column_blob(st, 0),
                                   static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            loaded.buffPosition = sqlite3_column_int(st, 1);
            for (int i = 0; i < kHistoryBookmarks; ++i) {
                // For i = 3 this reads column 5, bkMark04, and the description below comes from
                // column 15, bkDesc04.
                loaded.bookmarks[i] = sqlite3_column_int(st, 2 + i);
                // Longer descriptions are never written; cut them to the field.
                platform::CopyToFixed(loaded.descriptions[i], ColumnText(st, 12 + i));
            }
            loaded.charSelect = static_cast<int16_t>(sqlite3_column_int(st, 22));
        }
    }
    rc = Finalize(store.statement);
    if (rc != SQLITE_OK) Report(owner, u"SQLite3 finalize error", 5029, rc);
    return rc;
}

int FindBookmarkDescriptions(HistoryStore& store, platform::WindowHandle owner, std::u16string_view key,
                             int& rowCount) {
    return CountRows(store, owner, kFindDescriptions, key, 5061, 5062, rowCount, nullptr);
}

int InsertBookmarkDescriptions(HistoryStore& store, platform::WindowHandle owner, const HistoryEntry& entry) {
    // With the key first and ten descriptions after it, the binds use places 5066 to 5076, right
    // below the step's 5077.
    std::vector<Value> values{Text(entry.key)};
    for (const Value& v : DescriptionValues(entry))
        values.push_back(v);
    return RunWrite(store, owner, kInsertDescriptions, values, {5063, 5064, 5065, 5066, 5077, 5078, 5079});
}

int UpdateBookmarkDescriptions(HistoryStore& store, platform::WindowHandle owner, const HistoryEntry& entry) {
    // The key follows as the eleventh value, so its bind has place 5093.
    std::vector<Value> values = DescriptionValues(entry);
    values.push_back(Text(entry.key));
    return RunWrite(store, owner, kUpdateDescriptions, values, {5080, 5081, 5082, 5083, 5094, 5095, 5096});
}

// Lookup and writes share one bracket, so no other holder of the mutex can add or remove the row
// in between. The log row and the descriptions are separate transactions: if the second fails, the
// first stays stored.
int SaveHistoryEntry(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path,
                     const HistoryEntry& entry, bool bookmarksChanged) {
    int rc = OpenHistoryDatabase(store, owner, path);
    if (rc == SQLITE_OK) {
        int rows = 0, count = 0;
        rc = FindHistoryEntry(store, owner, entry.key, rows, count);
        if (rc == SQLITE_OK)
            rc = rows > 0 ? UpdateHistoryEntry(store, owner, entry, count)
                          : InsertHistoryEntry(store, owner, entry);
        // A document can have a log row and no description row, so the second table gets its own
        // lookup, which reuses rows.
        if (rc == SQLITE_OK && bookmarksChanged) {
            rc = FindBookmarkDescriptions(store, owner, entry.key, rows);
            if (rc == SQLITE_OK)
                rc = rows > 0 ? UpdateBookmarkDescriptions(store, owner, entry)
                              : InsertBookmarkDescriptions(store, owner, entry);
        }
    }
    // Runs after a failed open as well, to give up the mutex. An earlier error outranks the result
    // of the close.
    int closed = CloseHistoryDatabase(store);
    return rc != SQLITE_OK ? rc : closed;
}

int LoadHistoryDocument(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path,
                        std::u16string_view key, settings::WindowSettings& settings, HistoryLoad& loaded) {
    // Set before the open, so that a bracket that fails early still reads as no row found.
    loaded.rowCount = 0;
    loaded.buffPosition = 0;
    int rc = OpenHistoryDatabase(store, owner, path);
    if (rc == SQLITE_OK) rc = LoadHistoryEntry(store, owner, key, settings, loaded);
    CloseHistoryDatabase(store);
    return rc;
}

// The table is emptied first, so a failure leaves no old entries in it. Unlike
// OpenHistoryDatabase, this creates no tables.
int LoadRecentFiles(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path,
                    RecentFileTable& table) {
    table = RecentFileTable{};
    if (!LockHistory(store, owner, 5115)) return kMutexFailure;
    std::u16string file(path);
    int rc = sqlite3_open16(file.c_str(), &store.database);
    if (rc != SQLITE_OK) {
        Report(owner, u"SQLite3 open error", 5058, rc);
        CloseHistoryDatabase(store);
        return rc;
    }
    // A file without the table yet (nothing saved so far) gives an empty menu.
    if (Prepare(store.database, kRecent, &store.statement) == SQLITE_OK) {
        sqlite3_stmt* st = store.statement;
        int index = 0;
        // The index is tested before the step, so no further row is fetched once the table is
        // full. Rows passed over below do not use up a slot, and older ones move up in their
        // place.
        while (index < kRecentFileCount && sqlite3_step(st) == SQLITE_ROW) {
            std::u16string_view rowPath = ColumnText(st, 2);
            std::u16string_view openPath = ColumnText(st, 1);
            if (rowPath.empty()) continue;
            // An address has no file to look for and is listed unchecked; other kinds appear only
            // while their open path exists. The row itself stays in the database either way.
            if (settings::ClassifyPath(rowPath) != settings::kPathAddress && !platform::PathExists(openPath))
                continue;
            RecentFileEntry& e = table[index];
            // The ampersand makes the digit after it the menu's access key. Numbering starts at 0,
            // so the newest listed title is preceded by &0.
            e.menuText = u"&" + platform::ToU16(index) + u" " + std::u16string(ColumnText(st, 0));
            e.path = rowPath;
            e.openPath = openPath;
            e.charSelect = static_cast<int16_t>(sqlite3_column_int(st, 3));
            e.pageNumber = sqlite3_column_int(st, 4);
            e.buffPosition = sqlite3_column_int(st, 5);
            ++index;
        }
        rc = Finalize(store.statement);
        if (rc != SQLITE_OK) Report(owner, u"SQLite3 finalize error", 5059, rc);
    } else {
        Finalize(store.statement);
        rc = SQLITE_OK;
    }
    CloseHistoryDatabase(store);
    return rc;
}

namespace {

// Deletes one path from both tables; a failing step shows its box and the trim goes on.
void DeleteHistoryEntry(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path) {
    // TrimAccessHistory prepares both statements once, and they are reused for each path. Places
    // count up from the given one: 5211 to 5214 for bind, step, reset and clear on the log, 5215
    // to 5218 on the descriptions.
    struct Step {
        sqlite3_stmt* statement;
        int place;
        const char16_t* suffix;
    };
    for (const Step& s : {Step{store.deleteLog, 5211, u"1"}, Step{store.deleteDescription, 5215, u"2"}}) {
        std::u16string n(s.suffix);
        int rc = BindText(s.statement, 1, path);
        if (rc != SQLITE_OK) Report(owner, u"SQLite3 bind error " + n, s.place, rc);
        // Deleting a path that has no row also ends in SQLITE_DONE, so a document without
        // descriptions raises no error.
        if (rc == SQLITE_OK && (rc = sqlite3_step(s.statement)) != SQLITE_DONE)
            Report(owner, u"SQLite3 step error " + n, s.place + 1, rc);
        // Done after a failure too: a stepped statement takes no new bindings until it is reset,
        // so the next path depends on this.
        if ((rc = sqlite3_reset(s.statement)) != SQLITE_OK)
            Report(owner, u"SQLite3 reset error " + n, s.place + 2, rc);
        if ((rc = sqlite3_clear_bindings(s.statement)) != SQLITE_OK)
            Report(owner, u"SQLite3 clear binings error " + n, s.place + 3, rc);
    }
}

} // namespace

namespace {
// Fits a plain callable to the scope interface, for checks that hold nothing open between calls.
// Open reports success, and the callable's result goes straight back to the trim, where a nonzero
// value stops the walk.
class FunctionKeepScope : public HistoryKeepScope {
public:
    explicit FunctionKeepScope(HistoryKeepCheck check) : check_(std::move(check)) {}
    int Open() override { return 0; }
    int Keep(std::u16string_view path, bool& keep) override { return check_(path, keep); }
    void Close() override {}

private:
    HistoryKeepCheck check_;
};
} // namespace

// An empty check gives null and not a scope that would fail when called. TrimAccessHistory with
// protectFavorites then deletes nothing.
std::unique_ptr<HistoryKeepScope> MakeHistoryKeepScope(HistoryKeepCheck check) {
    if (!check) return nullptr;
    return std::make_unique<FunctionKeepScope>(std::move(check));
}

// Deletes the oldest rows beyond keepCount. Rows the check keeps are not counted: with keepCount
// 2, rows A, B, C, D from newest to oldest and B kept, the counter reaches 3 at D, and only D
// goes. keep is used only when protectFavorites is set and may be null otherwise.
int TrimAccessHistory(HistoryStore& store, platform::WindowHandle owner, std::u16string_view path,
                      int32_t keepCount, bool protectFavorites, HistoryKeepScope* keep) {
    if (!LockHistory(store, owner, 5201)) return kMutexFailure;
    std::u16string file(path);
    int rc = sqlite3_open16(file.c_str(), &store.database);
    if (rc != SQLITE_OK) {
        Report(owner, u"SQLite3 open error", 5202, rc);
        CloseHistoryDatabase(store);
        return rc;
    }
    // Without a way to tell favourites and folder files, deleting could lose entries meant to stay.
    if (protectFavorites && !keep) {
        CloseHistoryDatabase(store);
        return SQLITE_OK;
    }
    if (protectFavorites) {
        // Close follows even a failed Open, so a scope has to accept it after opening only in
        // part.
        if (int opened = keep->Open(); opened != 0) {
            keep->Close();
            CloseHistoryDatabase(store);
            return opened;
        }
    }
    // The check is closed (its mutexes released) before the history mutex.
    auto close = [&] {
        if (protectFavorites) keep->Close();
        CloseHistoryDatabase(store);
    };
    struct Prepared {
        sqlite3_stmt** statement;
        const char16_t* sql;
        const char16_t* message;
        int place;
    };
    // If one of these fails, the close finalizes those prepared before it.
    for (const Prepared& p :
         {Prepared{&store.statement, kTrimWalk, u"SQLite3 prepare error 1", 5203},
          Prepared{&store.deleteLog, kDeleteLog, u"SQLite3 prepare error 2", 5204},
          Prepared{&store.deleteDescription, kDeleteDescription, u"SQLite3 prepare error 3", 5205}}) {
        rc = Prepare(store.database, p.sql, p.statement);
        if (rc != SQLITE_OK) {
            Report(owner, p.message, p.place, rc);
            close();
            return rc;
        }
    }
    // One transaction spans the walk and its deletions, so a check that fails midway can undo them
    // all.
    rc = sqlite3_exec(store.database, "BEGIN;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Report(owner, u"SQLite3 begin error", 5206, rc);
        close();
        return rc;
    }
    int32_t counter = 0;
    bool completed = true;
    // kCreateLog gives the date columns no index, so SQLite sorts the rows before it returns the
    // first one. Deleting rows during the walk therefore does not disturb its order.
    while (sqlite3_step(store.statement) == SQLITE_ROW) {
        std::u16string rowPath(ColumnText(store.statement, 0));
        if (protectFavorites) {
            bool kept = false;
            // Without an answer the row can be neither kept nor deleted with certainty. The walk
            // stops, the commit is skipped, and the close rolls back what was deleted so far.
            if (keep->Keep(rowPath, kept) != 0) {
                completed = false;
                break;
            }
            if (kept) continue;
        }
        // The count rises before the comparison, so keepCount 0 deletes every row that reaches
        // this line.
        if (++counter > keepCount) DeleteHistoryEntry(store, owner, rowPath);
    }
    if (completed) {
        rc = sqlite3_exec(store.database, "COMMIT;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Report(owner, u"SQLite3 commit error", 5207, rc);
    }
    struct Finished {
        sqlite3_stmt** statement;
        const char16_t* message;
        int place;
    };
    // Finalized here because CloseHistoryDatabase shows no box for a failing finalize; it then
    // finds the pointers null and passes over them. The separate frc keeps the commit's result in
    // rc.
    for (const Finished& f : {Finished{&store.deleteDescription, u"SQLite3 finalize error 3", 5208},
                              Finished{&store.deleteLog, u"SQLite3 finalize error 2", 5209},
                              Finished{&store.statement, u"SQLite3 finalize error 1", 5210}}) {
        int frc = Finalize(*f.statement);
        if (frc != SQLITE_OK) Report(owner, f.message, f.place, frc);
    }
    close();
    // SQLITE_ABORT tells the caller that the keep check ended the trim and nothing was deleted.
    return completed ? rc : SQLITE_ABORT;
}

} // namespace databases
