// The lists of the favourites, folders and history windows pinned whole (every row, every cell) for each
// order the window offers, each display group and each column sort (first click and second), over
// entries of distinct and of equal dates, times, counts and names (the same day at several times).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "../support/listing_digest.h"
#include "databases/access_history.h"
#include "databases/access_history_dialog.h"
#include "databases/favorites_window.h"
#include "databases/folder_store.h"
#include "databases/folders_window.h"
#include "databases/tool_window_support.h"
#include "history_dialog_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "resources/folder_dialogs.h"
#include "resources/viewer_resources.h"
#include "settings/ini_settings.h"
#include "tool_window_fixture.h"

namespace {

namespace ui = platform::ui;
using namespace databases;
using namespace resources;
using favorites_test::ExecSql;
using test_support::PinnedListings;

// Turns a list into one text, with cells parted by a bar and each row ended by a line break, so a
// digest of it changes with the order of the rows as well as with their contents. An empty list
// gives an empty string.
std::string Listing(ui::WindowHandle list, int columns) {
    std::string out;
    for (int r = 0; r < ListRowCount(list); ++r) {
        for (int c = 0; c < columns; ++c)
            out += (c ? "|" : "") + platform::Utf16ToUtf8(ListCell(list, r, c));
        out += "\n";
    }
    return out;
}

// Clicks each column's header twice (the first click sorts one way, the second the other), checking the
// list after each click.
void CheckColumnSorts(PinnedListings& pinned, const std::string& list, ui::WindowHandle handle, int columns) {
    // The clicks go to one list with no reset between columns, so each column starts from the
    // order the previous click left. Changing the sequence of clicks may therefore change what is
    // compared.
    for (int c = 0; c < columns; ++c)
        for (const char* click : {" first", " second"}) {
            ui::UserListViewColumnClick(handle, c);
            // The label is put together from the list's name, the column and the click, for
            // example "links column 2 second", and has to match the spelling in the pinned table.
            pinned.Check(list + " column " + std::to_string(c) + click, Listing(handle, columns));
        }
}

using FavoritesListings = favorites_test::FavoritesWindowFixture;

// The values were taken from the program as it stands, the readable parts checked by eye; an intended
// change updates them: run with REKTA_PRINT_PINNED=1 to print the table's new rows.
TEST_F(FavoritesListings, EveryOrderGroupAndColumnSort) {
    // Each entry holds a label, the number of rows and the digest of the listing. Display groups
    // 1, 2 and 3 show 3, 2 and 2 of the eight favourites; the eighth, /w/e.txt, is in group 7,
    // which has no row in groupTable, and appears only under display group 0. Order 0 and display
    // group 0 share a digest because both show every favourite in the same order.
    PinnedListings pinned({
        {"order 0", 8, 0x8c81909d0a36e3d3ull},
        {"order 1", 8, 0x5719faa526f02fffull},
        {"order 2", 8, 0x77ba9c47ba83b119ull},
        {"display group 1", 3, 0x5cdd7a8d3ad6f365ull},
        {"display group 2", 2, 0xe697dc9b1b7f3a64ull},
        {"display group 3", 2, 0x8d2a886598fe75c7ull},
        {"display group 0", 8, 0x8c81909d0a36e3d3ull},
        {"favourites column 0 first", 8, 0x54d393d3b2bf7e0bull},
        {"favourites column 0 second", 8, 0x06a93f347891b545ull},
        {"favourites column 1 first", 8, 0x2569d94166d2987dull},
        {"favourites column 1 second", 8, 0x2e2b81a9c8459b57ull},
        {"favourites column 2 first", 8, 0xa7493670f015f597ull},
        {"favourites column 2 second", 8, 0xdefff17329de9b69ull},
        {"favourites column 3 first", 8, 0x2f2839679574f3c1ull},
        {"favourites column 3 second", 8, 0x5a8bf1aeead7f41bull},
        {"favourites column 4 first", 8, 0xb91a1c6831794cbfull},
        {"favourites column 4 second", 8, 0x2f82d94bebdef93dull},
        {"favourites column 5 first", 8, 0xb3c2d2fa0e05d357ull},
        {"favourites column 5 second", 8, 0x781bb500da6380a1ull},
        {"favourites column 6 first", 8, 0x255539e9ae6dc70dull},
        {"favourites column 6 second", 8, 0xefa9612f521ae3d7ull},
        {"links", 4, 0x99380a3321606c4full},
        {"links column 0 first", 4, 0x3f3b0ea813a707e3ull},
        {"links column 0 second", 4, 0x99380a3321606c4full},
        {"links column 1 first", 4, 0x918580afb5dc2313ull},
        {"links column 1 second", 4, 0xea956904609c43f7ull},
        {"links column 2 first", 4, 0xea956904609c43f7ull},
        {"links column 2 second", 4, 0x918580afb5dc2313ull},
        {"links column 3 first", 4, 0x24533b689deec0ebull},
        {"links column 3 second", 4, 0x8e0f67840d41576full},
    });
    // The window is opened before the rows exist, so it has to be told to reload once they have
    // been inserted. Everything below works on its handle, hence the assertion.
    ASSERT_TRUE(ShowFavoritesWindow(m_, main_, 1.0, 1.0, &slot_));
    d_ = m_.dialog;
    // path, group, date, time, open path, title, author, opened, referred, updates, code, size, top, below
    Exec("INSERT INTO groupTable VALUES (2, '連載'); INSERT INTO groupTable VALUES (3, 'Short');"
         "INSERT INTO favoriteTable VALUES ('/w/a.txt', 1, 20261201, 80000, '/w/a.txt', '朝の話', '甲', 3, "
         "1, 1, "
         "932, 1000, 100, 400);"
         "INSERT INTO favoriteTable VALUES ('/w/b.txt', 2, 20261201, 220000, "
         "'https://example.invalid/b.html', "
         "'夜の話', '乙', 3, 2, 4, 65001, 1000, 0, -1);"
         "INSERT INTO favoriteTable VALUES ('/w/c.txt', 2, 20261130, 235959, '/w/c.txt', 'Alpha', '丙', 10, "
         "1, 1, "
         "0, 0, 0, 0);"
         "INSERT INTO favoriteTable VALUES ('/w/d.txt', 3, 20261202, 70000, '/w/d.txt', 'alpha', '甲', 1, 1, "
         "1, "
         "1200, 200, 5, 50);"
         "INSERT INTO favoriteTable VALUES ('/w/e.txt', 7, 20251231, 120000, '/w/e.txt', '年越し', '丁', 3, "
         "1, 2, "
         "1252, 300, 3, 299);"
         "INSERT INTO favoriteTable VALUES ('/w/f.txt', 1, 20261201, 120000, '/w/f.txt', '昼の話', '乙', 1, "
         "5, 1, "
         "51932, 1000, 10, 90);"
         "INSERT INTO favoriteTable VALUES ('/w/g.txt', 1, 20261203, 100000, '/w/g.txt', '人気', '', 10, 1, "
         "1, "
         "65000, 100, 1, 100);"
         "INSERT INTO favoriteTable VALUES ('/w/h.txt', 3, 20261201, 80000, '/w/h.txt', '同時刻', '戊', 2, "
         "1, 1, "
         "949, 1000, 500, 999);");
    // Links of /w/a.txt, out of their id order by title and progress, and one of another favourite. A top of
    // 0 reads as the start (0%), a below of -1 as the end (100%).
    AddLink("/w/a/3.html", "/w/a.txt", 1, 100, 10, 50, "第三話");
    AddLink("/w/a/1.html", "/w/a.txt", 1, 100, 0, -1, "第一話");
    AddLink("/w/a/10.html", "/w/a.txt", 1, 0, 0, 0, "第十話");
    AddLink("/w/a/2.html", "/w/a.txt", 1, 400, 10, 100, "第二話");
    // This link hangs on /w/b.txt and must stay out of the list, which is why the links are pinned
    // at 4 rows and not 5.
    AddLink("/w/b/1.html", "/w/b.txt", 1, 100, 0, 10, "別の話");
    // The rows were written straight to the database, past the window, so this message makes it
    // read them.
    ui::SendMessage(d_, kReloadFavoriteGroupsMessage, 0, 0);
    // The links list follows the document shown, so /w/a.txt has to be on display before its links
    // can be checked.
    Shown(u"/w/a.txt");

    const ui::WindowHandle list = ui::GetDlgItem(d_, kFavoriteList),
                           links = ui::GetDlgItem(d_, kFavoriteLinkList);
    // The favourites /w/a.txt and /w/h.txt share both date and time, and several share an opened
    // count, so the pinned listings also fix how equal entries are placed.
    for (int order : {0, 1, 2}) {
        ui::UserSelect(ui::GetDlgItem(d_, kFavoriteOrder), order);
        pinned.Check("order " + std::to_string(order), Listing(list, kFavoriteColumns));
    }
    // Going back to order 0 gives the groups a known starting order, the one already pinned as
    // "order 0".
    ui::UserSelect(ui::GetDlgItem(d_, kFavoriteOrder), 0);
    // Group 0 comes last so that all eight rows are listed again when the column sorts begin.
    for (int group : {1, 2, 3, 0}) {
        ui::UserSelect(ui::GetDlgItem(d_, kFavoriteDisplayGroup), group);
        pinned.Check("display group " + std::to_string(group), Listing(list, kFavoriteColumns));
    }
    CheckColumnSorts(pinned, "favourites", list, kFavoriteColumns);
    // A display group without the shown favourite emptied the links: the main window asks for them again.
    ui::SendMessage(d_, kRefreshLinkListMessage, 0, 0);
    pinned.Check("links", Listing(links, kFavoriteLinkColumns));
    // The second click on column 0 brings back the listing pinned as "links", so those two entries
    // carry the same digest.
    CheckColumnSorts(pinned, "links", links, kFavoriteLinkColumns);
}

using FoldersListings = favorites_test::FoldersWindowFixture;

// Does for the folders window what the favourites test does for its own: orders, display groups
// and column sorts of the upper list, then the files of the folder that the opened document lies
// in. The rows are stored before the window opens, so no reload message is needed.
TEST_F(FoldersListings, EveryOrderGroupAndColumnSort) {
    // The groups 1, 2 and 3 account for 2, 2 and 1 of the six folders; /w/e is in group 7, which
    // groupTable lacks, and shows only under display group 0. The files' columns 3 and 4 have
    // equal digests for each click, so over these rows both columns sort alike.
    PinnedListings pinned({
        {"order 0", 6, 0xe6442b1a5107ac26ull},
        {"order 1", 6, 0xcf4e1d2c703d4aeaull},
        {"display group 1", 2, 0x351202a28e63befcull},
        {"display group 2", 2, 0x06cbf3020086330full},
        {"display group 3", 1, 0x44147cca618d472bull},
        {"display group 0", 6, 0xe6442b1a5107ac26ull},
        {"folders column 0 first", 6, 0xe9c8b5884f87461cull},
        {"folders column 0 second", 6, 0x663850ec9c0344fcull},
        {"folders column 1 first", 6, 0xa2caacaf8da84750ull},
        {"folders column 1 second", 6, 0x15b082450cb56ea8ull},
        {"folders column 2 first", 6, 0x3a9ec99104399958ull},
        {"folders column 2 second", 6, 0xd8856d2a2e273b6eull},
        {"folders column 3 first", 6, 0xa32751e2e99c72f6ull},
        {"folders column 3 second", 6, 0xdcf2a17179708122ull},
        {"files", 5, 0xaacddce83ea05756ull},
        {"files column 0 first", 5, 0x1c89e3bf53d88ddaull},
        {"files column 0 second", 5, 0xaacddce83ea05756ull},
        {"files column 1 first", 5, 0xbabad0dc417c480aull},
        {"files column 1 second", 5, 0xda42e3b0cb366f62ull},
        {"files column 2 first", 5, 0x166a1474b2938634ull},
        {"files column 2 second", 5, 0xdae6404502c7bb32ull},
        {"files column 3 first", 5, 0x6f48f0a3fafc90f6ull},
        {"files column 3 second", 5, 0x4f10eced39013e3aull},
        {"files column 4 first", 5, 0x6f48f0a3fafc90f6ull},
        {"files column 4 second", 5, 0x4f10eced39013e3aull},
    });
    // Opening the database through the manager creates the tables that the inserts below rely on.
    ASSERT_EQ(OpenFolderDatabase(f_, 0, platform::Utf8ToUtf16(db_.string())), 0);
    // The manager lets go of the file before ExecSql writes to it by path.
    CloseFolderDatabase(f_);
    // path, date, time, title, author, updates, group; then the files of /w/series.
    ExecSql(db_, "INSERT INTO groupTable VALUES (1, 'デフォルト'); INSERT INTO groupTable VALUES (2, '連載');"
                 "INSERT INTO groupTable VALUES (3, 'Short');"
                 "INSERT INTO folderTable VALUES ('/w/series', 20261201, 80000, '全集', '甲', 1, 1);"
                 "INSERT INTO folderTable VALUES ('/w/b', 20261201, 220000, '夜の巻', '乙', 2, 2);"
                 "INSERT INTO folderTable VALUES ('/w/c', 20261130, 235959, 'Alpha', '丙', 1, 2);"
                 "INSERT INTO folderTable VALUES ('/w/d', 20261202, 70000, 'alpha', '甲', 1, 3);"
                 "INSERT INTO folderTable VALUES ('/w/e', 20251231, 120000, '年越し', '', 1, 7);"
                 "INSERT INTO folderTable VALUES ('/w/f', 20261201, 120000, '昼の巻', '乙', 1, 1);"
                 "INSERT INTO folderSubTable (path, rootPath, title, updateCount, charSelect, buffSize, "
                 "buffPositionA, buffPositionB) VALUES "
                 "('10.txt', '/w/series', '第十話', 1, 932, 1000, 10, 250), "
                 "('9.txt', '/w/series', '第九話', 1, 65001, 1000, 0, -1), "
                 "('第2話.txt', '/w/series', 'Two', 1, 0, 0, 0, 0), "
                 "('a.txt', '/w/series', 'two', 2, 1200, 100, 5, 99), "
                 "('1.txt', '/w/series', '第一話', 1, 51932, 400, 1, 100), "
                 "('x.txt', '/w/other', '他', 1, 0, 100, 0, 50)");
    ASSERT_TRUE(ShowSerialFoldersWindow(f_, main_, &slot_));
    d_ = f_.dialog;
    // The path is set first because the sync call below isn't given one. It lies in /w/series, so
    // that folder's files are the ones listed.
    settings::SetOpenedFilePath(*app_, u"/w/series/9.txt");
    SyncFoldersWithDocument(f_, main_, 1000, 0, 500);
    const ui::WindowHandle folders = ui::GetDlgItem(d_, kFolderList),
                           files = ui::GetDlgItem(d_, kFolderFileList);
    // This window is checked with two orders, where the favourites have three.
    for (int order : {0, 1}) {
        ui::UserSelect(ui::GetDlgItem(d_, kFolderOrder), order);
        pinned.Check("order " + std::to_string(order), Listing(folders, kFolderListColumns));
    }
    // Order 0 is restored so that the listing of display group 0 can equal the one pinned as
    // "order 0".
    ui::UserSelect(ui::GetDlgItem(d_, kFolderOrder), 0);
    // Ending on group 0 puts all six folders back in the list for the column sorts.
    for (int group : {1, 2, 3, 0}) {
        ui::UserSelect(ui::GetDlgItem(d_, kFolderDisplayGroup), group);
        pinned.Check("display group " + std::to_string(group), Listing(folders, kFolderListColumns));
    }
    CheckColumnSorts(pinned, "folders", folders, kFolderListColumns);
    // A display group without the document's folder emptied the files: the main window asks for them again.
    ui::SendMessage(d_, kRefreshFileListMessage, 0, 0);
    // Five files belong to /w/series; x.txt is stored under /w/other and must not appear.
    pinned.Check("files", Listing(files, kFolderFileColumns));
    // As with the links, the second click on column 0 returns to the listing pinned before the
    // sorts.
    CheckColumnSorts(pinned, "files", files, kFolderFileColumns);
}

using HistoryListings = history_test::HistoryDialogFixture;

// The history list lives in a modal dialog that is in use only while ShowAccessHistoryDialog runs,
// so the checks are made inside the modal driver. The dialog is opened once for each starting
// order.
TEST_F(HistoryListings, EveryOrderAndColumnSort) {
    // Opening on order 0, 1 or 2 gives the same digest as clicking button 40303, 40304 or 40305,
    // so the request and the buttons must agree. The button labels contain the control
    // identifiers, and renumbering a control means changing its label here.
    PinnedListings pinned({
        {"opened on order 0", 7, 0xcc18662bac0908f6ull},
        {"button 40304", 7, 0x67385cc75dc24508ull},
        {"button 40305", 7, 0x5ab835cec4f9e0b2ull},
        {"button 40303", 7, 0xcc18662bac0908f6ull},
        {"history column 0 first", 7, 0x08c4c4a0cd5d38c4ull},
        {"history column 0 second", 7, 0x86c6438fd53bef8aull},
        {"history column 1 first", 7, 0xc91548f2903e416cull},
        {"history column 1 second", 7, 0x1cbfac497081bde2ull},
        {"history column 2 first", 7, 0x3f3e2bec49847010ull},
        {"history column 2 second", 7, 0xb14baa3220dfc5beull},
        {"history column 3 first", 7, 0x90b696035fd2a1f8ull},
        {"history column 3 second", 7, 0x9e3baceb5bc36524ull},
        {"history column 4 first", 7, 0xe3ac7cc97d3567e4ull},
        {"history column 4 second", 7, 0xf0d9a34078affedaull},
        {"history column 5 first", 7, 0x37f93ca6b1a98638ull},
        {"history column 5 second", 7, 0x56c46f57ba033e1aull},
        {"history column 6 first", 7, 0x5b527bf98d0b4250ull},
        {"history column 6 second", 7, 0x1461d947c00815aeull},
        {"history column 7 first", 7, 0x6762d21807aa2d5aull},
        {"history column 7 second", 7, 0x975ba6f5e9be75a4ull},
        {"opened on order 1", 7, 0x67385cc75dc24508ull},
        {"opened on order 2", 7, 0x5ab835cec4f9e0b2ull},
    });
    // path, date, time, open path, title, count, code, page
    Exec("INSERT INTO logTable (path, lastDate, lastTime, openPath, title, count, charSelect, pageNumber, "
         "buffPosition) VALUES "
         "('/w/noon.txt', 20261201, 120000, '/w/noon.txt', '昼', 2, 932, 12, 0), "
         "('/w/morning.txt', 20261201, 80000, '/w/morning.txt', '朝', 2, 65001, 1200, 0), "
         "('/w/night.txt', 20261201, 220000, 'https://example.invalid/n.html', '夜', 1000, 0, 9, 0), "
         "('/w/before.txt', 20261130, 235959, '/w/before.txt', 'Alpha', 999, 1200, 100, 0), "
         "('/w/year.txt', 20251231, 90503, '/w/year.txt', 'alpha', 5, 51932, 0, 0), "
         "('/w/next.txt', 20261202, 500, '/w/next.txt', '翌日', 2, 949, 1000000, 0), "
         "('/w/same.txt', 20261201, 80000, '/w/same.txt', '同時刻', 1, 1252, 3, 0)");
    // The stored numbers vary in length, such as counts of 5, 999 and 1000 or pages of 9, 100 and
    // 1200, so sorting them as text would give another order than sorting by value. The times
    // 80000 and 120000 differ in the same way.
    for (int16_t start : {0, 1, 2}) {
        // The order is part of the request, so it has to be set before the dialog opens.
        request_.order = start;
        // The driver must be in place before the dialog is shown. It holds references to the loop
        // variable and to the pinned table, so it may run only within this pass; the next pass
        // replaces it and the fixture's TearDown clears it.
        ui::SetModalDriver([&](ui::WindowHandle d) {
            // Each opening makes a new dialog, so the list handle is fetched again and not kept
            // between passes.
            const ui::WindowHandle list = ui::GetDlgItem(d, kHistoryList);
            pinned.Check("opened on order " + std::to_string(start), Listing(list, kHistoryColumns));
            // Buttons and column sorts are tried on the first opening alone; the other two check
            // just the order the dialog opens with.
            if (start == 0) {
                // The newest button comes last, which returns the list to its opening order before
                // the column sorts start.
                for (int32_t button : {kHistoryOldest, kHistoryMostUsed, kHistoryNewest}) {
                    ui::UserClick(ui::GetDlgItem(d, button));
                    pinned.Check("button " + std::to_string(button), Listing(list, kHistoryColumns));
                }
                CheckColumnSorts(pinned, "history", list, kHistoryColumns);
            }
            // Cancel ends the modal dialog; without it the call below wouldn't return.
            ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
        });
        ShowAccessHistoryDialog(main_, request_, result_);
    }
}

} // namespace
