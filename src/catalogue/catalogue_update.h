// The catalogue update and the opening of the catalogue, as operations the window runs from its first
// WM_SIZE and from command 47001: the page counts and the catalogue archive downloaded from the servers
// of [Setting] PageCountServer and IndexServer, the CSV unpacked and read, the index rebuilt in one
// transaction, the catalogue opened, the window's query run and the bookshelf relinked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_list.h"
#include "catalogue/catalogue_progress.h"
#include "catalogue/csv_index.h"
#include "text/document_file.h"

namespace catalogue {

// Everything of one catalogue window that the update and the list operations use.
struct CatalogueWindowData {
    CatalogueWindowData();
    ~CatalogueWindowData();
    CatalogueContext context;
    CatalogueListModel model;
    CatalogueQueryState query;
    CatalogueProgress progress;
    std::unique_ptr<text::DocumentFile> document;
    std::unique_ptr<text::TextStore> store;
    CsvRecordList records;
    platform::WindowHandle window = platform::kNoWindow;
    // WM_CLOSE lParam the window was asked to close with; -1 none (headless runs read it).
    intptr_t closeCode = -1;
};

// Sets up the model, the reader and the store for a context already initialised.
void PrepareCatalogueWindowData(CatalogueWindowData& data);

std::u16string IndexArchiveUrl(const CatalogueSettings& settings);
// Empty when no page-count server is set.
std::u16string PageCountUrl(const CatalogueSettings& settings);

// Downloads (when a server is set) and reads the page counts; a database that cannot be read shows its
// box and the window goes on without page counts. True when they were read.
bool UpdatePageCounts(CatalogueWindowData& data, bool download);

enum class FetchResult { kDone, kCancelled, kNoCsv, kFailed };
// The catalogue archive at url downloaded over the kept one, which it replaces only when it came whole
// and its first CSV file reads as a whole catalogue; that CSV is then in the window's store (empty
// otherwise). Shows no box; kNoCsv: an archive without a CSV file.
FetchResult FetchCatalogueArchive(CatalogueWindowData& data, std::u16string_view url);

enum class UpdateResult { kDone, kFailed, kClosing };
// The update; firstStart: the path of the first WM_SIZE (failures close the window, success goes on to
// the opening). The command path keeps the old tables on a failed download or a stopped build.
UpdateResult RunCatalogueUpdate(CatalogueWindowData& data, bool firstStart);
// The opening sequence: open, query state, category counts, the window's query, the bookshelf relinked.
int OpenCatalogue(CatalogueWindowData& data);
// The first WM_SIZE: the update when no archive was downloaded yet, then the opening.
UpdateResult StartCatalogue(CatalogueWindowData& data);
// Closes the window (posted when it exists) and records the code.
void RequestClose(CatalogueWindowData& data, intptr_t code);

} // namespace catalogue
