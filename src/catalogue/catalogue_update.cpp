#include "catalogue/catalogue_update.h"

#include <sqlite3.h>

#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_archive.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_download.h"
#include "catalogue/catalogue_queries.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/net/url_download.h"
#include "platform/ui/message_loop.h"

namespace catalogue {

CatalogueWindowData::CatalogueWindowData() = default;
CatalogueWindowData::~CatalogueWindowData() = default;

void PrepareCatalogueWindowData(CatalogueWindowData& d) {
    // The index build's parts allocate on several threads at once: SQLite's memory statistics would pass
    // every allocation through one lock. (Only before SQLite's first use; later it changes nothing.)
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    d.model.context = &d.context;
    d.model.progress = &d.progress;
    CreateCatalogueListModel(d.model);
    LoadAccessRanking(d.model);
    d.document = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*d.document);
    CopyCatalogueDetectionSettings(*d.document, d.context);
    d.store = std::make_unique<text::TextStore>();
    text::InitTextStore(*d.store);
    d.document->reader.store = d.store.get();
    d.document->progress = &d.progress.holder;
}

std::u16string IndexArchiveUrl(const CatalogueSettings& s) {
    std::u16string host = s.indexServer;
    while (!host.empty() && host.back() == u'/')
        host.pop_back();
    return host + std::u16string(kIndexArchiveUrlPath);
}

std::u16string PageCountUrl(const CatalogueSettings& s) {
    if (s.pageCountServer.empty()) return {};
    std::u16string host = s.pageCountServer;
    while (!host.empty() && host.back() == u'/')
        host.pop_back();
    return host + u"/" + std::u16string(kPageCountFileName);
}

void RequestClose(CatalogueWindowData& d, intptr_t code) {
    d.closeCode = code;
    if (d.window) platform::ui::PostMessage(d.window, 0x0010, 0, code);
}

namespace {

bool IsSqliteFile(const std::string& nativePath) {
    static constexpr char kHeader[] = "SQLite format 3";
    std::string head =
        platform::ReadFilePrefix(platform::Utf8ToUtf16(nativePath), sizeof kHeader).value_or("");
    return head.size() == sizeof kHeader && head.compare(0, sizeof kHeader, kHeader, sizeof kHeader) == 0;
}

} // namespace

bool UpdatePageCounts(CatalogueWindowData& d, bool download) {
    CatalogueListModel& m = d.model;
    if (download) {
        std::u16string url = PageCountUrl(d.context.settings);
        // The result is not looked at: a failed download leaves the old file in use, and so does one
        // that is no database (an error page in its place).
        if (!url.empty()) {
            platform::DeleteUrlCacheEntry(url);
            DownloadForCatalogue(d.context, &d.progress, url, d.context.pageCountDatabasePath,
                                 d.context.settings.indexDownloadSeconds, IsSqliteFile, true);
        }
    }
    // Page counts are shown only: a file that cannot be read leaves them out (after its box).
    bool ok = OpenPageCountDatabase(m, d.window) == 0 && PreparePageCountQuery(m, d.window) == 0;
    if (ok) {
        LoadPageCounts(m, d.window);
        ok = FinalizePageCountQuery(m, d.window) == 0;
    }
    if (!ok) m.pageCounts.clear();
    ClosePageCountDatabase(m);
    return ok;
}

namespace {

void ResetStore(CatalogueWindowData& d) {
    text::DestroyTextStore(d.store);
    d.store = std::make_unique<text::TextStore>();
    text::InitTextStore(*d.store);
    text::ClearTextStore(*d.store);
    d.document->reader.store = d.store.get();
}

// The build inside the transaction RecreateIndexTables began; 0 when committed.
int BuildAndCommit(CatalogueWindowData& d) {
    CatalogueListModel& m = d.model;
    if (int rc = PrepareIndexInserts(m, d.window)) return rc;
    if (int rc = BuildIndexTables(d.records, d.window, m, *d.store)) return rc;
    if (int rc = CommitCatalogueTransaction(m, d.window)) return rc;
    if (int rc = FinalizeCatalogueStatement(m, d.window)) return rc;
    if (int rc = FinalizeCategoryInsert(m, d.window)) return rc;
    return FinalizeCategoryLookup(m, d.window);
}

} // namespace

FetchResult FetchCatalogueArchive(CatalogueWindowData& d, std::u16string_view url) {
    CatalogueContext& c = d.context;
    std::vector<std::u16string> csvFiles;
    CatalogueUnpacking found;
    // The kept archive is replaced only by one that unpacks into a CSV file whose data is sound (a
    // damaged entry leaves no file) and whose text ends with a whole record: a server that cut the CSV
    // before zipping it sends a whole archive of half a catalogue.
    const int32_t downloaded = DownloadForCatalogue(
        c, &d.progress, url, c.indexArchivePath, c.settings.indexDownloadSeconds,
        [&](const std::string& temp) {
            if (UnzipCatalogueToTemp(platform::Utf8ToUtf16(temp), csvFiles,
                                     ArchiveFolderName(c.indexArchivePath), &found) == 0)
                return false;
            SetDocumentFilePath(*d.document, c.indexArchivePath);
            c.csvPath = csvFiles[0];
            size_t slash = c.csvPath.rfind(u'/');
            c.csvName = slash == std::u16string::npos ? c.csvPath : c.csvPath.substr(slash + 1);
            ResetStore(d);
            return ReadCatalogueTextFile(*d.document, c.csvPath, c.settings.checkSize, c, &d.progress) == 0 &&
                   CsvLastRecordIsWhole(*d.store);
        },
        true);
    if (downloaded == 0) return FetchResult::kDone;
    ResetStore(d);
    if (downloaded == kDownloadCancelled) return FetchResult::kCancelled;
    if (downloaded == kDownloadRefused && found.opened && found.damaged == 0 && csvFiles.empty())
        return FetchResult::kNoCsv;
    return FetchResult::kFailed;
}

UpdateResult RunCatalogueUpdate(CatalogueWindowData& d, bool firstStart) {
    CatalogueContext& c = d.context;
    CatalogueListModel& m = d.model;
    auto failClosed = [&](std::u16string_view text) {
        c.busy = 0;
        // A close asked for meanwhile needs no box.
        if (!c.closeRequested) ShowCatalogueMessage(d.window, text);
        if (firstStart) {
            RequestClose(d, 5);
            return UpdateResult::kClosing;
        }
        return UpdateResult::kFailed;
    };
    // The downloads dispatch the window's messages (for キャンセル): nothing else may start meanwhile.
    c.busy = 1;
    if (!firstStart) c.cancelRequested = 0;
    SendCaption(&d.progress, u"ダウンロード中");
    EnableCancel(&d.progress, true);
    ShowProgressWindow(&d.progress, true);
    if (c.settings.vendaloreDownload) UpdatePageCounts(d, true);
    const FetchResult fetched = FetchCatalogueArchive(d, IndexArchiveUrl(c.settings));
    ShowProgressWindow(&d.progress, false);
    if (fetched == FetchResult::kCancelled)
        return failClosed(u"インデックスファイルのダウンロードを中止しました。");
    if (fetched == FetchResult::kNoCsv) return failClosed(u"ＣＳＶファイルが含まれていません");
    if (fetched != FetchResult::kDone) return failClosed(u"インデックスファイルダウンロードエラー");

    int rc = RecreateIndexTables(m, d.window);
    if (rc) {
        c.busy = 0;
        RequestClose(d, 0);
        ResetStore(d);
        return UpdateResult::kClosing;
    }
    {
        CatalogueSession session(m);
        rc = BuildAndCommit(d);
        if (rc == 0 && !firstStart) {
            rc = CreateProductIndex(m, d.window);
            if (rc == 0) rc = LoadCategoryFlags(m, d.window);
            if (rc == 0) rc = RunQueryByKind(m, d.window, d.query);
        }
    }
    ResetStore(d);
    if (rc) {
        // Not committed: the old index stays (a first build leaves none, and the opening makes empty
        // tables).
        c.busy = 0;
        if (firstStart || rc != 9999 || c.closeRequested) {
            RequestClose(d, 0);
            return UpdateResult::kClosing;
        }
        return UpdateResult::kFailed;
    }
    if (!firstStart) c.busy = 0;
    return UpdateResult::kDone;
}

int OpenCatalogue(CatalogueWindowData& d) {
    CatalogueListModel& m = d.model;
    int rc = 0;
    {
        CatalogueSession session(m);
        rc = OpenCatalogueDatabase(m, d.window);
        if (rc == 0) rc = EnsureProductIndex(m, d.window);
        if (rc == 0) {
            LoadCatalogueQueryState(d.context, d.query);
            rc = LoadCategoryFlags(m, d.window);
        }
        if (rc == 0) rc = RunQueryByKind(m, d.window, d.query);
    }
    if (rc == 0) rc = RelinkBookshelf(m, d.window, CurrentDownloadFolder(d.context.settings, d.context));
    d.context.busy = 0;
    if (rc) RequestClose(d, 0);
    return rc;
}

UpdateResult StartCatalogue(CatalogueWindowData& d) {
    d.context.cancelRequested = 0;
    if (platform::IsRegularFile(d.context.indexArchivePath)) {
        d.context.busy = 1;
        if (d.context.settings.vendaloreDownload) UpdatePageCounts(d, false);
    } else {
        UpdateResult r = RunCatalogueUpdate(d, true);
        if (r != UpdateResult::kDone) return r;
    }
    return OpenCatalogue(d) == 0 ? UpdateResult::kDone : UpdateResult::kClosing;
}

} // namespace catalogue
