// Downloads into the bookshelf, opening, deleting and the moving of the download folder, against works of
// our own served from 127.0.0.1; and the clicks on the list's rows.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

#include "../settings/support/zip_maker.h"
#include "../support/local_http_server.h"
#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_bookshelf.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_registry.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;

namespace {

namespace fs = std::filesystem;

std::string U8(const std::u16string& s) {
    return platform::Utf16ToUtf8(s);
}

struct Shelf {
    test_support::LocalHttpServer server;
    ProgramFolder folder;
    std::unique_ptr<CatalogueWindowData> data;
    std::vector<std::u16string> opened;

    using Maker = std::function<std::vector<Work>(const std::string& base)>;
    explicit Shelf(const Maker& make, int mode = 895) {
        const std::vector<Work> works = make("http://127.0.0.1:" + std::to_string(server.Port()));
        for (const Work& w : works) {
            if (w.zipUrl.find("127.0.0.1") == std::string::npos) continue;
            std::string name = w.zipUrl.substr(w.zipUrl.rfind('/') + 1);
            auto zip = folder.Path() / ("served-" + name);
            testzip::MakeZip(zip.string(), {{"work.txt", "本文 " + std::to_string(w.productId)}});
            std::ifstream in(zip, std::ios::binary);
            server.Put(name, std::string(std::istreambuf_iterator<char>(in), {}));
        }
        data = cattest::MakeWindowData(folder, mode);
        std::vector<Work> listed = works;
        EXPECT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(listed)), 0);
        data->model.lineHeight = 10;
        data->model.headerHeight = 20;
        SetOpenedWorkObserver([this](std::u16string_view p) { opened.emplace_back(p); });
        Requery();
    }
    ~Shelf() { SetOpenedWorkObserver(nullptr); }
    void Requery() {
        CatalogueListModel& m = data->model;
        ASSERT_EQ(OpenCatalogueDatabase(m, 0), 0);
        CatalogueSession session(m);
        data->query.querySelect = 1; // every author open
        QueryCatalogueList(m, 0, data->query, -1, true);
    }
    CatalogueRow* Row(uint32_t productId) {
        for (CatalogueRow* r = data->model.firstRow; r; r = r->next)
            if (r->productId == productId) return r;
        return nullptr;
    }
    void Check(std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids)
            Row(id)->workChecked = 1;
    }
    std::string Books() {
        return cattest::Sqlite(data->context.catalogueDatabasePath,
                               "SELECT productId, filePath, txtUpdDate2 FROM bookTable ORDER BY productId");
    }
    int Requests(const std::string& what) {
        std::ifstream in(server.Root() + "/requests.log");
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            n += line.find(what) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string Download() const { return U8(data->context.downloadFolder); }
};

Work Served(int id, const std::string& base) {
    Work w;
    w.productId = id;
    w.authorId = 1;
    w.title = "題" + std::to_string(id);
    w.titleSort = "たい" + std::to_string(id);
    w.zipUrl = base + "/files/" + std::to_string(id) + "_ruby_" + std::to_string(id) + ".zip";
    return w;
}

std::vector<Work> Works(const std::string& base, int n) {
    std::vector<Work> works;
    for (int i = 1; i <= n; ++i)
        works.push_back(Served(i, base));
    return works;
}

std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> texts;
    for (const auto& b : platform::RecordedMessageBoxes())
        texts.push_back(b.text);
    return texts;
}

} // namespace

TEST(DownloadFilePath, NamesAndFolders) {
    ProgramFolder folder;
    std::u16string d = platform::Utf8ToUtf16(folder.Path().string()) + u"/D/";
    struct Case {
        std::u16string surname, given, title, sub, copyright, expected;
    } cases[] = {
        {u"姓", u"名", u"題", u"", u"なし", u"姓名/姓名_題_123_ruby_456.zip"},
        {u"姓", u"名", u"題", u"副", u"なし", u"姓名/姓名_題（副）_123_ruby_456.zip"},
        {u"姓", u"名", u"題", u"", u"", u"姓名/姓名_題_★著作権存続★_123_ruby_456.zip"},
        {u"姓", u"名", u"題", u"副", u"あり", u"姓名/姓名_題（副）_★著作権存続★_123_ruby_456.zip"},
        {u"姓", u"名", u"a:b?c", u"", u"なし", u"姓名/姓名_a□b□c_123_ruby_456.zip"},
        // Blanks stay; control characters do not.
        {u"山 ", u"花", u"春 の 海", u"", u"なし", u"山 花/山 花_春 の 海_123_ruby_456.zip"},
        {u"姓", u"名", u"a\tb\x1F", u"", u"なし", u"姓名/姓名_a□b□_123_ruby_456.zip"},
        {u"..", u"", u"題", u"", u"なし", u"□/.._題_123_ruby_456.zip"},
        {u"../..", u"x", u"題", u"", u"なし", u"..□..x/..□..x_題_123_ruby_456.zip"},
    };
    for (const Case& c : cases) {
        std::u16string path = BuildDownloadFilePath(d, c.given, c.surname, c.title, c.sub,
                                                    u"https://h/cards/1/files/123_ruby_456.zip", c.copyright);
        EXPECT_EQ(path, d + c.expected) << U8(c.expected);
        EXPECT_TRUE(fs::is_directory(fs::path(U8(path)).parent_path()));
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "D" / ".."/ "x"));
}

TEST(Bookshelf, CopyrightAndBatchLimits) {
    Shelf shelf([](const std::string& base) { return Works(base, 5); });
    ASSERT_TRUE(shelf.server.Running());
    CatalogueListModel& m = shelf.data->model;
    // One work in copyright: nothing is downloaded.
    shelf.Row(5)->copyRight = u"あり";
    shelf.Check({1, 5});
    platform::ClearRecordedMessageBoxes();
    DownloadCheckedWorks(m, 0);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"著作権存続作品はダウンロードを制限しています。"});
    EXPECT_EQ(shelf.Requests(".zip"), 0);
    shelf.Row(5)->copyRight = u"なし";
    UncheckAllRows(m);
    // Four that all need a download: refused with the limit.
    shelf.Check({1, 2, 3, 4});
    platform::ClearRecordedMessageBoxes();
    DownloadCheckedWorks(m, 0);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"一度にダウンロードできるファイル数は3に制限しています。"});
    EXPECT_EQ(shelf.Requests(".zip"), 0);
    // Four of which three need one: three downloads, the fourth only unchecked.
    {
        CatalogueSession session(m);
        ASSERT_EQ(OpenBookshelfTable(m, 0), 0);
        BeginCatalogueTransaction(m, 0);
        InsertBook(m, 0, 4, u"/elsewhere/x.zip", shelf.Row(4)->txtUpdDate);
        CommitCatalogueTransaction(m, 0);
    }
    platform::ClearRecordedMessageBoxes();
    DownloadCheckedWorks(m, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(shelf.Requests(".zip"), 3);
    for (uint32_t id : {1u, 2u, 3u, 4u})
        EXPECT_EQ(shelf.Row(id)->workChecked, 0) << id;
    const std::string d = shelf.Download();
    EXPECT_EQ(shelf.Books(), "1|" + d + "姓名/姓名_題1_1_ruby_1.zip|2020-01-02\n2|" + d +
                                 "姓名/姓名_題2_2_ruby_2.zip|2020-01-02\n3|" + d +
                                 "姓名/姓名_題3_3_ruby_3.zip|2020-01-02\n4|/elsewhere/x.zip|2020-01-02\n");
    EXPECT_TRUE(fs::exists(d + "姓名/姓名_題1_1_ruby_1.zip"));
    const auto& captions = shelf.data->progress.holder.captions;
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), u"ダウンロード中");
    EXPECT_TRUE(shelf.data->progress.cancelEnabled);
}

TEST(Bookshelf, OpenShelvedChangedAndWebWorks) {
    Work web;
    web.productId = 3;
    web.zipUrl.clear();
    web.htmlUrl = "https://example.invalid/cards/3/files/3.html";
    web.copyright = "あり";
    Shelf s([&](const std::string& base) {
        std::vector<Work> works = Works(base, 2);
        works.push_back(web);
        return works;
    });
    CatalogueListModel& m = s.data->model;
    s.Check({1});
    OpenCheckedWorks(m, 0);
    ASSERT_EQ(s.opened.size(), 1u);
    EXPECT_EQ(s.Requests("1_ruby_1.zip"), 1);
    // Unchanged date: opened again without a download.
    s.Check({1});
    OpenCheckedWorks(m, 0);
    EXPECT_EQ(s.Requests("1_ruby_1.zip"), 1);
    ASSERT_EQ(s.opened.size(), 2u);
    EXPECT_EQ(s.opened[1], s.opened[0]);
    // A changed date downloads to the stored path and records the date.
    s.Row(1)->txtUpdDate = u"2021-05-05";
    s.Check({1});
    OpenCheckedWorks(m, 0);
    EXPECT_EQ(s.Requests("1_ruby_1.zip"), 2);
    EXPECT_EQ(s.opened.back(), s.opened[0]);
    EXPECT_NE(s.Books().find("|2021-05-05\n"), std::string::npos);
    // Only a web page: stored with its address and opened from it.
    s.Check({3});
    OpenCheckedWorks(m, 0);
    EXPECT_EQ(U8(s.opened.back()), web.htmlUrl);
    EXPECT_NE(s.Books().find("3|" + web.htmlUrl), std::string::npos);
}

TEST(Bookshelf, FailedDownloadsStopTheBatch) {
    Shelf s([](const std::string& base) { return Works(base, 3); });
    std::string base = "http://127.0.0.1:" + std::to_string(s.server.Port());
    CatalogueListModel& m = s.data->model;
    for (std::string broken : {"/status/404", "/truncate"}) {
        s.Row(2)->zipUrl = platform::Utf8ToUtf16(base + broken);
        UncheckAllRows(m);
        s.Check({1, 2, 3});
        s.opened.clear();
        platform::ClearRecordedMessageBoxes();
        m.context->settings.maxDownloadX = 3;
        OpenCheckedWorks(m, 0);
        auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << broken;
        EXPECT_TRUE(boxes[0].starts_with(u"ダウンロードエラー Place=5578 ")) << U8(boxes[0]);
        EXPECT_EQ(s.opened.size(), 1u) << broken; // work 1 only; the batch stopped after work 2
        EXPECT_EQ(s.Row(3)->workChecked, 1) << broken;
        EXPECT_EQ(s.Books().find("2|"), std::string::npos);
    }
}

// A failed download of a new work leaves nothing in the download folder, not even the author folder
// made for it, and its box is not shown under the progress window; an author folder that was there
// before stays.
TEST(Bookshelf, AFailedDownloadLeavesNoFolder) {
    Shelf s([](const std::string& base) {
        std::vector<Work> works = Works(base, 1);
        Work other = Served(2, base);
        other.authorId = 2;
        other.surname = "別";
        works.push_back(other);
        return works;
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(s.server.Port());
    CatalogueListModel& m = s.data->model;
    // Whether the progress window was on screen when the box came.
    bool progressShownAtBox = true;
    s.data->progress.holder.afterChange = [&](const text::ProgressHolder& h) {
        if (platform::RecordedMessageBoxes().empty()) progressShownAtBox = h.shown;
    };
    auto entries = [&] {
        std::vector<std::string> names;
        if (fs::exists(s.Download()))
            for (const auto& e : fs::recursive_directory_iterator(s.Download()))
                names.push_back(e.path().lexically_relative(s.Download()).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = entries();
    for (std::string broken : {"/status/404", "/truncate"}) {
        SCOPED_TRACE(broken);
        s.Row(2)->zipUrl = platform::Utf8ToUtf16(base + broken);
        for (auto run : {&DownloadCheckedWorks, &OpenCheckedWorks}) {
            s.Check({2});
            platform::ClearRecordedMessageBoxes();
            progressShownAtBox = true;
            run(m, 0);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_TRUE(Boxes()[0].starts_with(u"ダウンロードエラー Place=5578 ")) << U8(Boxes()[0]);
            EXPECT_FALSE(progressShownAtBox);
            EXPECT_EQ(entries(), before);
            EXPECT_FALSE(fs::exists(s.Download() + "別名"));
        }
    }
    // Into an author folder that exists, a failed download leaves it as it was.
    s.Check({1});
    DownloadCheckedWorks(m, 0);
    const auto shelved = entries();
    ASSERT_EQ(shelved.size(), 2u); // 姓名 and its work
    s.Row(2)->authorNameS = u"姓";
    s.Row(2)->authorNameF = u"名";
    s.Check({2});
    DownloadCheckedWorks(m, 0);
    EXPECT_EQ(entries(), shelved);
    s.data->progress.holder.afterChange = nullptr;
}

TEST(Bookshelf, CancelLeavesTheLaterRowsChecked) {
    Shelf s([](const std::string& base) { return Works(base, 3); });
    CatalogueListModel& m = s.data->model;
    // キャンセル comes while the first work downloads: it ends that download, and the batch.
    s.data->progress.pumpMessages = [&] { s.data->context.cancelRequested = 1; };
    s.Check({1, 2, 3});
    platform::ClearRecordedMessageBoxes();
    DownloadCheckedWorks(m, 0);
    EXPECT_LE(s.Requests(".zip"), 1);
    EXPECT_EQ(s.Books(), "");
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"ダウンロードを中止しました。"});
    EXPECT_EQ(s.Row(2)->workChecked, 1);
    EXPECT_EQ(s.Row(3)->workChecked, 1);
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A work is recorded only when what came is its whole archive holding a text: one cut short (with its
// length announced or served short), an error page or an archive without a text shows the error, is
// not recorded and leaves no file; the next try downloads it. A stored work keeps its file and date.
TEST(Bookshelf, WorksAreRecordedOnlyWhenTheirArchiveHoldsAText) {
    Shelf s([](const std::string& base) { return Works(base, 1); });
    CatalogueListModel& m = s.data->model;
    const std::string base = "http://127.0.0.1:" + std::to_string(s.server.Port());
    const std::string good = Bytes(fs::path(s.server.Root()) / "1_ruby_1.zip");
    std::string picture;
    {
        auto zip = s.folder.Path() / "picture.zip";
        ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"cover.png", "not a text"}}));
        picture = Bytes(zip);
    }
    struct Case {
        const char* what;
        std::string body; // served whole (empty: the good archive)
        std::string path; // the path asked for
    } cases[] = {
        {"cut short, its length announced", "", "/cut/40/files/1_ruby_1.zip"},
        {"served short", good.substr(0, good.size() - 25), "/files/1_ruby_1.zip"},
        {"an error page", "<html><body>Not here</body></html>", "/files/1_ruby_1.zip"},
        {"an archive without a text", picture, "/files/1_ruby_1.zip"},
    };
    auto attempt = [&](const Case& c) {
        s.server.Put("1_ruby_1.zip", c.body.empty() ? good : c.body);
        s.Row(1)->zipUrl = platform::Utf8ToUtf16(base + c.path);
        s.opened.clear();
        platform::ClearRecordedMessageBoxes();
        s.Check({1});
        OpenCheckedWorks(m, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        attempt(c);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(Boxes()[0].starts_with(u"ダウンロードエラー Place=5578 ")) << U8(Boxes()[0]);
        EXPECT_TRUE(s.opened.empty());
        EXPECT_EQ(s.Books(), "");
        EXPECT_FALSE(fs::exists(s.Download() + "姓名/姓名_題1_1_ruby_1.zip"));
    }
    // The next try with the whole archive: downloaded, recorded, opened.
    attempt({"whole", "", "/files/1_ruby_1.zip"});
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(s.opened.size(), 1u);
    const std::string stored = s.Download() + "姓名/姓名_題1_1_ruby_1.zip";
    EXPECT_EQ(U8(s.opened[0]), stored);
    EXPECT_EQ(s.Books(), "1|" + stored + "|2020-01-02\n");
    EXPECT_EQ(Bytes(stored), good);
    // A newer text date whose download is broken keeps the stored file and its date.
    s.Row(1)->txtUpdDate = u"2022-02-02";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        attempt(c);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(s.opened.empty());
        EXPECT_EQ(s.Books(), "1|" + stored + "|2020-01-02\n");
        EXPECT_EQ(Bytes(stored), good);
    }
}

// The bookshelf's rows name the files a download writes: a row naming a file outside the download folder
// (an absolute path elsewhere, a path with "..", an author folder or a file that is a link out) is
// refused with a box, nothing is fetched or written, and a deletion leaves the file alone too.
TEST(Bookshelf, StoredPathsOutsideTheDownloadFolderAreNeverWritten) {
    Shelf s([](const std::string& base) { return Works(base, 1); });
    CatalogueListModel& m = s.data->model;
    const fs::path elsewhere = s.folder.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path victim = elsewhere / "victim.txt";
    const fs::path download = s.Download();
    fs::create_directories(download / "姓名");
    fs::create_symlink(elsewhere, download / "link");
    fs::create_symlink(victim, download / "姓名" / "linked.zip");
    struct Case {
        const char* what;
        std::string stored;
    } cases[] = {
        {"elsewhere", victim.string()},
        {"..", s.Download() + "姓名/../../elsewhere/victim.txt"},
        {"a folder that is a link out", s.Download() + "link/victim.txt"},
        {"a file that is a link out", s.Download() + "姓名/linked.zip"},
        {"the download folder itself", s.Download()},
        {"a prefix of the folder's name", s.Download().substr(0, s.Download().size() - 1) + "2/victim.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(victim, std::ios::binary) << "the user's own";
        {
            CatalogueSession session(m);
            ASSERT_EQ(OpenBookshelfTable(m, 0), 0);
            BeginCatalogueTransaction(m, 0);
            DeleteBook(m, 0, 1);
            FinalizeCatalogueStatement(m, 0);
            InsertBook(m, 0, 1, platform::Utf8ToUtf16(c.stored),
                       u"2019-12-31"); // an older date: to be fetched
            FinalizeCatalogueStatement(m, 0);
            CommitCatalogueTransaction(m, 0);
        }
        s.server.ClearRequests();
        s.opened.clear();
        platform::ClearRecordedMessageBoxes();
        s.Check({1});
        OpenCheckedWorks(m, 0);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(
            Boxes()[0].starts_with(u"保存先がダウンロードフォルダの外にあるため、ダウンロードしません。"))
            << U8(Boxes()[0]);
        EXPECT_TRUE(s.opened.empty());
        EXPECT_EQ(s.Requests(".zip"), 0);
        EXPECT_EQ(s.Books(), "1|" + c.stored + "|2019-12-31\n");
        EXPECT_EQ(Bytes(victim), "the user's own");
        // Deleting the work from the bookshelf window removes its row only.
        s.data->context.mode = kBookshelfMode;
        s.Check({1});
        platform::SetMessageBoxReply(platform::kIdOk);
        int32_t scroll[2] = {0, 0};
        EXPECT_EQ(DeleteCheckedWorks(m, 0, s.data->query, scroll), 1);
        platform::SetMessageBoxReply(0);
        EXPECT_EQ(s.Books(), "");
        EXPECT_EQ(Bytes(victim), "the user's own");
        EXPECT_TRUE(fs::is_symlink(download / "姓名" / "linked.zip"));
        s.data->context.mode = kIndexMode;
        s.Requery();
    }
    // A path inside, through real folders, is written.
    {
        CatalogueSession session(m);
        ASSERT_EQ(OpenBookshelfTable(m, 0), 0);
        BeginCatalogueTransaction(m, 0);
        InsertBook(m, 0, 1, platform::Utf8ToUtf16(s.Download() + "姓名/kept.zip"), u"2019-12-31");
        FinalizeCatalogueStatement(m, 0);
        CommitCatalogueTransaction(m, 0);
    }
    platform::ClearRecordedMessageBoxes();
    s.Check({1});
    OpenCheckedWorks(m, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(fs::is_regular_file(download / "姓名" / "kept.zip"));
}

// Each work's download ends by its deadline ([Setting] WorkDownloadSeconds) when the server drips a
// byte every 0.6 s, and at once when キャンセル is pressed, leaving the work unrecorded.
TEST(Bookshelf, WorkDownloadsEndByTheirDeadlineOrAtOnceByCancel) {
    using Clock = std::chrono::steady_clock;
    Shelf s([](const std::string& base) { return Works(base, 3); });
    CatalogueListModel& m = s.data->model;
    const std::string base = "http://127.0.0.1:" + std::to_string(s.server.Port());
    s.Row(1)->zipUrl = platform::Utf8ToUtf16(base + "/drip/600/files/1_ruby_1.zip");
    EXPECT_EQ(s.data->context.settings.workDownloadSeconds, 60);
    s.data->context.settings.workDownloadSeconds = 2;
    platform::ClearRecordedMessageBoxes();
    s.Check({1});
    auto start = Clock::now();
    OpenCheckedWorks(m, 0);
    auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"ダウンロードエラー Place=5578 LastCode=-4"});
    EXPECT_EQ(s.Books(), "");
    EXPECT_TRUE(s.opened.empty());

    // キャンセル 0.4 s into the first work's download (the deadline back at its default).
    s.data->context.settings.workDownloadSeconds = 60;
    const auto pressed = Clock::now() + std::chrono::milliseconds(400);
    bool dialogShown = false;
    s.data->progress.pumpMessages = [&] {
        dialogShown = dialogShown || (s.data->progress.holder.shown && s.data->progress.cancelEnabled);
        if (Clock::now() >= pressed) s.data->context.cancelRequested = 1;
    };
    platform::ClearRecordedMessageBoxes();
    s.Check({1, 2, 3});
    start = Clock::now();
    DownloadCheckedWorks(m, 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(s.data->progress.holder.shown);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"ダウンロードを中止しました。"});
    EXPECT_EQ(s.Books(), "");
    EXPECT_EQ(s.Row(2)->workChecked, 1);
    EXPECT_EQ(s.Row(3)->workChecked, 1);
    EXPECT_EQ(s.Requests("2_ruby_2.zip"), 0);
}

TEST(Bookshelf, ManyWorksAskFirst) {
    Shelf s([](const std::string&) {
        std::vector<Work> works;
        for (int i = 1; i <= 51; ++i) {
            Work w;
            w.productId = i;
            w.zipUrl = "https://example.invalid/" + std::to_string(i) + ".zip";
            works.push_back(w);
        }
        return works;
    });
    CatalogueListModel& m = s.data->model;
    {
        CatalogueSession session(m);
        ASSERT_EQ(OpenBookshelfTable(m, 0), 0);
        BeginCatalogueTransaction(m, 0);
        for (int i = 1; i <= 51; ++i)
            InsertBook(m, 0, i, u"/shelf/a/" + platform::ToU16(i) + u".zip", u"2020-01-02");
        FinalizeCatalogueStatement(m, 0);
        CommitCatalogueTransaction(m, 0);
    }
    CheckAllRows(m);
    platform::SetMessageBoxReply(platform::kIdCancel);
    platform::ClearRecordedMessageBoxes();
    OpenCheckedWorks(m, 0);
    EXPECT_EQ(s.opened.size(), 0u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], u"同時に開けるファイル数は50までです。よろしいですか？");
    platform::SetMessageBoxReply(platform::kIdOk);
    OpenCheckedWorks(m, 0);
    platform::SetMessageBoxReply(0);
    EXPECT_EQ(s.opened.size(), 51u);
}

TEST(Bookshelf, DeletingRemovesFilesOfTheFolderOnly) {
    Shelf s(
        [](const std::string& base) {
            std::vector<Work> works = Works(base, 2);
            Work other;
            other.productId = 3;
            other.authorId = 2;
            other.surname = "別";
            works.push_back(other);
            Work web = other;
            web.productId = 4;
            web.zipUrl.clear();
            web.htmlUrl = "https://example.invalid/4.html";
            works.push_back(web);
            return works;
        });
    CatalogueListModel& m = s.data->model;
    s.Check({1, 2});
    DownloadCheckedWorks(m, 0);
    // A stored path outside the download folder, and a web address.
    fs::path outside = s.folder.Path() / "outside.zip";
    std::ofstream(outside) << "keep";
    {
        CatalogueSession session(m);
        ASSERT_EQ(OpenBookshelfTable(m, 0), 0);
        BeginCatalogueTransaction(m, 0);
        InsertBook(m, 0, 3, platform::Utf8ToUtf16(outside.string()), u"2020-01-02");
        InsertBook(m, 0, 4, u"https://example.invalid/4.html", u"2020-01-02");
        FinalizeCatalogueStatement(m, 0);
        CommitCatalogueTransaction(m, 0);
    }
    s.data->context.mode = kBookshelfMode; // the bookshelf window deletes
    s.Requery();
    CheckAllRows(m);
    s.Row(4)->workChecked = 1;
    // The files the question must count: those in the download folder's tree.
    int inFolder = 0;
    for (const auto& e : fs::recursive_directory_iterator(s.Download()))
        inFolder += e.is_regular_file();
    ASSERT_EQ(inFolder, 2);
    platform::SetMessageBoxReply(platform::kIdOk);
    platform::ClearRecordedMessageBoxes();
    int32_t scroll[2] = {0, 0};
    EXPECT_EQ(DeleteCheckedWorks(m, 0, s.data->query, scroll), 4);
    platform::SetMessageBoxReply(0);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"削除するファイル数は" + platform::ToU16(inFolder) + u"となります。実行しますか？");
    // The user is told which row's file was left where it is (the web address had no file).
    EXPECT_EQ(boxes[1].text, u"次の作品のファイルはダウンロードフォルダの外にあるため削除せず、本棚から外しました。\n題\n　" +
                                 platform::Utf8ToUtf16(outside.string()));
    EXPECT_EQ(boxes[1].flags & 0xF0, platform::kMbIconInformation);
    EXPECT_EQ(s.Books(), "");
    EXPECT_EQ(Bytes(outside), "keep");
    EXPECT_FALSE(fs::exists(s.Download() + "姓名")); // the author's last work: its folder goes too
    EXPECT_EQ(s.data->progress.holder.captions.back(), u"削除中");
    EXPECT_EQ(m.firstRow, nullptr); // the bookshelf is empty now
}

TEST(Bookshelf, MovingTheDownloadFolder) {
    ProgramFolder folder;
    auto data = cattest::MakeWindowData(folder);
    CatalogueContext& c = data->context;
    fs::path old = fs::path(U8(c.downloadFolder));
    fs::create_directories(old / "姓名");
    std::ofstream(old / "姓名" / "a.zip") << "a";
    fs::path target = folder.Path() / "Shelf";
    bool moved = false;
    CatalogueSettings edited = c.settings;
    // Inside the source, or the source inside the target: refused, nothing changes.
    for (fs::path bad : {old / "sub", folder.Path()}) {
        edited.folderAssign = 1;
        edited.folderPath = platform::Utf8ToUtf16(bad.string());
        platform::ClearRecordedMessageBoxes();
        EXPECT_EQ(ApplyDownloadFolderChange(0, c, edited, true, moved), 0);
        EXPECT_FALSE(moved);
        EXPECT_EQ(c.settings.folderAssign, 0);
        EXPECT_EQ(Boxes().size(), 1u);
    }
    // A copy that fails (the target is a file): settings, file and paths as they were.
    std::ofstream(folder.Path() / "file") << "x";
    edited.folderPath = platform::Utf8ToUtf16((folder.Path() / "file").string());
    EXPECT_EQ(ApplyDownloadFolderChange(0, c, edited, true, moved), 0);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(fs::exists(old / "姓名" / "a.zip"));
    EXPECT_FALSE(fs::exists(folder.Path() / "青空ヴェンダロア.ini"));
    // A good target: copied, the old folder deleted after the complete copy, the settings written.
    edited.folderPath = platform::Utf8ToUtf16(target.string());
    EXPECT_EQ(ApplyDownloadFolderChange(0, c, edited, true, moved), 3);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(fs::exists(target / "姓名" / "a.zip"));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(c.settings.folderAssign, 1);
    EXPECT_EQ(CurrentDownloadFolder(c.settings, c), platform::Utf8ToUtf16(target.string()) + u"/");
    platform::IniFile ini = platform::IniFile::Load(c.iniPath);
    EXPECT_EQ(ini.GetString(u"Setting", u"FolderAssign", u""), u"1");
    EXPECT_EQ(ini.GetString(u"Setting", u"FolderPath", u""), platform::Utf8ToUtf16(target.string()));
    // Cancel, or nothing changed: 0; a font change: 2.
    EXPECT_EQ(ApplyDownloadFolderChange(0, c, c.settings, false, moved), 0);
    EXPECT_EQ(ApplyDownloadFolderChange(0, c, c.settings, true, moved), 0);
    CatalogueSettings font = c.settings;
    font.fontSizeMain = 12;
    EXPECT_EQ(ApplyDownloadFolderChange(0, c, font, true, moved), 2);
    EXPECT_FALSE(moved);
    EXPECT_EQ(CopyFolderTree(u"", u"/x"), 0);
    EXPECT_EQ(CopyFolderTree(c.settings.folderPath, c.settings.folderPath), 0);
}

TEST(RowClicks, DividersBoxesMarksNamesAndTitles) {
    Shelf s([](const std::string& base) {
        std::vector<Work> works = Works(base, 2);
        Work second;
        second.productId = 9;
        second.authorId = 2;
        second.surname = "二";
        second.surnameSort = "ふ";
        works.push_back(second);
        return works;
    });
    CatalogueListModel& m = s.data->model;
    // Authors closed: one line each.
    SetAuthorExpanded(m, 1, false);
    SetAuthorExpanded(m, 2, false);
    RelayoutByExpandState(m);
    const int32_t columns[10] = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450};
    std::copy(columns, columns + 10, m.columnX);
    m.listRight = 500;
    m.listBottom = 400;
    for (CatalogueRow* r = m.firstRow; r; r = r->next) {
        r->markWidth = 10;
        r->authorBoxWidth = 10;
        r->authorNameWidth = 30;
        r->workBoxWidth = 10;
        r->titleWidth = 40;
    }
    std::vector<std::pair<uintptr_t, intptr_t>> messages;
    platform::ui::WindowClass cls;
    cls.name = u"CATALOGUE_CLICK_TEST";
    cls.proc = [](platform::WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == kExpandStateChangedMessage) {
            auto* list = reinterpret_cast<std::vector<std::pair<uintptr_t, intptr_t>>*>(
                platform::ui::GetWindowLongPtr(w, platform::ui::GWLP_USERDATA));
            if (list) list->emplace_back(wp, lp);
            return 0;
        }
        return platform::ui::DefWindowProc(w, msg, wp, lp);
    };
    platform::ui::RegisterClass(cls);
    platform::WindowHandle window =
        platform::ui::CreateWindowEx(0, cls.name, u"", 0, 0, 0, 500, 400, 0, 0, nullptr);
    ASSERT_NE(window, 0u);
    platform::ui::SetWindowLongPtr(window, platform::ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(&messages));
    const int32_t scroll[2] = {0, 0};
    int32_t rect[4];
    CatalogueQueryState& q = s.data->query;
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 104, 5, scroll, rect, q), 0); // within 5 px of divider 2
    EXPECT_EQ(m.dragDivider, 2);
    // The last divider too, where the list is scrolled to.
    const int32_t scrolled[2] = {30, 0};
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 425, 5, scrolled, rect, q), 0);
    EXPECT_EQ(m.dragDivider, 9);
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 426, 5, scrolled, rect, q), 2);
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 75, 5, scroll, rect, q), 2);
    CatalogueRow* author1 = m.firstRow;
    ASSERT_EQ(author1->authorId, 1);
    // The author's check box checks the whole run.
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 15, 25, scroll, rect, q), 2);
    EXPECT_EQ(author1->authorChecked, 1);
    EXPECT_EQ(author1->next->workChecked, 1);
    EXPECT_EQ(s.Row(9)->workChecked, 0);
    // The mark opens the author.
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 5, 25, scroll, rect, q), 10);
    EXPECT_TRUE(IsAuthorExpanded(m, 1));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), (std::pair<uintptr_t, intptr_t>{1, 1}));
    // Its first work's line is the author row's lower half: the box toggles it.
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 105, 35, scroll, rect, q), 2);
    EXPECT_EQ(author1->workChecked, 0);
    // A title opens the work (downloaded first).
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 120, 35, scroll, rect, q), 1);
    EXPECT_EQ(s.opened.size(), 1u);
    // The mark again closes it.
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 5, 25, scroll, rect, q), 10);
    EXPECT_EQ(messages.back(), (std::pair<uintptr_t, intptr_t>{2, 1}));
    // The name lists that author alone.
    EXPECT_EQ(HandleCatalogueRowClick(m, window, 30, 25, scroll, rect, q), 11);
    EXPECT_EQ(q.authorId, 1);
    int rows = 0;
    for (CatalogueRow* r = m.firstRow; r; r = r->next)
        ++rows;
    EXPECT_EQ(rows, 2);
    platform::ui::DestroyWindow(window);
}
