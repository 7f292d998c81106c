/*
 * Keeps the catalogue's rows as a doubly linked list in display order, owned separately by a
 * vector, and lays them out as open or closed authors. Rows are appended first, then their
 * expanded flags are set and a layout pass gives each row its position and rebuilds the index of
 * shown rows. Position lookups search that index by bisection, so they hold only after a layout.
 * Opening or closing all authors picks an anchor author from the old layout, lays out again and
 * scrolls to that author's new place.
 */
#include "catalogue/catalogue_list.h"

#include <algorithm>
#include <array>

#include "catalogue/catalogue_database.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ui/window.h"

namespace catalogue {

CatalogueListModel::CatalogueListModel() = default;

// The database handles are raw pointers that no member's destructor would close, hence the
// explicit calls. They run a second time when DestroyCatalogueListModel came first.
CatalogueListModel::~CatalogueListModel() {
    CloseCatalogueDatabase(*this);
    ClosePageCountDatabase(*this);
    RetireReplacedCatalogue(*this);
}

// Prepares the model in place for a fresh list. Fonts and database handles are left alone, and a
// mutex that is already open is kept rather than opened again.
CatalogueListModel& CreateCatalogueListModel(CatalogueListModel& model) {
    FreeCatalogueRows(model);
    model.hoverRow = nullptr;
    std::fill(std::begin(model.updateRect), std::end(model.updateRect), 0);
    model.pageCounts.clear();
    model.pageCounts.max_load_factor(1.0f);
    model.pageCounts.rehash(8);
    model.ranking.clear();
    model.expandedAuthors.clear();
    if (!model.sqlxMutex) model.sqlxMutex = platform::NamedMutex::Open(kCatalogueMutexName);
    model.vScrollVisible = model.hScrollVisible = 0;
    model.columnDrag = 0;
    model.dragDivider = 0;
    model.filled = 0;
    return model;
}

void DestroyCatalogueListModel(CatalogueListModel& model) {
    FreeCatalogueRows(model);
    CloseCatalogueDatabase(model);
    ClosePageCountDatabase(model);
    RetireReplacedCatalogue(model);
    model.sqlxMutex.reset();
    model.pageCounts.clear();
    model.ranking.clear();
}

// Assigning a fresh row would give up the string buffers, so they are swapped out, cleared (which
// keeps their capacity) and swapped back afterwards. A string field added to CatalogueRow must
// also be listed in texts, or its memory is not reused.
void ResetCatalogueRow(CatalogueRow& r) {
    std::u16string* texts[] = {&r.productName,  &r.productNameKana, &r.productNameSub, &r.productNameSubR,
                               &r.kanaType,     &r.authorNameS,     &r.authorNameF,    &r.authorNameSR,
                               &r.authorNameFR, &r.zipUrl,          &r.htmlUrl,        &r.categoryCode,
                               &r.copyRight,    &r.copyRightA,      &r.updDate,        &r.txtUpdDate};
    std::array<std::u16string, std::size(texts)> kept;
    for (size_t i = 0; i < kept.size(); ++i) {
        kept[i].swap(*texts[i]);
        kept[i].clear();
    }
    r = CatalogueRow{};
    for (size_t i = 0; i < kept.size(); ++i)
        texts[i]->swap(kept[i]);
}

CatalogueRow* AppendCatalogueRow(CatalogueListModel& model) {
    if (model.spareRows.empty()) return AdoptCatalogueRow(model, std::make_unique<CatalogueRow>());
    // Spare rows still hold their old contents and links, so they are reset here, just before
    // reuse.
    ResetCatalogueRow(*model.spareRows.back());
    std::unique_ptr<CatalogueRow> row = std::move(model.spareRows.back());
    model.spareRows.pop_back();
    return AdoptCatalogueRow(model, std::move(row));
}

// Inserts after currentRow, which need not be the end. With A, B, C and currentRow at A, adopting
// X gives A, X, B, C; lastRow stays C and X becomes current. ownedRows only owns the rows and may
// differ from display order. Its growth moves the unique_ptrs, not the rows, so row pointers stay
// valid.
CatalogueRow* AdoptCatalogueRow(CatalogueListModel& model, std::unique_ptr<CatalogueRow> owned) {
    model.ownedRows.push_back(std::move(owned));
    CatalogueRow* row = model.ownedRows.back().get();
    if (!model.currentRow) {
        model.firstRow = model.lastRow = row;
    } else {
        row->prev = model.currentRow;
        row->next = model.currentRow->next;
        if (row->next) row->next->prev = row;
        model.currentRow->next = row;
        if (model.lastRow == model.currentRow) model.lastRow = row;
    }
    model.currentRow = row;
    return row;
}

void FreeCatalogueRows(CatalogueListModel& model) {
    model.firstRow = model.lastRow = model.currentRow = model.hoverRow = nullptr;
    model.ownedRows.clear();
    model.spareRows.clear();
    model.rowIndex.clear();
}

// The open authors are not touched, so RelayoutByExpandState can open the same ones in the next
// list. The clear below removes the null pointers left by the moves.
void RecycleCatalogueRows(CatalogueListModel& model) {
    model.firstRow = model.lastRow = model.currentRow = model.hoverRow = nullptr;
    for (auto& row : model.ownedRows)
        model.spareRows.push_back(std::move(row));
    model.ownedRows.clear();
    model.rowIndex.clear();
}

int32_t GetListHScrollHeight(const CatalogueListModel& model) {
    return model.hScrollVisible ? model.hScrollHeight : 0;
}

bool IsAuthorExpanded(const CatalogueListModel& model, int32_t authorId) {
    auto it = model.expandedAuthors.find(authorId);
    return it != model.expandedAuthors.end() && it->second == 1;
}

// Closing erases the entry, so an id missing from the map means closed.
void SetAuthorExpanded(CatalogueListModel& model, int32_t authorId, bool open) {
    if (open)
        model.expandedAuthors[authorId] = 1;
    else
        model.expandedAuthors.erase(authorId);
}

int32_t LayoutCatalogueRows(CatalogueListModel& model) {
    model.rowIndex.clear();
    int32_t y = model.headerHeight, lines = 0, h = model.lineHeight;
    CatalogueRow* author = nullptr;
    for (CatalogueRow* r = model.firstRow; r; r = r->next) {
        r->stripe = lines;
        if (r->authorRow) {
            author = r;
            r->top = y;
            r->bottom = y + (r->expanded ? 2 * h : h);
            lines += r->expanded ? 2 : 1;
        } else if (r->expanded) {
            r->top = y;
            r->bottom = y + h;
            lines += 1;
        } else {
            // A hidden work takes its author's span and stays out of the index. The last row's
            // bottom is thus the right total even when that row is hidden.
            r->top = author ? author->top : y;
            r->bottom = author ? author->bottom : y;
            continue;
        }
        model.rowIndex.emplace_back(r->bottom, r);
        y = r->bottom;
    }
    return model.lastRow ? model.lastRow->bottom : model.headerHeight;
}

int32_t RelayoutByExpandState(CatalogueListModel& model) {
    for (CatalogueRow* r = model.firstRow; r; r = r->next)
        r->expanded = IsAuthorExpanded(model, r->authorId) ? 1 : 0;
    return LayoutCatalogueRows(model);
}

namespace {

// The last pair whose bottom lies at or above the edge; -1 when none does.
long FoundPair(const CatalogueListModel& model, int32_t edge, int32_t scrollY) {
    // Bisection needs ascending bottoms, which the layout provides. For bottoms 64, 84, 104, edge
    // 24 and scrollY 45, the shifted bottoms are 19, 39, 59; the first beyond the edge is index 1,
    // so the result is 0.
    auto it = std::upper_bound(model.rowIndex.begin(), model.rowIndex.end(), edge,
                               [&](int32_t e, const auto& pair) { return e < pair.first - scrollY; });
    return static_cast<long>(it - model.rowIndex.begin()) - 1;
}

void Notify(platform::WindowHandle window, uintptr_t what) {
    if (window) platform::ui::SendMessage(window, kExpandStateChangedMessage, what, -1);
}

CatalogueRow* AuthorOf(CatalogueRow* r) {
    while (r && !r->authorRow)
        r = r->prev;
    return r;
}

// Must run after the layout, as it reads the anchor's new top. With listTop 0 and header 24, an
// anchor at 104 scrolls to 80. The horizontal position is kept.
void SetScrollToAnchor(CatalogueListModel& model, const CatalogueRow* anchor, int32_t scroll[2]) {
    if (!anchor) return;
    scroll[1] = std::max(0, anchor->top - (model.listTop + model.headerHeight));
}

} // namespace

// The row returned may end at or above the edge, so a walk can begin one row before the first
// visible one.
size_t FirstVisibleIndex(const CatalogueListModel& model, int32_t edge, int32_t scrollY) {
    long found = FoundPair(model, edge, scrollY);
    return found < 0 ? 0 : static_cast<size_t>(found);
}

void ShowAuthorsOnly(CatalogueListModel& model, platform::WindowHandle window, int32_t scroll[2]) {
    CatalogueRow* anchor = nullptr;
    // The anchor has to be chosen before the flags change, while index and scroll position still
    // describe the old layout.
    if (!model.rowIndex.empty()) {
        long found = FoundPair(model, model.listTop + model.headerHeight, scroll[1]);
        CatalogueRow* foundRow = model.rowIndex[found < 0 ? 0 : found].second;
        CatalogueRow* after = found < 0 ? foundRow : foundRow->next;
        if (!after) {
            anchor = AuthorOf(foundRow);
        } else if (after->expanded) {
            anchor = AuthorOf(after);
        } else {
            // A closed row here is either an author, which ends the loop at once, or a hidden
            // work, whose next author is the first one shown below the edge. If none follows, its
            // own author serves.
            for (anchor = after; anchor && !anchor->authorRow; anchor = anchor->next) {
            }
            if (!anchor) anchor = AuthorOf(after);
        }
    }
    for (CatalogueRow* r = model.firstRow; r; r = r->next) {
        r->expanded = 0;
        if (r->authorRow) SetAuthorExpanded(model, r->authorId, false);
    }
    LayoutCatalogueRows(model);
    SetScrollToAnchor(model, anchor, scroll);
    // 4 has the value of kExpandAllClosed, as 3 in ShowAllWorks has that of kExpandAllOpened; -1
    // stands where a single author's id would go.
    Notify(window, 4);
}

void ShowAllWorks(CatalogueListModel& model, platform::WindowHandle window, int32_t scroll[2]) {
    CatalogueRow* anchor = nullptr;
    if (!model.rowIndex.empty()) {
        long found = FoundPair(model, model.listTop + model.headerHeight, scroll[1]);
        CatalogueRow* foundRow = model.rowIndex[found < 0 ? 0 : found].second;
        anchor = foundRow;
        // Takes the next author below the edge. If there is none, the found row itself remains the
        // anchor, even when it is a work.
        if (found >= 0) {
            for (CatalogueRow* r = foundRow->next; r; r = r->next)
                if (r->authorRow) {
                    anchor = r;
                    break;
                }
        }
    }
    for (CatalogueRow* r = model.firstRow; r; r = r->next) {
        r->expanded = 1;
        if (r->authorRow) SetAuthorExpanded(model, r->authorId, true);
    }
    LayoutCatalogueRows(model);
    SetScrollToAnchor(model, anchor, scroll);
    Notify(window, 3);
}

// Covers hidden rows too. A work without a zipUrl stays unchecked, though its author flag is set.
void CheckAllRows(CatalogueListModel& model) {
    for (CatalogueRow* r = model.firstRow; r; r = r->next) {
        r->authorChecked = 1;
        r->workChecked = r->zipUrl.empty() ? 0 : 1;
    }
}

void UncheckAllRows(CatalogueListModel& model) {
    for (CatalogueRow* r = model.firstRow; r; r = r->next)
        r->authorChecked = r->workChecked = 0;
}

} // namespace catalogue
