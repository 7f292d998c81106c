#include "catalogue/catalogue_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "catalogue/catalogue_context.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/ipc/named_mutex.h"
#include "settings/error_box.h"

namespace catalogue {

namespace {

constexpr const char* kIndexTableSql =
    "CREATE TABLE IF NOT EXISTS indexTable (id INTEGER PRIMARY KEY, productId INTEGER,authorId INTEGER,"
    "authorType INTEGER,productName TEXT,productNameKana TEXT,productNameSub TEXT,productNameSubR TEXT,"
    "productNameSort1 TEXT,productNameSort2 TEXT,kanaType TEXT,authorNameF TEXT,authorNameS TEXT,"
    "authorNameFR TEXT,authorNameSR TEXT,authorNameSort1 TEXT,authorNameSort2 TEXT,copyRight TEXT,"
    "copyRightA TEXT,zipUrl TEXT,htmlUrl TEXT,categoryCode TEXT,updDate TEXT,newKana INTEGER,txtUpdDate TEXT)";
constexpr const char* kListOrderIndexSql =
    "CREATE INDEX IF NOT EXISTS listOrder ON indexTable(authorNameSort2, authorId, productNameSort2, "
    "productNameSubR);";
constexpr const char* kCategoryTableSql =
    "CREATE TABLE IF NOT EXISTS categoryTable (catId INTEGER PRIMARY KEY, id INTEGER,productId INTEGER,"
    "nFlag INTEGER,nnFlag INTEGER,categoryCode2 TEXT)";
constexpr const char* kBookTableSql =
    "CREATE TABLE IF NOT EXISTS bookTable (productId INTEGER PRIMARY KEY, filePath TEXT, txtUpdDate2 TEXT)";
constexpr const char* kPagesTableSql =
    "CREATE TABLE IF NOT EXISTS pagesTable (id INTEGER PRIMARY KEY, productId INTEGER,authorId INTEGER,"
    "zipKey TEXT,pageCount INTEGER)";

int Exec(CatalogueListModel& m, sqlite3* db, platform::WindowHandle w, const char* sql, int place) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        ShowCatalogueSqlError(w, message ? message : sqlite3_errstr(rc), place, rc);
    }
    sqlite3_free(message);
    return rc;
}

int Fail(platform::WindowHandle w, const char* text, int place, int rc) {
    ShowCatalogueSqlError(w, text, place, rc);
    return rc;
}

} // namespace

bool TakeCatalogueMutex(CatalogueListModel& m, platform::WindowHandle w, int place) {
    if (!m.sqlxMutex) m.sqlxMutex = platform::NamedMutex::Open(kCatalogueMutexName);
    platform::WaitResult r = m.sqlxMutex ? m.sqlxMutex->Wait() : platform::WaitResult::kFailed;
    if (r != platform::WaitResult::kSignaled && r != platform::WaitResult::kAbandoned) {
        settings::ShowErrorBox(w, u"ミューテックスオープンエラー", place, platform::GetLastError());
        return false;
    }
    ++m.sqlxHeld;
    return true;
}

namespace {

std::string CataloguePath(const CatalogueListModel& m) {
    return platform::Utf16ToUtf8(m.context ? m.context->catalogueDatabasePath : std::u16string());
}

int OpenFileAt(CatalogueListModel& m, platform::WindowHandle w, int place, const std::string& path) {
    // The window's thread alone uses the connection, so SQLite need not lock it at every call; a new file
    // is made in UTF-16, as sqlite3_open16 would make it.
    int rc = sqlite3_open_v2(path.c_str(), &m.database,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // (Ignored on a file that holds a database already; a file that is none fails at the next statement.)
    if (rc == SQLITE_OK) sqlite3_exec(m.database, "PRAGMA encoding='UTF-16';", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Fail(w, "SQLite3 open error", place, rc);
        CloseCatalogueDatabase(m);
        return rc;
    }
    // A cache that holds the whole index (about 600 bytes a row): the build's rows come in catalogue
    // order, not key order, and the lists sort all rows, which would otherwise spill to files; the file
    // is read through a mapping rather than copied page by page.
    sqlite3_exec(m.database, "PRAGMA cache_size=-98304; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=268435456;",
                 nullptr, nullptr, nullptr);
    return rc;
}

} // namespace

int OpenCatalogueReader(const CatalogueListModel& m, sqlite3** db) {
    *db = nullptr;
    int rc =
        sqlite3_open_v2(CataloguePath(m).c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(*db, "PRAGMA cache_size=-8192; PRAGMA mmap_size=268435456;", nullptr, nullptr,
                          nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(*db);
        *db = nullptr;
    }
    return rc;
}

int OpenCatalogueFile(CatalogueListModel& m, platform::WindowHandle w, int place) {
    return OpenFileAt(m, w, place, CataloguePath(m));
}

namespace {

int Finalize(sqlite3_stmt*& s, platform::WindowHandle w, int place) {
    int rc = sqlite3_finalize(s);
    s = nullptr;
    if (rc != SQLITE_OK) return Fail(w, "SQLite3 finalize error", place, rc);
    return 0;
}

} // namespace

int64_t IndexRowId(int64_t authorId, int64_t productId, int64_t authorType) {
    return authorId * 10000000 + productId * 10 + authorType;
}

int64_t CategoryId(int64_t productId, int children, int code) {
    return (productId * 10 + children) * 1000 + code;
}

int NewKanaOf(std::u16string_view k) {
    if (k.data() == nullptr) return 5;
    if (k == u"新字新仮名") return 1;
    if (k == u"新字旧仮名") return 2;
    if (k == u"旧字新仮名") return 3;
    if (k == u"旧字旧仮名") return 4;
    return 5;
}

int PrepareStatement(sqlite3* db, std::u16string_view sql, sqlite3_stmt** slot) {
    *slot = nullptr;
    return sqlite3_prepare16_v2(db, sql.data(), static_cast<int>(sql.size() * 2), slot, nullptr);
}

int BindText(sqlite3_stmt* s, int index, std::u16string_view text) {
    if (text.data() == nullptr) return sqlite3_bind_null(s, index);
    return sqlite3_bind_text16(s, index, text.data(), static_cast<int>(text.size() * 2), SQLITE_STATIC);
}

std::u16string ColumnText(sqlite3_stmt* s, int column) {
    const void* p = sqlite3_column_text16(s, column);
    if (!p) return {};
    int bytes = sqlite3_column_bytes16(s, column);
    return std::u16string(static_cast<const char16_t*>(p), static_cast<size_t>(bytes / 2));
}

namespace {

// The bookshelf of the catalogue being replaced, into the new file (nothing when there is no catalogue
// yet); a file that is no catalogue fails as the dropping of its tables would.
int CarryBookshelf(CatalogueListModel& m, platform::WindowHandle w, const std::string& catalogue) {
    std::error_code ec;
    if (!std::filesystem::exists(catalogue, ec)) return 0;
    sqlite3_stmt* attach = nullptr;
    int rc = sqlite3_prepare_v2(m.database, "ATTACH ? AS kept", -1, &attach, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(attach, 1, catalogue.c_str(), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_step(attach) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(m.database);
    sqlite3_finalize(attach);
    if (rc) return Fail(w, sqlite3_errmsg(m.database), 5503, rc);
    sqlite3_stmt* has = nullptr;
    rc = sqlite3_prepare_v2(
        m.database, "SELECT count(*) FROM kept.sqlite_master WHERE type = 'table' AND name = 'bookTable'", -1,
        &has, nullptr);
    bool shelf = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(has);
        shelf = rc == SQLITE_ROW && sqlite3_column_int(has, 0) > 0;
        rc = rc == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(m.database);
    } else {
        rc = sqlite3_errcode(m.database);
    }
    sqlite3_finalize(has);
    if (rc) Fail(w, sqlite3_errmsg(m.database), 5503, rc);
    if (rc == 0 && shelf) {
        rc = Exec(m, m.database, w, kBookTableSql, 5509);
        if (rc == 0)
            rc = Exec(m, m.database, w,
                      "INSERT INTO bookTable (productId, filePath, txtUpdDate2) SELECT productId, filePath, "
                      "txtUpdDate2 FROM kept.bookTable",
                      5503);
    }
    sqlite3_exec(m.database, "DETACH kept", nullptr, nullptr, nullptr);
    return rc;
}

} // namespace

void RetireReplacedCatalogue(CatalogueListModel& m) {
    if (m.retiring.joinable()) m.retiring.join();
}

int RecreateIndexTables(CatalogueListModel& m, platform::WindowHandle w) {
    RetireReplacedCatalogue(m);
    if (!TakeCatalogueMutex(m, w, 5501)) return 9999;
    // The new tables go into a new file, renamed over the catalogue when the build commits: the file needs
    // no journal (a build that does not commit leaves the old catalogue as it was and its file is deleted),
    // and the old index's pages are neither journaled nor reused.
    const std::string catalogue = CataloguePath(m);
    const std::string building = catalogue + "-rebuild";
    std::error_code ec;
    std::filesystem::remove(building, ec); // a build a crash left
    if (int rc = OpenFileAt(m, w, 5502, building)) return rc;
    m.rebuildPath = building;
    // A mapping of a file being written would only add it to the memory in use. Large pages: the commit
    // writes the whole file a page a call, and a catalogue is read whole by its lists.
    sqlite3_exec(
        m.database,
        "PRAGMA page_size=65536; PRAGMA mmap_size=0; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;",
        nullptr, nullptr, nullptr);
    if (int rc = CarryBookshelf(m, w, catalogue)) {
        CloseCatalogueDatabase(m);
        return rc;
    }
    struct Step {
        const char* sql;
        int place;
    };
    const Step steps[] = {{"BEGIN;", 5510},
                          {"DROP TABLE IF EXISTS indexTable", 5503},
                          {kIndexTableSql, 5504},
                          {"DROP TABLE IF EXISTS categoryTable", 5601},
                          {kCategoryTableSql, 5602}};
    for (const Step& s : steps) {
        if (int rc = Exec(m, m.database, w, s.sql, s.place)) {
            CloseCatalogueDatabase(m);
            return rc;
        }
    }
    return 0;
}

int OpenCatalogueDatabase(CatalogueListModel& m, platform::WindowHandle w) {
    if (!TakeCatalogueMutex(m, w, 5506)) return 9999;
    if (int rc = OpenCatalogueFile(m, w, 5507)) return rc;
    const std::pair<const char*, int> steps[] = {{kIndexTableSql, 5508}, {kBookTableSql, 5509},
                                                 {kCategoryTableSql, 5605}};
    for (const auto& [sql, place] : steps) {
        if (int rc = Exec(m, m.database, w, sql, place)) {
            CloseCatalogueDatabase(m);
            return rc;
        }
    }
    return 0;
}

int OpenPageCountDatabase(CatalogueListModel& m, platform::WindowHandle w) {
    std::u16string path = m.context ? m.context->pageCountDatabasePath : std::u16string();
    int rc = sqlite3_open16(path.c_str(), &m.pageDatabase);
    if (rc == SQLITE_OK) {
        // The file comes from a server: nothing in its schema may run with our statements.
        sqlite3_db_config(m.pageDatabase, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m.pageDatabase, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(m.pageDatabase, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(m.pageDatabase, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    }
    if (rc != SQLITE_OK) {
        Fail(w, "SQLite3 open error", 5591, rc);
        ClosePageCountDatabase(m);
        return rc;
    }
    if (int e = Exec(m, m.pageDatabase, w, kPagesTableSql, 5592)) {
        ClosePageCountDatabase(m);
        return e;
    }
    return 0;
}

int PrepareIndexInserts(CatalogueListModel& m, platform::WindowHandle w) {
    int rc = PrepareStatement(
        m.database,
        u"INSERT INTO indexTable ( id, productId, authorId, authorType, productName, productNameKana, "
        u"productNameSub, productNameSubR, productNameSort1, productNameSort2, kanaType, authorNameS, "
        u"authorNameF, authorNameSR, authorNameFR, authorNameSort1, authorNameSort2, copyRight, copyRightA, "
        u"zipUrl, htmlUrl, categoryCode, updDate, newKana, txtUpdDate) VALUES "
        u"(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
        &m.statement);
    if (rc) return Fail(w, "SQLite3 prepare error", 5505, rc);
    rc = PrepareStatement(m.database,
                          u"INSERT INTO categoryTable ( catId, id, productId, nFlag, nnFlag, categoryCode2) "
                          u"VALUES (?,?,?,?,?,?);",
                          &m.categoryInsert);
    if (rc) return Fail(w, "SQLite3 prepare error", 5603, rc);
    rc = PrepareStatement(m.database, u"SELECT catId FROM categoryTable WHERE catId = ?", &m.categoryLookup);
    if (rc) return Fail(w, "SQLite3 prepare error", 5604, rc);
    return 0;
}

int PreparePageCountQuery(CatalogueListModel& m, platform::WindowHandle w) {
    int rc = PrepareStatement(m.pageDatabase, u"SELECT id, pageCount FROM pagesTable", &m.pageStatement);
    if (rc) return Fail(w, "SQLite3 prepare error", 5590, rc);
    return 0;
}

int BeginCatalogueTransaction(CatalogueListModel& m, platform::WindowHandle w) {
    int rc = sqlite3_exec(m.database, "BEGIN;", nullptr, nullptr, nullptr);
    return rc ? Fail(w, "SQLite3 begin error", 5510, rc) : 0;
}

namespace {
void DetachBuildParts(CatalogueListModel& m);
} // namespace

int CommitCatalogueTransaction(CatalogueListModel& m, platform::WindowHandle w) {
    const bool rebuild = !m.rebuildPath.empty() && !sqlite3_get_autocommit(m.database);
    if (rebuild) {
        // The rebuild's commits so far wrote the file without waiting for the disk; the last one, which
        // also makes the indexes, writes all of it through (the setting counts from a transaction's start).
        if (int rc = Exec(m, m.database, w, "COMMIT; PRAGMA synchronous=FULL; BEGIN;", 5511)) return rc;
        // The indexes with the rows, while they are in the cache: after the commit a file without a
        // journal could not take a failed statement back.
        if (int rc = Exec(m, m.database, w, "CREATE INDEX productIndex ON indexTable(productId);", 5626))
            return rc;
        if (int rc = Exec(m, m.database, w, kListOrderIndexSql, 5626)) return rc;
    }
    int rc = sqlite3_exec(m.database, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) DetachBuildParts(m);
    if (rc == SQLITE_OK && rebuild) {
        // Written through to the disk at the commit, then put in place whole.
        // The old file is freed on a thread of its own: a rename over it would free its pages in the
        // call. A link keeps it until then, so the catalogue's name always holds a whole catalogue.
        const std::string catalogue = CataloguePath(m), replaced = catalogue + "-replaced";
        std::error_code ec;
        RetireReplacedCatalogue(m);
        std::filesystem::remove(replaced, ec); // one a crash left
        const bool linked = std::filesystem::exists(catalogue, ec) &&
                            (std::filesystem::create_hard_link(catalogue, replaced, ec), !ec);
        std::filesystem::rename(m.rebuildPath, catalogue, ec);
        if (linked) {
            try {
                m.retiring = std::thread([replaced] {
                    std::error_code e;
                    std::filesystem::remove(replaced, e);
                });
            } catch (const std::system_error&) {
                std::error_code e;
                std::filesystem::remove(replaced, e);
            }
        }
        if (ec) {
            rc = SQLITE_CANTOPEN;
        } else {
            m.rebuildPath.clear();
            m.indexesBuilt = true;
            // The connection goes on on the catalogue itself.
            sqlite3_exec(m.database, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
        }
    }
    return rc ? Fail(w, "SQLite3 commit error", 5511, rc) : 0;
}

int FinalizeCatalogueStatement(CatalogueListModel& m, platform::WindowHandle w) {
    return Finalize(m.statement, w, 5512);
}
int FinalizeCategoryInsert(CatalogueListModel& m, platform::WindowHandle w) {
    return Finalize(m.categoryInsert, w, 5606);
}
int FinalizeCategoryLookup(CatalogueListModel& m, platform::WindowHandle w) {
    return Finalize(m.categoryLookup, w, 5607);
}
int FinalizePageCountQuery(CatalogueListModel& m, platform::WindowHandle w) {
    return Finalize(m.pageStatement, w, 5693);
}

// Built after the rows, as one sort each. The lists come in the order of listOrder: with it they are read
// in order instead of being sorted whole at every query.
int CreateProductIndex(CatalogueListModel& m, platform::WindowHandle w) {
    if (m.indexesBuilt) return 0; // made by the rebuild's commit
    // Both in one transaction: one commit, one wait for the disk.
    const bool own = sqlite3_get_autocommit(m.database) &&
                     sqlite3_exec(m.database, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
    int rc = Exec(m, m.database, w, "CREATE INDEX productIndex ON indexTable(productId);", 5626);
    if (rc == 0) rc = Exec(m, m.database, w, kListOrderIndexSql, 5626);
    if (own) {
        if (rc == 0) rc = Exec(m, m.database, w, "COMMIT;", 5626);
        if (rc != 0) sqlite3_exec(m.database, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    return rc;
}

int EnsureProductIndex(CatalogueListModel& m, platform::WindowHandle w) {
    if (int rc =
            Exec(m, m.database, w, "CREATE INDEX IF NOT EXISTS productIndex ON indexTable(productId);", 5627))
        return rc;
    return Exec(m, m.database, w, kListOrderIndexSql, 5627);
}

int CloseCatalogueDatabase(CatalogueListModel& m) {
    for (sqlite3_stmt** s : {&m.statement, &m.updateStatement, &m.categoryInsert, &m.categoryLookup}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    int rc = SQLITE_OK;
    if (m.database) rc = sqlite3_close(m.database);
    m.database = nullptr;
    m.buildParts = 0;
    m.indexesBuilt = false;
    if (!m.rebuildPath.empty()) {
        // A rebuild that did not commit: the catalogue stays as it was.
        std::error_code ec;
        std::filesystem::remove(m.rebuildPath, ec);
        m.rebuildPath.clear();
    }
    // The catalogue a rebuild replaced is gone once the catalogue is given up.
    RetireReplacedCatalogue(m);
    for (; m.sqlxHeld > 0; --m.sqlxHeld)
        if (m.sqlxMutex) m.sqlxMutex->Release();
    return rc;
}

int ClosePageCountDatabase(CatalogueListModel& m) {
    sqlite3_finalize(m.pageStatement);
    m.pageStatement = nullptr;
    int rc = SQLITE_OK;
    if (m.pageDatabase) rc = sqlite3_close(m.pageDatabase);
    m.pageDatabase = nullptr;
    return rc;
}

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

struct Code {
    int n;
    int children;
    std::u16string_view text;
};

// The codes of "NDC 913 K913 …"; false when a code of the wrong length is ended by a blank (no rows).
bool ReadCategoryCodes(std::u16string_view t, std::vector<Code>& codes) {
    if (t.size() < 5 || t.substr(0, 4) != u"NDC ") return true;
    size_t start = 4;
    auto valid = [&](size_t from, size_t to) {
        size_t n = to - from;
        if (n == 3) return IsDigit(t[from]);
        return n == 4 && t[from] == u'K';
    };
    auto push = [&](size_t from, size_t to) {
        std::u16string_view s = t.substr(from, to - from);
        int children = s[0] == u'K' ? 1 : 0;
        std::u16string_view digits = s.substr(children);
        codes.push_back({(digits[0] - u'0') * 100 + (digits[1] - u'0') * 10 + (digits[2] - u'0'), children, s});
    };
    for (size_t i = start; i <= t.size() && codes.size() < 30; ++i) {
        if (i == t.size()) {
            if (valid(start, i)) push(start, i);
            break;
        }
        char16_t c = t[i];
        if (c == u' ') {
            if (!valid(start, i)) return false;
            push(start, i);
            start = i + 1;
        } else if (IsDigit(c) || (c == u'K' && i == start)) {
            if (i - start >= 4) {
                // Too long for any code: the blank or the end that follows decides.
                continue;
            }
        } else {
            break;
        }
    }
    return true;
}

int Failed(SqlFailure& f, std::string text, int place, int rc) {
    f.text = std::move(text);
    f.place = place;
    f.rc = rc;
    return rc;
}

// One category row inserted by the statement, left reset (its bindings stay).
int StepCategoryRow(sqlite3_stmt* s, const CategoryRow& c, SqlFailure& f) {
    int rc = sqlite3_bind_int64(s, 1, c.catId);
    if (rc) return Failed(f, "SQLite3 bind error 1", 5610, rc);
    if ((rc = sqlite3_bind_int64(s, 2, c.id))) return Failed(f, "SQLite3 bind error 2", 5611, rc);
    if ((rc = sqlite3_bind_int(s, 3, c.productId))) return Failed(f, "SQLite3 bind error 3", 5612, rc);
    if ((rc = sqlite3_bind_int(s, 4, c.nFlag))) return Failed(f, "SQLite3 bind error 4", 5613, rc);
    if ((rc = sqlite3_bind_int(s, 5, c.nnFlag))) return Failed(f, "SQLite3 bind error 5", 5614, rc);
    if ((rc = BindText(s, 6, c.code))) return Failed(f, "SQLite3 bind error 6", 5615, rc);
    rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        sqlite3_reset(s);
        return Failed(f, "SQLite3 step error", 5616, rc);
    }
    if ((rc = sqlite3_reset(s))) return Failed(f, "SQLite3 reset error", 5617, rc);
    return 0;
}

// A category row is taken only when its key is not in the table yet: the first row of a work wins.
int InsertCategoryRow(CatalogueListModel& m, platform::WindowHandle w, const CategoryRow& c,
                      bool lookUp = true) {
    if (lookUp) {
        if (int rc = sqlite3_bind_int64(m.categoryLookup, 1, c.catId))
            return Fail(w, "SQLite3 bind error", 5608, rc);
        bool found = false;
        while (sqlite3_step(m.categoryLookup) == SQLITE_ROW)
            found = true;
        if (int rc = sqlite3_reset(m.categoryLookup)) return Fail(w, "SQLite3 reset error", 5609, rc);
        if (found) return 0;
    }
    sqlite3_stmt* s = m.categoryInsert;
    SqlFailure f;
    if (int rc = StepCategoryRow(s, c, f)) return Fail(w, f.text.c_str(), f.place, rc);
    if (int rc = sqlite3_clear_bindings(s)) return Fail(w, "SQLite3 clear_bindings error", 5618, rc);
    return 0;
}

} // namespace

void CollectCategoryRows(const IndexRowValues& v, int64_t order, std::vector<CategoryRow>& out) {
    if (v.authorType != 1) return;
    std::vector<Code> codes;
    if (v.categoryCode.data() == nullptr || !ReadCategoryCodes(v.categoryCode, codes)) return;
    const int64_t id = IndexRowId(v.authorId, v.productId, v.authorType);
    std::vector<int> classes[2], divisions[2];
    int ordinal = 0;
    for (const Code& code : codes) {
        auto firstOf = [](std::vector<int>& seen, int value) {
            for (int s : seen)
                if (s == value) return 0;
            seen.push_back(value);
            return 1;
        };
        const int nFlag = firstOf(classes[code.children], code.n / 100);
        const int nnFlag = firstOf(divisions[code.children], code.n / 10);
        out.push_back({CategoryId(v.productId, code.children, code.n), id, order * 32 + ordinal++,
                       v.productId, nFlag, nnFlag, std::u16string(code.text)});
    }
}

void SortCategoryRows(std::vector<CategoryRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const CategoryRow& a, const CategoryRow& b) {
        return a.catId != b.catId ? a.catId < b.catId : a.order < b.order;
    });
}

int InsertCategoryRows(CatalogueListModel& m, platform::WindowHandle w,
                       const std::vector<CategoryRow>& rows) {
    // Into an empty table (a rebuild's) the first row of each key goes in without asking the table.
    bool empty = false;
    sqlite3_stmt* any = nullptr;
    if (PrepareStatement(m.database, u"SELECT catId FROM categoryTable LIMIT 1", &any) == SQLITE_OK)
        empty = sqlite3_step(any) == SQLITE_DONE;
    sqlite3_finalize(any);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].catId == rows[i - 1].catId) continue;
        if (int rc = InsertCategoryRow(m, w, rows[i], !empty)) return rc;
    }
    return 0;
}

int InsertIndexTableRow(CatalogueListModel& m, platform::WindowHandle w, const IndexRowValues& v) {
    SqlFailure f;
    const int rc = InsertPartIndexRow(m.statement, v, f);
    return rc ? Fail(w, f.text.c_str(), f.place, rc) : 0;
}

int InsertPartIndexRow(sqlite3_stmt* s, const IndexRowValues& v, SqlFailure& f) {
    const int64_t id = IndexRowId(v.authorId, v.productId, v.authorType);
    const std::u16string_view texts[] = {
        v.productName,      v.productNameKana, v.productNameSub,  v.productNameSubR, v.productNameSort1,
        v.productNameSort2, v.kanaType,        v.authorNameS,     v.authorNameF,     v.authorNameSR,
        v.authorNameFR,     v.authorNameSort1, v.authorNameSort2, v.copyRight,       v.copyRightA,
        v.zipUrl,           v.htmlUrl,         v.categoryCode,    v.updDate};
    auto bindFail = [&](int number, int rc) {
        return Failed(f, "SQLite3 bind error " + std::to_string(number), 5514 + number, rc);
    };
    // The texts are bound as UTF-16, the catalogue file's own encoding, so SQLite stores them unconverted.
    int rc = sqlite3_bind_int64(s, 1, id);
    if (rc) return bindFail(1, rc);
    if ((rc = sqlite3_bind_int(s, 2, v.productId))) return bindFail(2, rc);
    if ((rc = sqlite3_bind_int(s, 3, v.authorId))) return bindFail(3, rc);
    if ((rc = sqlite3_bind_int(s, 4, v.authorType))) return bindFail(4, rc);
    for (int i = 0; i < 19; ++i)
        if ((rc = BindText(s, 5 + i, texts[i]))) return bindFail(5 + i, rc);
    if ((rc = sqlite3_bind_int(s, 24, NewKanaOf(v.kanaType)))) return bindFail(24, rc);
    if ((rc = BindText(s, 25, v.txtUpdDate))) return bindFail(25, rc);
    rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        sqlite3_reset(s);
        return Failed(f, "SQLite3 step error", 5540, rc);
    }
    // Every parameter is bound again for the next row, so the bindings need no clearing.
    if ((rc = sqlite3_reset(s))) return Failed(f, "SQLite3 reset error", 5513, rc);
    return 0;
}

namespace {

constexpr char16_t kIndexInsertSql[] =
    u"INSERT INTO indexTable ( id, productId, authorId, authorType, productName, productNameKana, "
    u"productNameSub, productNameSubR, productNameSort1, productNameSort2, kanaType, authorNameS, "
    u"authorNameF, authorNameSR, authorNameFR, authorNameSort1, authorNameSort2, copyRight, copyRightA, "
    u"zipUrl, htmlUrl, categoryCode, updDate, newKana, txtUpdDate) VALUES "
    u"(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
constexpr char16_t kCategoryInsertSql[] =
    u"INSERT INTO categoryTable ( catId, id, productId, nFlag, nnFlag, categoryCode2) VALUES (?,?,?,?,?,?);";
constexpr const char* kPartSchema = "rebuildPart";

int PartFail(BuildPart& part, SqlFailure& f, const char* text, int place, int rc) {
    Failed(f, part.db ? sqlite3_errmsg(part.db) : text, place, rc);
    CloseBuildPart(part);
    return rc;
}

} // namespace

bool RebuildTakesParts(const CatalogueListModel& m) {
    return m.database && !m.rebuildPath.empty() && !sqlite3_get_autocommit(m.database);
}

int OpenBuildPart(BuildPart& part, bool categories, SqlFailure& f) {
    int rc = sqlite3_open_v2(":memory:", &part.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc) return PartFail(part, f, "SQLite3 open error", 5502, rc);
    // As the rebuild's file: a table moves whole only between files of one encoding.
    const std::string sql = std::string("PRAGMA encoding='UTF-16'; PRAGMA page_size=65536; ") +
                            (categories ? kCategoryTableSql : kIndexTableSql) + "; BEGIN;";
    if ((rc = sqlite3_exec(part.db, sql.c_str(), nullptr, nullptr, nullptr)))
        return PartFail(part, f, "SQLite3 exec error", categories ? 5602 : 5504, rc);
    if ((rc = PrepareStatement(part.db, categories ? kCategoryInsertSql : kIndexInsertSql, &part.insert)))
        return PartFail(part, f, "SQLite3 prepare error", categories ? 5603 : 5505, rc);
    return 0;
}

int InsertPartCategoryRows(sqlite3_stmt* s, const std::vector<CategoryRow>& rows, SqlFailure& f) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].catId == rows[i - 1].catId) continue;
        if (int rc = StepCategoryRow(s, rows[i], f)) return rc;
    }
    return 0;
}

int FinishBuildPart(BuildPart& part, unsigned char*& image, int64_t& size, SqlFailure& f) {
    image = nullptr;
    size = 0;
    sqlite3_finalize(part.insert);
    part.insert = nullptr;
    int rc = sqlite3_exec(part.db, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc) return PartFail(part, f, "SQLite3 commit error", 5511, rc);
    sqlite3_int64 bytes = 0;
    image = sqlite3_serialize(part.db, "main", &bytes, 0);
    if (!image) return PartFail(part, f, "SQLite3 serialize error", 5511, SQLITE_NOMEM);
    size = bytes;
    CloseBuildPart(part);
    return 0;
}

void CloseBuildPart(BuildPart& part) {
    sqlite3_finalize(part.insert);
    part.insert = nullptr;
    sqlite3_close(part.db);
    part.db = nullptr;
}

int MoveBuildPart(CatalogueListModel& m, platform::WindowHandle w, unsigned char* image, int64_t size,
                  bool categories) {
    const int place = categories ? 5616 : 5540;
    // Read inside a transaction, a part stays attached until its commit: the rows moved are committed
    // to the new file (not synced, see CommitCatalogueTransaction) and the part let go, so that the parts
    // do not all stay in memory to the end. A build that does not end is deleted with its file all the same.
    const std::string name = kPartSchema + std::to_string(m.buildParts);
    int rc = Exec(m, m.database, w, ("ATTACH ':memory:' AS " + name).c_str(), place);
    if (rc) {
        sqlite3_free(image);
        return rc;
    }
    ++m.buildParts;
    rc = sqlite3_deserialize(m.database, name.c_str(), image, size, size,
                             SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (rc) return Fail(w, "SQLite3 step error", place, rc);
    const std::string table = categories ? "categoryTable" : "indexTable";
    rc = Exec(m, m.database, w,
              ("INSERT INTO main." + table + " SELECT * FROM " + name + "." + table).c_str(), place);
    if (rc == 0) rc = Exec(m, m.database, w, ("COMMIT; DETACH " + name + "; BEGIN;").c_str(), place);
    if (rc == 0) --m.buildParts;
    return rc;
}

namespace {

void DetachBuildParts(CatalogueListModel& m) {
    for (; m.buildParts > 0; --m.buildParts)
        sqlite3_exec(m.database,
                     ("DETACH " + std::string(kPartSchema) + std::to_string(m.buildParts - 1)).c_str(),
                     nullptr, nullptr, nullptr);
}

} // namespace

int InsertIndexRow(CatalogueListModel& m, platform::WindowHandle w, const IndexRowValues& v) {
    if (int rc = InsertIndexTableRow(m, w, v)) return rc;
    std::vector<CategoryRow> rows;
    CollectCategoryRows(v, 0, rows);
    for (const CategoryRow& c : rows)
        if (int rc = InsertCategoryRow(m, w, c)) return rc;
    return 0;
}

} // namespace catalogue
