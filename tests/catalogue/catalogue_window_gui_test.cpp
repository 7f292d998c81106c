// The catalogue's windows on a display, as a user works them, against a local server that serves a small
// catalogue of our own and its works: the first start's update, the narrowing, category, new-works and
// ranking lists, back and forward, clicks on the rows, the buttons, the bookshelf window beside the
// index window, the dialogs and the commands that start other programs. Each step that shows something
// leaves a screenshot in the tests' binary folder.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "../platform/support/window_clicks.h"
#include "../settings/support/zip_maker.h"
#include "../support/desktop_input.h"
#include "../support/framed_geometry.h"
#include "../support/local_http_server.h"
#include "../support/scoped_env.h"
#include "../support/viewer_on_display.h"
#include "catalogue/catalogue_key_bindings.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_main.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_registry.h"
#include "catalogue/catalogue_writers.h"
#include "databases/access_history.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"
#include "resources/catalogue_resources.h"
#include "settings/dialog_window.h"
#include "support/catalogue_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace catalogue;
using namespace std::chrono_literals;
using cattest::Work;

// The catalogue program's message loop for a while: dialogs, then accelerators.
void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            CatalogueWindow* c = CurrentCatalogueWindow();
            DispatchCatalogueMessage(c && c->slots ? *c->slots : CatalogueDialogSlots{}, m);
        }
    }
}

// The loop until done() holds, or the limit passes; whether it held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    return cattest::PumpUntil(done, limit, PumpFor);
}

// Real key events through the X server.
bool Xdo(std::vector<std::u16string> args) {
    if (!fs::exists("/usr/bin/xdotool")) return false;
    args.insert(args.begin(), u"/usr/bin/xdotool");
    auto p = platform::StartProcess(args);
    return p && p->Wait(10000) == platform::WaitResult::kSignaled;
}

// The size of a shown window of another process with this title, as xdotool finds it.
bool OtherWindowSize(const std::string& title, int& width, int& height) {
    FILE* p = ::popen(
        ("xdotool search --onlyvisible --name '^" + title + "$' getwindowgeometry --shell 2>/dev/null")
            .c_str(),
        "r");
    if (!p) return false;
    char line[128];
    int found = 0;
    while (std::fgets(line, sizeof line, p))
        found += std::sscanf(line, "WIDTH=%d", &width) + std::sscanf(line, "HEIGHT=%d", &height);
    ::pclose(p);
    return found >= 2;
}

// A click at this place relative to the client area of another process's window with this title (a
// place above it is on its title bar, one below on the frame's lower edge).
bool ClickOtherWindow(const std::string& title, int x, int y) {
    return test_support::XdoTool("search --onlyvisible --name '^" + title + "$' mousemove --window %1 " +
                                 std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1");
}

// The title of the window that has the keyboard, as xdotool finds it.
std::string ActiveWindowName() {
    FILE* p = ::popen("xdotool getactivewindow getwindowname 2>/dev/null", "r");
    if (!p) return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    ::pclose(p);
    std::string name = read ? line : "";
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// The window's widgets are on the screen: the list area, the menu bar, a control.
bool Mapped(ui::WindowHandle w) {
    ui::gtk::GtkWin* g = ui::gtk::Of(w);
    if (!g) return false;
    for (GtkWidget* widget : {g->toplevel, g->widget, g->area, g->menuBar})
        if (widget && !gtk_widget_get_mapped(widget)) return false;
    return g->toplevel || g->widget;
}

bool Shot(const std::string& name) {
    return test_support::ScreenshotNamed(name);
}

std::string Today(int daysBack) {
    const std::time_t t = std::time(nullptr) - std::time_t(daysBack) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    return b;
}

// 1200 works of 25 authors (enough text that the build shows its bar), readings from a short list,
// half of them of class 913, the others of the children's 916; two of them are new.
std::vector<Work> Library(const test_support::LocalHttpServer& server) {
    static const char* const kSurnames[] = {"山田", "山川", "川上", "森", "青木"};
    static const char* const kKana[] = {"やまだ", "やまかわ", "かわかみ", "もり", "あおき"};
    static const char* const kGiven[] = {"一郎", "花子", "太郎", "次郎", "桜"};
    static const char* const kGivenKana[] = {"いちろう", "はなこ", "たろう", "じろう", "さくら"};
    std::vector<Work> works;
    for (int i = 0; i < 1200; ++i) {
        const int a = i % 25;
        Work w;
        w.productId = 10000 + i;
        w.authorId = 100 + a;
        w.surname = kSurnames[a % 5];
        w.surnameKana = w.surnameSort = kKana[a % 5];
        w.given = kGiven[a / 5];
        w.givenKana = w.givenSort = kGivenKana[a / 5];
        w.title = "作品" + std::to_string(i);
        w.titleKana = "さくひん" + std::to_string(i);
        w.titleSort = w.titleKana;
        w.category = i % 2 ? "NDC 913" : "NDC K916";
        w.published = i < 2 ? Today(3) : "2001-01-01";
        w.zipUrl = server.Url("/files/cards/" + std::to_string(w.productId) + "_ruby.zip");
        works.push_back(w);
    }
    return works;
}

class CatalogueWindowGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (test_support::Headless()) GTEST_SKIP();
        if (!wm_.Start()) GTEST_SKIP() << "no openbox or xdotool";
        ASSERT_TRUE(server_.Running());
        fs::create_directories(folder_.Path() / "runtime");
        runtime_.emplace("XDG_RUNTIME_DIR", (folder_.Path() / "runtime").string());
        viewerOut_.emplace("REKTA_FAKE_VIEWER_OUT", (folder_.Path() / "viewer.args").string());
        // The programs the window starts: the viewer and the search program are scripts that note their
        // arguments and end.
        for (const char* name : {"RektaViewer", "kibGrep"}) {
            const fs::path script = folder_.Path() / name;
            std::ofstream(script)
                << "#!/bin/sh\nout=\"$REKTA_FAKE_VIEWER_OUT\"\nprintf '[%s]' \"$0\" \"$@\" > \"$out\"\n";
            fs::permissions(script, fs::perms::owner_all);
        }
        fs::create_symlink(fs::path(REKTA_BIN_DIR) / "青空ヴェンダロア", folder_.Path() / "青空ヴェンダロア");
        works_ = Library(server_);
        for (const Work& w : works_) {
            const fs::path zip = folder_.Path() / "made.zip";
            testzip::MakeZip(zip.string(), {{"work.txt", "本文 " + std::to_string(w.productId)}});
            std::ifstream in(zip, std::ios::binary);
            server_.Put("cards/" + std::to_string(w.productId) + "_ruby.zip",
                        std::string(std::istreambuf_iterator<char>(in), {}));
        }
        const fs::path csv = folder_.Path() / "list.csv";
        std::ofstream(csv, std::ios::binary) << cattest::CatalogueCsv(works_);
        const fs::path archive = folder_.Path() / "index.zip";
        std::ifstream in(csv, std::ios::binary);
        testzip::MakeZip(archive.string(), {{"list_person_all_extended_utf8.csv",
                                             std::string(std::istreambuf_iterator<char>(in), {})}});
        std::ifstream a(archive, std::ios::binary);
        server_.Put("index_pages/list_person_all_extended_utf8.zip",
                    std::string(std::istreambuf_iterator<char>(a), {}));
        folder_.WriteIni("[Setting]\r\nIndexServer=" + server_.Url("/files") +
                         "\r\nVendaloreDownload=0\r\n[Index]\r\nWindowMax=0\r\nWindowPositionX=0\r\n"
                         "WindowPositionY=0\r\nWindowSizeX=1150\r\nWindowSizeY=760\r\nNavigationBar=0\r\n"
                         "[Bookshelf]\r\nWindowMax=0\r\nWindowPositionX=120\r\nWindowPositionY=220\r\n"
                         "WindowSizeX=1100\r\nWindowSizeY=700\r\n");
        ui::WindowClass cls;
        cls.name = u"REKTA_CATALOGUE_GUI_STEPS";
        cls.proc = test_support::StepTimer::Proc;
        ui::RegisterClass(cls);
        stepWindow_ = ui::CreateWindowEx(0, cls.name, u"", 0, 0, 0, 10, 10, 0, 0, nullptr);
        // Message boxes are recorded and answered with their first button, so no box waits for a hand.
        platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        if (test_support::Headless()) return;
        test_support::StepTimer::step = nullptr;
        if (window_ && ui::IsWindow(window_)) ui::SendMessage(window_, ui::WM_CLOSE, 0, 0);
        PumpUntil([&] { return !window_ || !ui::IsWindow(window_); }, 10s);
        ui::DestroyWindow(stepWindow_);
        ReapStartedPrograms();
    }
    void Start(std::function<bool()> whileStarting = {}, const char* mode = "-895") {
        platform::SetCommandLineArgs(
            std::vector<std::string>{platform::Utf16ToUtf8(folder_.Program()), mode});
        ResetCatalogueCommandTable();
        if (whileStarting) {
            test_support::StepTimer::step = std::move(whileStarting);
            ui::SetTimer(stepWindow_, 1, 100);
        }
        window_ = StartCatalogueWindow(slots_);
        ASSERT_NE(window_, 0u);
        // Until the list is filled and the window placed with the keyboard, or the window closed.
        EXPECT_TRUE(PumpUntil(
            [&] {
                CatalogueWindow* c = CurrentCatalogueWindow();
                return !ui::IsWindow(window_) ||
                       (c && c->data->model.filled && !c->data->context.busy && !c->data->context.sizing &&
                        Mapped(window_) && Mapped(ui::GetDlgItem(window_, kWorksButton)) &&
                        ui::GetForegroundWindow() == window_ &&
                        ActiveWindowName() == platform::Utf16ToUtf8(ui::GetWindowText(window_)));
            },
            90s));
    }
    CatalogueWindow& C() { return *CurrentCatalogueWindow(); }
    CatalogueListModel& M() { return C().data->model; }
    // The item of the window's menu bar at this path, chosen with the pointer; then the window runs until
    // done() holds.
    void Menu(std::initializer_list<std::string_view> path, const std::function<bool()>& done) {
        EXPECT_TRUE(test_support::ChooseFromMenu(window_, path, PumpFor)) << *(path.end() - 1);
        EXPECT_TRUE(PumpUntil(done, 60s)) << *(path.end() - 1);
    }
    // A click on a button of the window's strip, then the window runs until done() holds.
    void Button(int32_t id, const std::function<bool()>& done) {
        ClickUntil(
            [&] { return test_support::ClickWidget(ui::gtk::Of(ui::GetDlgItem(window_, id))->widget); },
            done);
    }
    // A click at a place of the list, then the window runs until done() holds.
    void ClickList(int32_t x, int32_t y, const std::function<bool()>& done) {
        ClickUntil([&] { return test_support::ClickClient(window_, x, y); }, done);
    }
    // A click whose effect the caller looks for itself, after the window has run for a while.
    void ClickList(int32_t x, int32_t y, std::chrono::milliseconds run) {
        EXPECT_TRUE(test_support::ClickClient(window_, x, y));
        PumpFor(run);
    }
    // As a person does: a click that changed nothing (it came while the window was still being drawn)
    // is made again, a few times.
    void ClickUntil(const std::function<bool()>& click, const std::function<bool()>& done) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(click());
            if (PumpUntil(done, 5s)) return;
        }
        ADD_FAILURE() << "four clicks changed nothing";
    }
    // A modeless dialog closed as a person does: its title bar clicked, then Alt+F4.
    void CloseByHand(ui::WindowHandle dialog) {
        EXPECT_TRUE(test_support::CloseByHand(dialog, [](const std::function<bool()>& done) {
            return PumpUntil(done, 5s);
        })) << platform::Utf16ToUtf8(ui::GetWindowText(dialog));
    }
    // The window's title bar clicked (again when the click did not give it the keyboard): the window has
    // the keyboard.
    void Activate() {
        const auto active = [&] {
            return ui::GetForegroundWindow() == window_ &&
                   ActiveWindowName() == platform::Utf16ToUtf8(ui::GetWindowText(window_));
        };
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(test_support::ClickTitleBar(window_));
            if (PumpUntil(active, 5s)) return;
        }
        ADD_FAILURE() << "the window did not get the keyboard; it is with " << ActiveWindowName();
    }
    std::vector<int32_t> Authors() {
        std::vector<int32_t> ids;
        for (CatalogueRow* r = M().firstRow; r; r = r->next)
            if (r->authorRow) ids.push_back(r->authorId);
        return ids;
    }
    std::string ViewerArgs() {
        std::ifstream in(folder_.Path() / "viewer.args");
        std::string line;
        std::getline(in, line);
        return line;
    }
    // Runs the steps while a modal loop runs (every interval, each after the previous one). Steps still
    // unfinished after a while fail the test, and Escape leaves the dialog so that its loop ends.
    void RunSteps(std::function<bool()> step) {
        test_support::StepTimer::step = [step = std::move(step), failed = false,
                                         deadline = std::chrono::steady_clock::now() + 45s]() mutable {
            if (std::chrono::steady_clock::now() < deadline) return step();
            if (!failed) ADD_FAILURE() << "the steps did not finish in time";
            failed = true;
            if (!CurrentCatalogueWindow() || !CurrentCatalogueWindow()->modalDialog) return true;
            test_support::Xdo("key Escape");
            return false;
        };
        ui::SetTimer(stepWindow_, 1, 250);
    }
    test_support::LocalHttpServer server_;
    cattest::ProgramFolder folder_;
    std::optional<rekta::testing::ScopedEnv> runtime_, viewerOut_;
    std::vector<Work> works_;
    CatalogueDialogSlots slots_{};
    ui::WindowHandle window_ = 0, stepWindow_ = 0;
    test_support::WindowManager wm_;
};

TEST_F(CatalogueWindowGui, TheFirstStartBuildsTheIndexAndTheListsNarrow) {
    static const uint32_t kRanked[] = {10005, 10003};
    SetAccessRankingTable(kRanked);
    // The update shows its progress while the index is built.
    std::u16string caption;
    bool cancelEnabled = true, progressShot = false;
    size_t buildPercents = SIZE_MAX; // the percentages sent before the build's (the download's)
    SetCatalogueWindowCreatedHook([&](CatalogueWindow& c) {
        const ui::WindowHandle d = c.data->progress.holder.dialogWindow;
        c.data->progress.holder.afterChange = [&, d](const text::ProgressHolder& h) {
            if (progressShot || h.captions.empty() || h.captions.back() != u"インデックステーブル作成中")
                return;
            if (buildPercents == SIZE_MAX) buildPercents = h.percents.size();
            if (h.percents.size() <= buildPercents || h.percents.back() < 40) return;
            PumpUntil([&] {
                return ui::GetDlgItemText(d, resources::kCatalogueProgressText) == h.captions.back();
            });
            caption = ui::GetDlgItemText(d, resources::kCatalogueProgressText);
            cancelEnabled = ui::IsWindowEnabled(ui::GetDlgItem(d, resources::kCatalogueProgressCancel));
            progressShot = Shot("catalogue_update.png");
        };
    });
    Start();
    SetCatalogueWindowCreatedHook(nullptr);
    C().data->progress.holder.afterChange = nullptr;
    EXPECT_EQ(caption, u"インデックステーブル作成中");
    EXPECT_FALSE(cancelEnabled);
    EXPECT_TRUE(progressShot);
    ASSERT_TRUE(M().filled);
    EXPECT_EQ(Authors().size(), 25u);
    EXPECT_TRUE(Shot("catalogue_index.png"));

    // 絞り込み検索 with the kana keys や ま and 検索.
    const ui::WindowHandle narrowing = C().narrowing.dialog;
    Menu({"検索(&S)", "絞り込み検索(&F)…"}, [&] { return ActiveWindowName() == "絞り込み検索"; });
    ASSERT_TRUE(ui::IsWindowVisible(narrowing));
    const ui::WindowHandle authorType = ui::GetDlgItem(narrowing, resources::kNarrowAuthorType);
    // 作品名 greys the author kind list, 作家名 gives it back (and searches authors).
    EXPECT_TRUE(test_support::ClickControl(narrowing, resources::kNarrowTitle));
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindowEnabled(authorType); }));
    EXPECT_TRUE(test_support::ClickControl(narrowing, resources::kNarrowAuthor));
    EXPECT_TRUE(PumpUntil([&] { return ui::IsWindowEnabled(authorType); }));
    std::u16string typed;
    for (char16_t kana : {u'や', u'ま', u'そ'})
        for (int i = 0; i < 46; ++i)
            if (resources::NarrowingKana(i) == kana) {
                EXPECT_TRUE(test_support::ClickControl(narrowing, resources::kNarrowFirstKana + i));
                typed += kana;
                EXPECT_TRUE(PumpUntil([&] {
                    return ui::GetDlgItemText(narrowing, resources::kNarrowEdit) == typed;
                })) << platform::Utf16ToUtf8(typed);
            }
    EXPECT_EQ(ui::GetDlgItemText(narrowing, resources::kNarrowEdit), u"やまそ");
    EXPECT_TRUE(test_support::ClickControl(narrowing, resources::kNarrowBack)); // BS
    EXPECT_TRUE(PumpUntil([&] { return ui::GetDlgItemText(narrowing, resources::kNarrowEdit) == u"やま"; }));
    // 新字新仮名のみ is the query's while it is checked.
    EXPECT_TRUE(test_support::ClickControl(narrowing, resources::kNarrowNewKana));
    EXPECT_TRUE(PumpUntil([&] { return C().data->query.queryNewKana == 1; }));
    EXPECT_TRUE(test_support::ClickControl(narrowing, resources::kNarrowNewKana));
    EXPECT_TRUE(PumpUntil([&] { return C().data->query.queryNewKana == 0; }));
    EXPECT_TRUE(Shot("catalogue_narrowing_dialog.png"));
    // Enter in the edit presses 検索, the button the dialog shows as its default.
    EXPECT_TRUE(test_support::ClickControl(narrowing, resources::kNarrowEdit));
    EXPECT_TRUE(
        PumpUntil([&] { return ui::GetFocus() == ui::GetDlgItem(narrowing, resources::kNarrowEdit); }));
    EXPECT_TRUE(test_support::XdoTool("key Return"));
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindowVisible(narrowing) && Authors().size() == 10u; }));
    EXPECT_EQ(Authors().size(), 10u); // 山田 and 山川, five given names each
    for (CatalogueRow* r = M().firstRow; r; r = r->next)
        if (r->authorRow) {
            EXPECT_EQ(r->authorNameSR.substr(0, 2), u"やま");
        }
    EXPECT_TRUE(Shot("catalogue_narrowed.png"));

    // 分野別検索: the category tree, its children's section, opened and chosen with clicks.
    Menu({"検索(&S)", "分野別検索(&C)…"}, [&] { return ActiveWindowName() == "分野別検索"; });
    const ui::WindowHandle tree = ui::GetDlgItem(C().category.dialog, resources::kCategoryTree);
    ASSERT_TRUE(ui::IsWindowVisible(C().category.dialog));
    const auto roots = ui::TreeViewNodes(tree);
    ASSERT_EQ(roots.size(), 2u);
    ASSERT_FALSE(roots[1].children.empty());
    ASSERT_FALSE(roots[1].children[0].children.empty());
    ASSERT_FALSE(roots[1].children[0].children[0].children.empty());
    for (const char* path : {"1", "1:0", "1:0:0"}) {
        EXPECT_TRUE(test_support::ClickTreeRow(tree, path, true)) << path;
        EXPECT_TRUE(PumpUntil([&] { return test_support::TreeRowShownOpen(tree, path); })) << path;
    }
    EXPECT_TRUE(test_support::ClickTreeRow(tree, "1:0:0:0", false));
    EXPECT_TRUE(PumpUntil([&] { return C().data->query.categoryQuery == 1 && M().filled; }));
    int children = 0;
    for (CatalogueRow* r = M().firstRow; r; r = r->next)
        children += r->categoryCode.find(u"K916") != std::u16string::npos;
    EXPECT_EQ(children, 600);
    EXPECT_TRUE(Shot("catalogue_category.png"));
    CloseByHand(C().category.dialog);

    // 新規公開作品検索, then アクセスランキング.
    Menu({"検索(&S)", "新規公開作品検索(&N)"}, [&] { return C().data->query.categoryQuery == 2; });
    EXPECT_EQ(Authors().size(), 2u);
    EXPECT_TRUE(Shot("catalogue_new_works.png"));
    Menu({"検索(&S)", "アクセスランキング(&R)"}, [&] { return C().data->query.categoryQuery == 3; });
    std::vector<uint32_t> ranked;
    for (CatalogueRow* r = M().firstRow; r; r = r->next)
        ranked.push_back(r->productId);
    EXPECT_EQ(ranked, (std::vector<uint32_t>{10005, 10003}));
    EXPECT_TRUE(Shot("catalogue_ranking.png"));

    // 戻る and 進む; ナビゲーションバー表示.
    auto kindIs = [&](int16_t kind) { return [&, kind] { return C().data->query.categoryQuery == kind; }; };
    Menu({"検索(&S)", "戻る(&X)"}, kindIs(2));
    EXPECT_EQ(Authors().size(), 2u); // the new works again
    Menu({"検索(&S)", "戻る(&X)"}, kindIs(1));
    Menu({"検索(&S)", "進む(&Y)"}, kindIs(2));
    Menu({"検索(&S)", "進む(&Y)"}, kindIs(3));
    Menu({"設定(&O)", "ナビゲーションバー表示(&N)"},
         [&] { return ui::IsWindowVisible(C().navigation.history.bar); });
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(C().navigation.history.bar, resources::kNavBack)));
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(C().navigation.history.bar, resources::kNavForward)));
    EXPECT_TRUE(Shot("catalogue_navigation_bar.png"));
    // The bar's ← and → go back and forward as the menu's items do.
    const ui::WindowHandle bar = C().navigation.history.bar;
    EXPECT_TRUE(test_support::ClickControl(bar, resources::kNavBack));
    EXPECT_TRUE(PumpUntil(kindIs(2)));
    EXPECT_EQ(Authors().size(), 2u); // the new works again
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(bar, resources::kNavForward)));
    EXPECT_TRUE(test_support::ClickControl(bar, resources::kNavForward));
    EXPECT_TRUE(PumpUntil(kindIs(3)));
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(bar, resources::kNavForward)));
    Menu({"設定(&O)", "ナビゲーションバー表示(&N)"},
         [&] { return !ui::IsWindowVisible(C().navigation.history.bar); });
    SetAccessRankingTable({});
}

TEST_F(CatalogueWindowGui, RowsButtonsAndTheBookshelfBeside) {
    Start();
    ASSERT_TRUE(M().filled);
    // A click on an author's mark opens it, on its name shows that author alone, on a title downloads
    // the work and hands it to the viewer.
    CatalogueRow* first = M().firstRow;
    ASSERT_NE(first, nullptr);
    const int32_t author = first->authorId;
    const int32_t y = first->top + 3;
    ClickList(M().columnX[0] + 3, y, [&] { return first->expanded != 0; });
    EXPECT_TRUE(Shot("catalogue_author_opened.png"));
    ClickList(M().columnX[0] + first->markWidth + first->authorBoxWidth + 4, y, [&] {
        return C().data->query.authorId == author && Authors() == std::vector<int32_t>{author};
    });
    EXPECT_TRUE(Shot("catalogue_one_author.png"));
    CatalogueRow* work = M().firstRow;
    const int32_t titleY = work->top + M().lineHeight + 3;
    ClickList(M().columnX[2] + work->workBoxWidth + 4, titleY, [&] { return !ViewerArgs().empty(); });
    const std::string args = ViewerArgs();
    EXPECT_NE(args.find(std::to_string(work->productId)), std::string::npos) << args;
    EXPECT_NE(args.find(".zip]"), std::string::npos) << args;

    // The buttons of the strip: 作品一覧, 全て選択, Download, 読む, 選択解除, 作家一覧.
    auto count = [&](auto flag) {
        int n = 0;
        for (CatalogueRow* r = M().firstRow; r; r = r->next)
            n += flag(*r) ? 1 : 0;
        return n;
    };
    auto rows = [&] { return count([](const CatalogueRow&) { return true; }); };
    Button(kWorksButton,
           [&] { return count([](const CatalogueRow& r) { return r.expanded != 0; }) == rows(); });
    Button(kCheckAllButton,
           [&] { return count([](const CatalogueRow& r) { return r.workChecked != 0; }) == 48; });
    EXPECT_TRUE(Shot("catalogue_all_checked.png"));
    // More works than a batch takes: each button says so and leaves them checked.
    Button(kDownloadButton, [&] { return platform::RecordedMessageBoxes().size() == 1; });
    Button(kReadButton, [&] { return platform::RecordedMessageBoxes().size() == 2; });
    for (const auto& box : platform::RecordedMessageBoxes())
        EXPECT_EQ(box.text, u"一度にダウンロードできるファイル数は3に制限しています。");
    EXPECT_NE(ViewerArgs().find("_ruby.zip"), std::string::npos);
    Button(kUncheckButton,
           [&] { return count([](const CatalogueRow& r) { return r.workChecked != 0; }) == 0; });
    Button(kAuthorsButton, [&] { return count([](const CatalogueRow& r) { return r.expanded != 0; }) == 0; });

    // 本棚: the bookshelf window beside (another process), its works' titles in dark red.
    const std::string shelf = "本棚 - 青空ヴェンダロア";
    int shelfWidth = 0, shelfHeight = 0;
    CatalogueContext& ctx = C().data->context;
    Menu({"ウィンドウ(&W)", "本棚(&B)"}, [&] {
        ReadWindowRegistry(ctx);
        return ctx.bookshelfWindow != 0 && OtherWindowSize(shelf, shelfWidth, shelfHeight) &&
               ActiveWindowName() == shelf;
    });
    ASSERT_NE(ctx.bookshelfWindow, 0u);
    EXPECT_TRUE(Shot("catalogue_bookshelf.png"));
    // In the bookshelf window ウィンドウ > インデックス (from the keyboard: F10, three to the right, the
    // first item) brings the index window back; 終了 (Ctrl+Q) there closes both.
    ASSERT_TRUE(OtherWindowSize(shelf, shelfWidth, shelfHeight));
    ASSERT_TRUE(ClickOtherWindow(shelf, shelfWidth / 3, -10)); // its title bar
    EXPECT_TRUE(PumpUntil([&] { return ActiveWindowName() == shelf; }));
    // The keys go again when the first ones came before the other process's menu was filled (it fills
    // its menus a moment after showing the bar), as a person presses them again.
    const auto indexBack = [&] {
        return ui::GetForegroundWindow() == window_ &&
               ActiveWindowName() == "インデックス - 青空ヴェンダロア";
    };
    bool back = false;
    for (int i = 0; i < 3 && !back; ++i) {
        if (i > 0) test_support::Xdo("key Escape Escape");
        test_support::Xdo("key --delay 150 F10 Right Right Right Down Return");
        back = PumpUntil(indexBack, 5s);
    }
    EXPECT_TRUE(back) << "the index window came back; the keyboard is with " << ActiveWindowName();
    // A click on the frame's lower edge (the index window now covers its title bar) gives the bookshelf
    // window the keyboard back.
    ASSERT_TRUE(ClickOtherWindow(shelf, shelfWidth - 60, shelfHeight + 2));
    EXPECT_TRUE(PumpUntil([&] { return ActiveWindowName() == shelf; }));
    test_support::Xdo("key ctrl+q");
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindow(window_); }));
    window_ = 0;
}

TEST_F(CatalogueWindowGui, SettingsUpdateStylesRecentFilesAndOtherPrograms) {
    // A style file, and a viewer history entry for a text that exists.
    fs::create_directories(folder_.Path() / "Style");
    std::ofstream(folder_.Path() / "Style" / "縦書き.syl") << "x";
    std::ofstream(folder_.Path() / "Style" / "横書き.syl") << "x";
    const fs::path text = folder_.Path() / "読んだ本.txt";
    std::ofstream(text) << "本文";
    {
        databases::HistoryStore store;
        databases::CreateHistoryStore(store);
        databases::HistoryEntry e;
        e.key = databases::MakeHistoryKey(platform::Utf8ToUtf16(text.string()));
        e.title = u"読んだ本";
        e.openPath = e.key;
        ASSERT_EQ(
            databases::SaveHistoryEntry(
                store, 0, platform::Utf8ToUtf16((folder_.Path() / "RektaViewer.db").string()), e, false),
            0);
        databases::DestroyHistoryStore(store);
    }
    Start();
    ASSERT_TRUE(M().filled);
    CatalogueWindow& c = C();

    // 設定: the settings dialog; a new list font size chosen from its list takes effect, with 太字
    // clicked and the new works' days typed, then Enter (OK).
    bool settingsShot = false;
    const int32_t lineBefore = M().lineHeight;
    int ticks = 0;
    std::u16string sizeShown;
    RunSteps([&] {
        // Ticks come while the dialog's loop runs; the first ones let it show itself.
        // Enter at the tenth tick closes the dialog before another tick comes.
        if (!c.modalDialog) return ticks >= 10;
        if (++ticks < 4) return false;
        const ui::WindowHandle d = c.modalDialog;
        switch (ticks) {
        case 4:
            settingsShot = Shot("catalogue_settings.png");
            if (!test_support::ClickControl(d, resources::kSetSize)) ticks = 3;
            return false;
        case 6: {
            const intptr_t at = ui::SendDlgItemMessage(d, resources::kSetSize, ui::CB_FINDSTRINGEXACT,
                                                       uintptr_t(-1), reinterpret_cast<intptr_t>(u"16"));
            if (!test_support::ClickOpenComboEntry(d, resources::kSetSize, int(at))) ticks = 5;
            return false;
        }
        case 7:
            if (!test_support::ClickControl(d, resources::kSetBold)) ticks = 6;
            return false;
        case 8:
            if (!test_support::TypeInto(d, resources::kSetDays, "45")) ticks = 7;
            return false;
        case 10:
            // Enter in the days field: OK, the default button.
            sizeShown = ui::GetDlgItemText(d, resources::kSetSize);
            if (!test_support::XdoTool("key Return")) ticks = 9;
            return false;
        default:
            return false; // Enter did not close it: the steps run out and Escape ends it
        }
    });
    Menu({"設定(&O)", "設定(&A)…"},
         [&] { return ticks >= 10 && !c.modalDialog && M().lineHeight > lineBefore; });
    EXPECT_TRUE(settingsShot);
    EXPECT_EQ(sizeShown, u"16");
    EXPECT_EQ(c.data->context.settings.fontSizeMain, 16.0);
    EXPECT_EQ(c.data->context.settings.faceMainBold, 1) << "太字 was clicked";
    EXPECT_EQ(c.data->context.settings.newProductDay, 45) << "the days typed";
    EXPECT_GT(M().lineHeight, lineBefore);
    EXPECT_TRUE(Shot("catalogue_larger_font.png"));
    // Other days typed and Escape: キャンセル drops them.
    ticks = 0;
    std::u16string daysTyped;
    RunSteps([&] {
        if (!c.modalDialog) return ticks >= 6;
        if (++ticks < 4) return false;
        const ui::WindowHandle d = c.modalDialog;
        if (ticks == 4 && !test_support::TypeInto(d, resources::kSetDays, "60")) ticks = 3;
        if (ticks == 6) {
            daysTyped = ui::GetDlgItemText(d, resources::kSetDays);
            if (!test_support::XdoTool("key Escape")) ticks = 5;
        }
        return false;
    });
    Menu({"設定(&O)", "設定(&A)…"}, [&] { return ticks >= 6 && !c.modalDialog; });
    EXPECT_EQ(daysTyped, u"60");
    EXPECT_EQ(c.data->context.settings.newProductDay, 45) << "Escape dropped the days typed";

    // キー割り当て設定: dialog 1079; Ctrl+F pressed in its key field goes to 分野別検索 and opens the
    // category tree.
    std::u16string caption, captured;
    bool keysShot = false, typed = false;
    int phase = 0;
    RunSteps([&] {
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        if (!d || ++ticks < 3) return false;
        const ui::WindowHandle edit = ui::GetDlgItem(d, resources::kKeysEdit);
        switch (phase++) {
        case 0:
            caption = ui::GetWindowText(d);
            if (!test_support::ChooseListRow(d, resources::kKeysCommandList, 37)) phase = 0;
            return false;
        case 1:
            // The user clicks into the key field.
            if (!test_support::ClickControl(d, resources::kKeysEdit)) phase = 1;
            return false;
        case 2:
            typed = test_support::XdoTool("key ctrl+f");
            return false;
        case 3:
            captured = ui::GetWindowText(edit);
            EXPECT_EQ(ui::SendDlgItemMessage(d, resources::kKeysCommandList, ui::LB_GETCURSEL, 0, 0), 37);
            // the question is answered OK
            if (!test_support::ClickControl(d, resources::kKeysAdd)) phase = 3;
            return false;
        case 4:
            keysShot = Shot("catalogue_keys.png");
            if (!test_support::ClickControl(d, ui::IDOK)) phase = 4;
            return false;
        default:
            return !settings::CurrentDialogWindow();
        }
    });
    ticks = 0;
    Menu({"設定(&O)", "キー割り当て設定(&K)…"},
         [&] { return phase > 5 && !settings::CurrentDialogWindow(); });
    EXPECT_EQ(caption, u"キー割り当て");
    ASSERT_TRUE(typed) << "no xdotool";
    EXPECT_EQ(captured, u"Ctrl+F");
    EXPECT_TRUE(keysShot);
    EXPECT_EQ(ui::GetMenuString(c.searchMenu, 47003, ui::MF_BYCOMMAND), u"絞り込み検索(&F)…\t");
    EXPECT_TRUE(fs::exists(folder_.Path() / "青空ヴェンダロア.kyb"));
    Activate();
    test_support::Xdo("key ctrl+f");
    EXPECT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(c.category.dialog); }));
    EXPECT_TRUE(Shot("catalogue_new_key.png"));
    CloseByHand(c.category.dialog);
    // A real click on a button gives it the focus; the window's keys still reach their commands.
    platform::Rect button{};
    ASSERT_TRUE(ui::GetWindowRect(ui::GetDlgItem(window_, kUncheckButton), &button));
    ASSERT_TRUE(Xdo({u"mousemove", platform::ToU16((button.left + button.right) / 2),
                     platform::ToU16((button.top + button.bottom) / 2), u"click", u"1"}));
    EXPECT_TRUE(PumpUntil([&] { return ui::GetFocus() == ui::GetDlgItem(window_, kUncheckButton); }));
    EXPECT_TRUE(Shot("catalogue_button_clicked.png"));
    test_support::Xdo("key ctrl+f");
    EXPECT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(c.category.dialog); }));
    CloseByHand(c.category.dialog);

    // インデックス更新: the update again (the menu is back afterwards); 初期設定ファイル書き出し writes
    // the INI.
    auto indexRequests = [&] {
        std::ifstream in(server_.Root() + "/requests.log");
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            n += line.find("list_person_all_extended_utf8.zip") != std::string::npos;
        return n;
    };
    const int requested = indexRequests();
    Menu({"ファイル(&F)", "インデックス更新(&I)"}, [&] {
        return indexRequests() > requested && !c.data->context.busy && M().filled &&
               (ui::GetMenuState(c.menuBar, 47001, ui::MF_BYCOMMAND) & ui::MF_GRAYED) == 0;
    });
    const std::u16string ini = c.data->context.iniPath;
    Menu({"設定(&O)", "初期設定ファイル書き出し(&V)"},
         [&] { return platform::GetPrivateProfileInt(u"Font", u"FontSizeMain", 0, ini) == 16; });

    // The style box: a choice is written as [Setting] StyleName.
    EXPECT_EQ(ui::SendMessage(c.styleBox, ui::CB_GETCOUNT, 0, 0), 2);
    GtkWidget* styles = ui::gtk::Of(c.styleBox)->widget;
    ASSERT_TRUE(test_support::ClickWidget(styles));
    ASSERT_TRUE(PumpUntil([&] { return test_support::OpenComboEntry(styles, 1) != nullptr; }));
    ASSERT_TRUE(test_support::ClickWidget(test_support::OpenComboEntry(styles, 1)));
    EXPECT_TRUE(PumpUntil(
        [&] { return platform::GetPrivateProfileString(u"Setting", u"StyleName", u"", ini) == u"縦書き"; }));

    // 44001: the recent entry opens in the (test) viewer; 41000 and 41203 start the scrapbook and kibGrep.
    const std::u16string recent = ui::GetMenuString(c.recentMenu, 44001, ui::MF_BYCOMMAND);
    ASSERT_EQ(recent.substr(0, 7), u"&0 読んだ本");
    const std::string recentText = platform::Utf16ToUtf8(recent.substr(0, recent.find(u'\t')));
    // Each program started writes its arguments anew.
    auto started = [&](const std::string& what) {
        return [&, what] { return ViewerArgs().find(what) != std::string::npos; };
    };
    fs::remove(folder_.Path() / "viewer.args");
    Menu({"ファイル(&F)", "最近使ったファイル(&F)", recentText}, started("読んだ本.txt"));
    fs::remove(folder_.Path() / "viewer.args");
    Menu({"ウィンドウ(&W)", "スクラップブック(&S)"}, started("RektaViewer"));
    fs::remove(folder_.Path() / "viewer.args");
    Menu({"ウィンドウ(&W)", "Grep(&G)"}, started("kibGrep"));

    // ヘルプ without a help page says so; バージョン情報 shows the version box.
    platform::ClearRecordedMessageBoxes();
    Menu({"ヘルプ(&H)", "ヘルプ…"}, [&] { return platform::RecordedMessageBoxes().size() == 1; });
    Menu({"ヘルプ(&H)", "バージョン情報"}, [&] { return platform::RecordedMessageBoxes().size() == 2; });
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find(u"ファイル オープンエラー"), std::u16string::npos);
    EXPECT_EQ(boxes[1].title, u"バージョン情報");
    EXPECT_EQ(boxes[1].text.find(u"青空ヴェンダロア Version 2.6.19.0 x64\n\n"), 0u);

    // 閉じる closes the window.
    Menu({"ファイル(&F)", "閉じる(&C)"}, [&] { return !ui::IsWindow(window_); });
    window_ = 0;
}

// The downloads as a user meets them on a server that sends a byte every 0.6 s: the progress dialog shows
// "ダウンロード中" with キャンセル enabled, a real click on キャンセル ends the download at once (long
// before the deadline), the user is told, and nothing is kept: at the first start (the window then
// closes), for a work whose title was clicked, and for the checked works of the Download button.
TEST_F(CatalogueWindowGui, CancelInTheProgressDialogEndsADownloadAtOnce) {
    using Clock = std::chrono::steady_clock;
    // A click on the dialog's キャンセル with the pointer, when it shows; the time of the click.
    struct Press {
        std::u16string caption;
        bool enabled = false, shot = false;
        Clock::time_point at{};
    };
    auto pressCancel = [this](Press& press, const std::string& shot) {
        return [this, &press, shot] {
            CatalogueWindow* c = CurrentCatalogueWindow();
            if (!c) return false;
            const ui::WindowHandle d = c->data->progress.holder.dialogWindow;
            if (!d || !ui::IsWindowVisible(d)) return false;
            const ui::WindowHandle cancel = ui::GetDlgItem(d, resources::kCatalogueProgressCancel);
            press.caption = ui::GetDlgItemText(d, resources::kCatalogueProgressText);
            press.enabled = ui::IsWindowEnabled(cancel);
            press.shot = Shot(shot);
            ui::Rect r{};
            ui::GetWindowRect(cancel, &r);
            press.at = Clock::now();
            Xdo({u"mousemove", platform::ToU16(int64_t{(r.left + r.right) / 2}),
                 platform::ToU16(int64_t{(r.top + r.bottom) / 2}), u"click", u"1"});
            return true;
        };
    };
    // When each box came, and what it said.
    std::vector<std::pair<Clock::time_point, std::u16string>> boxes;
    platform::SetMessageBoxBackend([&](const platform::MessageBoxRecord& b) {
        boxes.emplace_back(Clock::now(), b.text);
        return platform::kIdOk;
    });

    // The first start: the catalogue archive drips.
    const std::string ini =
        "[Setting]\r\nVendaloreDownload=0\r\n[Index]\r\nWindowMax=0\r\nWindowPositionX=0\r\n"
        "WindowPositionY=0\r\nWindowSizeX=1150\r\nWindowSizeY=760\r\nNavigationBar=0\r\n";
    folder_.WriteIni("[Setting]\r\nIndexServer=" + server_.Url("/drip/600/files") + "\r\n" + ini.substr(11));
    Press first;
    Start(pressCancel(first, "catalogue_index_download.png"));
    EXPECT_TRUE(PumpUntil([&] { return !boxes.empty() && !ui::IsWindow(window_); }));
    EXPECT_EQ(first.caption, u"ダウンロード中");
    EXPECT_TRUE(first.enabled);
    EXPECT_TRUE(first.shot);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, u"インデックスファイルのダウンロードを中止しました。");
    EXPECT_LT(boxes[0].first - first.at, 2s);
    EXPECT_FALSE(ui::IsWindow(window_)); // a first start without a catalogue closes
    EXPECT_FALSE(fs::exists(folder_.Path() / "Index" / "AozoraIndex.zip"));
    window_ = 0;

    // The next start downloads the catalogue whole.
    folder_.WriteIni("[Setting]\r\nIndexServer=" + server_.Url("/files") + "\r\n" + ini.substr(11));
    Start();
    ASSERT_TRUE(M().filled);
    // Every author open: each author row shows its first work below.
    Button(kWorksButton, [&] { return M().firstRow && M().firstRow->expanded; });
    CatalogueRow* row = M().firstRow;
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->expanded);
    const uint32_t product = row->productId;
    row->zipUrl =
        platform::Utf8ToUtf16(server_.Url("/drip/600/files/cards/" + std::to_string(product) + "_ruby.zip"));
    const std::string shelved = "SELECT count(*) FROM bookTable WHERE productId=" + std::to_string(product);

    // A click on the work's title.
    ui::Point title{M().columnX[2] + row->workBoxWidth + 4, row->top + M().lineHeight + 3};
    ui::ClientToScreen(window_, &title);
    Press clicked;
    boxes.clear();
    RunSteps(pressCancel(clicked, "catalogue_work_download.png"));
    ASSERT_TRUE(Xdo({u"mousemove", platform::ToU16(int64_t{title.x}), platform::ToU16(int64_t{title.y}),
                     u"click", u"1"}));
    EXPECT_TRUE(PumpUntil([&] { return !boxes.empty() && !C().data->context.busy; }));
    EXPECT_EQ(clicked.caption, u"ダウンロード中");
    EXPECT_TRUE(clicked.enabled);
    EXPECT_TRUE(clicked.shot);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, u"ダウンロードを中止しました。");
    EXPECT_LT(boxes[0].first - clicked.at, 2s);
    EXPECT_EQ(cattest::Sqlite(C().data->context.catalogueDatabasePath, shelved), "0\n");
    EXPECT_TRUE(ViewerArgs().empty()); // nothing was handed to the viewer
    EXPECT_FALSE(ui::IsWindowVisible(C().data->progress.holder.dialogWindow));

    // The Download button with the work checked (a click on its box).
    ClickList(M().columnX[2] + 3, row->top + M().lineHeight + 3, [&] { return row->workChecked == 1; });
    ASSERT_EQ(row->workChecked, 1);
    platform::Rect button{};
    ASSERT_TRUE(ui::GetWindowRect(ui::GetDlgItem(window_, kDownloadButton), &button));
    Press batch;
    boxes.clear();
    RunSteps(pressCancel(batch, "catalogue_batch_download.png"));
    ASSERT_TRUE(Xdo({u"mousemove", platform::ToU16((button.left + button.right) / 2),
                     platform::ToU16((button.top + button.bottom) / 2), u"click", u"1"}));
    EXPECT_TRUE(PumpUntil([&] { return !boxes.empty() && !C().data->context.busy; }));
    EXPECT_EQ(batch.caption, u"ダウンロード中");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, u"ダウンロードを中止しました。");
    EXPECT_LT(boxes[0].first - batch.at, 2s);
    EXPECT_EQ(cattest::Sqlite(C().data->context.catalogueDatabasePath, shelved), "0\n");
    // The window goes on: a click on the title with the whole archive downloads and opens it.
    row->zipUrl = platform::Utf8ToUtf16(server_.Url("/files/cards/" + std::to_string(product) + "_ruby.zip"));
    ASSERT_TRUE(Xdo({u"mousemove", platform::ToU16(int64_t{title.x}), platform::ToU16(int64_t{title.y}),
                     u"click", u"1"}));
    EXPECT_TRUE(PumpUntil([&] { return !ViewerArgs().empty(); }));
    EXPECT_EQ(cattest::Sqlite(C().data->context.catalogueDatabasePath, shelved), "1\n");
    EXPECT_NE(ViewerArgs().find(std::to_string(product)), std::string::npos) << ViewerArgs();
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
}

// With the narrowing dialog open and the keyboard in its edit box, the program's keys still work
// (Ctrl+Q ends it); a work whose download fails shows its box with the progress window off the screen,
// and leaves no author folder behind.
TEST_F(CatalogueWindowGui, TheProgramsKeysAndBoxesWhileItsDialogIsOpen) {
    Start();
    ASSERT_TRUE(PumpUntil([&] { return M().filled; }));
    Button(kWorksButton, [&] { return M().firstRow && M().firstRow->expanded; });
    CatalogueRow* row = M().firstRow;
    const uint32_t product = row->productId;
    row->zipUrl = platform::Utf8ToUtf16(server_.Url("/status/404/cards/" + std::to_string(product) + ".zip"));
    const ui::WindowHandle progress = C().data->progress.holder.dialogWindow;
    std::vector<std::pair<std::u16string, bool>> boxes; // each box, and whether the progress showed
    platform::SetMessageBoxBackend([&](const platform::MessageBoxRecord& b) {
        boxes.emplace_back(b.text, ui::IsWindowVisible(progress));
        return platform::kIdOk;
    });
    ui::Point title{M().columnX[2] + row->workBoxWidth + 4, row->top + M().lineHeight + 3};
    ui::ClientToScreen(window_, &title);
    ASSERT_TRUE(Xdo({u"mousemove", platform::ToU16(int64_t{title.x}), platform::ToU16(int64_t{title.y}),
                     u"click", u"1"}));
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_TRUE(boxes[0].first.starts_with(u"ダウンロードエラー Place=5578 "))
        << platform::Utf16ToUtf8(boxes[0].first);
    EXPECT_FALSE(boxes[0].second) << "the progress window was left behind the box";
    EXPECT_FALSE(
        fs::exists(folder_.Path() / "Download" / platform::Utf16ToUtf8(row->authorNameS + row->authorNameF)));
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindowVisible(progress); }));
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });

    // 絞り込み検索 from its key, a click into its edit box, then Ctrl+Q.
    Activate();
    ASSERT_TRUE(Xdo({u"key", u"ctrl+f"}));
    const ui::WindowHandle narrowing = C().narrowing.dialog;
    ASSERT_TRUE(PumpUntil([&] { return test_support::ViewableOnScreen(narrowing); }));
    EXPECT_TRUE(test_support::ClickControl(narrowing, resources::kNarrowEdit));
    ASSERT_TRUE(PumpUntil([&] { return ActiveWindowName() == "絞り込み検索"; }));
    EXPECT_TRUE(Shot("catalogue_narrowing_focused.png"));
    ASSERT_TRUE(Xdo({u"key", u"ctrl+q"}));
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindow(window_); })) << "Ctrl+Q from the narrowing dialog";
    if (!ui::IsWindow(window_)) window_ = 0;
}

// 削除 in the bookshelf window by clicks: the question counts the files that will go (those in the
// download folder), a work whose stored file lies outside it keeps its file and leaves the shelf, and
// the user is told which work's file was left where it is.
TEST_F(CatalogueWindowGui, TheBookshelfDeletesOnlyItsOwnFilesAndSaysWhichItLeft) {
    Start();
    ASSERT_TRUE(M().filled);
    const std::u16string db = C().data->context.catalogueDatabasePath;
    const std::string download = platform::Utf16ToUtf8(C().data->context.downloadFolder);
    fs::create_directories(download + "山田一郎");
    std::ofstream(download + "山田一郎/inside.zip") << "a work";
    const fs::path outside = folder_.Path() / "mine" / "outside.zip";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside) << "the user's own";
    cattest::Sqlite(db, "CREATE TABLE IF NOT EXISTS bookTable (productId INTEGER PRIMARY KEY, filePath TEXT, "
                        "txtUpdDate2 TEXT); INSERT INTO bookTable VALUES (10000, '" +
                            download + "山田一郎/inside.zip', 'd'), (10025, '" + outside.string() +
                            "', 'd');");
    ASSERT_EQ(cattest::Sqlite(db, "SELECT count(*) FROM bookTable"), "2\n");
    ui::SendMessage(window_, ui::WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !ui::IsWindow(window_); }));
    Start({}, "-896");
    ASSERT_TRUE(M().filled);
    int files = 0; // what the question must count, counted in the folder itself
    for (const auto& e : fs::recursive_directory_iterator(download))
        files += e.is_regular_file();
    ASSERT_EQ(files, 1);
    platform::ClearRecordedMessageBoxes();
    Button(kCheckAllButton, [&] {
        int checked = 0;
        for (CatalogueRow* r = M().firstRow; r; r = r->next)
            checked += r->workChecked;
        return checked == 2;
    });
    EXPECT_TRUE(Shot("catalogue_bookshelf_checked.png"));
    Button(kDeleteButton, [&] { return platform::RecordedMessageBoxes().size() == 2; });
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              u"削除するファイル数は" + platform::ToU16(files) + u"となります。実行しますか？");
    EXPECT_EQ(
        boxes[1].text,
        u"次の作品のファイルはダウンロードフォルダの外にあるため削除せず、本棚から外しました。\n作品25\n　" +
            platform::Utf8ToUtf16(outside.string()));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(download + "山田一郎")); // its last work: the folder goes with it
    EXPECT_EQ(cattest::Sqlite(db, "SELECT count(*) FROM bookTable"), "0\n");
    EXPECT_TRUE(PumpUntil([&] { return M().firstRow == nullptr; }));
    EXPECT_TRUE(Shot("catalogue_bookshelf_deleted.png"));
}
} // namespace

// Under a window manager, maximised with the navigation bar shown: the window sits idle without passing
// the focus to and fro, shows its menu bar, and the keyboard is its own from the start: F10 opens the
// menu bar, Ctrl+F the narrowing dialog, Alt+F (the key table's) the category dialog, Ctrl+Q ends it.
TEST_F(CatalogueWindowGui, UnderAWindowManagerTheKeyboardAndTheMenuBarAreTheWindows) {
    folder_.WriteIni("[Setting]\r\nIndexServer=" + server_.Url("/files") +
                     "\r\nVendaloreDownload=0\r\n[Index]\r\nWindowMax=1\r\nNavigationBar=1\r\n");
    Start();
    ASSERT_TRUE(M().filled);
    GtkWidget* bar = ui::gtk::Of(window_)->menuBar;
    ASSERT_TRUE(PumpUntil([&] {
        return ui::IsWindowVisible(C().navigation.history.bar) && bar && gtk_widget_get_mapped(bar);
    }));
    EXPECT_TRUE(bar && gtk_widget_get_mapped(bar)) << "the menu bar is shown";
    const ui::ActivationCounts before = ui::GetActivationCounts(window_);
    PumpFor(2000ms); // the time watched: two seconds of idling
    const ui::ActivationCounts after = ui::GetActivationCounts(window_);
    EXPECT_LE(after.focusChanges - before.focusChanges, 1u);
    EXPECT_EQ(after.activationRequests, before.activationRequests);
    EXPECT_EQ(ui::GetForegroundWindow(), window_);
    // The bar sits on the client area, below the title and menu bars.
    ui::Rect placed{};
    ui::GetWindowRect(C().navigation.history.bar, &placed);
    ui::Point origin{0, 0};
    ui::ClientToScreen(window_, &origin);
    // (The window manager may keep a border of its own around it.)
    EXPECT_GE(placed.top, origin.y);
    EXPECT_LE(placed.top, origin.y + 2);
    EXPECT_TRUE(Shot("catalogue_desktop_index.png"));

    auto menuShown = [] {
        bool shown = false;
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l; l = l->next) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
            shown = shown || (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(GTK_WIDGET(l->data)));
        }
        g_list_free(all);
        return shown;
    };
    ASSERT_TRUE(Xdo({u"key", u"F10", u"Down"}));
    EXPECT_TRUE(PumpUntil(menuShown)) << "F10 and Down opened ファイル";
    EXPECT_TRUE(Shot("catalogue_desktop_f10.png"));
    ASSERT_TRUE(Xdo({u"key", u"Escape", u"Escape"}));
    EXPECT_TRUE(PumpUntil([&] { return !menuShown(); }));
    ASSERT_TRUE(Xdo({u"key", u"ctrl+f"}));
    EXPECT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(C().narrowing.dialog); })) << "Ctrl+F";
    CloseByHand(C().narrowing.dialog);
    Activate();
    ASSERT_TRUE(Xdo({u"key", u"alt+f"}));
    EXPECT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(C().category.dialog); }))
        << "Alt+F is the key table's 分野別検索";
    EXPECT_FALSE(menuShown());
    CloseByHand(C().category.dialog);
    Activate();
    ASSERT_TRUE(Xdo({u"key", u"ctrl+q"}));
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindow(window_); })) << "Ctrl+Q ended the program";
}

// Maximised with the navigation bar on its default place: the bar sits on the top edge of the client area
// the window manager framed (the whole screen's width, not the window's first size), centred over the
// list, stays above the window at a click in the list, and follows the window when it is restored from
// its title bar and moved by Alt+drag. Where things are is read from the X server.
TEST_F(CatalogueWindowGui, TheNavigationBarFollowsTheFramedWindowAndStaysAboveIt) {
    folder_.WriteIni("[Setting]\r\nIndexServer=" + server_.Url("/files") +
                     "\r\nVendaloreDownload=0\r\n[Index]\r\nWindowMax=1\r\nWindowPositionX=40\r\n"
                     "WindowPositionY=30\r\nWindowSizeX=800\r\nWindowSizeY=600\r\nNavigationBar=1\r\n");
    Start();
    for (int i = 0; i < 100 && !M().filled; ++i)
        PumpFor(100ms);
    ASSERT_TRUE(M().filled);
    const ui::WindowHandle bar = C().navigation.history.bar;
    ASSERT_TRUE(ui::IsWindowVisible(bar));
    struct Places {
        test_support::ScreenRect bar, client;
        int wantX = 0, wantY = 0;
    };
    auto read = [&]() -> std::optional<Places> {
        const auto b = test_support::XWindowOnScreen(test_support::XidOf(bar));
        const auto client = test_support::FramedClientOnScreen(window_);
        if (!b || !client) return std::nullopt;
        // The list's vertical scroll bar as GTK shows it.
        const auto v = test_support::WidgetOnScreen(ui::gtk::Of(C().vBar)->widget);
        Places p{*b, *client};
        std::tie(p.wantX, p.wantY) = test_support::DefaultBarPlace(*client, v ? v->width : 0, b->width);
        return p;
    };
    // Runs the window until the bar agrees with the framed client area and both have held still.
    auto settled = [&](const char* step) {
        SCOPED_TRACE(step);
        std::optional<Places> last;
        for (int still = 0, i = 0; i < 80 && still < 4; ++i) {
            PumpFor(100ms);
            auto now = read();
            const bool same = now && last && now->client.x == last->client.x &&
                              now->client.y == last->client.y && now->client.width == last->client.width;
            still = same && now->bar.x == now->wantX && now->bar.y == now->wantY ? still + 1 : 0;
            last = now;
        }
        EXPECT_TRUE(last);
        if (last) {
            EXPECT_EQ(last->bar.x, last->wantX) << "client " << last->client.x << " " << last->client.width;
            EXPECT_EQ(last->bar.y, last->wantY) << "client " << last->client.y;
        }
        EXPECT_TRUE(test_support::StackedAbove(bar, window_)) << "the bar above its window";
        EXPECT_TRUE(Shot(std::string("catalogue_navigation_bar_") + step + ".png"));
        return last.value_or(Places{});
    };
    const Places maximised = settled("maximised");
    EXPECT_EQ(maximised.client.width, ui::GetSystemMetrics(ui::SM_CXSCREEN))
        << "placed for the maximised width";

    // A click in the list brings the window forward: the bar stays above it.
    ASSERT_NE(M().firstRow, nullptr);
    ClickList(M().columnX[1] + 8, M().firstRow->top + M().lineHeight / 2, 1000ms);
    EXPECT_TRUE(test_support::StackedAbove(bar, window_)) << "after the first click in the list";
    ClickList(M().columnX[1] + 8, M().firstRow->top + M().lineHeight / 2, 1000ms);
    settled("clicked");

    // Restored from the title bar, then moved by Alt+drag.
    auto framed = [&] { return *test_support::XWindowOnScreen(test_support::XidOf(window_)); };
    test_support::ScreenRect f = framed();
    test_support::Xdo("mousemove " + std::to_string(f.x + f.width / 3) + " " + std::to_string(f.y - 8) +
                      " sleep 0.2 click --repeat 2 --delay 80 1");
    const Places restored = settled("restored");
    EXPECT_LT(restored.client.width, maximised.client.width);
    f = framed();
    test_support::Xdo("mousemove " + std::to_string(f.x + 300) + " " + std::to_string(f.y + 300) +
                      " keydown alt sleep 0.1 mousedown 1 sleep 0.2 mousemove_relative -- 50 40 sleep 0.2"
                      " mousemove_relative -- 50 40 sleep 0.3 mouseup 1 keyup alt");
    const Places moved = settled("moved");
    EXPECT_EQ(moved.client.x, restored.client.x + 100) << "the window was moved";
}
