// rekta-bench history-list DB [ROWS [FAVOURITES]]: the access-history dialog and the favourites window
// headless over large files. A missing DB is generated with ROWS history rows (default 10000) and a
// Favorite.db beside it with FAVOURITES favourites (default 1000). Prints, for the dialog and the window,
// the rows listed, the fill and the sort of one column (the dialog's "回数", the window's "タイトル").
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench.h"
#include "databases/access_history.h"
#include "databases/access_history_dialog.h"
#include "databases/favorites_store.h"
#include "databases/favorites_window.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"

namespace {

namespace ui = platform::ui;

// Lets the program's own code create both databases with their tables, closes them, and then
// inserts the rows directly through SQLite. Returns false when the history cannot be created or
// either file cannot be opened.
bool Generate(const std::filesystem::path& history, const std::filesystem::path& favorites, int rows, int favs) {
    databases::HistoryStore store;
    databases::CreateHistoryStore(store);
    const int created = databases::OpenHistoryDatabase(store, 0, platform::Utf8ToUtf16(history.string()));
    databases::CloseHistoryDatabase(store);
    databases::DestroyHistoryStore(store);
    if (created != 0) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(history.c_str(), &db) != SQLITE_OK) return false;
    // One transaction around all rows; otherwise SQLite would commit each INSERT separately, which
    // is far slower.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO logTable (path, lastDate, lastTime, openPath, title, count, charSelect, "
                       "pageNumber, buffPosition) VALUES (?, ?, ?, ?, ?, ?, 1, ?, 0)",
                       -1, &st, nullptr);
    for (int i = 0; i < rows; ++i) {
        const std::string path = "/books/shelf" + std::to_string(i % 40) + "/doc" + std::to_string(i) + ".txt";
        // SQLITE_TRANSIENT makes SQLite take its own copy, as path is a new string in each pass of
        // the loop.
        sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        // Dates in the form yyyymmdd: the month moves on every 300 rows and wraps after twelve,
        // and the day stays within 1 to 28, which every month has. Row 650 gives 20200101 + 200 +
        // 6 = 20200307.
        sqlite3_bind_int(st, 2, 20200101 + (i / 300) * 100 % 1200 + i % 28);
        sqlite3_bind_int(st, 3, (i * 37) % 240000);
        sqlite3_bind_text(st, 4, path.c_str(), -1, SQLITE_TRANSIENT);
        const std::string title = "作品 " + std::to_string(i) + "（作者" + std::to_string(i % 97) + "）";
        sqlite3_bind_text(st, 5, title.c_str(), -1, SQLITE_TRANSIENT);
        // Scatters the counts so that sorting by this column has work to do: rows 1, 2 and 3 get
        // 2919, 838 and 3757.
        sqlite3_bind_int(st, 6, (i * 7919) % 5000);
        sqlite3_bind_int(st, 7, (i * 13) % 900 + 1);
        sqlite3_step(st);
        // A statement has to be reset after a step before new values can be bound to it.
        sqlite3_reset(st);
    }
    // The statement is finalized before the connection is closed, because sqlite3_close refuses
    // while statements are still open.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    databases::FavoritesManager m;
    databases::CreateFavoritesManager(m);
    databases::OpenFavoritesDatabase(m, 0, platform::Utf8ToUtf16(favorites.string()));
    databases::EnsureDefaultFavoriteGroup(m, 0);
    databases::CloseFavoritesDatabase(m);
    databases::DestroyFavoritesManager(m);
    if (sqlite3_open(favorites.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // No column names are given, so the values must follow the order and number of the table's
    // columns. A change to that table needs a change here.
    sqlite3_prepare_v2(db,
                       "INSERT INTO favoriteTable VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, 1, 1, 100000, ?, ?)", -1, &st,
                       nullptr);
    for (int i = 0; i < favs; ++i) {
        const std::string path = "/books/fav" + std::to_string(i) + ".txt";
        sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 20260101 + i % 28);
        sqlite3_bind_int(st, 3, (i * 53) % 240000);
        sqlite3_bind_text(st, 4, path.c_str(), -1, SQLITE_TRANSIENT);
        // With 1000 favourites the step of 7 gives each title number once but out of order: 0, 7,
        // 14, and 1 at row 143. A count divisible by 7 makes titles repeat.
        const std::string title = "お気に入り " + std::to_string((i * 7) % favs);
        sqlite3_bind_text(st, 5, title.c_str(), -1, SQLITE_TRANSIENT);
        // The literal lives as long as the program, so SQLite may use it without a copy.
        sqlite3_bind_text(st, 6, "作者", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 7, i % 50);
        sqlite3_bind_int(st, 8, i % 50);
        sqlite3_bind_int(st, 9, (i * 997) % 100000);
        // Every tenth row, starting with row 0, gets -1 instead of a number.
        sqlite3_bind_int(st, 10, i % 10 ? (i * 1999) % 100000 : -1);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: rekta-bench history-list DB [ROWS [FAVOURITES]]\n");
        return 2;
    }
    const std::filesystem::path history = args[0];
    const std::filesystem::path favorites = history.parent_path() / "Favorite.db";
    // Files are generated only when the history is missing. For an existing one the row counts on
    // the command line are ignored and the Favorite.db beside it is used as it is.
    if (!std::filesystem::exists(history) &&
        !Generate(history, favorites, args.size() > 1 ? std::stoi(args[1]) : 10000,
                  args.size() > 2 ? std::stoi(args[2]) : 1000)) {
        std::fprintf(stderr, "cannot make %s\n", history.c_str());
        return 1;
    }
    resources::RegisterViewerResources();
    // A message box would wait for an answer that nobody gives here, so OK is set as the reply
    // beforehand.
    platform::SetMessageBoxReply(platform::kIdOk);

    databases::AccessHistoryRequest request;
    request.databasePath = platform::Utf8ToUtf16(history.string());
    databases::AccessHistoryResult result;
    double start = bench::NowMs(), filled = 0, sorted = 0;
    int rows = 0;
    // The dialog is modal and its call returns only when it closes, so the measuring is done in
    // this callback while it is open. It counts the rows, sorts by column 3 and clicks Cancel to
    // let the call return. Fill time runs from before the dialog is made until the callback
    // starts.
    ui::SetModalDriver([&](ui::WindowHandle d) {
        filled = bench::NowMs();
        const ui::WindowHandle list = ui::GetDlgItem(d, resources::kHistoryList);
        rows = databases::ListRowCount(list);
        ui::UserListViewColumnClick(list, 3);
        sorted = bench::NowMs();
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    databases::ShowAccessHistoryDialog(0, request, result);
    // The callback captures local variables by reference, so it is removed as soon as the dialog
    // is done.
    ui::SetModalDriver({});
    std::printf("list=access-history rows=%d ms_fill=%.1f ms_sort=%.1f\n", rows, filled - start, sorted - filled);

    auto app = std::make_unique<settings::AppSettings>();
    settings::SetText(app->favoriteDbPath, platform::Utf8ToUtf16(favorites.string()));
    app->favoriteGroups[0] = 1;
    app->dialogGeometry[16] = app->dialogGeometry[17] = databases::kUnplacedDialog;
    databases::FavoritesManager m;
    databases::CreateFavoritesManager(m);
    // The manager keeps a plain pointer, so app has to live until DestroyFavoritesManager below.
    m.appSettings = app.get();
    start = bench::NowMs();
    // Unlike the dialog, this window is not modal: the call returns with the window open, and the
    // rows can be counted and sorted right here without a callback.
    databases::ShowFavoritesWindow(m, 0, 1.0, 1.0, nullptr);
    filled = bench::NowMs();
    rows = databases::ListRowCount(m.favoriteList);
    ui::UserListViewColumnClick(m.favoriteList, 0);
    sorted = bench::NowMs();
    std::printf("list=favorites rows=%d ms_fill=%.1f ms_sort=%.1f\n", rows, filled - start, sorted - filled);
    databases::DestroyFavoritesManager(m);
    return 0;
}

bench::BenchCommand command("history-list", "DB [ROWS [FAVOURITES]]", Run);

} // namespace
