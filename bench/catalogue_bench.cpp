// rekta-bench catalogue-csv N OUT.zip: a synthetic catalogue archive of N rows in the library's CSV format.
// rekta-bench catalogue-build ARCHIVE|URL [--db DB]: the update's unpacking, reading and index build.
// rekta-bench catalogue-query DB [--bookshelf] [--dump FILE]: each kind of list query over the database
// (--dump writes every row of each list, in order).
// rekta-bench catalogue-fetch DB PRODUCTID: downloads that work into the bookshelf beside DB and unpacks it.
// rekta-bench catalogue-draw DB [--bookshelf]: the list of DB (every author open) drawn by the window's
// drawing code into a 1920 x 1080 off-screen bitmap: a full repaint, a hover change and a page down.
#include <sqlite3.h>
#include <time.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench.h"
#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_archive.h"
#include "catalogue/catalogue_bookshelf.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_update.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/net/url_download.h"
#include "platform/ui/message_box.h"
#include "text/text_store.h"

namespace {

namespace fs = std::filesystem;
using namespace catalogue;

// CPU time of the process: on a busy machine the wall clock says more about the neighbours.
double CpuMs() {
    // This clock adds up the time of all threads of the process, so a step that runs on several
    // threads can show more CPU time than wall time.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Joins count random entries of from, repeats allowed. An entry is a whole UTF-8 string, so count
// means characters here and not bytes. The list must not be empty, since its size is the divisor.
std::string Pick(std::mt19937& rng, const std::vector<std::string>& from, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += from[rng() % from.size()];
    return out;
}

// Builds the whole CSV in memory and then writes it as the single entry of a new zip. Bad usage
// gives 2, a zip error 1.
int MakeCsv(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: rekta-bench catalogue-csv N OUT.zip\n");
        return 2;
    }
    const long n = std::stol(args[0]);
    // The fixed seed makes repeated runs of one build write the same rows, so that timings taken
    // on different days compare like with like.
    std::mt19937 rng(12345);
    const std::vector<std::string> kanji = {"山", "川", "田", "中", "森", "林", "花", "月", "雪", "風", "海",
                                            "夏", "秋", "春", "冬", "星", "石", "木", "村", "野", "原", "島"};
    const std::vector<std::string> kana = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し",
                                           "た", "ち", "な", "に", "は", "ひ", "ま", "み", "や", "ゆ", "ら", "わ"};
    // The heading row names 32 columns. The format string in the loop has to write its fields in
    // this same order, so a column added here needs its value there too.
    std::string csv =
        "\"作品ID\",\"作品名\",\"作品名読み\",\"ソート用読み\",\"副題\",\"副題読み\",\"原題\",\"初出\",\"分類番号\","
        "\"文字遣い種別\",\"作品著作権フラグ\",\"公開日\",\"最終更新日\",\"図書カードURL\",\"人物ID\",\"姓\",\"名\","
        "\"姓読み\",\"名読み\",\"姓読みソート用\",\"名読みソート用\",\"姓ローマ字\",\"名ローマ字\",\"役割フラグ\","
        "\"生年月日\",\"没年月日\",\"人物著作権フラグ\",\"底本名1\",\"底本出版社名1\",\"テキストファイルURL\","
        "\"テキストファイル最終更新日\",\"XHTML/HTMLファイルURL\"\r\n";
    const char* kinds[] = {"新字新仮名", "新字旧仮名", "旧字新仮名", "旧字旧仮名"};
    // The repeated entries are weights: three of the seven picks give 著者, the other four roles get
    // one pick each.
    const char* roles[] = {"著者", "著者", "著者", "翻訳者", "編者", "校訂者", "その他"};
    for (long i = 0; i < n; ++i) {
        // Rows 0 and 1 both belong to work 1, rows 2 and 3 to work 2. Their person ids below lie
        // 2919, 422 or 416 apart modulo 5000, depending on the two random terms, and so never
        // coincide.
        int product = static_cast<int>(i / 2 + 1);
        // The two rows of a work name different persons (the id key is person, work and role).
        int author = static_cast<int>((i * 7919 + rng() % 2 * 2503) % 5000 + 1);
        // Titles get 2 to 5 characters and readings 3 to 7, which spreads both the lengths and the
        // sort keys.
        std::string title = Pick(rng, kanji, 2 + rng() % 4), reading = Pick(rng, kana, 3 + rng() % 5);
        // A person's names follow from the person's id.
        std::mt19937 person(static_cast<uint32_t>(author));
        // These draws come from the person's own generator and not from rng, so a person who turns
        // up in many rows is spelled the same in each of them.
        std::string surname = Pick(person, kanji, 1 + person() % 2), given = Pick(person, kanji, 1 + person() % 2);
        std::string sr = Pick(person, kana, 2 + person() % 3), gr = Pick(person, kana, 2 + person() % 3);
        int code = rng() % 1000;
        char buffer[2048];
        // The class field holds two codes, the second 7 above the first and wrapped at 1000: 998
        // gives "998 005". About one row in five has a K before the first code. Days stop at 28 so
        // that they exist in any month. Work 3 of person 12 gets a text path ending in
        // cards/000012/files/3_ruby_3.zip.
        std::snprintf(
            buffer, sizeof buffer,
            "%06d,\"%s\",\"%s\",\"%s\",\"%s\",\"\",\"\",\"初出誌、%d年\",\"NDC %s%03d %03d\",\"%s\",\"%s\","
            "%04d-%02d-%02d,2020-01-01,https://www.example.invalid/cards/%06d/card%d.html,%06d,\"%s\",\"%s\",\"%s\","
            "\"%s\",\"%s\",\"%s\",\"Romaji\",\"Name\",\"%s\",1880-01-01,1950-12-31,\"なし\",\"底本\",\"出版社\","
            "https://www.example.invalid/cards/%06d/files/%d_ruby_%d.zip,2020-02-02,"
            "https://www.example.invalid/cards/%06d/files/%d_%d.html\r\n",
            product, title.c_str(), reading.c_str(), reading.c_str(), rng() % 4 == 0 ? "副題" : "",
            1900 + static_cast<int>(rng() % 100), rng() % 5 == 0 ? "K" : "", code, (code + 7) % 1000,
            kinds[rng() % 4], rng() % 20 == 0 ? "あり" : "なし", 1997 + static_cast<int>(rng() % 28),
            1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28), author, product, author,
            surname.c_str(), given.c_str(), sr.c_str(), gr.c_str(), sr.c_str(), gr.c_str(), roles[rng() % 7],
            author, product, product, author, product, product);
        csv += buffer;
    }
    zipFile z = zipOpen64(args[1].c_str(), 0);
    if (!z) return 1;
    zip_fileinfo info{};
    // The final 1 asks for the zip64 form of the entry. The write is tried only when the entry
    // could be opened, and either failure takes the same way out.
    if (zipOpenNewFileInZip64(z, "list_person_all_extended_utf8.csv", &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) != ZIP_OK ||
        zipWriteInFileInZip(z, csv.data(), static_cast<unsigned>(csv.size())) != ZIP_OK) {
        zipClose(z, nullptr);
        return 1;
    }
    // The entry is closed first, which flushes the compressor and settles its sizes; zipClose then
    // writes the central directory that readers look for.
    zipCloseFileInZip(z);
    zipClose(z, nullptr);
    std::printf("rows=%ld csv_bytes=%zu out=%s\n", n, csv.size(), args[1].c_str());
    return 0;
}

// A window's data for a program folder (the database's folder).
std::unique_ptr<CatalogueWindowData> Window(const fs::path& folder, bool bookshelf) {
    // The context is initialised from a command line, so one is put together here: the quoted
    // program path in the given folder, then -896 for the bookshelf or -895 for the catalogue.
    // Settings are loaded after that, and the window data is prepared last.
    auto d = std::make_unique<CatalogueWindowData>();
    std::u16string program = platform::Utf8ToUtf16((folder / "青空ヴェンダロア").string());
    InitCatalogueContext(d->context, u"\"" + program + u"\" -" + (bookshelf ? u"896" : u"895"));
    LoadCatalogueSettings(d->context, 96.0);
    PrepareCatalogueWindowData(*d);
    // The build, query and fetch commands measure no fonts, so the line height is given by hand.
    // Draw adds and measures its fonts itself.
    d->model.lineHeight = 20;
    return d;
}

// Runs the update's steps in order: get the CSV and read it, fill new index tables from
// d->records, commit, then count the rows. A web address and a local archive differ only in how
// the records are obtained; the build after them is shared.
int Build(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: rekta-bench catalogue-build ARCHIVE|URL [--db DB]\n");
        return 2;
    }
    fs::path db = fs::temp_directory_path() / "rekta-bench-catalogue" / "Vendalore.db";
    // The bound i + 1 makes a trailing --db without a value count for nothing. When the option is
    // repeated the last one wins.
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--db") db = args[i + 1];
    std::error_code ec;
    // The path is made absolute before its parent is taken, because a bare name such as x.db has
    // an empty parent path, which cannot be created as a folder.
    db = fs::absolute(db, ec);
    if (!ec) fs::create_directories(db.parent_path(), ec);
    // Catches an error of either call above, since the folder is only created when absolute() has
    // left ec clear.
    if (ec) {
        std::fprintf(stderr, "catalogue-build: cannot make the folder of %s\n", db.string().c_str());
        return 1;
    }
    auto d = Window(db.parent_path(), false);
    // Replaces the path that Window set up, so that the file named by the user is built whatever
    // it is called.
    d->context.catalogueDatabasePath = platform::Utf8ToUtf16(db.string());
    const std::u16string archive = platform::Utf8ToUtf16(args[0]);
    // The marks t0 to t5 bound the printed spans: t1 to t2 is unzipping, t2 to t3 reading, t3 to
    // t4 the build and t4 to t5 the commit with the index. msDownload stays 0 for a local archive.
    double t0 = bench::NowMs(), t1 = 0, t2 = 0, t3 = 0, cpu1 = 0, msDownload = 0;
    if (platform::IsHttpUrl(archive)) {
        // As the program fetches it: the kept archive is replaced only by a whole catalogue, and the
        // CSV is unpacked and read on the way (ms_download holds all of it).
        fs::create_directories(fs::path(platform::NativePath(d->context.indexArchivePath)).parent_path(), ec);
        cpu1 = CpuMs();
        const FetchResult fetched = FetchCatalogueArchive(*d, archive);
        // The three marks coincide, so ms_unzip and ms_read print as 0 and rows_per_s, which
        // counts from t1, covers just the build. cpu1 was taken before the fetch, so cpu_ms does
        // include its work in this process.
        t1 = t2 = t3 = bench::NowMs();
        msDownload = t1 - t0;
        if (fetched != FetchResult::kDone) {
            std::fprintf(stderr, "catalogue-build: %s; the kept archive stays\n",
                         fetched == FetchResult::kNoCsv ? "no CSV in the archive"
                                                        : "download failed or not a whole catalogue");
            return 1;
        }
    } else {
        t1 = bench::NowMs();
        cpu1 = CpuMs();
        std::vector<std::u16string> csv;
        // A result of 0 means that no CSV was found. Past this test csv[0] exists, and it is the
        // one file that is read.
        if (UnzipCatalogueToTemp(archive, csv) == 0) {
            std::fprintf(stderr, "catalogue-build: no CSV in the archive\n");
            return 1;
        }
        t2 = bench::NowMs();
        int32_t read = ReadCatalogueTextFile(*d->document, csv[0], 64, d->context, &d->progress);
        t3 = bench::NowMs();
        if (read != 0) {
            std::fprintf(stderr, "catalogue-build: read failed (%d)\n", read);
            return 1;
        }
    }
    CatalogueListModel& m = d->model;
    // Each step runs only if the ones before it returned 0, so rc keeps the first failure and
    // nothing is committed after one.
    int rc = RecreateIndexTables(m, 0);
    if (rc == 0) rc = PrepareIndexInserts(m, 0);
    if (rc == 0) rc = BuildIndexTables(d->records, 0, m, *d->store);
    double t4 = bench::NowMs();
    // The rebuild's commit makes the indexes, writes the new file through and puts it in place.
    if (rc == 0) rc = CommitCatalogueTransaction(m, 0);
    // These three run whatever rc says: prepared statements have to be released on failure too, as
    // SQLite's plain close refuses a connection that still has some open.
    FinalizeCatalogueStatement(m, 0);
    FinalizeCategoryInsert(m, 0);
    FinalizeCategoryLookup(m, 0);
    if (rc == 0) rc = CreateProductIndex(m, 0);
    double t5 = bench::NowMs();
    // The CPU time is taken here, before the counting query, so that the check of the result is
    // not charged to the build. t5 above does the same for the wall clock.
    const double cpuBuild = CpuMs() - cpu1;
    long long rows = 0, categories = 0;
    if (rc == 0) {
        sqlite3_stmt* s = nullptr;
        // Two scalar subqueries return both counts in a single row, so one step is enough.
        PrepareStatement(m.database, u"SELECT (SELECT count(*) FROM indexTable), (SELECT count(*) FROM categoryTable)",
                         &s);
        if (s && sqlite3_step(s) == SQLITE_ROW) {
            rows = sqlite3_column_int64(s, 0);
            categories = sqlite3_column_int64(s, 1);
        }
        // Finalizing a null statement does nothing, so this also holds when the prepare failed and
        // s is still null.
        sqlite3_finalize(s);
    }
    // Closed before rc is tested, so that the failing way out releases the database as well.
    CloseCatalogueDatabase(m);
    if (rc) {
        std::fprintf(stderr, "catalogue-build: build failed (%d)\n", rc);
        return 1;
    }
    // rows_per_s counts from t1, which leaves out the download: 20000 rows in 4000 ms give 5000.
    // The floor of 1e-3 seconds keeps both divisions away from zero.
    std::printf(
        "rows=%lld categories=%lld ms_download=%.1f ms_unzip=%.1f ms_read=%.1f ms_build=%.1f ms_index=%.1f "
        "rows_per_s=%.0f cpu_ms=%.1f cpu_rows_per_s=%.0f peak_kb=%ld db=%s\n",
        rows, categories, msDownload, t2 - t1, t3 - t2, t4 - t3, t5 - t4,
        rows / std::max(1e-3, (t5 - t1) / 1000.0), cpuBuild, rows / std::max(1e-3, cpuBuild / 1000.0),
        bench::PeakRssKb(), db.string().c_str());
    return 0;
}

// Screen lines of the list: an opened author's row holds two.
int Lines(const CatalogueListModel& m) {
    int lines = 0;
    // Counts lines and not rows: three rows of which one is an opened author give 4.
    for (const auto& [bottom, row] : m.rowIndex)
        lines += row->authorRow && row->expanded ? 2 : 1;
    return lines;
}

// Every row of the list as the window holds it, in list order: what a change of the queries must keep.
void DumpRows(std::FILE* out, const char* query, const CatalogueListModel& m) {
    std::fprintf(out, "query=%s\n", query);
    // Follows the next links from firstRow. Numbers come first, then the texts, each after a bar
    // and in a fixed order, so that two dumps can be compared line by line.
    for (const CatalogueRow* r = m.firstRow; r; r = r->next) {
        std::fprintf(out, "%lld %u %d %d %d-%d %d %d %d %d %d", static_cast<long long>(r->rowId),
                     r->productId, r->authorId, r->authorType, r->top, r->bottom, r->authorRow, r->expanded,
                     r->stripe, r->pageCount, r->rank);
        for (const std::u16string* t :
             {&r->productName, &r->productNameKana, &r->productNameSub, &r->productNameSubR, &r->kanaType,
              &r->authorNameS, &r->authorNameF, &r->authorNameSR, &r->authorNameFR, &r->zipUrl, &r->htmlUrl,
              &r->categoryCode, &r->copyRight, &r->copyRightA, &r->updDate, &r->txtUpdDate})
            std::fprintf(out, "|%s", platform::Utf16ToUtf8(*t).c_str());
        std::fputc('\n', out);
    }
}

// Runs a fixed series of list queries on one model and prints the time, row count and line count
// of each. With --dump the rows themselves are written too, under the name of the query.
int Query(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: rekta-bench catalogue-query DB [--bookshelf] [--dump FILE]\n");
        return 2;
    }
    fs::path db = args[0];
    bool bookshelf = false;
    std::FILE* dump = nullptr;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--bookshelf") bookshelf = true;
        // fopen is reached only if a file name follows, and ++i moves past that name, so the
        // message prints the name and not the option. A --dump at the very end is ignored.
        if (args[i] == "--dump" && i + 1 < args.size() && !(dump = std::fopen(args[++i].c_str(), "w"))) {
            std::fprintf(stderr, "catalogue-query: cannot write %s\n", args[i].c_str());
            return 1;
        }
    }
    auto d = Window(db.parent_path(), bookshelf);
    d->context.catalogueDatabasePath = platform::Utf8ToUtf16(db.string());
    CatalogueListModel& m = d->model;
    CatalogueQueryState& q = d->query;
    struct Kind {
        const char* name;
        std::function<int()> run;
    };
    // Stays -1 until a query has returned rows. The lambdas capture it by reference, so "author"
    // sees the value found by an earlier entry.
    int32_t firstAuthor = -1;
    // The entries share q and run in this order, so state passes from one to the next. querySelect
    // and queryNewKana are put back after use, but queryString, categoryParm and newProductDay are
    // not: "author" runs with the string that "newkana" cleared. Check what an entry inherits
    // before moving it.
    const Kind kinds[] = {
        {"list", [&] { q.queryString.clear(); return QueryCatalogueList(m, 0, q, -1, true); }},
        {"list_open", [&] { q.queryString = u""; q.querySelect = 1; int r = QueryCatalogueList(m, 0, q, -1, true); q.querySelect = 0; return r; }},
        {"kana", [&] { q.queryString = u"やま"; return QueryCatalogueList(m, 0, q, -1, true); }},
        {"name", [&] { q.queryString = u"山"; return QueryCatalogueList(m, 0, q, -1, true); }},
        {"title", [&] { q.queryString = u"あ"; q.querySelect = 1; int r = QueryCatalogueList(m, 0, q, -1, true); q.querySelect = 0; return r; }},
        {"newkana", [&] { q.queryString.clear(); q.queryNewKana = 1; int r = QueryCatalogueList(m, 0, q, -1, true); q.queryNewKana = 0; return r; }},
        {"author", [&] { return QueryCatalogueList(m, 0, q, firstAuthor, true); }},
        {"class", [&] { q.categoryParm = u"9%"; return QueryCatalogueByCategory(m, 0, q, false); }},
        {"division", [&] { q.categoryParm = u"K91%"; return QueryCatalogueByCategory(m, 0, q, true); }},
        {"section", [&] { q.categoryParm = u"913%"; return QueryCatalogueByCategory(m, 0, q, true); }},
        {"new", [&] { d->context.settings.newProductDay = 3650; return QueryNewWorks(m, 0, q, true); }},
        {"ranking", [&] { return QueryAccessRanking(m, 0, q); }},
        {"category_counts", [&] { return LoadCategoryFlags(m, 0); }},
    };
    for (const Kind& k : kinds) {
        // Each query gets a freshly opened connection, so nothing cached in an earlier one speeds
        // it up. Opening and closing lie outside the timed span.
        if (OpenCatalogueDatabase(m, 0) != 0) return 1;
        double t0 = bench::NowMs(), c0 = CpuMs();
        int rc = k.run();
        double ms = bench::NowMs() - t0, cpu = CpuMs() - c0;
        CloseCatalogueDatabase(m);
        int rows = 0;
        // The rows are read from the model after the database has been closed; counting them is
        // not part of the time either.
        for (CatalogueRow* r = m.firstRow; r; r = r->next)
            ++rows;
        // Takes the author of the first row of the first list that is not empty. Later lists leave
        // it alone once it is 0 or more.
        if (firstAuthor < 0 && m.firstRow) firstAuthor = m.firstRow->authorId;
        std::printf("query=%s rc=%d rows=%d lines=%d ms=%.1f cpu_ms=%.1f\n", k.name, rc, rows, Lines(m), ms,
                    cpu);
        if (dump) DumpRows(dump, k.name, m);
    }
    if (dump) std::fclose(dump);
    std::printf("peak_kb=%ld\n", bench::PeakRssKb());
    return 0;
}

// Finds the work in the full catalogue list, downloads it within a session on the bookshelf table,
// then unpacks it and shows how its first text begins.
int Fetch(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: rekta-bench catalogue-fetch DB PRODUCTID\n");
        return 2;
    }
    fs::path db = args[0];
    auto d = Window(db.parent_path(), false);
    d->context.catalogueDatabasePath = platform::Utf8ToUtf16(db.string());
    CatalogueListModel& m = d->model;
    CatalogueQueryState& q = d->query;
    // Opens every author, so that the works are rows of the list and the search below can find one
    // by its id.
    q.querySelect = 1;
    if (OpenCatalogueDatabase(m, 0) != 0) return 1;
    QueryCatalogueList(m, 0, q, -1, true);
    CloseCatalogueDatabase(m);
    CatalogueRow* row = m.firstRow;
    // A work can have several rows, one for each person and role; the first one with the id is
    // used.
    while (row && row->productId != static_cast<uint32_t>(std::stoul(args[1])))
        row = row->next;
    if (!row) {
        std::fprintf(stderr, "catalogue-fetch: no work %s\n", args[1].c_str());
        return 1;
    }
    std::optional<std::u16string> path, date;
    double t0 = bench::NowMs();
    int rc = 0;
    {
        // The session lives in a block of its own, so it has ended before the clock is read and
        // its closing work is part of ms.
        CatalogueSession session(m);
        if (OpenBookshelfTable(m, 0) != 0) return 1;
        GetBookFileInfo(m, 0, row->productId, path, date);
        rc = DownloadWork(m, 0, *row, path);
    }
    double ms = bench::NowMs() - t0;
    // A result of 0 is not enough: path must also hold the file's place, because the unpacking
    // below dereferences it.
    if (rc != 0 || !path) return 1;
    std::vector<std::u16string> texts;
    int found = UnzipWorkToTemp(*path, texts);
    std::printf("work=%u path=%s file=%s ms=%.1f texts=%d\n", row->productId, platform::Utf16ToUtf8(*path).c_str(),
                fs::path(platform::Utf16ToUtf8(*path)).filename().string().c_str(), ms, found);
    // With at least one text found, texts[0] can be read. The document and its store are built
    // just for this check, and the reader is pointed at the store before it runs.
    if (found > 0) {
        auto doc = std::make_unique<text::DocumentFile>();
        text::ConstructDocumentFile(*doc);
        auto store = std::make_unique<text::TextStore>();
        text::InitTextStore(*store);
        doc->reader.store = store.get();
        ReadCatalogueTextFile(*doc, texts[0], 64, d->context, nullptr);
        std::u16string head;
        // The length is tested before a line is added, so head may pass 200 units by part of the
        // last line. The print below cuts it to 120, and substr also copes with a shorter text.
        for (const text::TextBlock* b = store->firstBlock; b && head.size() < 200; b = b->next)
            for (int i = 0; i < b->lineCount && head.size() < 200; ++i)
                head += text::LineText(*b, i);
        std::printf("text=%s encoding=%d first=%s\n", platform::Utf16ToUtf8(texts[0]).c_str(),
                    static_cast<int>(doc->reader.encoding), platform::Utf16ToUtf8(head.substr(0, 120)).c_str());
    }
    return 0;
}

// Works on a copy, so the caller's samples keep their order. With an even count the upper of the
// two middle values is taken: 30 samples give the 16th smallest. No samples give 0, which happens
// when a list is too short to hover over or to page through.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Sets up by hand the bitmap, fonts and measures the drawing code works with, loads the list, then
// times three kinds of redraw and prints the median of each.
int Draw(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: rekta-bench catalogue-draw DB [--bookshelf]\n");
        return 2;
    }
    const fs::path db = args[0];
    const bool bookshelf = args.size() > 1 && args[1] == "--bookshelf";
    auto d = Window(db.parent_path(), bookshelf);
    d->context.catalogueDatabasePath = platform::Utf8ToUtf16(db.string());
    CatalogueListModel& m = d->model;
    constexpr int kWidth = 1920, kHeight = 1080;
    gfx::UniqueDC dc(gfx::CreateCompatibleDC(nullptr));
    gfx::HBITMAP target = gfx::CreateCompatibleBitmap(dc.get(), kWidth, kHeight);
    gfx::HGDIOBJ old = gfx::SelectObject(dc.get(), target);
    // A second context for the drawing code. The model just borrows it; the UniqueDC here remains
    // its owner.
    gfx::UniqueDC memory(gfx::CreateCompatibleDC(dc.get()));
    m.memoryDc = memory.get();
    const CatalogueSettings& s = d->context.settings;
    platform::LogFontW lf{};
    // A negative height asks for the character height without the internal leading. Points become
    // pixels at 96 to the inch: 12 points give 12 * 96 / 72 = 16, stored as -16.
    lf.lfHeight = -static_cast<int32_t>(std::lround(s.fontSizeMain * 96 / 72.0));
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    platform::CopyToFixed(lf.lfFaceName, s.faceNameMain);
    AddCatalogueListFont(m, lf, s.antiAliasing, s.font3Rate, s.faceMainBold != 0);
    MeasureCatalogueListFonts(m, dc.get());
    m.listRight = kWidth;
    m.listBottom = kHeight;
    m.bottomInset = 31;
    std::copy(s.columnPositions.begin(), s.columnPositions.end(), m.columnX);
    d->query.querySelect = 1; // every author open
    if (OpenCatalogueDatabase(m, 0) != 0) return 1;
    QueryCatalogueList(m, 0, d->query, -1, true);
    CloseCatalogueDatabase(m);
    int rows = 0;
    for (CatalogueRow* r = m.firstRow; r; r = r->next)
        ++rows;
    // The bottom edge of the last row serves as the height of the whole list, 0 when there are no
    // rows.
    const int32_t last = m.lastRow ? m.lastRow->bottom : 0;
    const int32_t area = kHeight - m.headerHeight - m.bottomInset;
    // A page is the visible area cut down to whole lines, so that paging never splits one: an area
    // of 1010 with lines of 20 gives 1000. The max keeps the remainder from dividing by zero.
    const int32_t page = area - area % std::max(1, m.lineHeight);
    // The vertical position starts near the middle of the list: a height of 40000 and an area of
    // 1010 give 18990. A short list starts at 0.
    int32_t scroll[2] = {0, std::max(0, last / 2 - area)};
    std::vector<double> full, hover, paging;
    for (int i = 0; i < 15; ++i) {
        const double t0 = bench::NowMs();
        DrawCatalogueHeader(m, dc.get(), scroll);
        DrawCatalogueList(m, 0, dc.get(), scroll);
        DrawCatalogueFooter(m, dc.get());
        full.push_back(bench::NowMs() - t0);
    }
    // A hover change: the mouse from one title to the next row's title redraws the two rows.
    const size_t first = m.rowIndex.empty() ? 0 : FirstVisibleIndex(m, m.headerHeight, scroll[1]);
    // Both rows that take turns, first + 1 and first + 2, must exist; otherwise no hover sample is
    // taken.
    for (int i = 0; i < 30 && first + 2 < m.rowIndex.size(); ++i) {
        const CatalogueRow* r = m.rowIndex[first + 1 + size_t(i % 2)].second;
        const bool authorLine = r->authorRow;
        // The point lies 2 pixels beyond the work box, at half the height of the title's line. In
        // an author row the title is on the second line: with lines of 20 and a row at 100 on
        // screen, y is 110 for a plain row and 130 for an author row.
        const gfx::Point p{m.columnX[2] + r->workBoxWidth + 2,
                           r->top - scroll[1] + (authorLine ? m.lineHeight : 0) + m.lineHeight / 2};
        int32_t redraw[4];
        const double t0 = bench::NowMs();
        TrackCatalogueHover(m, p, scroll, redraw);
        // The area reported by the hover tracking is handed to the drawing through updateRect.
        // Tracking and drawing are timed together, as one mouse move causes both.
        std::copy(redraw, redraw + 4, m.updateRect);
        DrawCatalogueList(m, 0, dc.get(), scroll);
        hover.push_back(bench::NowMs() - t0);
    }
    // Takes up to ten pages and stops before the position would reach the end of the list. Only
    // the list is drawn here, so these times leave out the header and footer.
    for (int i = 0; i < 10 && scroll[1] + page < last; ++i) {
        scroll[1] += page;
        const double t0 = bench::NowMs();
        DrawCatalogueList(m, 0, dc.get(), scroll);
        paging.push_back(bench::NowMs() - t0);
    }
    std::printf("rows=%d lines=%d full_ms=%.2f hover_ms=%.2f page_ms=%.2f\n", rows, Lines(m), Median(full),
                Median(hover), Median(paging));
    // The first bitmap is selected back before target is deleted, since GDI does not delete a
    // bitmap that is still selected into a context.
    gfx::SelectObject(dc.get(), old);
    gfx::DeleteObject(target);
    // d was declared before memory and so outlives it; clearing the pointer keeps the model from
    // holding a destroyed context.
    m.memoryDc = nullptr;
    return 0;
}

// These objects matter for their constructors alone, which enter each command in the registry. A
// new command needs an object like these besides its function.
const bench::BenchCommand kCsv("catalogue-csv", "N OUT.zip", MakeCsv);
const bench::BenchCommand kBuild("catalogue-build", "ARCHIVE|URL [--db DB]", Build);
const bench::BenchCommand kQuery("catalogue-query", "DB [--bookshelf] [--dump FILE]", Query);
const bench::BenchCommand kFetch("catalogue-fetch", "DB PRODUCTID", Fetch);
const bench::BenchCommand kDraw("catalogue-draw", "DB [--bookshelf]", Draw);

} // namespace
