// The catalogue's two SQLite files: "Vendalore.db" (indexTable with productIndex, categoryTable and the
// bookshelf's bookTable), used only while "REKTAVIEWER_SQLX_MUTEX" is held, and "VendalorePages.db"
// (pagesTable, downloaded, so opened defensively and read for id and pageCount only). The handles live in
// the CatalogueListModel. Every operation returns 0 or the SQLite code after its error box (9999 when the
// mutex cannot be had). An open that fails closes what it opened and releases the mutex;
// CatalogueSession closes at the end of a scope, so no failure leaves the other window waiting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_list.h"

namespace catalogue {

inline constexpr char16_t kCatalogueMutexName[] = u"REKTAVIEWER_SQLX_MUTEX";

// A work's values of one index row; a view with a null data pointer is absent (bound as NULL). The texts
// are bound without a copy: they must live until InsertIndexRow returns.
struct IndexRowValues {
    int32_t productId = 0, authorId = 0, authorType = 0;
    std::u16string_view productName{nullptr, 0}, productNameKana{nullptr, 0}, productNameSub{nullptr, 0},
        productNameSubR{nullptr, 0}, productNameSort1{nullptr, 0}, productNameSort2{nullptr, 0},
        kanaType{nullptr, 0}, authorNameS{nullptr, 0}, authorNameF{nullptr, 0}, authorNameSR{nullptr, 0},
        authorNameFR{nullptr, 0}, authorNameSort1{nullptr, 0}, authorNameSort2{nullptr, 0},
        zipUrl{nullptr, 0}, htmlUrl{nullptr, 0}, categoryCode{nullptr, 0}, copyRight{nullptr, 0},
        copyRightA{nullptr, 0}, updDate{nullptr, 0}, txtUpdDate{nullptr, 0};
};

// authorId × 10,000,000 + productId × 10 + authorType, in 64 bits.
int64_t IndexRowId(int64_t authorId, int64_t productId, int64_t authorType);
// (productId × 10 + k) × 1000 + n, in 64 bits.
int64_t CategoryId(int64_t productId, int children, int code);
// 1 新字新仮名, 2 新字旧仮名, 3 旧字新仮名, 4 旧字旧仮名, else (absent too) 5.
int NewKanaOf(std::u16string_view kanaType);

// Opens the mutex (once per process) and waits for it without a time limit; false after the box
// "ミューテックスオープンエラー" with the place.
bool TakeCatalogueMutex(CatalogueListModel& model, platform::WindowHandle window, int place);
// Opens the catalogue file (the mutex held); on failure the box with the place, and closed again.
int OpenCatalogueFile(CatalogueListModel& model, platform::WindowHandle window, int place);
// Waits until the catalogue file the last rebuild replaced has been freed (the close waits for it too).
void RetireReplacedCatalogue(CatalogueListModel& model);
// Takes the mutex, opens the catalogue, begins the rebuild's transaction and drops and creates indexTable
// and categoryTable inside it, so that a rebuild that does not commit leaves the old index.
int RecreateIndexTables(CatalogueListModel& model, platform::WindowHandle window);
// Takes the mutex, opens the catalogue and creates the three tables when missing.
int OpenCatalogueDatabase(CatalogueListModel& model, platform::WindowHandle window);
int OpenPageCountDatabase(CatalogueListModel& model, platform::WindowHandle window);
int PrepareIndexInserts(CatalogueListModel& model, platform::WindowHandle window);
int PreparePageCountQuery(CatalogueListModel& model, platform::WindowHandle window);
int BeginCatalogueTransaction(CatalogueListModel& model, platform::WindowHandle window);
int CommitCatalogueTransaction(CatalogueListModel& model, platform::WindowHandle window);
int FinalizeCatalogueStatement(CatalogueListModel& model, platform::WindowHandle window);
int FinalizeCategoryInsert(CatalogueListModel& model, platform::WindowHandle window);
int FinalizeCategoryLookup(CatalogueListModel& model, platform::WindowHandle window);
int FinalizePageCountQuery(CatalogueListModel& model, platform::WindowHandle window);
int CreateProductIndex(CatalogueListModel& model, platform::WindowHandle window);
int EnsureProductIndex(CatalogueListModel& model, platform::WindowHandle window);
// Finalizes what is left prepared, closes (an open transaction is rolled back) and releases the mutex.
int CloseCatalogueDatabase(CatalogueListModel& model);
int ClosePageCountDatabase(CatalogueListModel& model);
int InsertIndexRow(CatalogueListModel& model, platform::WindowHandle window, const IndexRowValues& values);

// The build's parts of InsertIndexRow: the indexTable row alone, and the row's categoryTable rows gathered
// (for authorType 1) to be inserted after all rows, in key order. `order` ranks the row in the catalogue:
// of the rows of one key, the first in that order is taken, as one at a time would.
struct CategoryRow {
    int64_t catId = 0, id = 0, order = 0;
    int32_t productId = 0;
    int nFlag = 0, nnFlag = 0;
    std::u16string code;
};
int InsertIndexTableRow(CatalogueListModel& model, platform::WindowHandle window,
                        const IndexRowValues& values);
void CollectCategoryRows(const IndexRowValues& values, int64_t order, std::vector<CategoryRow>& rows);
// Key order, and of the rows of one key the one first in `order` before the others.
void SortCategoryRows(std::vector<CategoryRow>& rows);
// Inserts the first row of each key of the sorted rows, unless the table holds the key.
int InsertCategoryRows(CatalogueListModel& model, platform::WindowHandle window,
                       const std::vector<CategoryRow>& rows);

// A rebuild's rows can be built on other threads into databases of their own in memory ("parts"), whose
// tables are then moved whole into the rebuild's (the rows' records copied as they are). A part's failures
// cannot show a box on its thread: they are kept with their text and place for the window's thread.
struct SqlFailure {
    std::string text;
    int place = 0;
    int rc = 0;
};
struct BuildPart {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
};
// True while a rebuild's transaction is open, so that parts can be moved into it.
bool RebuildTakesParts(const CatalogueListModel& model);
// Opens an empty part with indexTable (or categoryTable) as the catalogue creates it and its insert.
int OpenBuildPart(BuildPart& part, bool categories, SqlFailure& failure);
// The indexTable insert of InsertIndexTableRow on a part's statement.
int InsertPartIndexRow(sqlite3_stmt* insert, const IndexRowValues& values, SqlFailure& failure);
// The first row of each key of the sorted rows into a part's empty categoryTable.
int InsertPartCategoryRows(sqlite3_stmt* insert, const std::vector<CategoryRow>& rows, SqlFailure& failure);
// Ends the part: its image (freed with sqlite3_free) and size, the part closed.
int FinishBuildPart(BuildPart& part, unsigned char*& image, int64_t& size, SqlFailure& failure);
// Closes a part that is not finished.
void CloseBuildPart(BuildPart& part);
// Moves the rows of a part's image (taken over, freed in any case) into the rebuild's indexTable (or
// categoryTable); 0, or the code after the box of a failed insert.
int MoveBuildPart(CatalogueListModel& model, platform::WindowHandle window, unsigned char* image,
                  int64_t size, bool categories);

// Closes the catalogue database at the end of the scope.
class CatalogueSession {
public:
    explicit CatalogueSession(CatalogueListModel& model) : model_(model) {}
    ~CatalogueSession() { CloseCatalogueDatabase(model_); }
    CatalogueSession(const CatalogueSession&) = delete;
    CatalogueSession& operator=(const CatalogueSession&) = delete;

private:
    CatalogueListModel& model_;
};

// Opens another connection to the open catalogue, for reading on a thread of its own (the mutex held by
// the model's); SQLite's code, the connection closed again on failure.
int OpenCatalogueReader(const CatalogueListModel& model, sqlite3** db);
// Prepare through the UTF-16 interface; the statement slot receives the statement or null.
int PrepareStatement(sqlite3* db, std::u16string_view sql, sqlite3_stmt** slot);
// Binds a text without a copy, or NULL for an absent view.
int BindText(sqlite3_stmt* statement, int index, std::u16string_view text);
std::u16string ColumnText(sqlite3_stmt* statement, int column);

} // namespace catalogue
