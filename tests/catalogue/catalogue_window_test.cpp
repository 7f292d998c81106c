// The catalogue's main window, headless at 96 dpi, over a small catalogue of our own: its controls and
// bands, scrolling, the mouse, the X buttons, closing while busy or while a dialog runs, the menus and the
// commands, the navigation history and the dialogs driven by their control messages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../settings/support/zip_maker.h"
#include "../support/local_http_server.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_key_bindings.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_main.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_registry.h"
#include "databases/access_history.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"
#include "resources/catalogue_resources.h"
#include "settings/instance_map.h"
#include "settings/program_launch.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

void Pump() {
    ui::Message m;
    for (int round = 0; round < 3; ++round)
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
}

std::vector<Work> Works(int authors, int worksEach) {
    static const char* const kKana[] = {"やまだ", "やまかわ", "かわかみ", "もり", "あおき", "いしだ"};
    std::vector<Work> works;
    int product = 1;
    for (int a = 1; a <= authors; ++a)
        for (int i = 0; i < worksEach; ++i) {
            Work w;
            w.productId = product++;
            w.authorId = a;
            w.surname = "作家" + std::to_string(a);
            w.surnameSort = kKana[(a - 1) % 6];
            w.surnameKana = kKana[(a - 1) % 6];
            w.title = "作品" + std::to_string(w.productId);
            w.titleSort = "さくひん" + std::to_string(w.productId);
            w.category = a % 2 ? "NDC 913" : "NDC K916";
            works.push_back(w);
        }
    return works;
}

struct Window {
    ProgramFolder folder;
    CatalogueDialogSlots slots{};
    ui::WindowHandle w = 0;

    explicit Window(const std::vector<Work>& works, int mode = 895,
                    const std::string& ini = "[Index]\r\nWindowMax=1\r\n",
                    const std::function<void(const fs::path&)>& prepare = {}) {
        folder.WriteIni(ini);
        if (prepare) prepare(folder.Path());
        {
            auto data = cattest::MakeWindowData(folder, mode);
            EXPECT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(works)), 0);
        }
        // An archive in place: the first size opens the catalogue without downloading.
        std::ofstream(folder.Path() / "Index" / "AozoraIndex.zip") << "zip";
        Start(mode);
    }
    // Without pump, no loop runs after the start (as while a first start downloads).
    void Start(int mode, bool pump = true) {
        SetCatalogueDeviceDpiForTests(96);
        platform::SetCommandLineArgs(
            std::vector<std::string>{platform::Utf16ToUtf8(folder.Program()), "-" + std::to_string(mode)});
        ResetCatalogueCommandTable();
        w = StartCatalogueWindow(slots);
        if (pump) Pump();
    }
    ~Window() {
        if (w && ui::IsWindow(w)) ui::SendMessage(w, ui::WM_CLOSE, 0, 4);
        Pump();
        platform::ClearRecordedMessageBoxes();
    }
    CatalogueWindow& C() { return *CurrentCatalogueWindow(); }
    CatalogueListModel& M() { return C().data->model; }
    ui::Rect Client() {
        ui::Rect r{};
        ui::GetClientRect(w, &r);
        return r;
    }
    ui::Rect ChildRect(int32_t id) {
        ui::Rect r{};
        ui::GetWindowRect(ui::GetDlgItem(w, id), &r);
        ui::Rect top{};
        ui::GetWindowRect(w, &top);
        platform::Point p{r.left, r.top};
        ui::ScreenToClient(w, &p);
        return {p.x, p.y, p.x + r.Width(), p.y + r.Height()};
    }
    void Command(uint32_t id) {
        ui::SendMessage(w, ui::WM_COMMAND, id, 0);
        Pump();
    }
    int Rows() {
        int n = 0;
        for (CatalogueRow* r = M().firstRow; r; r = r->next)
            ++n;
        return n;
    }
    std::vector<int32_t> Authors() {
        std::vector<int32_t> ids;
        for (CatalogueRow* r = M().firstRow; r; r = r->next)
            if (r->authorRow) ids.push_back(r->authorId);
        return ids;
    }
};

TEST(CatalogueWindow, ControlsAndBandsAtNinetySixDpi) {
    Window win(Works(3, 2));
    ASSERT_NE(win.w, 0u);
    EXPECT_EQ(ui::GetWindowText(win.w), u"インデックス - 青空ヴェンダロア");
    const ui::Rect c = win.Client();
    const int32_t lefts[6] = {6, 80, 153, 226, 300, 373};
    const int32_t ids[6] = {100, 101, 102, 103, 104, 106};
    for (int i = 0; i < 6; ++i) {
        const ui::Rect r = win.ChildRect(ids[i]);
        EXPECT_EQ(r.left, c.left + lefts[i]) << ids[i];
        EXPECT_EQ(r.top, c.bottom - 28) << ids[i];
        EXPECT_EQ(r.Width(), 66) << ids[i];
        EXPECT_EQ(r.Height(), 23) << ids[i];
    }
    EXPECT_EQ(ui::GetDlgItem(win.w, 105), 0u); // the bookshelf's button
    EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(win.w, 104)), u"Download");
    const ui::Rect combo = win.ChildRect(107);
    EXPECT_EQ(combo.left, c.left + 446);
    EXPECT_EQ(combo.Width(), 280);
    EXPECT_EQ(combo.Height(), 53);
    // The footer band under the horizontal bar (while it shows) is 31 pixels high.
    EXPECT_EQ(win.M().bottomInset - (win.M().hScrollVisible ? win.M().hScrollHeight : 0), 31);
    EXPECT_TRUE(win.M().filled);
    EXPECT_EQ(win.Rows(), 6);
    // The index window's delete row stays off.
    EXPECT_EQ(CatalogueCommandKeyTable()[size_t(FindCatalogueCommandRow(105))].enabled, 0);
}

TEST(CatalogueWindow, TheBookshelfWindowHasItsTitleAndDeleteButton) {
    Window win(Works(2, 1), 896, "[Bookshelf]\r\nWindowMax=1\r\n");
    ASSERT_NE(win.w, 0u);
    EXPECT_EQ(ui::GetWindowText(win.w), u"本棚 - 青空ヴェンダロア");
    EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(win.w, 105)), u"削除");
    EXPECT_EQ(ui::GetDlgItem(win.w, 104), 0u);
    EXPECT_EQ(win.Rows(), 0); // nothing downloaded
}

// 削除 of a single checked work with the category dialog open: the tree shows the shelf's counts after
// it, as after deleting several.
TEST(CatalogueWindow, DeletingOneWorkRecountsTheOpenCategoryTree) {
    Window win(Works(2, 1), 896, "[Bookshelf]\r\nWindowMax=1\r\n");
    const std::u16string db = win.C().data->context.catalogueDatabasePath;
    const std::string download = platform::Utf16ToUtf8(win.C().data->context.downloadFolder);
    fs::create_directories(download + "作家1");
    fs::create_directories(download + "作家2");
    std::ofstream(download + "作家1/one.zip") << "a work";
    std::ofstream(download + "作家2/two.zip") << "a work";
    cattest::Sqlite(db, "CREATE TABLE IF NOT EXISTS bookTable (productId INTEGER PRIMARY KEY, filePath TEXT, "
                        "txtUpdDate2 TEXT); INSERT INTO bookTable VALUES (1, '" +
                            download + "作家1/one.zip', 'd'), (2, '" + download + "作家2/two.zip', 'd');");
    ui::SendMessage(win.w, ui::WM_CLOSE, 0, 0);
    Pump();
    ASSERT_FALSE(ui::IsWindow(win.w));
    win.Start(896);
    ASSERT_TRUE(win.M().filled);
    win.Command(resources::kCatCategoryCommand);
    const ui::WindowHandle tree = ui::GetDlgItem(win.C().category.dialog, resources::kCategoryTree);
    ASSERT_NE(tree, 0u);
    // 一般書 holds the first work (913), 児童書 the second (K916).
    auto classes = [&] {
        std::vector<std::u16string> texts;
        for (const ui::TreeNode& root : ui::TreeViewNodes(tree))
            for (const ui::TreeNode& c : root.children)
                texts.push_back(root.text + u"/" + c.text);
        return texts;
    };
    ASSERT_EQ(classes(), (std::vector<std::u16string>{u"一般書/9 文学(1)", u"児童書/9 文学(1)"}));
    int works = 0;
    for (CatalogueRow* r = win.M().firstRow; r; r = r->next)
        if (r->productId == 1u) {
            r->workChecked = 1;
            ++works;
        }
    ASSERT_EQ(works, 1);
    platform::SetMessageBoxReply(platform::kIdOk);
    win.Command(105);
    platform::SetMessageBoxReply(0);
    EXPECT_FALSE(fs::exists(download + "作家1/one.zip"));
    EXPECT_EQ(cattest::Sqlite(db, "SELECT productId FROM bookTable"), "2\n");
    EXPECT_EQ(classes(), (std::vector<std::u16string>{u"児童書/9 文学(1)"}));
}

TEST(CatalogueWindow, WheelAndRightButtonScrollByLineAndPage) {
    Window win(Works(120, 1));
    ui::SendMessage(win.w, ui::WM_PAINT, 0, 0);
    CatalogueWindow& c = win.C();
    const int32_t line = win.M().lineHeight;
    ASSERT_GT(line, 0);
    ASSERT_GT(c.vMax, 2 * c.vPage); // the rows overflow the window twice
    // Three notches in one message: one line.
    ui::SendMessage(win.w, ui::WM_MOUSEWHEEL, ui::MakeWParam(0, uint16_t(-360)), 0);
    EXPECT_EQ(c.scroll[1], line);
    ui::SendMessage(win.w, ui::WM_MOUSEWHEEL, ui::MakeWParam(0, uint16_t(-360)), 0);
    EXPECT_EQ(c.scroll[1], 2 * line);
    ui::SendMessage(win.w, ui::WM_MOUSEWHEEL, ui::MakeWParam(0, 120), 0);
    EXPECT_EQ(c.scroll[1], line);
    // A right click anywhere pages up (here to the top).
    ui::SendMessage(win.w, ui::WM_RBUTTONDOWN, 0, ui::MakeLParam(300, 200));
    EXPECT_EQ(c.scroll[1], 0);
    win.Command(40348); // to the end
    EXPECT_EQ(c.scroll[1], c.vMax - c.vPage + 1);
    ui::SendMessage(win.w, ui::WM_RBUTTONDOWN, 0, ui::MakeLParam(5, 5));
    const int32_t rows = c.vPage;
    EXPECT_EQ(c.scroll[1], c.vMax - c.vPage + 1 - (rows - rows % line));
    EXPECT_GT(c.scroll[1], 0);
}

TEST(CatalogueWindow, RowsThatAllFitHideTheVerticalBar) {
    Window win(Works(2, 1));
    ui::SendMessage(win.w, ui::WM_PAINT, 0, 0);
    CatalogueWindow& c = win.C();
    EXPECT_FALSE(win.M().vScrollVisible);
    EXPECT_EQ(c.vPage, c.vMax + 1);
    ui::ScrollInfo info;
    info.mask = ui::SIF_ALL;
    ui::GetScrollInfo(c.vBar, ui::SB_CTL, &info);
    EXPECT_EQ(int32_t(info.page), info.max + 1);
    ui::SendMessage(win.w, ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
    EXPECT_EQ(c.scroll[1], 0);
}

// With no stored place on the screen, the category dialog opens at the window's top right under the
// header, its right edge at the list's vertical bar while that shows, else at the window's edge; a stored
// place on the screen is kept.
TEST(CatalogueWindow, TheCategoryDialogsDefaultPlaceKeepsClearOfTheVerticalBar) {
    struct Case {
        int authors;
        bool bar;
        const char* stored; // CategoryDlgPosX, CategoryDlgPosY lines; empty for none
        int32_t storedX, storedY;
    };
    const Case cases[] = {
        {2, false, "", 0, 0},
        {120, true, "", 0, 0},
        {120, true, "CategoryDlgPosX=-5\r\nCategoryDlgPosY=40\r\n", 0, 0}, // off the screen: default
        {120, true, "CategoryDlgPosX=100\r\nCategoryDlgPosY=200\r\n", 100, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.authors) + " " + k.stored);
        Window win(Works(k.authors, 1), 895, std::string("[Index]\r\nWindowMax=1\r\n") + k.stored);
        CatalogueWindow& c = win.C();
        ASSERT_EQ(bool(win.M().vScrollVisible), k.bar);
        ASSERT_NE(c.category.dialog, 0u);
        ui::Rect dialog{}, window{}, bar{};
        ui::GetWindowRect(c.category.dialog, &dialog);
        ui::GetWindowRect(win.w, &window);
        ui::GetWindowRect(c.vBar, &bar);
        if (k.storedX || k.storedY) {
            EXPECT_EQ(dialog.left, k.storedX);
            EXPECT_EQ(dialog.top, k.storedY);
            continue;
        }
        // Maximised, the window fills the work area and the bar stands at its right edge.
        ASSERT_EQ(window.right, ui::GetWorkArea().right);
        EXPECT_EQ(dialog.right, k.bar ? bar.left : window.right);
        EXPECT_EQ(dialog.top, window.top + ui::GetSystemMetrics(ui::SM_CYCAPTION) +
                                  ui::GetSystemMetrics(ui::SM_CYMENU) + win.M().headerHeight);
    }
}

TEST(CatalogueWindow, XButtonOneGoesBackWithTheDefaultKeys) {
    Window win(Works(6, 1));
    CatalogueWindow& c = win.C();
    const size_t before = c.navigation.history.entries.size();
    c.data->query.queryString = u"やま";
    ui::SendMessage(win.w, kRunNarrowingQueryMessage, 0, 0);
    ASSERT_EQ(c.navigation.history.entries.size(), before + 1);
    EXPECT_EQ(win.Authors().size(), 2u);
    ui::SendMessage(win.w, ui::WM_XBUTTONDOWN, ui::MakeWParam(0, ui::XBUTTON1), 0);
    Pump();
    EXPECT_EQ(c.navigation.history.current, int(before) - 1);
    EXPECT_EQ(win.Authors().size(), 6u);
    // X button 2 goes forward again.
    ui::SendMessage(win.w, ui::WM_XBUTTONDOWN, ui::MakeWParam(0, ui::XBUTTON2), 0);
    Pump();
    EXPECT_EQ(win.Authors().size(), 2u);
}

TEST(CatalogueWindow, ASecondIndexWindowIsRefusedAndTheFirstKeepsItsCell) {
    Window first(Works(2, 1));
    ASSERT_NE(first.w, 0u);
    CatalogueContext& ctx = first.C().data->context;
    ReadWindowRegistry(ctx);
    EXPECT_EQ(ctx.indexWindow, first.w);
    // A second index window (one window per process here: its registration as a second start makes it).
    CatalogueContext other;
    InitCatalogueContext(other, first.folder.CommandLine(895));
    EXPECT_EQ(RegisterCatalogueWindow(other, first.w + 1), first.w);
    UnregisterCatalogueWindow(other, first.w + 1); // its close leaves the first one's cell alone
    ReadWindowRegistry(ctx);
    EXPECT_EQ(ctx.indexWindow, first.w);
}

// A window started after an earlier one of the process closed, whose quit no loop took, still gets its
// timers through the pump of its long operations (the first start's download runs in that pump).
TEST(CatalogueWindow, AWindowAfterAnEarlierOneGetsItsTimersInTheOperationsPump) {
    Window win(Works(2, 1));
    ui::SendMessage(win.w, ui::WM_CLOSE, 0, 4);
    ASSERT_FALSE(ui::IsWindow(win.w));
    win.Start(895, false);
    ASSERT_TRUE(ui::IsWindow(win.w));
    static bool fired;
    fired = false;
    ui::WindowClass cls;
    cls.name = u"REKTA_CATALOGUE_TEST_TICKS";
    cls.proc = [](ui::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        fired = fired || msg == ui::WM_TIMER;
        return ui::DefWindowProc(w, msg, wParam, lParam);
    };
    ui::RegisterClass(cls);
    const ui::WindowHandle ticks = ui::CreateWindowEx(0, cls.name, u"", 0, 0, 0, 10, 10, 0, 0, nullptr);
    ASSERT_NE(ui::SetTimer(ticks, 1, 10), 0u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fired && std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        win.C().data->progress.pumpMessages();
    }
    EXPECT_TRUE(fired);
    ui::DestroyWindow(ticks);
}

TEST(CatalogueWindow, CloseWhileBusyWaitsForTheOperation) {
    Window win(Works(2, 1));
    CatalogueContext& ctx = win.C().data->context;
    ctx.busy = 1;
    ui::SendMessage(win.w, ui::WM_CLOSE, 0, 0);
    EXPECT_TRUE(ui::IsWindow(win.w));
    EXPECT_TRUE(ctx.closeRequested);
    EndCatalogueOperation(win.C());
    Pump();
    EXPECT_FALSE(ui::IsWindow(win.w));
}

// A close that comes while the update builds the index stops the build (the old index stays), then the
// window closes.
TEST(CatalogueWindow, ClosingWhileTheIndexIsBuiltStopsTheBuildThenCloses) {
    test_support::LocalHttpServer server;
    ASSERT_TRUE(server.Running());
    Window win(Works(2, 1), 895,
               "[Setting]\r\nIndexServer=" + server.Url("/files") +
                   "\r\nVendaloreDownload=0\r\n[Index]\r\nWindowMax=1\r\n");
    const fs::path zip = win.folder.Path() / "served.zip";
    ASSERT_TRUE(testzip::MakeZip(
        zip.string(), {{"list_person_all_extended_utf8.csv", cattest::CatalogueCsv(Works(300, 5))}}));
    std::ifstream in(zip, std::ios::binary);
    server.Put("index_pages/list_person_all_extended_utf8.zip",
               std::string(std::istreambuf_iterator<char>(in), {}));
    CatalogueWindow& c = win.C();
    const std::u16string db = c.data->context.catalogueDatabasePath;
    const ui::WindowHandle w = win.w;
    bool asked = false;
    c.data->progress.pumpMessages = [&] {
        if (!asked) ui::PostMessage(w, ui::WM_CLOSE, 0, 0);
        asked = true;
        Pump();
    };
    win.Command(47001);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(ui::IsWindow(w));
    EXPECT_EQ(cattest::Sqlite(db, "SELECT count(*) FROM indexTable"), "2\n");
}

TEST(CatalogueWindow, AnExitWhileTheSettingsDialogIsOpenCancelsItAndCloses) {
    Window win(Works(2, 1));
    bool sawDialog = false;
    ui::SetModalDriver([&](ui::WindowHandle dialog) {
        sawDialog = true;
        ui::SendMessage(win.w, ui::WM_CLOSE, 0, 4); // the other window's exit
        Pump();
        (void)dialog;
    });
    ui::SendMessage(win.w, ui::WM_COMMAND, 47005, 0);
    ui::SetModalDriver(nullptr);
    Pump();
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(ui::IsWindow(win.w));
}

// 47015: Ctrl+F moved to 分野別検索 in dialog 1079; after OK the key file holds it, the menu texts follow at
// once and the window's accelerators open the category dialog with it. An exit while the dialog is open
// cancels it and closes.
TEST(CatalogueWindow, TheKeyAssignmentTakesEffectAtOnce) {
    // A viewer history entry, so that the recent-files menu has an item.
    Window win(Works(2, 1), 895, "[Index]\r\nWindowMax=1\r\n", [](const fs::path& dir) {
        std::ofstream(dir / "読んだ本.txt") << "本文";
        databases::HistoryStore store;
        databases::CreateHistoryStore(store);
        databases::HistoryEntry e;
        e.key = databases::MakeHistoryKey(platform::Utf8ToUtf16((dir / "読んだ本.txt").string()));
        e.title = u"読んだ本";
        e.openPath = e.key;
        EXPECT_EQ(databases::SaveHistoryEntry(
                      store, 0, platform::Utf8ToUtf16((dir / "RektaViewer.db").string()), e, false),
                  0);
        databases::DestroyHistoryStore(store);
    });
    CatalogueWindow& c = win.C();
    ASSERT_EQ(ui::GetMenuString(c.recentMenu, 44001, ui::MF_BYCOMMAND), u"&0 読んだ本\t");
    platform::SetMessageBoxReply(ui::IDOK);
    ui::SetModalDriver([&](ui::WindowHandle d) {
        const ui::WindowHandle edit = ui::GetDlgItem(d, resources::kKeysEdit);
        // Ctrl+F to 分野別検索 (row 37), Ctrl+0 to the first recent file (row 10).
        for (const auto& [row, key] : {std::pair{37, uint32_t('F')}, std::pair{10, uint32_t('0')}}) {
            ui::UserSelect(ui::GetDlgItem(d, resources::kKeysCommandList), row);
            ui::SetFocus(edit);
            ui::PostMessage(edit, ui::WM_KEYDOWN, ui::VK_CONTROL, 1);
            ui::PostMessage(edit, ui::WM_KEYDOWN, key, 1);
            ui::PostMessage(edit, ui::WM_KEYUP, key, intptr_t(0xC0000001u));
            ui::PostMessage(edit, ui::WM_KEYUP, ui::VK_CONTROL, intptr_t(0xC0000001u));
            Pump();
            ui::UserClick(ui::GetDlgItem(d, resources::kKeysAdd));
        }
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    win.Command(47015);
    ui::SetModalDriver(nullptr);
    platform::SetMessageBoxReply(0);
    EXPECT_TRUE(fs::exists(win.folder.Path() / "青空ヴェンダロア.kyb"));
    // A row without keys keeps the tab; the first key of a row is its menu text.
    EXPECT_EQ(ui::GetMenuString(c.searchMenu, 47003, ui::MF_BYCOMMAND), u"絞り込み検索(&F)…\t");
    EXPECT_EQ(ui::GetMenuString(c.searchMenu, 47016, ui::MF_BYCOMMAND), u"分野別検索(&C)…\tCtrl+F");
    EXPECT_EQ(ui::GetMenuString(c.recentMenu, 44001, ui::MF_BYCOMMAND), u"&0 読んだ本\tCtrl+0");
    ASSERT_FALSE(ui::IsWindowVisible(c.category.dialog));
    ui::PostMessage(win.w, ui::WM_KEYDOWN, ui::VK_CONTROL, 1);
    ui::PostMessage(win.w, ui::WM_KEYDOWN, 'F', 1);
    ui::Message m;
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
        if (!ui::TranslateAccelerator(win.w, CatalogueAcceleratorTable(), &m)) ui::DispatchMessage(&m);
    ui::PostMessage(win.w, ui::WM_KEYUP, 'F', intptr_t(0xC0000001u));
    ui::PostMessage(win.w, ui::WM_KEYUP, ui::VK_CONTROL, intptr_t(0xC0000001u));
    Pump();
    EXPECT_TRUE(ui::IsWindowVisible(c.category.dialog));
    ui::ShowWindow(c.category.dialog, ui::SW_HIDE);

    bool sawDialog = false;
    ui::SetModalDriver([&](ui::WindowHandle) {
        sawDialog = true;
        ui::SendMessage(win.w, ui::WM_CLOSE, 0, 4);
        Pump();
    });
    win.Command(47015);
    ui::SetModalDriver(nullptr);
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(ui::IsWindow(win.w));
    ResetCatalogueCommandTable();
    BuildCatalogueAccelerators();
}

TEST(CatalogueWindow, TheWindowMenuAndTheRecentFiles) {
    Window win(Works(2, 1));
    CatalogueWindow& c = win.C();
    ASSERT_NE(c.windowMenu, 0u);
    // No viewer registered: four items, no separator.
    EXPECT_EQ(ui::GetMenuItemCount(c.windowMenu), 4);
    EXPECT_EQ(ui::GetMenuState(c.windowMenu, 41201, ui::MF_BYCOMMAND) & ui::MF_CHECKED, ui::MF_CHECKED);
    EXPECT_EQ(ui::GetMenuState(c.windowMenu, 41202, ui::MF_BYCOMMAND) & ui::MF_CHECKED, 0);
    // A viewer without a title.
    c.data->context.windowCount = 1;
    c.data->context.windowList[0] = {};
    RebuildCatalogueWindowMenu(c);
    EXPECT_EQ(ui::GetMenuItemCount(c.windowMenu), 6);
    EXPECT_EQ(ui::GetMenuString(c.windowMenu, 41001, ui::MF_BYCOMMAND), u"(空白)");
    // An empty access history: one grayed "（なし）".
    ASSERT_EQ(ui::GetMenuItemCount(c.recentMenu), 1);
    EXPECT_EQ(ui::GetMenuString(c.recentMenu, 44001, ui::MF_BYCOMMAND), u"（なし）");
    EXPECT_NE(ui::GetMenuState(c.recentMenu, 44001, ui::MF_BYCOMMAND) & ui::MF_GRAYED, 0);
    // Key texts of the menus.
    EXPECT_EQ(ui::GetMenuString(c.searchMenu, 47003, ui::MF_BYCOMMAND), u"絞り込み検索(&F)…\tCtrl+F");
    EXPECT_EQ(ui::GetMenuString(c.fileMenu, 40089, ui::MF_BYCOMMAND), u"終了(&X)\tCtrl+Q");
    EXPECT_EQ(ui::GetMenuString(c.searchMenu, 47022, ui::MF_BYCOMMAND), u"戻る(&X)\tTiltWheelL");
}

TEST(CatalogueWindow, TheStyleBoxFollowsTheStyleFiles) {
    struct Case {
        std::vector<std::string> files;
        std::string styleName;
        std::u16string expected;
    };
    const Case cases[] = {
        {{}, "横書き", u""},
        {{"縦書き.syl"}, "ない名前", u"縦書き"},
        {{"横書き.syl", "縦書き.syl"}, "ない名前", u"横書き"},
        {{"横書き.syl", "縦書き.syl"}, "縦書き", u"縦書き"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.styleName);
        Window win(Works(1, 1), 895,
                   "[Setting]\r\nStyleName=" + k.styleName + "\r\n[Index]\r\nWindowMax=1\r\n",
                   [&](const fs::path& dir) {
                       fs::create_directories(dir / "Style");
                       for (const std::string& f : k.files)
                           std::ofstream(dir / "Style" / f) << "x";
                   });
        EXPECT_EQ(win.C().data->context.settings.styleName, k.expected);
        const intptr_t count = ui::SendMessage(win.C().styleBox, ui::CB_GETCOUNT, 0, 0);
        EXPECT_EQ(count, intptr_t(k.files.size()));
    }
}

TEST(CatalogueWindow, IndexAndBookshelfCommandsOfTheWindowItselfDoNothing) {
    Window win(Works(1, 1));
    const platform::WindowHandle before = win.w;
    win.Command(41201); // in the index window
    EXPECT_TRUE(ui::IsWindow(before));
    EXPECT_EQ(settings::ReapStartedPrograms(), 0);
}

TEST(CatalogueWindow, TheExitLeavesBothCellsEmpty) {
    Window win(Works(1, 1));
    CatalogueContext& ctx = win.C().data->context;
    win.Command(40089);
    EXPECT_FALSE(ui::IsWindow(win.w));
    CatalogueContext probe;
    InitCatalogueContext(probe, win.folder.CommandLine(895));
    ReadWindowRegistry(probe);
    EXPECT_EQ(probe.indexWindow, 0u);
    EXPECT_EQ(probe.bookshelfWindow, 0u);
    (void)ctx;
}

// A key of the table pressed in a modeless dialog is the window's command: Ctrl+Q in the narrowing
// dialog's edit box ends the program, while Q alone is typed into the box.
TEST(CatalogueWindow, CtrlQInTheNarrowingDialogEndsTheProgram) {
    Window win(Works(2, 1));
    win.Command(47003);
    const ui::WindowHandle dialog = win.C().narrowing.dialog;
    ASSERT_TRUE(ui::IsWindowVisible(dialog));
    const ui::WindowHandle edit = ui::GetDlgItem(dialog, resources::kNarrowEdit);
    const auto press = [&](bool ctrl, uint32_t key) {
        ui::SetFocus(edit);
        if (ctrl) ui::PostMessage(edit, ui::WM_KEYDOWN, ui::VK_CONTROL, 1);
        ui::PostMessage(edit, ui::WM_KEYDOWN, key, 1);
        ui::PostMessage(edit, ui::WM_KEYUP, key, intptr_t(0xC0000001u));
        if (ctrl) ui::PostMessage(edit, ui::WM_KEYUP, ui::VK_CONTROL, intptr_t(0xC0000001u));
        Pump();
    };
    press(false, 'Q');
    ASSERT_TRUE(ui::IsWindow(win.w)) << "Q alone stays the box's";
    press(true, 'Q');
    EXPECT_FALSE(ui::IsWindow(win.w)) << "Ctrl+Q from the narrowing dialog";
}

TEST(CatalogueWindow, TheUpdateGraysItsCommandsAndTheFinishRestoresThem) {
    Window win(Works(1, 1));
    CatalogueWindow& c = win.C();
    DisableCatalogueCommandsForUpdate(c);
    for (uint32_t id : {47001u, 47003u, 47016u, 47005u})
        EXPECT_NE(ui::GetMenuState(c.menuBar, id, ui::MF_BYCOMMAND) & ui::MF_GRAYED, 0) << id;
    // The buttons do nothing meanwhile; the window menu and help stay usable.
    CatalogueRow* first = win.M().firstRow;
    ASSERT_NE(first, nullptr);
    win.Command(102);
    EXPECT_FALSE(first->authorChecked);
    EXPECT_EQ(ui::GetMenuState(c.windowMenu, 41203, ui::MF_BYCOMMAND) & ui::MF_GRAYED, 0);
    ui::SendMessage(win.w, kUpdateFinishedMessage, 0, 0);
    for (uint32_t id : {47001u, 47003u, 47016u, 47005u})
        EXPECT_EQ(ui::GetMenuState(c.menuBar, id, ui::MF_BYCOMMAND) & ui::MF_GRAYED, 0) << id;
    EXPECT_EQ(CatalogueCommandKeyTable()[size_t(FindCatalogueCommandRow(105))].enabled, 0);
    EXPECT_EQ(CatalogueCommandKeyTable()[size_t(FindCatalogueCommandRow(104))].enabled, 1);
    win.Command(102);
    EXPECT_TRUE(first->authorChecked);
}

TEST(CatalogueWindow, AfterAnUpdateTheBookshelfWindowKeepsDownloadDisabled) {
    Window win(Works(1, 1), 896, "[Bookshelf]\r\nWindowMax=1\r\n");
    DisableCatalogueCommandsForUpdate(win.C());
    ui::SendMessage(win.w, kUpdateFinishedMessage, 0, 0);
    EXPECT_EQ(CatalogueCommandKeyTable()[size_t(FindCatalogueCommandRow(104))].enabled, 0);
    EXPECT_EQ(CatalogueCommandKeyTable()[size_t(FindCatalogueCommandRow(105))].enabled, 1);
}

} // namespace
