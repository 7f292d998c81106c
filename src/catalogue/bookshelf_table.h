// The bookshelf's statements on bookTable (one row per downloaded work: productId, the archive's path or
// the work's web address, the text date it was fetched for), the rewriting of the stored paths after the
// download folder moved, and the loading of the page counts. The catalogue must be open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_list.h"

namespace catalogue {

// Takes the mutex, opens the catalogue and creates bookTable when missing.
int OpenBookshelfTable(CatalogueListModel& model, platform::WindowHandle window);
// The stored path and date; both absent without a row.
int GetBookFileInfo(CatalogueListModel& model, platform::WindowHandle window, uint32_t productId,
                    std::optional<std::u16string>& path, std::optional<std::u16string>& date);
int HasBook(CatalogueListModel& model, platform::WindowHandle window, uint32_t productId, bool& found);
// These three leave their statement in `statement` (finalized after the commit); 101 on success.
int InsertBook(CatalogueListModel& model, platform::WindowHandle window, uint32_t productId,
               std::u16string_view path, std::u16string_view date);
int UpdateBookDate(CatalogueListModel& model, platform::WindowHandle window, uint32_t productId,
                   std::u16string_view date);
int DeleteBook(CatalogueListModel& model, platform::WindowHandle window, uint32_t productId);
int FinalizeUpdateStatement(CatalogueListModel& model, platform::WindowHandle window);
// Puts the new folder (ending in '/') before the author folder and file name of every stored file path;
// web addresses stay as they are. Nothing changes when the paths begin with the folder already.
int RelinkBookPaths(CatalogueListModel& model, platform::WindowHandle window, std::u16string_view folder);
// Opens the bookshelf, relinks its paths to the folder in one transaction and closes it (the opening of
// the catalogue, and after the download folder moved).
int RelinkBookshelf(CatalogueListModel& model, platform::WindowHandle window, std::u16string_view folder);
// id -> pageCount of the page-count database into the model's map; the last step result (101 done).
int LoadPageCounts(CatalogueListModel& model, platform::WindowHandle window);

} // namespace catalogue
