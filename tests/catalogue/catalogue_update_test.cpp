// The update and the opening against a server on 127.0.0.1 that the test INI points both hosts at.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "../settings/support/zip_maker.h"
#include "../support/local_http_server.h"
#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_update.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;

namespace {

struct Site {
    test_support::LocalHttpServer server;
    ProgramFolder folder;
    // Serves the archive at the library's path and points the INI at the server.
    void Serve(const std::vector<testzip::Entry>& entries, bool pages = true) {
        auto zip = folder.Path() / "served.zip";
        EXPECT_TRUE(testzip::MakeZip(zip.string(), entries));
        std::ifstream in(zip, std::ios::binary);
        server.Put("index_pages/list_person_all_extended_utf8.zip", std::string(std::istreambuf_iterator<char>(in), {}));
        std::string base = server.Url("/files");
        folder.WriteIni("[Setting]\r\nIndexServer=" + base + "\r\nPageCountServer=" + (pages ? base : "") +
                        "\r\n");
    }
    std::unique_ptr<CatalogueWindowData> Window(int mode = 895) { return cattest::MakeWindowData(folder, mode); }
    std::string Requests() {
        std::ifstream in(server.Root() + "/requests.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

int Rows(const CatalogueListModel& m) {
    int n = 0;
    for (CatalogueRow* r = m.firstRow; r; r = r->next)
        ++n;
    return n;
}

std::vector<testzip::Entry> Archive(int works) {
    std::vector<Work> list;
    for (int i = 1; i <= works; ++i) {
        Work w;
        w.productId = i;
        list.push_back(w);
    }
    return {{"list_person_all_extended_utf8.csv", cattest::CatalogueCsv(list)}};
}

// A page-count file made by the statements.
bool WritePageFile(const std::u16string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open16(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

TEST(CatalogueUpdate, FirstStartBuildsThenLaterStartsOnlyOpen) {
    Site site;
    ASSERT_TRUE(site.server.Running());
    site.Serve(Archive(3));
    {
        auto w = site.Window();
        EXPECT_EQ(StartCatalogue(*w), UpdateResult::kDone);
        EXPECT_EQ(Rows(w->model), 3);
        EXPECT_TRUE(w->model.filled);
        EXPECT_EQ(w->closeCode, -1);
        EXPECT_EQ(w->context.csvName, u"list_person_all_extended_utf8.csv");
    }
    EXPECT_NE(site.Requests().find("/files/index_pages/list_person_all_extended_utf8.zip"), std::string::npos);
    EXPECT_NE(site.Requests().find("/files/VendalorePages.db"), std::string::npos);
    site.Serve(Archive(5));
    auto w = site.Window();
    EXPECT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    EXPECT_EQ(Rows(w->model), 3); // the archive exists: only opened
    // The command downloads and rebuilds.
    EXPECT_EQ(RunCatalogueUpdate(*w, false), UpdateResult::kDone);
    EXPECT_EQ(Rows(w->model), 5);
    EXPECT_EQ(cattest::Sqlite(w->context.catalogueDatabasePath,
                              "SELECT name FROM sqlite_master WHERE type='index' AND name='productIndex'"),
              "productIndex\n");
}

TEST(CatalogueUpdate, PageCountsOffNeitherFetchedNorRead) {
    Site site;
    site.Serve(Archive(1));
    std::ofstream(site.folder.Path() / "青空ヴェンダロア.ini", std::ios::app);
    auto w = site.Window();
    w->context.settings.vendaloreDownload = 0;
    EXPECT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    EXPECT_EQ(site.Requests().find("VendalorePages.db"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(site.folder.Path() / "VendalorePages.db"));
}

TEST(CatalogueUpdate, AFailedPageCountDownloadKeepsTheOldFile) {
    Site site;
    site.Serve(Archive(2));
    // An old page-count file with one count; the server has none (404).
    {
        auto w = site.Window();
        ASSERT_TRUE(WritePageFile(w->context.pageCountDatabasePath,
                                  "CREATE TABLE pagesTable (id INTEGER PRIMARY KEY, productId INTEGER,authorId "
                                  "INTEGER,zipKey TEXT,pageCount INTEGER); INSERT INTO pagesTable VALUES (10000011, "
                                  "1, 1, 'k', 321);"));
    }
    auto w = site.Window();
    EXPECT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    ASSERT_NE(w->model.firstRow, nullptr);
    int found = 0;
    for (CatalogueRow* r = w->model.firstRow; r; r = r->next)
        if (r->productId == 1) found = r->pageCount;
    EXPECT_EQ(found, 321);
    // Without any file an empty one is made.
    Site other;
    other.Serve(Archive(1));
    auto w2 = other.Window();
    EXPECT_EQ(StartCatalogue(*w2), UpdateResult::kDone);
    EXPECT_TRUE(std::filesystem::exists(other.folder.Path() / "VendalorePages.db"));
}

TEST(CatalogueUpdate, AnUnreadablePageCountFileLeavesTheCountsOut) {
    Site site;
    site.Serve(Archive(1));
    site.server.Put("VendalorePages.db", "this is no database at all, but the server gives it out anyway....");
    auto w = site.Window();
    platform::ClearRecordedMessageBoxes();
    EXPECT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    EXPECT_EQ(w->closeCode, -1);
    EXPECT_EQ(Rows(w->model), 1);
    EXPECT_FALSE(platform::RecordedMessageBoxes().empty());
}

TEST(CatalogueUpdate, FailedDownloadsAndArchivesWithoutCsv) {
    struct Case {
        bool serve;
        std::vector<testzip::Entry> entries;
        std::u16string message;
    } cases[] = {
        {false, {}, u"インデックスファイルダウンロードエラー"},
        {true, {{"readme.txt", "x"}}, u"ＣＳＶファイルが含まれていません"},
    };
    for (const Case& c : cases) {
        Site site;
        if (c.serve)
            site.Serve(c.entries);
        else
            site.folder.WriteIni("[Setting]\r\nIndexServer=" + site.server.Url("/files") + "\r\n"); // nothing there: 404
        auto w = site.Window();
        platform::ClearRecordedMessageBoxes();
        EXPECT_EQ(StartCatalogue(*w), UpdateResult::kClosing);
        EXPECT_EQ(w->closeCode, 5);
        auto boxes = platform::RecordedMessageBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, c.message);
        EXPECT_EQ(boxes.back().title, u"青空ヴェンダロア");
    }
}

TEST(CatalogueUpdate, TheCommandKeepsTheOldIndexWhenTheUpdateFails) {
    Site site;
    site.Serve(Archive(4));
    auto w = site.Window();
    ASSERT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    // The archive disappears from the server: the command fails, the tables stay.
    site.server.Put("index_pages/list_person_all_extended_utf8.zip", "");
    std::filesystem::remove(site.server.Root() + "/index_pages/list_person_all_extended_utf8.zip");
    EXPECT_EQ(RunCatalogueUpdate(*w, false), UpdateResult::kFailed);
    EXPECT_EQ(w->closeCode, -1);
    EXPECT_EQ(cattest::Sqlite(w->context.catalogueDatabasePath, "SELECT count(*) FROM indexTable"), "4\n");
    // A build stopped by a cancel rolls back to the old index too.
    site.Serve(Archive(1500));
    w->progress.pumpMessages = [&] { w->context.cancelRequested = 1; };
    w->context.cancelRequested = 0;
    auto* ctx = &w->context;
    w->model.context = ctx;
    EXPECT_NE(RunCatalogueUpdate(*w, false), UpdateResult::kDone);
    EXPECT_EQ(cattest::Sqlite(w->context.catalogueDatabasePath, "SELECT count(*) FROM indexTable"), "4\n");
}

TEST(CatalogueUpdate, OpeningRelinksTheBookshelf) {
    Site site;
    site.Serve(Archive(1));
    auto w = site.Window();
    ASSERT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    CatalogueListModel& m = w->model;
    ASSERT_EQ(OpenBookshelfTable(m, 0), 0);
    {
        CatalogueSession session(m);
        ASSERT_EQ(BeginCatalogueTransaction(m, 0), 0);
        InsertBook(m, 0, 1, u"/old/place/姓名/姓名_題_1.zip", u"d");
        InsertBook(m, 0, 2, u"https://example.invalid/card.html", u"d");
        ASSERT_EQ(CommitCatalogueTransaction(m, 0), 0);
    }
    ASSERT_EQ(OpenCatalogue(*w), 0);
    std::string download = platform::Utf16ToUtf8(w->context.downloadFolder);
    EXPECT_EQ(cattest::Sqlite(w->context.catalogueDatabasePath, "SELECT filePath FROM bookTable ORDER BY productId"),
              download + "姓名/姓名_題_1.zip\nhttps://example.invalid/card.html\n");
    // Twice with the same folder: nothing changes.
    ASSERT_EQ(OpenCatalogue(*w), 0);
    EXPECT_EQ(cattest::Sqlite(w->context.catalogueDatabasePath, "SELECT filePath FROM bookTable WHERE productId=1"),
              download + "姓名/姓名_題_1.zip\n");
}

TEST(CatalogueUpdate, APageCountFileIsReadForIdAndCountOnly) {
    Site site;
    site.Serve(Archive(1), false);
    auto w = site.Window();
    // A served file whose pagesTable is a view over a table of its own: views are off for this file.
    ASSERT_TRUE(WritePageFile(w->context.pageCountDatabasePath,
                              "CREATE TABLE t (a, b); INSERT INTO t VALUES (10000011, 7);"
                              "CREATE VIEW pagesTable AS SELECT a AS id, b AS pageCount FROM t;"));
    platform::ClearRecordedMessageBoxes();
    EXPECT_FALSE(UpdatePageCounts(*w, false));
    EXPECT_TRUE(w->model.pageCounts.empty());
    EXPECT_FALSE(platform::RecordedMessageBoxes().empty());
    EXPECT_EQ(w->closeCode, -1);
    EXPECT_EQ(w->model.pageDatabase, nullptr);
}

TEST(CatalogueUpdate, TheOtherWindowsFolderSettingsAreReadAgain) {
    Site site;
    auto w = site.Window();
    EXPECT_EQ(w->context.settings.folderAssign, 0);
    site.folder.WriteIni("[Setting]\r\nFolderAssign=1\r\nFolderPath=/shelf/books\r\nMaxDownloadX=1\r\n");
    ReloadFolderSettings(w->context);
    EXPECT_EQ(w->context.settings.folderAssign, 1);
    EXPECT_EQ(CurrentDownloadFolder(w->context.settings, w->context), u"/shelf/books/");
    EXPECT_EQ(w->context.settings.maxDownloadX, 3); // only the two folder keys are read again
}
