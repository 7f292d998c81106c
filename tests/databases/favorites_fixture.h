// A fresh folder per test with Favorite.db, an AppSettings, a DocumentFile and a TextStore for the
// FavoritesManager, and straight SQL on the file to check what was written.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../platform/ipc_test_util.h"
#include "databases/favorites_store.h"
#include "settings/app_settings.h"
#include "settings/instance_map.h"
#include "text/document_file.h"
#include "text/text_store.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"

namespace favorites_test {


// Each test gets its own manager wired to a settings object, a document and a text store that the
// fixture owns. Rows are seeded over a separate SQLite connection and checked through a separate
// sqlite3 process, so a check sees what reached the file rather than what m_ remembers.
class FavoritesFixture : public ipc_test::RuntimeFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows of a query as "a|b|c" lines (NULL for a null value).
    std::vector<std::string> Query(const std::string& sql);
    void Exec(const std::string& sql);
    std::string Boxes();
    // Makes the shown document: its path, the lines of its text store (one block), its site code.
    void ShowDocument(std::u16string path, const std::vector<std::u16string>& lines, int32_t siteCode = -1);
    // Inserts a favourite row straight into the file.
    void AddFavorite(const std::string& path, int group, int updateCount = 1, const std::string& title = "題",
                     int keyCount = 1, int referCount = 1, int date = 20261201, int time = 100000);
    void AddLink(const std::string& path, const std::string& root, int updateCount, int size, int a, int b,
                 const std::string& title = "話");
    // Opens, runs, closes around the main window's operations.
    int WithDatabase(const std::function<int()>& body);

    // The same path twice: file_ for the SQLite helpers, path_ in UTF-16 for the settings and the
    // manager.
    std::filesystem::path file_;
    std::u16string path_;
    std::unique_ptr<settings::AppSettings> app_;
    std::unique_ptr<text::DocumentFile> doc_;
    std::unique_ptr<text::TextStore> store_;
    // Holds raw pointers to app_, doc_ and store_, which the fixture keeps alive until TearDown
    // has destroyed the manager.
    databases::FavoritesManager m_;
};



// Runs the sqlite3 command-line tool read-only in a child process and returns its standard output
// split into lines. Errors go to the test's own stderr and the exit status is not turned into a
// result, so an empty vector means only that no rows were printed.
inline std::vector<std::string> SqliteCommand(const std::filesystem::path& file, const std::string& sql) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        // Standard output becomes the pipe; the two original descriptors are then surplus in the
        // child.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execlp("sqlite3", "sqlite3", "-readonly", "-nullvalue", "NULL", file.c_str(), sql.c_str(), nullptr);
        // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    // The parent has to drop its write end, or read would never report end of file and the loop
    // would hang.
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Waiting comes after the pipe is drained: a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    std::vector<std::string> rows;
    size_t start = 0;
    // Each row ends in a newline: "1|a\n2|b\n" gives two rows. Text after the last newline would
    // not be returned.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(text.substr(start, end - start));
    return rows;
}

// Runs sql straight on a database file, as another program would have written it.
inline void ExecSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // EXPECT rather than ASSERT, so the message is still freed and the connection closed when the
    // statement fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

inline void FavoritesFixture::SetUp() {
    RuntimeFolderTest::SetUp();
    // Needs base_, so the base class SetUp runs first. Only the path is set here; no database
    // exists until something opens it.
    file_ = base_ / "Favorite.db";
    path_ = platform::Utf8ToUtf16(file_.string());
    app_ = std::make_unique<settings::AppSettings>();
    settings::SetText(app_->favoriteDbPath, path_);
    settings::SetText(app_->programPath, platform::Utf8ToUtf16((base_ / "RektaViewer").string()));
    doc_ = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc_);
    store_ = std::make_unique<text::TextStore>();
    text::InitTextStore(*store_);
    databases::CreateFavoritesManager(m_);
    m_.appSettings = app_.get();
    m_.document = doc_.get();
    m_.textStore = store_.get();
    m_.databasePath = path_;
    // The recorder is shared by the whole process; clearing it keeps an earlier test's boxes out
    // of Boxes().
    platform::ClearRecordedMessageBoxes();
}

inline void FavoritesFixture::TearDown() {
    // The manager goes first because it points at the document and the store, and the base class
    // goes last because it owns the folder.
    databases::DestroyFavoritesManager(m_);
    text::FreeTextBlocks(*store_);
    text::DestroyDocumentFile(doc_);
    RuntimeFolderTest::TearDown();
}

inline std::vector<std::string> FavoritesFixture::Query(const std::string& sql) {
    return SqliteCommand(file_, sql);
}

inline void FavoritesFixture::Exec(const std::string& sql) {
    ExecSql(file_, sql);
}

inline std::string FavoritesFixture::Boxes() {
    std::string all;
    for (const auto& b : platform::RecordedMessageBoxes())
        all += platform::Utf16ToUtf8(b.text) + "\n";
    return all;
}

// The path goes to both the settings and the document so that they agree. Old blocks are freed
// first, so a second call replaces the text instead of appending to it; an empty list leaves the
// store empty.
inline void FavoritesFixture::ShowDocument(std::u16string path, const std::vector<std::u16string>& lines,
                                    int32_t siteCode) {
    settings::SetOpenedFilePath(*app_, path);
    text::SetDocumentPath(*doc_, path);
    text::FreeTextBlocks(*store_);
    bool startsBlock = true;
    for (const std::u16string& l : lines)
        text::AddStoreLine(*store_, startsBlock, l);
    doc_->importerPosition = siteCode;
}

// The VALUES list names no columns, so its 14 values must follow the order of favoriteTable, and
// the table must already exist. openPath repeats path, and the last four are charSelect 1,
// buffSize 100, buffPositionA 10 and buffPositionB 50. Texts are pasted in unescaped, so they must
// not contain a single quote.
inline void FavoritesFixture::AddFavorite(const std::string& path, int group, int updateCount, const std::string& title,
                                   int keyCount, int referCount, int date, int time) {
    Exec("INSERT INTO favoriteTable VALUES ('" + path + "'," + std::to_string(group) + "," + std::to_string(date) +
         "," + std::to_string(time) + ",'" + path + "','" + title + "','著'," + std::to_string(keyCount) + "," +
         std::to_string(referCount) + "," + std::to_string(updateCount) + ",1,100,10,50)");
}

// Columns are named here so that id is left to AUTOINCREMENT. a and b become buffPositionA and
// buffPositionB.
inline void FavoritesFixture::AddLink(const std::string& path, const std::string& root, int updateCount, int size, int a,
                               int b, const std::string& title) {
    Exec("INSERT INTO favoriteSubTable (path, rootPath, title, updateCount, charSelect, buffSize, buffPositionA, "
         "buffPositionB) VALUES ('" + path + "','" + root + "','" + title + "'," + std::to_string(updateCount) +
         ",0," + std::to_string(size) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
}

// If opening fails, its code is returned and neither body nor the close runs. Otherwise the
// database is closed whatever body returned, and that result is passed on.
inline int FavoritesFixture::WithDatabase(const std::function<int()>& body) {
    int rc = databases::OpenFavoritesDatabase(m_, 0, path_);
    if (rc != 0) return rc;
    rc = body();
    databases::CloseFavoritesDatabase(m_);
    return rc;
}

} // namespace favorites_test
