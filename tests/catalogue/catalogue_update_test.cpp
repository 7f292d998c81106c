// The update and the opening against a server on 127.0.0.1 that the test INI points both hosts at.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "../settings/support/zip_maker.h"
#include "../support/local_http_server.h"
#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_update.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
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
    // Points the INI at base (a path prefix of the server) for the archive, no page counts.
    void PointAt(const std::string& base, const std::string& more = "") {
        folder.WriteIni("[Setting]\r\nIndexServer=" + server.Url(base) + "\r\nVendaloreDownload=0\r\n" +
                        more);
    }
    std::string ServedArchive() {
        std::ifstream in(server.Root() + "/index_pages/list_person_all_extended_utf8.zip", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::unique_ptr<CatalogueWindowData> Window(int mode = 895) { return cattest::MakeWindowData(folder, mode); }
    std::string Requests() {
        std::ifstream in(server.Root() + "/requests.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

std::string FileBytes(const std::u16string& path) {
    std::ifstream in(platform::NativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The archive with a few bytes of its first entry's data changed (its directory intact).
std::string Damaged(std::string zip) {
    for (size_t i = 90; i < 96 && i < zip.size(); ++i)
        zip[i] = static_cast<char>(zip[i] ^ 0x5a);
    return zip;
}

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

// A window whose first start built the catalogue of this many works, served at /files.
std::unique_ptr<CatalogueWindowData> Started(Site& site, int works) {
    site.Serve(Archive(works));
    site.PointAt("/files");
    auto w = site.Window();
    EXPECT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    return w;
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
    // A database's first bytes, then nothing a database holds.
    site.server.Put("VendalorePages.db",
                    std::string("SQLite format 3\0", 16) +
                        "this is no database at all, but the server gives it out anyway....");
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
    w->progress.pumpMessages = [&] {
        const auto& captions = w->progress.holder.captions;
        if (!captions.empty() && captions.back() == u"インデックステーブル作成中")
            w->context.cancelRequested = 1;
    };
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

// After a good update, a download that is not a whole catalogue archive holding the CSV (cut short with
// or without its length announced, an error page served as 200, a body of another kind, an archive
// without a CSV) never replaces the kept archive: it stays byte for byte, the index keeps its rows and
// the box says the update failed. At the first start such a download leaves no archive behind, so the
// next start downloads again.
TEST(CatalogueUpdate, OnlyAWholeArchiveHoldingTheCsvReplacesTheKeptOne) {
    Site site;
    auto w = Started(site, 4);
    const std::string good = FileBytes(w->context.indexArchivePath);
    ASSERT_EQ(good, site.ServedArchive());
    ASSERT_GT(good.size(), 100u);
    const std::string rowsBefore =
        cattest::Sqlite(w->context.catalogueDatabasePath, "SELECT * FROM indexTable ORDER BY id");
    ASSERT_EQ(std::count(rowsBefore.begin(), rowsBefore.end(), '\n'), 4);
    auto zipOf = [&](const std::vector<testzip::Entry>& entries) {
        auto zip = site.folder.Path() / "made.zip";
        EXPECT_TRUE(testzip::MakeZip(zip.string(), entries));
        return FileBytes(platform::Utf8ToUtf16(zip.string()));
    };
    const std::string noCsv = zipOf({{"readme.txt", "only a note"}});
    // Whole archives of a CSV of six works that the server cut before zipping it: inside the last row's
    // fields, inside the last character of its title (作品名 of three bytes), without the final line
    // end, and with a line end after a row short of fields.
    std::vector<Work> six;
    for (int i = 1; i <= 6; ++i) {
        Work work;
        work.productId = i;
        work.title = "秋の作品";
        six.push_back(work);
    }
    const std::string csv = cattest::CatalogueCsv(six);
    const size_t lastRow = csv.rfind("\r\n", csv.size() - 3) + 2;
    const size_t title = csv.find("秋の作品", lastRow);
    ASSERT_NE(title, std::string::npos);
    auto cutCsv = [&](const std::string& text) { return zipOf({{"list_person_all_extended_utf8.csv", text}}); };
    struct Case {
        const char* what;
        std::string body; // served whole at the library's path (empty: the path's own answer)
        std::string base;
        std::u16string box;
    } cases[] = {
        {"cut short, its length announced", "", "/cut/90/files", u"インデックスファイルダウンロードエラー"},
        {"cut short and served whole", good.substr(0, good.size() - 30), "/files",
         u"インデックスファイルダウンロードエラー"},
        {"the first half only", good.substr(0, good.size() / 2), "/files",
         u"インデックスファイルダウンロードエラー"},
        {"its data damaged", Damaged(good), "/files", u"インデックスファイルダウンロードエラー"},
        {"an error page", "<html><body>503 Service Unavailable</body></html>", "/files",
         u"インデックスファイルダウンロードエラー"},
        {"a body of another kind", std::string(4000, '\x7f'), "/files",
         u"インデックスファイルダウンロードエラー"},
        {"an archive without a CSV", noCsv, "/files", u"ＣＳＶファイルが含まれていません"},
        {"CSV cut mid-row", cutCsv(csv.substr(0, title + 12 + 1)), "/files",
         u"インデックスファイルダウンロードエラー"},
        {"CSV cut mid-character", cutCsv(csv.substr(0, title + 3 + 1)), "/files",
         u"インデックスファイルダウンロードエラー"},
        {"CSV without its final line end", cutCsv(csv.substr(0, csv.size() - 2)), "/files",
         u"インデックスファイルダウンロードエラー"},
        {"CSV whose last row is short of fields", cutCsv(csv.substr(0, title + 12) + "\r\n"), "/files",
         u"インデックスファイルダウンロードエラー"},
        {"CSV of nothing", cutCsv(""), "/files", u"インデックスファイルダウンロードエラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.server.Put("index_pages/list_person_all_extended_utf8.zip", c.body.empty() ? good : c.body);
        site.PointAt(c.base);
        auto again = site.Window();
        ASSERT_EQ(StartCatalogue(*again), UpdateResult::kDone); // the kept archive: opened
        platform::ClearRecordedMessageBoxes();
        EXPECT_EQ(RunCatalogueUpdate(*again, false), UpdateResult::kFailed);
        EXPECT_EQ(again->closeCode, -1);
        auto boxes = platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].title, u"青空ヴェンダロア");
        EXPECT_EQ(FileBytes(again->context.indexArchivePath), good);
        EXPECT_EQ(cattest::Sqlite(again->context.catalogueDatabasePath, "SELECT * FROM indexTable ORDER BY id"),
                  rowsBefore);
        // Nothing of the download is left beside the archive.
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(site.folder.Path() / "Index"))
            files += e.is_regular_file();
        EXPECT_EQ(files, 1);
        // The next start still opens the good catalogue.
        auto later = site.Window();
        ASSERT_EQ(StartCatalogue(*later), UpdateResult::kDone);
        EXPECT_EQ(Rows(later->model), 4);
    }

    // A first start whose download is broken keeps nothing, and the next start tries again.
    Site fresh;
    fresh.server.Put("index_pages/list_person_all_extended_utf8.zip", good.substr(0, good.size() - 30));
    fresh.PointAt("/files");
    auto first = fresh.Window();
    platform::ClearRecordedMessageBoxes();
    EXPECT_EQ(StartCatalogue(*first), UpdateResult::kClosing);
    EXPECT_EQ(first->closeCode, 5);
    ASSERT_FALSE(platform::RecordedMessageBoxes().empty());
    EXPECT_EQ(platform::RecordedMessageBoxes().back().text, u"インデックスファイルダウンロードエラー");
    EXPECT_FALSE(std::filesystem::exists(platform::NativePath(first->context.indexArchivePath)));
    fresh.server.Put("index_pages/list_person_all_extended_utf8.zip", good);
    auto second = fresh.Window();
    EXPECT_EQ(StartCatalogue(*second), UpdateResult::kDone);
    EXPECT_EQ(Rows(second->model), 4);
}

// A page-count file is replaced only by a database: an error page served in its place keeps the old one.
TEST(CatalogueUpdate, AnErrorPageNeverReplacesThePageCounts) {
    Site site;
    site.Serve(Archive(1));
    std::u16string pages;
    {
        auto w = site.Window();
        pages = w->context.pageCountDatabasePath;
        ASSERT_TRUE(WritePageFile(
            pages, "CREATE TABLE pagesTable (id INTEGER PRIMARY KEY, productId INTEGER,authorId "
                   "INTEGER,zipKey TEXT,pageCount INTEGER); INSERT INTO pagesTable VALUES "
                   "(10000011, 1, 1, 'k', 321);"));
    }
    const std::string kept = FileBytes(pages);
    site.server.Put("VendalorePages.db", "<html><body>moved</body></html>");
    auto w = site.Window();
    EXPECT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    EXPECT_EQ(FileBytes(pages), kept);
    ASSERT_NE(w->model.firstRow, nullptr);
    EXPECT_EQ(w->model.pageCounts.count(10000011), 1u);
}

// The index download ends by its deadline ([Setting] IndexDownloadSeconds) when the server drips a byte
// every 0.6 s, and at once when キャンセル is pressed; either way the kept archive stays and the user
// is told.
TEST(CatalogueUpdate, TheIndexDownloadEndsByItsDeadlineOrByCancel) {
    using Clock = std::chrono::steady_clock;
    Site site;
    site.Serve(Archive(2));
    site.PointAt("/files");
    {
        auto w = site.Window();
        ASSERT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    }
    const std::string good = site.ServedArchive();
    site.PointAt("/drip/600/files", "IndexDownloadSeconds=2\r\n");
    auto w = site.Window();
    EXPECT_EQ(w->context.settings.indexDownloadSeconds, 2);
    ASSERT_EQ(StartCatalogue(*w), UpdateResult::kDone);
    platform::ClearRecordedMessageBoxes();
    auto start = Clock::now();
    EXPECT_EQ(RunCatalogueUpdate(*w, false), UpdateResult::kFailed);
    auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(6));
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, u"インデックスファイルダウンロードエラー");
    EXPECT_EQ(FileBytes(w->context.indexArchivePath), good);

    // キャンセル in the progress dialog while the download runs (the default deadline of 120 s).
    site.PointAt("/drip/600/files");
    auto c = site.Window();
    EXPECT_EQ(c->context.settings.indexDownloadSeconds, 120);
    ASSERT_EQ(StartCatalogue(*c), UpdateResult::kDone);
    const auto pressed = Clock::now() + std::chrono::milliseconds(400);
    bool shown = false;
    c->progress.pumpMessages = [&] {
        const auto& captions = c->progress.holder.captions;
        shown = c->progress.holder.shown && c->progress.cancelEnabled && !captions.empty() &&
                captions.back() == u"ダウンロード中";
        if (Clock::now() >= pressed) c->context.cancelRequested = 1;
    };
    platform::ClearRecordedMessageBoxes();
    start = Clock::now();
    EXPECT_EQ(RunCatalogueUpdate(*c, false), UpdateResult::kFailed);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(c->progress.holder.shown);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text,
              u"インデックスファイルのダウンロードを中止しました。");
    EXPECT_EQ(FileBytes(c->context.indexArchivePath), good);
    EXPECT_EQ(cattest::Sqlite(c->context.catalogueDatabasePath, "SELECT count(*) FROM indexTable"), "2\n");

    // Out of range values take the default: a download always has a deadline.
    for (const char* value : {"0", "-5", "99999", "x"}) {
        site.PointAt("/files", std::string("IndexDownloadSeconds=") + value +
                                   "\r\nWorkDownloadSeconds=" + value + "\r\n");
        auto s = site.Window();
        EXPECT_EQ(s->context.settings.indexDownloadSeconds, 120) << value;
        EXPECT_EQ(s->context.settings.workDownloadSeconds, 60) << value;
    }
}

// The walk of the archive stops at an entry whose data fails its check and keeps what it wrote before;
// the update takes the first CSV file written whole. So a sound CSV followed by a damaged entry is
// taken, and a damaged CSV before a sound one leaves no CSV: the kept archive stays.
TEST(CatalogueUpdate, ADamagedEntryAfterTheSoundCsvIsNoReasonToRefuseIt) {
    Site site;
    auto w = Started(site, 2);
    const std::string kept = FileBytes(w->context.indexArchivePath);
    std::vector<Work> five;
    for (int i = 1; i <= 5; ++i) {
        Work work;
        work.productId = i;
        five.push_back(work);
    }
    const std::string csv = cattest::CatalogueCsv(five);
    // The archive with bytes of the given entry's data changed (its directory intact).
    auto damagedAt = [&](const std::vector<testzip::Entry>& entries, size_t entry) {
        auto zip = site.folder.Path() / "made.zip";
        EXPECT_TRUE(testzip::MakeZip(zip.string(), entries));
        std::string bytes = FileBytes(platform::Utf8ToUtf16(zip.string()));
        size_t header = 0;
        for (size_t i = 0; i <= entry; ++i)
            header = bytes.find("PK\x03\x04", i == 0 ? 0 : header + 4);
        const size_t data = header + 30 + (uint8_t(bytes[header + 26]) | uint8_t(bytes[header + 27]) << 8) +
                            (uint8_t(bytes[header + 28]) | uint8_t(bytes[header + 29]) << 8);
        for (size_t i = data + 4; i < data + 12; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string body;
        bool taken;
    } cases[] = {
        {"a sound CSV, then a damaged text", damagedAt({{"a.csv", csv}, {"b.txt", csv}}, 1), true},
        {"a sound CSV, then a damaged CSV", damagedAt({{"a.csv", csv}, {"b.csv", csv}}, 1), true},
        {"a damaged CSV, then a sound one", damagedAt({{"a.csv", csv}, {"b.csv", csv}}, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.server.Put("index_pages/list_person_all_extended_utf8.zip", c.body);
        platform::ClearRecordedMessageBoxes();
        EXPECT_EQ(RunCatalogueUpdate(*w, false), c.taken ? UpdateResult::kDone : UpdateResult::kFailed);
        EXPECT_EQ(FileBytes(w->context.indexArchivePath), c.taken ? c.body : kept);
        EXPECT_EQ(cattest::Sqlite(w->context.catalogueDatabasePath, "SELECT count(*) FROM indexTable"),
                  c.taken ? "5\n" : "2\n");
        if (c.taken) {
            EXPECT_EQ(w->context.csvName, u"a.csv");
            EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
        } else {
            ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
            EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, u"インデックスファイルダウンロードエラー");
        }
        // Back to the catalogue of two for the next case.
        site.Serve(Archive(2));
        site.PointAt("/files");
        ASSERT_EQ(RunCatalogueUpdate(*w, false), UpdateResult::kDone);
        ASSERT_EQ(FileBytes(w->context.indexArchivePath), kept);
    }
}
