// Opening books built here: container, package and navigation files, the order of the documents with
// their labels and page breaks, the hosts kept, the books' folders, and what a hostile book gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compose/navigation_records.h"
#include "import/epub_open.h"
#include "import/import_state.h"
#include "platform/base/strings.h"
#include "platform/fs/file_lock.h"
#include "settings/app_settings.h"
#include "settings/archive_extract.h"
#include "settings/work_folder.h"
#include "support/book_maker.h"
#include "support/walk_harness.h"
#include "text/document_file.h"

namespace {

namespace fs = std::filesystem;
using testimport::BookEntry;
using testimport::Container;
using testimport::ManifestItem;
using testimport::Package;
using testimport::Xhtml;

// The app's texts are UTF-16, the expected texts here are narrow UTF-8 literals; converted this
// way they compare directly and print readably when a check fails.
std::string S(const std::u16string& s) {
    return platform::Utf16ToUtf8(s);
}

// GoogleTest builds a new fixture for each test, but the navigation records, the version flag, the
// cancel flag and the document table belong to the whole process. A test that leaves them changed
// would reach the next one, so SetUp and TearDown put them back by hand.
class EpubOpen : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's folder.
        dir_ = fs::temp_directory_path() / ("rekta-epub-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // The records outlive the book that filled them, so a test which expects none must not
        // start with those of the test before.
        compose::ClearNavigationRecords();
        compose::Epub3Navigation = false;
        import::ImportCancelFlag = false;
    }
    void TearDown() override {
        import::ReleaseEpubDocuments();
        fs::remove_all(dir_);
        settings::ClearTempFolder();
    }
    // Writes the book and opens it; the text it gave.
    std::string Open(const std::string& name, std::vector<BookEntry> entries, int32_t* result = nullptr,
                     const settings::FolderInUse& inUse = {}) {
        // The name may hold a subfolder, as one/same.epub does; the test has to create that folder
        // before it calls Open.
        const std::string path = (dir_ / name).string();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function returns a string.
        EXPECT_TRUE(testimport::MakeZip(path, entries));
        // A new harness for each book, so the text read below is this book's alone. References
        // into the earlier harness are dead after this line.
        h_ = std::make_unique<testimport::WalkHarness>();
        uint32_t error = 0;
        // The result goes out through the optional pointer; the error value is needed for the call
        // but is not looked at here.
        const int32_t r =
            import::OpenEpubFile(h_->file(), h_->app(), platform::Utf8ToUtf16(path), error, inUse);
        if (result) *result = r;
        return S(h_->StoreText());
    }
    // Puts the mimetype entry first, as the EPUB container format wants it, then the container and
    // the package. The package lies in OEBPS, so a manifest href c.xhtml means the entry
    // OEBPS/c.xhtml, and the files passed in need that prefix.
    static std::vector<BookEntry> Book(const std::string& package, std::vector<BookEntry> files,
                                       const std::string& containerName = "META-INF/container.xml") {
        std::vector<BookEntry> e{{"mimetype", "application/epub+zip"},
                                 {containerName, Container()},
                                 {"OEBPS/content.opf", package}};
        e.insert(e.end(), files.begin(), files.end());
        return e;
    }
    fs::path dir_;
    // Kept after Open returns, so a test can still look at the file's title, author and text.
    std::unique_ptr<testimport::WalkHarness> h_;
};

// One book with four manifest items, of which three are documents. It follows the numbering of the
// file labels, the marks around the navigation page and what is kept from the package's metadata.
TEST_F(EpubOpen, DocumentsInManifestOrderWithLabelsAndPageBreaks) {
    const std::string pkg = Package("3.0", {"First", "Second"}, "作者",
                                    {{"nav", "nav.xhtml", "nav"},
                                     {"c", "cover.jpg", ""},
                                     {"c1", "ch1.XHTML", ""},
                                     {"c2", "ch2.html", ""}});
    // Starts at a value that is not success, so a result that was never written fails the check.
    int32_t result = -1;
    // The same B element stands in an XHTML and in an HTML document. XHTML names are
    // case-sensitive, so B gives plain text there, while the HTML chapter gets the bold note. The
    // upper-case extension of ch1.XHTML does not keep it from being read as a document.
    const std::string out = Open("book.epub",
                                 Book(pkg, {{"OEBPS/nav.xhtml", Xhtml("目次")},
                                            {"OEBPS/cover.jpg", "JPEG"},
                                            {"OEBPS/ch1.XHTML", Xhtml("<B>一</B>")},
                                            {"OEBPS/ch2.html", "<html><body><B>二</B></body></html>"}}),
                                 &result);
    EXPECT_EQ(result, 0);
    // The label numbers count documents, not manifest items: cover.jpg stands between nav.xhtml
    // and ch1.XHTML, yet the chapter gets 1 and not 2. A page break follows each document but the
    // last.
    EXPECT_EQ(
        out, "［＃label id=rektaviewer_file_label0］［＃label id=nav.xhtml］［＃label id=$$$navi page start］"
             "目次［＃改ページ］\r\n［＃label id=$$$navi page end］"
             "［＃label id=rektaviewer_file_label1］［＃label id=ch1.XHTML］一［＃改ページ］\r\n"
             "［＃label id=rektaviewer_file_label2］［＃label id=ch2.html］［＃太字］二［＃太字終わり］");
    // With two titles in the package the later one is the one shown.
    EXPECT_EQ(S(std::u16string(text::PathText(h_->file().paths[text::kPathDisplayName]))), "Second");
    EXPECT_EQ(S(std::u16string(platform::FixedView(h_->file().captureA.text))), "作者");
    EXPECT_TRUE(compose::Epub3Navigation);
    // The navigation page and both chapters make three; the picture is not counted.
    EXPECT_EQ(import::EpubHostList.count, 3);
    EXPECT_TRUE(import::EpubDocumentTable.empty()); // freed at the end of the package read
}

// The control file fills the navigation records for a version 2.0 package; with 3.0, 3.1 or an
// empty version the same file is left unread.
TEST_F(EpubOpen, NavigationControlFileByVersion) {
    // Four points, nested two deep, one of them without a label. Two targets name a fragment, two
    // the bare document.
    const std::string ncx = R"(<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>
<navPoint><navLabel><text>第一章</text></navLabel><content src="text/ch1.xhtml#p3"/>
<navPoint><navLabel><text>一</text></navLabel><content src="text/ch1.xhtml"/></navPoint></navPoint>
<navPoint><content src="text/ch2.xhtml"/><navPoint><navLabel><text>二</text></navLabel>
<content src="text/ch2.xhtml#a"/></navPoint></navPoint></navMap></ncx>)";
    // The books differ in their version alone, so a different outcome below can come from nothing
    // else.
    auto book = [&](const std::string& version) {
        return Book(
            Package(version, {"t"}, "a", {{"ncx", "toc.ncx", ""}, {"c1", "text/ch1.xhtml", ""}}, "ncx"),
            {{"OEBPS/toc.ncx", ncx}, {"OEBPS/text/ch1.xhtml", Xhtml("x")}});
    };
    Open("two.epub", book("2.0"));
    // A reference to the global records, so the checks after each later Open see what that call
    // left there.
    const auto& nav = compose::EpubNavEntries;
    // Stops the test here when the count is wrong, since the lines below index into the lists.
    ASSERT_EQ(nav.navTargets.size(), 3u);
    EXPECT_EQ(S(nav.navTitles[0]), "第一章");
    // The # before a fragment becomes $, the same form the labels in the walked text have, such as
    // 章.xhtml$s, so a target can be matched with its label.
    EXPECT_EQ(S(nav.navTargets[0]), "text/ch1.xhtml$p3");
    EXPECT_EQ(S(nav.navTargets[1]), "text/ch1.xhtml");
    EXPECT_EQ(S(nav.navTitles[2]), "二"); // a point without label adds nothing, its children still do
    EXPECT_FALSE(compose::Epub3Navigation);
    for (const char* version : {"3.0", "3.1", ""}) {
        Open(std::string("v") + version + ".epub", book(version));
        // The 2.0 book has just left three entries and nothing here clears them, so opening a book
        // has to drop the records of the one before.
        EXPECT_TRUE(nav.navTargets.empty()) << version;
        // The empty version comes last on purpose of the check: the 3.1 book before it left the
        // flag set, and opening must take it back.
        EXPECT_EQ(compose::Epub3Navigation, std::string(version) != "") << version;
    }
}

TEST_F(EpubOpen, EdgeCasesOfThePackage) {
    // "nav scripted" is no navigation page; an image last in the manifest still gets the page break.
    std::string out = Open("a.epub", Book(Package("3.0", {std::string(600, 'T')}, "a",
                                                  {{"n", "nav.xhtml", "nav scripted"}, {"i", "p.png", ""}}),
                                          {{"OEBPS/nav.xhtml", Xhtml("n")}}, "meta-inf/CONTAINER.xml"));
    // The navigation marks are absent, since the property is compared as a whole. The break
    // follows although p.png is not even in the archive, and the container is found under a name
    // in different case.
    EXPECT_EQ(out, "［＃label id=rektaviewer_file_label0］［＃label id=nav.xhtml］n［＃改ページ］\r\n");
    // The title of 600 characters is cut to 511, not rejected.
    EXPECT_EQ(text::PathText(h_->file().paths[text::kPathDisplayName]).size(), 511u);

    // Starts at 0, the value for success, so the failure has to be written by the call.
    int32_t result = 0;
    Open("none.epub", {{"mimetype", "application/epub+zip"}, {"x.txt", "x"}}, &result);
    EXPECT_EQ(result, 1);
    // Begins with the signature of a ZIP entry and has no archive behind it. The stream is a
    // temporary, closed at the end of this statement, so the bytes are on disk before the file is
    // opened.
    std::ofstream(dir_ / "broken.epub") << "PK\x03\x04 not really";
    // The helper Open would pack a proper archive, so the harness and the call are set up by hand
    // here.
    h_ = std::make_unique<testimport::WalkHarness>();
    uint32_t error = 0;
    EXPECT_EQ(import::OpenEpubFile(h_->file(), h_->app(),
                                   platform::Utf8ToUtf16((dir_ / "broken.epub").string()), error),
              1);
    EXPECT_TRUE(h_->StoreText().empty());
}

TEST_F(EpubOpen, HostsKeptBelowFiftyDocuments) {
    // One below the limit and the limit itself.
    for (int n : {49, 50}) {
        std::vector<ManifestItem> items;
        std::vector<BookEntry> files;
        for (int i = 0; i < n; ++i) {
            items.push_back({"c" + std::to_string(i), "c" + std::to_string(i) + ".xhtml", ""});
            files.push_back({"OEBPS/c" + std::to_string(i) + ".xhtml", Xhtml("x")});
        }
        int32_t result = -1;
        Open("many" + std::to_string(n) + ".epub", Book(Package("3.0", {"t"}, "a", items), files), &result);
        EXPECT_EQ(result, 0);
        // At 50 documents the list stays empty, yet the book opens with result 0 as before.
        EXPECT_EQ(import::EpubHostList.count, n == 49 ? 49 : 0) << n;
        import::ReleaseEpubDocuments();
    }
}

// The unpacked folder is named after the book's file, so two books called same.epub want the same
// one. The chapter has the same name in both, and a leftover from the first would show at once as
// the wrong text.
TEST_F(EpubOpen, BooksOfOneFileNameNeverMix) {
    auto book = [](const std::string& chapter) {
        return Book(Package("3.0", {"t"}, "a", {{"c", "c.xhtml", ""}}), {{"OEBPS/c.xhtml", Xhtml(chapter)}});
    };
    fs::create_directories(dir_ / "one");
    fs::create_directories(dir_ / "two");
    EXPECT_EQ(Open("one/same.epub", book("一の本")),
              "［＃label id=rektaviewer_file_label0］［＃label id=c.xhtml］一の本");
    EXPECT_EQ(Open("two/same.epub", book("二の本")),
              "［＃label id=rektaviewer_file_label0］［＃label id=c.xhtml］二の本");
    const fs::path books = fs::path(platform::Utf16ToUtf8(settings::WorkFolder())) / "ePub";
    EXPECT_TRUE(fs::exists(books / "same" / "OEBPS" / "c.xhtml"));
    // Another viewer shows the second (it holds the folder's lock): the next takes a folder of its own.
    platform::SharedFileLock otherViewer(platform::Utf8ToUtf16((books / "same.lock").string()));
    // Without the lock the next open would rightly reuse the folder and the checks below would
    // mean nothing.
    ASSERT_TRUE(otherViewer.Held());
    EXPECT_EQ(Open("one/same.epub", book("三の本")),
              "［＃label id=rektaviewer_file_label0］［＃label id=c.xhtml］三の本");
    EXPECT_TRUE(fs::exists(books / "same~2" / "OEBPS" / "c.xhtml"));
    // The folder of the other viewer is still there while the third book lies beside it.
    EXPECT_TRUE(fs::exists(books / "same" / "OEBPS" / "c.xhtml"));
}

TEST_F(EpubOpen, NamesEscapesAndHrefsOutOfTheBook) {
    // The hrefs are an escaped blank, a climb out of the book, an absolute path, a document
    // without a body and a name outside ASCII. The label keeps the href as written,
    // chapter%201.xhtml, while the file is found under its decoded name.
    const std::string pkg = Package("3.0", {"t"}, "a",
                                    {{"a", "chapter%201.xhtml", ""},
                                     {"b", "../../outside.xhtml", ""},
                                     {"c", "/etc/x.xhtml", ""},
                                     {"e", "empty.xhtml", ""},
                                     {"d", "章.xhtml", ""}});
    int32_t result = 0;
    // Names without the UTF-8 flag that are UTF-8 (as many books have them).
    const std::string out =
        Open("names.epub",
             Book(pkg, {{"OEBPS/chapter 1.xhtml", Xhtml("<a href=\"%E7%AB%A0.xhtml#s\">一</a>"), false},
                        {"outside.xhtml", Xhtml("外"), false},
                        {"OEBPS/章.xhtml", Xhtml("<p id=\"s\">章</p>"), false},
                        {"OEBPS/empty.xhtml",
                         "<?xml version=\"1.0\"?><html "
                         "xmlns=\"http://www.w3.org/1999/xhtml\"><head/></html>",
                         false}}),
             &result);
    // The document without a body is tried four times and still gets one page break.
    EXPECT_EQ(out,
              "［＃label id=rektaviewer_file_label0］［＃label id=chapter%201.xhtml］"
              "［＃a href=0#章.xhtml$s］一［＃a href終わり］［＃改ページ］\r\n"
              "［＃label id=rektaviewer_file_label1］［＃label id=empty.xhtml］［＃改ページ］\r\n"
              "［＃label id=rektaviewer_file_label2］［＃label id=章.xhtml］［＃label id=章.xhtml$s］章\r\n");
    // Hrefs that lead out of the book do not make it fail. They take no label number either: the
    // three documents left are numbered 0, 1 and 2.
    EXPECT_EQ(result, 0);
    // This is the text of outside.xhtml. The archive does hold an entry of that name, so its
    // absence shows that the href was not followed.
    EXPECT_EQ(out.find("外"), std::string::npos);
}

// The book itself is a good one, so the request set before the call is the one reason to stop; it
// has its own result, 9999, apart from the 1 of a book that can't be read.
TEST_F(EpubOpen, CloseRequestStopsBeforeTheNextDocument) {
    h_ = std::make_unique<testimport::WalkHarness>();
    const std::string path = (dir_ / "close.epub").string();
    ASSERT_TRUE(testimport::MakeZip(
        path, Book(Package("3.0", {"t"}, "a", {{"c", "c.xhtml", ""}}), {{"OEBPS/c.xhtml", Xhtml("x")}})));
    h_->app().closeRequested = 1;
    uint32_t error = 0;
    EXPECT_EQ(import::OpenEpubFile(h_->file(), h_->app(), platform::Utf8ToUtf16(path), error), 9999);
    EXPECT_TRUE(h_->StoreText().empty());
}

// Adds up the sizes of the regular files at any depth. A folder that does not exist gives an empty
// walk and so 0, because the error goes into ec instead of being thrown.
uint64_t BytesUnder(const fs::path& folder) {
    uint64_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

TEST_F(EpubOpen, OnlyWhatTheBookUsesIsUnpackedAndARefusalIsReported) {
    // Entries nothing in the book names (here 20 × 16 MiB of zeros, a few KiB each once packed) are not
    // written at all.
    const std::string pkg = Package(
        "3.0", {"t"}, "a", {{"c", "c.xhtml", ""}, {"p", "images/big.png", ""}, {"q", "a%20b.css", ""}});
    // The style sheet is stored as a b.css and named a%20b.css in the manifest, so the choice of
    // what to unpack must compare decoded names.
    std::vector<BookEntry> files{{"OEBPS/c.xhtml", Xhtml("本文")},
                                 {"OEBPS/images/big.png", std::string(200 * 1024, 'p')},
                                 {"OEBPS/a b.css", "p{}"}};
    for (int i = 0; i < 20; ++i)
        files.push_back({"OEBPS/padding" + std::to_string(i) + ".bin", std::string(16 << 20, '\0')});
    const std::string path = (dir_ / "padded.epub").string();
    ASSERT_TRUE(testimport::MakeZip(path, Book(pkg, files)));
    const fs::path work = platform::Utf16ToUtf8(settings::WorkFolder());

    // The second cap is 64 KiB, 65536 bytes: room for the small files, but not for the picture of
    // 204800 bytes.
    for (const uint64_t cap : {uint64_t{0}, uint64_t{64} << 10}) {
        h_ = std::make_unique<testimport::WalkHarness>();
        // New for each round, since it carries the limit in and the counts out.
        settings::ExtractionReport report;
        report.limit = cap; // 0: the machine's own cap
        uint32_t error = 0;
        EXPECT_EQ(
            import::OpenEpubFile(h_->file(), h_->app(), platform::Utf8ToUtf16(path), error, {}, &report), 0);
        EXPECT_NE(S(h_->StoreText()).find("本文"), std::string::npos) << cap;
        // Below the 16 MiB of a single padding file, so even one of the twenty written anywhere in
        // the work folder fails this.
        EXPECT_LT(BytesUnder(work), uint64_t{10} << 20) << cap;
        EXPECT_EQ(report.damaged, 0) << cap;
        const fs::path book = work / "ePub" / "padded" / "OEBPS";
        EXPECT_TRUE(fs::exists(book / "c.xhtml")) << cap;
        EXPECT_FALSE(fs::exists(book / "padding0.bin")) << cap;
        if (cap == 0) {
            EXPECT_EQ(report.refused, 0);
            EXPECT_TRUE(fs::exists(book / "images" / "big.png"));
            EXPECT_TRUE(fs::exists(book / "a b.css"));
        } else {
            // The picture does not fit the lower cap: refused and told, and the book opens without it.
            EXPECT_EQ(report.refused, 1);
            EXPECT_EQ(report.limit, cap);
            // The first round unpacked this picture into the folder of the same name, so it also
            // shows that nothing of an earlier opening is left behind.
            EXPECT_FALSE(fs::exists(book / "images" / "big.png"));
        }
        import::ReleaseEpubDocuments();
    }
}

TEST_F(EpubOpen, AnItemLargerThanAnyReaderTakesIsNotUnpacked) {
    // A chapter past what the document reader reads would be refused after unpacking and stay in the
    // runtime folder: it is passed over unwritten, and the book opens with its other chapters.
    const std::string pkg = Package("3.0", {"t"}, "a", {{"h", "huge.xhtml", ""}, {"c", "c.xhtml", ""}});
    const std::string path = (dir_ / "huge.epub").string();
    // The chapter holds 307200 letters, three times the limit of 102400 bytes set below.
    ASSERT_TRUE(
        testimport::MakeZip(path, Book(pkg, {{"OEBPS/c.xhtml", Xhtml("本文")},
                                             {"OEBPS/huge.xhtml", Xhtml(std::string(300 << 10, 'x'))}})));
    h_ = std::make_unique<testimport::WalkHarness>();
    settings::ExtractionReport report;
    // Lowers the limit for one entry, so the test needs no really huge file.
    report.entryLimit = 100 << 10;
    uint32_t error = 0;
    EXPECT_EQ(import::OpenEpubFile(h_->file(), h_->app(), platform::Utf8ToUtf16(path), error, {}, &report),
              0);
    EXPECT_NE(S(h_->StoreText()).find("本文"), std::string::npos);
    const fs::path book = fs::path(platform::Utf16ToUtf8(settings::WorkFolder())) / "ePub" / "huge" / "OEBPS";
    EXPECT_TRUE(fs::exists(book / "c.xhtml"));
    EXPECT_FALSE(fs::exists(book / "huge.xhtml"));
    // Counted apart from refused and damaged: the entry is sound and the book's total cap was not
    // what kept it out.
    EXPECT_EQ(report.oversized, 1);
    EXPECT_EQ(report.refused, 0);
    EXPECT_EQ(report.damaged, 0);
}

} // namespace
