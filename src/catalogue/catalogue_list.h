// CatalogueListModel: the catalogue window's one list of authors and works. Rows are one indexTable row
// each (a work with one of its persons) in display order; an author row also carries the author's line.
// The screen-line index pairs each shown row's bottom with the row, so drawing and hit tests find rows by
// position. The model also owns the open database handles (catalogue_database.h) and the maps of page
// counts and ranks. Which authors are open is kept per authorId in a map, so any id works.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/handles.h"
#include "platform/gfx/log_font.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {
class NamedMutex;
}
namespace platform::gfx {
struct Font;
class DeviceContext;
} // namespace platform::gfx

namespace catalogue {

struct CatalogueContext;
struct CatalogueProgress;

inline constexpr uint32_t kExpandStateChangedMessage = 32860;

struct CatalogueRow {
    CatalogueRow* next = nullptr;
    CatalogueRow* prev = nullptr;
    int64_t rowId = 0;
    uint32_t productId = 0;
    int32_t authorId = 0;
    int16_t authorType = 0;
    std::u16string productName, productNameKana, productNameSub, productNameSubR, kanaType, authorNameS,
        authorNameF, authorNameSR, authorNameFR, zipUrl, htmlUrl, categoryCode, copyRight, copyRightA, updDate,
        txtUpdDate;
    int32_t pageCount = 0;
    int32_t rank = -1;
    uint8_t authorRow = 0;
    uint8_t authorChecked = 0, workChecked = 0;
    uint8_t expanded = 0;
    uint8_t authorHover = 0, titleHover = 0;
    int32_t top = 0, bottom = 0;
    int32_t stripe = 0;
    int16_t markWidth = 0, authorBoxWidth = 0, authorNameWidth = 0, workBoxWidth = 0, titleWidth = 0;
};

// The list's fonts: the text font, the same underlined (links under the mouse), the reading font and the
// marks' font, with their metrics. The fonts are deleted with the record.
struct CatalogueListFont {
    CatalogueListFont() = default;
    ~CatalogueListFont();
    CatalogueListFont(const CatalogueListFont&) = delete;
    CatalogueListFont& operator=(const CatalogueListFont&) = delete;
    platform::LogFontW logFont{};
    double pointSize = 10.5;
    platform::gfx::Font* mainFont = nullptr;
    platform::gfx::Font* underlineFont = nullptr;
    platform::gfx::Font* readingFont = nullptr;
    platform::gfx::Font* markFont = nullptr;
    int32_t mainAscent = 0, mainDescent = 0, mainLeading = 0, mainAverageWidth = 0;
    int32_t lineAscent = 0, lineDescent = 0, lineLeading = 0;
    int32_t readingAscent = 0, readingDescent = 0, readingLeading = 0, readingAverageWidth = 0;
    int16_t qualitySetting = 0;
    double readingRate = 60.0;
    uint8_t bold = 0;
};

struct CatalogueListModel {
    CatalogueListModel();
    ~CatalogueListModel();
    CatalogueListModel(const CatalogueListModel&) = delete;
    CatalogueListModel& operator=(const CatalogueListModel&) = delete;

    CatalogueRow* firstRow = nullptr;
    CatalogueRow* lastRow = nullptr;
    CatalogueRow* currentRow = nullptr;
    CatalogueRow* hoverRow = nullptr;
    std::vector<std::unique_ptr<CatalogueRow>> ownedRows;
    // The rows of the lists before, kept for the next list: their strings' memory is used again.
    std::vector<std::unique_ptr<CatalogueRow>> spareRows;
    int32_t updateRect[4] = {};
    void* scale = nullptr;
    CatalogueProgress* progress = nullptr;
    CatalogueContext* context = nullptr;
    int32_t columnX[10] = {};
    uint8_t filled = 0;
    // Database handles (catalogue_database.h).
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_stmt* updateStatement = nullptr;
    sqlite3_stmt* categoryInsert = nullptr;
    sqlite3_stmt* categoryLookup = nullptr;
    sqlite3* pageDatabase = nullptr;
    sqlite3_stmt* pageStatement = nullptr;
    std::unique_ptr<platform::NamedMutex> sqlxMutex; // one handle per process
    int sqlxHeld = 0;                                // waits that still need their release
    // A rebuild writes a new file beside the catalogue, renamed over it by the commit (empty: none);
    // indexesBuilt: that commit made the list's indexes with the rows.
    std::string rebuildPath;
    bool indexesBuilt = false;
    std::thread retiring; // frees the catalogue a rebuild replaced
    int buildParts = 0;   // parts of the rebuild attached to the connection
    std::unordered_map<int64_t, int32_t> pageCounts;
    std::unordered_map<uint32_t, int32_t> ranking;
    std::unordered_map<int32_t, uint8_t> expandedAuthors; // authorId -> 1 open
    int32_t listLeft = 0, listTop = 0, listRight = 0, listBottom = 0;
    int32_t leftInset = 0, headerHeight = 0, rightInset = 0, bottomInset = 0;
    int32_t vScrollWidth = 0, hScrollHeight = 0, vScrollWidthAlways = 0, hScrollHeightAlways = 0;
    uint8_t vScrollVisible = 0, hScrollVisible = 0;
    std::vector<std::pair<int32_t, CatalogueRow*>> rowIndex; // (bottom, row), bottoms ascending
    int32_t lineHeight = 20;                                 // L of the current list font
    uint8_t columnDrag = 0;
    int16_t dragDivider = 0;
    // The fonts (the last appended is current) and the off-screen surface the rows are drawn through.
    std::vector<std::unique_ptr<CatalogueListFont>> fonts;
    CatalogueListFont* font = nullptr;
    platform::gfx::DeviceContext* memoryDc = nullptr;
};

CatalogueListModel& CreateCatalogueListModel(CatalogueListModel& model);
void DestroyCatalogueListModel(CatalogueListModel& model);
CatalogueRow* AppendCatalogueRow(CatalogueListModel& model);
// Appends a row made elsewhere (its links are set here).
CatalogueRow* AdoptCatalogueRow(CatalogueListModel& model, std::unique_ptr<CatalogueRow> row);
// A row as new, its strings emptied but keeping their memory.
void ResetCatalogueRow(CatalogueRow& row);
// Frees every row and the row index.
void FreeCatalogueRows(CatalogueListModel& model);
// Ends the list as FreeCatalogueRows does, keeping its rows for the rows appended next.
void RecycleCatalogueRows(CatalogueListModel& model);
int32_t GetListHScrollHeight(const CatalogueListModel& model);
bool IsAuthorExpanded(const CatalogueListModel& model, int32_t authorId);
void SetAuthorExpanded(CatalogueListModel& model, int32_t authorId, bool open);

// Lays the rows out from their `expanded` flags; returns the last row's bottom (the scroll range).
int32_t LayoutCatalogueRows(CatalogueListModel& model);
// Sets every row's `expanded` from the open authors, then lays out.
int32_t RelayoutByExpandState(CatalogueListModel& model);
// The row index position of the first row walked for an upper edge (list coordinates + scroll).
size_t FirstVisibleIndex(const CatalogueListModel& model, int32_t edge, int32_t scrollY);
// scroll: (horizontal, vertical); the vertical position is updated to keep the anchor author on top.
void ShowAuthorsOnly(CatalogueListModel& model, platform::WindowHandle window, int32_t scroll[2]);
void ShowAllWorks(CatalogueListModel& model, platform::WindowHandle window, int32_t scroll[2]);
void CheckAllRows(CatalogueListModel& model);
void UncheckAllRows(CatalogueListModel& model);

} // namespace catalogue
