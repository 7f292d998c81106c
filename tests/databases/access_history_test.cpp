/*
 * Exercises the reading history against real SQLite files in a temporary folder: saving and
 * reloading a document's state, restoring stored settings images, the recent files menu, trimming,
 * and the lock between processes. The tests act through a HistoryStore, and look at or damage the
 * same file through separate connections of their own. Open and Close form a bracket that holds a
 * mutex shared between processes, so the single steps work only between the two. Save and Load
 * wrap the calls that need no open bracket.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../platform/ipc_test_util.h"
#include "databases/access_history.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "text/document_file.h"
#include "text/text_position.h"

namespace {

using namespace databases;
namespace fs = std::filesystem;
using settings::WindowSettings;

// A settings block as the INI loader leaves it, with a few fields set so that copies can be told apart.
WindowSettings SampleSettings(int salt) {
    // The salt shifts a few values so a test can tell which copy a field came from: salt 3 gives
    // 23 lines and a main font of 13.5, salt 5 gives 25 lines.
    WindowSettings ws{};
    ws.versionStamp = settings::kVersionStamp;
    ws.PageSizeSel = static_cast<int16_t>(salt);
    ws.FontSizeMain = 10.5 + salt;
    platform::CopyToFixed(ws.FaceNameMain, u"@ＭＳ 明朝");
    platform::CopyToFixed(ws.FaceNameDash, u"IPAゴシック");
    platform::CopyToFixed(ws.KinsokuT, u"、。");
    ws.Aozora = ws.Title = 1;
    ws.NumOfLines = static_cast<int16_t>(20 + salt);
    ws.NormalColor.Hyperlink = {1, 2, 3};
    ws.PrintMode = 2;
    return ws;
}

// Year and month are fixed and the seconds stay 0, so At(16, 10, 3) is stored as date 20261216 and
// time 100300.
platform::SystemTime At(int day, int hour, int minute = 0) {
    platform::SystemTime t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    t.wMinute = static_cast<uint16_t>(minute);
    return t;
}

class AccessHistoryTest : public ipc_test::RuntimeFolderTest {
protected:
    // The base class comes first because it provides the folder that holds the database. The file
    // itself doesn't exist yet; the first opening of the history creates it.
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        file_ = base_ / "RektaViewer.db";
        path_ = platform::Utf8ToUtf16(file_.string());
        CreateHistoryStore(store_);
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        // The store is destroyed before the base class takes its folder down.
        DestroyHistoryStore(store_);
        RuntimeFolderTest::TearDown();
    }

    HistoryEntry Entry(std::u16string key, int32_t position, int salt = 0) {
        HistoryEntry e;
        // The parameter is empty after the move, so the later lines read e.key.
        e.key = std::move(key);
        // The remainder keeps the minute valid for a salt of 60 or more.
        e.openTime = At(16, 10, salt % 60);
        e.settings = SampleSettings(salt);
        e.openPath = e.key;
        e.title = u"題" + platform::ToU16(salt);
        e.charSelect = 1;
        e.pageNumber = 12;
        e.buffPosition = position;
        return e;
    }
    // Runs SQL straight on the file; rows as "a|b|c" lines.
    std::vector<std::string> Query(const std::string& sql) {
        // Uses its own connection, so it sees what has been committed and not what the store holds
        // in memory. A file or statement that can't be opened gives no rows, just as an empty
        // table does.
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open(file_.c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    std::string row;
                    for (int c = 0; c < sqlite3_column_count(st); ++c) {
                        const unsigned char* t = sqlite3_column_text(st, c);
                        // SQL NULL comes back as a null pointer, which std::string can't take, so
                        // it is written as the word NULL.
                        row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
                    }
                    rows.push_back(row);
                }
            }
            // Finalizing a null statement does nothing, and closing is needed even after a failed
            // open, since SQLite may hand out a handle then too.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return rows;
    }
    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message was allocated by SQLite and must be released with its own function; null is
        // allowed.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // Writes one iniData value of `size` bytes (null: NULL) into the row of key.
    void SetIniData(const std::string& key, const void* data, int size) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE logTable SET iniData = ? WHERE path = ?", -1, &st, nullptr),
                  SQLITE_OK);
        // Keeps two cases apart: a null pointer stores NULL, while a non-null pointer with size 0
        // stores an empty blob.
        if (data)
            sqlite3_bind_blob(st, 1, data, size, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, 1);
        sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        // An UPDATE that matches no row also ends with SQLITE_DONE, so the row must have been
        // saved before.
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    int Save(const HistoryEntry& e, bool bookmarksChanged = false) {
        return SaveHistoryEntry(store_, 0, path_, e, bookmarksChanged);
    }
    // The status is passed out on request only; most callers judge by the row count and the
    // values.
    HistoryLoad Load(std::u16string_view key, WindowSettings& ws, int* rc = nullptr) {
        HistoryLoad loaded;
        int r = LoadHistoryDocument(store_, 0, path_, key, ws, loaded);
        if (rc) *rc = r;
        return loaded;
    }
    std::string Boxes() {
        std::string all;
        for (const auto& b : platform::RecordedMessageBoxes())
            all += platform::Utf16ToUtf8(b.text) + "\n";
        return all;
    }

    fs::path file_;
    std::u16string path_;
    HistoryStore store_;
};

// Closing at page 12 and opening again gives page 12's start, the bookmarks, descriptions, encoding and
// settings back; each save counts one more opening.
TEST_F(AccessHistoryTest, ReopenRestoresPositionBookmarksAndSettings) {
    // Packs three coordinates into one integer, which is stored and compared as a whole.
    const text::TextPosition page12 = text::MakeTextPosition(3, 17, 40);
    HistoryEntry e = Entry(u"/books/走れ.txt", page12, 3);
    e.charSelect = 5;
    e.bookmarks[0] = text::MakeTextPosition(1, 2, 3);
    e.bookmarks[9] = text::MakeTextPosition(7, 0, 0);
    platform::CopyToFixed(e.descriptions[0], u"山場");
    platform::CopyToFixed(e.descriptions[9], u"最後");
    ASSERT_EQ(Save(e, true), 0);
    EXPECT_EQ(Boxes(), "");

    // Starts from salt 0, with 20 lines, so the 23 lines checked below can only come from the
    // stored image of salt 3.
    WindowSettings ws = SampleSettings(0);
    ws.WindowPositionX = 123; // never restored
    HistoryLoad loaded = Load(e.key, ws);
    EXPECT_EQ(loaded.rowCount, 1);
    EXPECT_EQ(loaded.buffPosition, page12);
    EXPECT_EQ(loaded.charSelect, 5);
    EXPECT_EQ(loaded.bookmarks, e.bookmarks);
    EXPECT_EQ(platform::FixedView(loaded.descriptions[0]), u"山場");
    EXPECT_EQ(platform::FixedView(loaded.descriptions[9]), u"最後");
    EXPECT_EQ(platform::FixedView(loaded.descriptions[4]), u"");
    EXPECT_EQ(ws.PageSizeSel, 3);
    EXPECT_EQ(ws.NumOfLines, 23);
    EXPECT_EQ(ws.WindowPositionX, 123);
    // The opening time of 10:03 appears as 100300, and the settings image is stored whole with its
    // 2208 bytes.
    EXPECT_EQ(Query("SELECT count, pageNumber, lastDate, lastTime, length(iniData) FROM logTable"),
              std::vector<std::string>{"1|12|20261216|100300|2208"});

    e.buffPosition = text::MakeTextPosition(4, 0, 0);
    // Saved without the flag for changed bookmarks: the entry is updated and its count goes to 2,
    // and the description table keeps its single row.
    ASSERT_EQ(Save(e), 0);
    EXPECT_EQ(Query("SELECT count, buffPosition FROM logTable"),
              std::vector<std::string>{"2|" + std::to_string(e.buffPosition)});
    EXPECT_EQ(Query("SELECT count(*) FROM bkDescTable"), std::vector<std::string>{"1"});
}

TEST_F(AccessHistoryTest, UnknownDocumentLoadsNothingAndChangesNothing) {
    ASSERT_EQ(Save(Entry(u"/a.txt", 77)), 0);
    // Salt 9 differs from the saved row, so settings taken from the wrong document would show in
    // the byte comparison.
    WindowSettings ws = SampleSettings(9);
    WindowSettings before = ws;
    HistoryLoad loaded = Load(u"/b.txt", ws);
    EXPECT_EQ(loaded.rowCount, 0);
    EXPECT_EQ(loaded.buffPosition, 0);
    EXPECT_EQ(std::memcmp(&ws, &before, sizeof ws), 0);
}

// The schema as other programs and the history dialog read it, checked with the sqlite3 command.
TEST_F(AccessHistoryTest, TablesAndColumnsAsTheCommandSeesThem) {
    ASSERT_EQ(Save(Entry(u"/a.txt", 1)), 0);
    // Asks the sqlite3 command line tool, which must be installed, for name, type and key position
    // of each column. The order of the output is the order of the columns.
    auto columns = [&](const std::string& table) {
        std::string cmd = "sqlite3 '" + file_.string() +
                          "' \"SELECT name || ':' || type || ':' || pk FROM "
                          "pragma_table_info('" +
                          table + "')\"";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        char buffer[256];
        while (p && fgets(buffer, sizeof buffer, p))
            out += buffer;
        if (p) {
            // The exit status tells a failed command from a table with no columns.
            EXPECT_EQ(pclose(p), 0);
        }
        return out;
    };
    std::string log = "path:TEXT:1\nlastDate:INTEGER:0\nlastTime:INTEGER:0\niniData:BLOB:0\nopenPath:TEXT:0\n"
                      "title:TEXT:0\ncount:INTEGER:0\ncharSelect:INTEGER:0\npageNumber:INTEGER:0\n"
                      "buffPosition:INTEGER:0\n";
    std::string desc = "path:TEXT:1\n";
    for (int i = 1; i <= 10; ++i) {
        // Numbers below 10 get a leading zero, giving the names bkMark01 to bkMark10.
        std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        log += std::string("bkMark") + n + ":INTEGER:0\n";
        desc += std::string("bkDesc") + n + ":TEXT:0\n";
    }
    EXPECT_EQ(columns("logTable"), log);
    EXPECT_EQ(columns("bkDescTable"), desc);
}

// Addresses that differ only in a fragment after the last "/" share a row; a "#" followed by a "." stays.
TEST_F(AccessHistoryTest, AddressFragmentsShareOneRow) {
    struct Case {
        std::u16string path, key;
    } cases[] = {
        {u"http://example.org/a.html#s1", u"http://example.org/a.html"},
        {u"http://example.org/a.html#s2", u"http://example.org/a.html"},
        {u"http://example.org/a#b.c", u"http://example.org/a#b.c"},
        {u"/books/a#1.txt", u"/books/a#1.txt"},
        {u"/books/x#y", u"/books/x#y"}, // a file, not an address: kept whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeHistoryKey(c.path), c.key) << platform::Utf16ToUtf8(c.path);
    std::u16string longPath(600, u'a');
    // A path of 600 units is cut to 511, so documents whose paths agree that far share one key.
    EXPECT_EQ(MakeHistoryKey(longPath).size(), 511u);

    // Both addresses reduce to the same key, so the second save updates the first row: the count
    // becomes 2 and the later position 20 stays.
    ASSERT_EQ(Save(Entry(MakeHistoryKey(cases[0].path), 10)), 0);
    ASSERT_EQ(Save(Entry(MakeHistoryKey(cases[1].path), 20)), 0);
    EXPECT_EQ(Query("SELECT path, count, buffPosition FROM logTable"),
              std::vector<std::string>{"http://example.org/a.html|2|20"});
}

TEST_F(AccessHistoryTest, StoredTitlePathAndPage) {
    // The title is taken from the text only with both switches on; with Aozora alone the file name
    // is stored.
    WindowSettings on{}, off{};
    on.Aozora = on.Title = 1;
    off.Aozora = 1;
    EXPECT_EQ(MakeHistoryTitle(on, false, u"本の題", u"見出し（著者）", u"a.txt"), u"本の題");
    // The flag in second place selects the heading line instead of the title found in the text.
    EXPECT_EQ(MakeHistoryTitle(on, true, u"本の題", u"見出し（著者）", u"*Clipboard"), u"見出し（著者）");
    // With neither title nor heading, the file name is the last resort.
    EXPECT_EQ(MakeHistoryTitle(on, false, u"", u"", u"a.txt"), u"a.txt");
    EXPECT_EQ(MakeHistoryTitle(off, false, u"本の題", u"見出し", u"a.txt"), u"a.txt");

    // An address is kept even when an archive path is given too.
    EXPECT_EQ(MakeHistoryOpenPath(u"http://x.org/a", u"/z.zip", u"/tmp/a.txt"), u"http://x.org/a");
    EXPECT_EQ(MakeHistoryOpenPath(u"/b/book.epub", u"", u"/tmp/x"), u"/b/book.epub");
    // When the document is the working copy itself, the third argument, the archive it came from
    // is stored, as the copy may be gone at the next opening. Without an archive, as in the next
    // case, the path stands.
    EXPECT_EQ(MakeHistoryOpenPath(u"/tmp/u/a.txt", u"/b/a.zip", u"/tmp/u/a.txt"), u"/b/a.zip");
    EXPECT_EQ(MakeHistoryOpenPath(u"/b/a.txt", u"", u"/b/a.txt"), u"/b/a.txt");

    // Two leading unnumbered pages: page 1 is stored as 1, not -1.
    EXPECT_EQ(HistoryPageNumber(1, 2), 1);
    // Page 14 after two unnumbered pages is stored as 12.
    EXPECT_EQ(HistoryPageNumber(14, 2), 12);
    EXPECT_EQ(HistoryPageNumber(12, 0), 12);

    // Starts with a document named on the command line, then replaces its path by the clipboard
    // name and by an empty one, neither of which belongs in the history.
    auto app = settings::CreateAppSettings(u"\"/app/RektaViewer\" \"/b/a.txt\"");
    ASSERT_TRUE(app);
    EXPECT_TRUE(IsHistoryDocument(*app));
    settings::SetText(app->documentPath, u"*Clipboard");
    EXPECT_FALSE(IsHistoryDocument(*app));
    settings::SetText(app->documentPath, u"");
    EXPECT_FALSE(IsHistoryDocument(*app));
    settings::DestroyAppSettings(std::move(app));
}

// Stored images of older versions, or with values out of range, load as the table of fields says.
TEST_F(AccessHistoryTest, RestoreAppliesVersionRulesAndKeepsWindowFields) {
    // The stored image has salt 1 and the current settings salt 2, so 21 lines mean the image was
    // used, 22 that nothing was restored, and any other number a default.
    WindowSettings stored = SampleSettings(1);
    WindowSettings current = SampleSettings(2);
    // These fields are set to values the image doesn't have, and the loop below checks that they
    // survive the restore.
    current.WindowSizeX = 640;
    current.LogSequence = 4;
    current.Palette[3] = {9, 9, 9};
    current.UTF8 = 0;
    current.versionStamp = settings::kVersionStamp;

    struct Case {
        const char* name;
        void (*edit)(WindowSettings&);
        void (*check)(const WindowSettings&);
    } cases[] = {
        {"current stamp copies colours and switches", [](WindowSettings&) {},
         [](const WindowSettings& w) {
             EXPECT_EQ(w.NormalColor.Hyperlink, (settings::ColorRgb{1, 2, 3}));
             EXPECT_EQ(w.PrintMode, 2);
             EXPECT_EQ(w.NumOfLines, 21);
         }},
        {"stamp 1010099 takes default colours, hyperlink blue",
         [](WindowSettings& s) {
             // A stamp this old makes the restore ignore the image's colours, line count and
             // upright figure choice. That is why the black text, 16 lines and AutoTate 1 below
             // differ from what the image holds.
             s.versionStamp = 1010099;
             s.NormalColor.Standard = {5, 5, 5};
             s.AutoTate = 0;
         },
         [](const WindowSettings& w) {
             EXPECT_EQ(w.NormalColor.Standard, (settings::ColorRgb{0, 0, 0}));
             EXPECT_EQ(w.NormalColor.Rule, (settings::ColorRgb{160, 160, 160}));
             EXPECT_EQ(w.NormalColor.PageFrameC, (settings::ColorRgb{20, 20, 255}));
             EXPECT_EQ(w.NormalColor.Hyperlink, (settings::ColorRgb{0, 0, 255}));
             EXPECT_EQ(w.NumOfDigits, 33);
             EXPECT_EQ(w.NumOfLines, 16);
             EXPECT_EQ(w.AutoTate, 1);
             EXPECT_EQ(w.AutoTateChars, 2);
             EXPECT_FLOAT_EQ(w.Gamma, 1.8f);
         }},
        {"just past 1030100 the upright figures are kept, the heading choice is not",
         [](WindowSettings& s) {
             // Lies one past the limit, so AutoTate and AutoTateChars come from the image, while
             // HeadingPriority still falls back to 0.
             s.versionStamp = 1030101;
             s.AutoTate = 0;
             s.AutoTateChars = 3;
             s.HeadingPriority = 1;
         },
         [](const WindowSettings& w) {
             EXPECT_EQ(w.AutoTate, 0);
             EXPECT_EQ(w.AutoTateChars, 3);
             EXPECT_EQ(w.HeadingPriority, 0);
         }},
        {"below 2060300 the hyperlink is blue", [](WindowSettings& s) { s.versionStamp = 2060299; },
         [](const WindowSettings& w) {
             EXPECT_EQ(w.NormalColor.Hyperlink, (settings::ColorRgb{0, 0, 255}));
             // The image is old for the hyperlink colour only; its line count is taken over as
             // usual.
             EXPECT_EQ(w.NumOfLines, 21);
         }},
        {"print mode 4 and total page number 2 load as 0",
         [](WindowSettings& s) {
             s.PrintMode = 4;
             s.TotalPageNumber = 2;
         },
         [](const WindowSettings& w) {
             EXPECT_EQ(w.PrintMode, 0);
             EXPECT_EQ(w.TotalPageNumber, 0);
         }},
        {"empty dash face takes the main face",
         [](WindowSettings& s) {
             // With no dash face the restore borrows name, weight and smoothing from the main face
             // and turns the replacement of dashes off, although the image asked for it.
             s.FaceNameDash[0] = 0;
             s.FaceMainBold = 1;
             s.AntiAliasing = 3;
             s.DashReplace = 1;
         },
         [](const WindowSettings& w) {
             EXPECT_EQ(platform::FixedView(w.FaceNameDash), u"@ＭＳ 明朝");
             EXPECT_EQ(w.FaceDashBold, 1);
             EXPECT_EQ(w.AntiAliasingDash, 3);
             EXPECT_EQ(w.DashReplace, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a fresh image and restores into fresh settings, so no case sees the
        // changes of another.
        WindowSettings image = stored;
        c.edit(image);
        WindowSettings w = current;
        ASSERT_TRUE(RestoreHistorySettings(w, &image, sizeof image));
        c.check(w);
        // The result carries the current stamp whatever the image said, since its fields have been
        // brought up to date.
        EXPECT_EQ(w.versionStamp, settings::kVersionStamp);
        EXPECT_EQ(w.PageSizeSel, 1);
        EXPECT_EQ(w.WindowSizeX, 640);
        EXPECT_EQ(w.LogSequence, 4);
        EXPECT_EQ(w.Palette[3], (settings::ColorRgb{9, 9, 9}));
        EXPECT_EQ(w.UTF8, 0);
    }
}

// A missing or short image leaves the settings as they are, its row still gives the position; an image
// whose texts have no terminator is cut inside each field.
TEST_F(AccessHistoryTest, DamagedSettingsImageNeverReachesTheSettings) {
    ASSERT_EQ(Save(Entry(u"/a.txt", 4242)), 0);
    // One byte less than the 2208 of a whole image, the closest length that must still be refused.
    std::vector<uint8_t> shortImage(2207, 0x41);
    struct Case {
        const char* name;
        const void* data;
        int size;
    } cases[] = {{"missing", nullptr, 0}, {"empty", "", 0}, {"one byte short", shortImage.data(), 2207}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetIniData("/a.txt", c.data, c.size);
        WindowSettings ws = SampleSettings(5), before = ws;
        // Preset to a value other than 0, so the check below proves that Load wrote a status.
        int rc = -1;
        HistoryLoad loaded = Load(u"/a.txt", ws, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(loaded.rowCount, 1);
        EXPECT_EQ(loaded.buffPosition, 4242);
        // Even the short image must not be copied in part, so the settings are compared byte by
        // byte.
        EXPECT_EQ(std::memcmp(&ws, &before, sizeof ws), 0);
    }

    // Every text unit 'A', no terminator anywhere; a longer image is read for its first 2208 bytes.
    std::vector<char16_t> filled(1200, u'A');
    // 1200 units are 2400 bytes, which passes the length check; the excess beyond 2208 is left
    // unread.
    SetIniData("/a.txt", filled.data(), static_cast<int>(filled.size() * 2));
    WindowSettings ws = SampleSettings(5);
    Load(u"/a.txt", ws);
    auto terminated = [](const char16_t* field, size_t capacity) {
        // The terminator has to sit in the very last unit: a field of 32 keeps 31 letters. A
        // shorter text would mean too much was cut, a missing zero that reading runs on into the
        // next field.
        return platform::FixedLength(field, capacity) == capacity - 1 && field[capacity - 1] == 0;
    };
    // The arrays decay to pointers in this list and lose their size, so the fields are grouped by
    // capacity, 32 here and 128 below.
    for (const char16_t* f : {ws.Charset, ws.FaceNameMain, ws.FaceNameRuler, ws.FaceNamePageN, ws.FaceNameSub,
                              ws.FaceNamePole, ws.FaceNameDotmark, ws.FaceNameOdorizi, ws.FaceNameDash})
        EXPECT_TRUE(terminated(f, 32));
    for (const char16_t* f : {ws.KinsokuT, ws.KinsokuH, ws.KinsokuB, ws.Yokofont})
        EXPECT_TRUE(terminated(f, 128));
}

// A whole image with values no page can hold (written by another program or damaged) loads each of them
// as its default, the sound fields as stored.
TEST_F(AccessHistoryTest, SettingsImageWithImpossibleValuesLoadsTheirDefaults) {
    ASSERT_EQ(Save(Entry(u"/a.txt", 7)), 0);
    WindowSettings image = SampleSettings(3);
    // Comparisons with NaN are false, so a plain test for too small or too large would let it
    // through; infinity below covers the other value that isn't finite.
    image.FontSizeMain = std::numeric_limits<double>::quiet_NaN();
    image.PageSizeX = 1e308;
    image.PageMargineLeft = -1e9;
    image.DpiX = -5;
    image.FontSizeRuler = std::numeric_limits<double>::infinity();
    SetIniData("/a.txt", &image, sizeof image);
    WindowSettings ws = SampleSettings(5);
    Load(u"/a.txt", ws);
    // Checks for a usable range instead of one number, so a change of the defaults doesn't break
    // the test.
    EXPECT_TRUE(std::isfinite(ws.FontSizeMain) && ws.FontSizeMain > 0 && ws.FontSizeMain < 1000);
    EXPECT_TRUE(std::isfinite(ws.FontSizeRuler) && ws.FontSizeRuler > 0);
    EXPECT_TRUE(ws.PageSizeX >= 0 && ws.PageSizeX <= 1000);
    EXPECT_GE(ws.PageMargineLeft, 0);
    EXPECT_GT(ws.DpiX, 0);
    // Salt 3 gives 23 and the settings before the load had 25, so one bad field doesn't make the
    // load drop the whole image.
    EXPECT_EQ(ws.NumOfLines, 23); // a sound value of the image
    EXPECT_EQ(platform::FixedView(ws.FaceNameMain), u"@ＭＳ 明朝");
}

TEST_F(AccessHistoryTest, RowWithoutDescriptionsLoadsEmptyTextsAndItsMarks) {
    HistoryEntry e = Entry(u"/a.txt", 5);
    e.bookmarks[2] = 999;
    // Saving without the flag writes no description row, but the positions are columns of the
    // entry itself and are stored anyway.
    ASSERT_EQ(Save(e, false), 0);
    WindowSettings ws{};
    HistoryLoad loaded;
    // Fills the result with old texts first, as when one result is reused: a load that finds no
    // description row has to empty them.
    for (auto& d : loaded.descriptions)
        platform::CopyToFixed(d, u"old");
    ASSERT_EQ(LoadHistoryDocument(store_, 0, path_, u"/a.txt", ws, loaded), 0);
    EXPECT_EQ(loaded.bookmarks[2], 999);
    for (const auto& d : loaded.descriptions)
        EXPECT_EQ(platform::FixedView(d), u"");

    // A description longer than the field is cut to 31 units.
    Exec("INSERT INTO bkDescTable (path, bkDesc01) VALUES ('/a.txt', '" + std::string(40, 'z') + "')");
    loaded = Load(u"/a.txt", ws);
    EXPECT_EQ(platform::FixedView(loaded.descriptions[0]), std::u16string(31, u'z'));
}

// A second insert of the same key fails at the step with the generic code and leaves the row as it was.
TEST_F(AccessHistoryTest, FailedWriteShowsItsPlaceAndKeepsTheRow) {
    HistoryEntry e = Entry(u"/a.txt", 1);
    ASSERT_EQ(Save(e), 0);
    // Opens the bracket by hand and inserts without looking for the row first, which a normal save
    // would do, so the primary key is violated.
    ASSERT_EQ(OpenHistoryDatabase(store_, 0, path_), 0);
    e.buffPosition = 2;
    EXPECT_EQ(InsertHistoryEntry(store_, 0, e), 1);
    // The bracket must be closed after a failed step too, because this releases the mutex.
    EXPECT_EQ(CloseHistoryDatabase(store_), 0);
    EXPECT_EQ(Boxes(), "SQLite3 step error Place=5025 LastCode=1\n");
    // Neither the count nor the position 2 of the refused insert reached the row.
    EXPECT_EQ(Query("SELECT count, buffPosition FROM logTable"), std::vector<std::string>{"1|1"});
    // The mutex was released: another bracket can start at once.
    EXPECT_EQ(Save(e), 0);

    // Operations that need an open database refuse without one.
    int rows = 0, count = 0;
    // Save closed its bracket, so the store has no database now.
    EXPECT_NE(FindHistoryEntry(store_, 0, u"/a.txt", rows, count), 0);
    EXPECT_NE(UpdateHistoryEntry(store_, 0, e, 1), 0);
}

// A table that cannot be made (a name taken by an index) is shown at its place, and the tables made before
// it in the same opening are not left behind: the file is as it was.
TEST_F(AccessHistoryTest, FailedTableCreationShowsItsPlaceAndLeavesTheFileAsItWas) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // In SQLite tables and indexes share one set of names, so this index makes the later creation
    // of the table bkDescTable fail.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other (x); CREATE INDEX bkDescTable ON other (x);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(OpenHistoryDatabase(store_, 0, path_), 1);
    // Close is called after the failed opening as well and reports success.
    EXPECT_EQ(CloseHistoryDatabase(store_), 0);
    EXPECT_EQ(Boxes(), "there is already an index named bkDescTable Place=5060 LastCode=1\n");
    // The list has no logTable, so its creation was undone together with the failed one.
    EXPECT_EQ(Query("SELECT name FROM sqlite_master ORDER BY name"),
              (std::vector<std::string>{"bkDescTable", "other"}));
    // A fresh file gets both tables.
    fs::remove(file_);
    platform::ClearRecordedMessageBoxes();
    ASSERT_EQ(Save(Entry(u"/a.txt", 1)), 0);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{"bkDescTable", "logTable"}));
}

// Twelve rows, the third-newest file gone: the menu takes the other ten newest, numbered 0 to 9; an
// address is listed although no file exists for it.
TEST_F(AccessHistoryTest, RecentFilesSkipMissingFilesButNotAddresses) {
    RecentFileTable table;
    table[0].path = u"stale";
    EXPECT_EQ(LoadRecentFiles(store_, 0, path_, table), 0); // no table yet: empty menu, no box
    // The entry filled in above is emptied, so a failed or empty load leaves no outdated items in
    // the menu.
    EXPECT_TRUE(table[0].path.empty());
    EXPECT_EQ(Boxes(), "");

    std::vector<std::u16string> keys;
    for (int i = 0; i < 12; ++i) {
        std::u16string key;
        if (i == 1) {
            key = u"http://example.org/p1";
        } else {
            fs::path f = base_ / ("f" + std::to_string(i) + ".txt");
            // Writes a real file for each path, since the menu leaves out entries whose file is
            // gone.
            std::ofstream(f) << "x";
            key = platform::Utf8ToUtf16(f.string());
        }
        HistoryEntry e = Entry(key, i);
        // Rows 0 to 5 fall on the 16th from 23:00 down to 18:00, rows 6 to 11 on the 15th from
        // 17:00 down to 12:00.
        e.openTime = At(16 - i / 6, 23 - i); // row 0 is the newest, the date counts before the time
        e.title = u"T" + platform::ToU16(i);
        ASSERT_EQ(Save(e), 0);
        keys.push_back(key);
    }
    // Removes the file but not its row, so the loader has to notice the gap and read one row
    // further.
    fs::remove(platform::Utf16ToUtf8(keys[2]));

    ASSERT_EQ(LoadRecentFiles(store_, 0, path_, table), 0);
    // Row 2 is missing, so slot 2 shows row 3 and slot 9 shows row 10; row 11 no longer fits.
    const int rows[10] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].path, keys[rows[i]]);
        EXPECT_EQ(table[i].openPath, keys[rows[i]]);
        // The number is that of the slot and not of the row: slot 3 reads "&3 T4". The ampersand
        // makes the digit the access key of the menu item.
        EXPECT_EQ(table[i].menuText, u"&" + platform::ToU16(i) + u" T" + platform::ToU16(rows[i]));
        EXPECT_EQ(table[i].buffPosition, rows[i]);
        EXPECT_EQ(table[i].pageNumber, 12);
    }
}

// Adds a bulk filler and readers that compare both tables as lists of short paths, p0 being the
// newest.
class AccessHistoryTrimTest : public AccessHistoryTest {
protected:
    // n rows, row i older than row i - 1, each with a description row.
    void Fill(int n) {
        // Saving one entry creates the tables; the script then deletes that row. A single
        // transaction spares a commit for each of the hundreds of inserts.
        ASSERT_EQ(Save(Entry(u"seed", 0)), 0);
        std::string sql = "BEGIN; DELETE FROM logTable;";
        for (int i = 0; i < n; ++i) {
            // One row per hour going back from 23:00 on the 31st: row 25 gets 20261230 and 220000.
            // The 350 rows used here reach back to the 17th, so the date stays valid.
            int date = 20261231 - i / 24, time = (23 - i % 24) * 10000;
            sql += "INSERT INTO logTable (path, lastDate, lastTime, openPath) VALUES ('p" +
                   std::to_string(i) + "', " + std::to_string(date) + ", " + std::to_string(time) + ", 'o');";
            sql += "INSERT INTO bkDescTable (path) VALUES ('p" + std::to_string(i) + "');";
        }
        Exec(sql + "COMMIT;");
    }
    std::vector<std::string> Paths(const char* table) {
        // Sorts by the number after the letter; as text, p10 would come before p2.
        return Query(std::string("SELECT path FROM ") + table + " ORDER BY CAST(substr(path, 2) AS INTEGER)");
    }
    // The upper bound is excluded, so Range(0, 300) runs from p0 to p299.
    static std::vector<std::string> Range(int from, int to, int skipFrom = -1, int skipTo = -1) {
        std::vector<std::string> v;
        for (int i = from; i < to; ++i)
            if (i < skipFrom || i >= skipTo) v.push_back("p" + std::to_string(i));
        return v;
    }
};

TEST_F(AccessHistoryTrimTest, KeepsTheNewestRowsOfBothTables) {
    Fill(350);
    // Rows 300 to 349 are the oldest 50 and go, from the description table too.
    ASSERT_EQ(TrimAccessHistory(store_, 0, path_, 300, false, nullptr), 0);
    EXPECT_EQ(Paths("logTable"), Range(0, 300));
    EXPECT_EQ(Paths("bkDescTable"), Range(0, 300));
    EXPECT_EQ(Boxes(), "");
}

TEST_F(AccessHistoryTrimTest, ProtectedRowsStayAndAreNotCounted) {
    Fill(350);
    // 20 favourites among the oldest rows.
    std::vector<std::u16string> asked;
    HistoryKeepCheck favourites = [&](std::u16string_view path, bool& keep) {
        asked.emplace_back(path);
        int i = std::stoi(platform::Utf16ToUtf8(path.substr(1)));
        // The answer is returned through keep; the return value is a status, 0 for success.
        keep = i >= 320 && i < 340;
        return 0;
    };
    ASSERT_EQ(TrimAccessHistory(store_, 0, path_, 300, true, MakeHistoryKeepScope(favourites).get()), 0);
    // The check is asked about each of the 350 rows, also about those new enough to stay.
    EXPECT_EQ(asked.size(), 350u);
    // Of the 330 rows without protection the newest 300 stay. With the 20 favourites that makes
    // 320, more than the limit, as favourites don't use up places.
    std::vector<std::string> expected = Range(0, 300);
    for (const auto& p : Range(320, 340))
        expected.push_back(p);
    EXPECT_EQ(Paths("logTable"), expected);
    EXPECT_EQ(Paths("bkDescTable"), expected);
}

TEST_F(AccessHistoryTrimTest, FailedCheckRollsBackAndNoCheckDeletesNothing) {
    Fill(320);
    int calls = 0;
    HistoryKeepCheck failing = [&](std::u16string_view, bool& keep) {
        keep = false;
        // Fails at the 310th question, when the limit of 300 is already passed, so a trim that
        // deletes as it goes would have begun.
        return ++calls == 310 ? 1 : 0;
    };
    EXPECT_NE(TrimAccessHistory(store_, 0, path_, 300, true, MakeHistoryKeepScope(failing).get()), 0);
    // A count of 320 means the whole trim was undone, not just stopped.
    EXPECT_EQ(Paths("logTable").size(), 320u);
    // Favourites cannot be told without their check: nothing may go.
    EXPECT_EQ(TrimAccessHistory(store_, 0, path_, 300, true, nullptr), 0);
    EXPECT_EQ(Paths("logTable").size(), 320u);
}

// A second process loading the same history while this one saves waits on the mutex for the whole
// save (entry and descriptions) and then sees all of it, never the entry without its descriptions.
TEST_F(AccessHistoryTest, SecondProcessWaitsForTheWholeSave) {
    HistoryEntry e = Entry(u"/a.txt", 100);
    ASSERT_EQ(Save(e), 0);

    // Performs the steps of a save one at a time, so the test can pause between the entry and its
    // descriptions while the bracket is open.
    ASSERT_EQ(OpenHistoryDatabase(store_, 0, path_), 0);
    int rows = 0, count = 0;
    ASSERT_EQ(FindHistoryEntry(store_, 0, e.key, rows, count), 0);
    e.buffPosition = 200;
    e.bookmarks[0] = 201;
    platform::CopyToFixed(e.descriptions[0], u"二度目");
    ASSERT_EQ(UpdateHistoryEntry(store_, 0, e, count), 0);

    int out[2];
    // Close-on-exec keeps the reader from inheriting extra copies of the pipe ends; it gets the
    // write end as its standard output only.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    auto reader = platform::StartProcess({u"" REKTA_TEST_BIN "/history_reader", path_, e.key},
                                         platform::ProcessStdio{-1, out[1], -1});
    // With our write end closed, the pipe ends when the reader exits, and ReadLine can't hang on a
    // reader that died early.
    close(out[1]);
    ASSERT_TRUE(reader);
    // Wraps the read end of the pipe just to use ReadLine; the other two fields stay unused.
    ipc_test::Child lines{-1, out[0], -1};
    EXPECT_EQ(lines.ReadLine(), "waiting");
    // Still blocked while the bracket is open, however long it lasts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A timeout of 0 only polls, so this shows that the reader is still running and hasn't got
    // past the mutex.
    EXPECT_EQ(reader->Wait(0), platform::WaitResult::kTimeout);

    // The first save wrote no descriptions, so none are found and the row has to be inserted, not
    // updated.
    ASSERT_EQ(FindBookmarkDescriptions(store_, 0, e.key, rows), 0);
    ASSERT_EQ(rows, 0);
    ASSERT_EQ(InsertBookmarkDescriptions(store_, 0, e), 0);
    ASSERT_EQ(CloseHistoryDatabase(store_), 0);

    // Position, bookmark and description all belong to the second save. A reader let in too early
    // would have reported position 100 or an empty description.
    EXPECT_EQ(lines.ReadLine(), "loaded rc=0 rows=1 position=200 mark1=201 desc1=二度目");
    int status = -1;
    // The long limit only matters when the reader hangs; normally it exits right after its line.
    EXPECT_EQ(reader->Wait(60000, &status), platform::WaitResult::kSignaled);
    close(out[0]);
}

// A viewer that dies in the middle of its save neither blocks the next one nor leaves half a write.
TEST_F(AccessHistoryTest, HolderKilledMidWriteLeavesTheOldRowAndFreesTheMutex) {
    HistoryEntry e = Entry(u"/a.txt", 100);
    ASSERT_EQ(Save(e), 0);
    const std::u16string path = path_;
    ipc_test::Child child = ipc_test::Fork([&](int report, int) {
        HistoryStore store;
        // The child creates its own store, because an SQLite connection must not be carried across
        // a fork.
        CreateHistoryStore(store);
        if (OpenHistoryDatabase(store, 0, path) != 0) return 1;
        // The transaction is left open on purpose, so 999 is never committed.
        sqlite3_exec(store.database, "BEGIN; UPDATE logTable SET buffPosition = 999;", nullptr, nullptr,
                     nullptr);
        ipc_test::Report(report, "held");
        // Keeps the mutex and the transaction until the parent kills the process, so no cleanup
        // code of the child runs.
        pause();
        return 0;
    });
    // Waiting for this line makes sure that the child holds the mutex before it is killed.
    ASSERT_EQ(child.ReadLine(), "held");
    child.Kill();

    WindowSettings ws{};
    HistoryLoad loaded = Load(e.key, ws);
    EXPECT_EQ(loaded.rowCount, 1);
    // The position is the committed 100, since SQLite drops the unfinished transaction of the dead
    // process.
    EXPECT_EQ(loaded.buffPosition, 100);
    e.buffPosition = 300;
    EXPECT_EQ(Save(e), 0);
    // The count is 2, for the first save and this one; the killed update left no trace.
    EXPECT_EQ(Query("SELECT count, buffPosition FROM logTable"), std::vector<std::string>{"2|300"});
}

} // namespace
