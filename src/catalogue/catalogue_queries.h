// The list queries of the catalogue: the search list (by kana or name of authors or titles, author type,
// new kana, one author), the works of a classification, the new works and the access ranking; each
// replaces the rows of the list model. Index windows read indexTable, bookshelf windows only the works of
// bookTable. Also the per-classification counts of the category dialog, the row count of one author and
// the classification pattern of a node of the category tree. The catalogue must be open.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_list.h"

namespace catalogue {

struct CategoryCount {
    int32_t general = 0;
    int32_t children = 0;
};
struct CategoryCountTables {
    CategoryCount classes[10];
    CategoryCount divisions[100];
    CategoryCount sections[1000];
};
CategoryCountTables& CategoryCounts();

// The built-in tables (src/data): the access ranking and the works whose copyright must be in force.
std::span<const uint32_t> AccessRankingTable();
std::span<const uint32_t> IntegrityCheckWorks();
// Tests put tables of their own in place (an empty span restores the built-in one).
void SetAccessRankingTable(std::span<const uint32_t> ids);
void SetIntegrityCheckWorks(std::span<const uint32_t> ids);
// Fills the model's ranking map from the table (id -> rank 1 …).
void LoadAccessRanking(CatalogueListModel& model);

// The case of the search list for a state and author id (0 … 16).
int CatalogueListCase(const CatalogueQueryState& state, int32_t authorId, int folded, bool hasPattern);

int QueryCatalogueList(CatalogueListModel& model, platform::WindowHandle window, CatalogueQueryState& state,
                       int32_t authorId, bool reset);
int QueryCatalogueByCategory(CatalogueListModel& model, platform::WindowHandle window,
                             CatalogueQueryState& state, bool expand);
int QueryNewWorks(CatalogueListModel& model, platform::WindowHandle window, CatalogueQueryState& state,
                  bool expand);
int QueryAccessRanking(CatalogueListModel& model, platform::WindowHandle window, CatalogueQueryState& state);
// Runs the window's query by its CategoryQuery kind (the search list with the stored author id).
int RunQueryByKind(CatalogueListModel& model, platform::WindowHandle window, CatalogueQueryState& state);
int LoadCategoryFlags(CatalogueListModel& model, platform::WindowHandle window);
int QueryAuthorIdRange(CatalogueListModel& model, platform::WindowHandle window, int32_t authorId,
                       int32_t& count);
void BuildCategoryPattern(int level, int index, std::u16string& pattern);
// The date NewProductDay days before today, "YYYY-MM-DD".
std::u16string NewWorksSince(int32_t days);

} // namespace catalogue
