// The catalogue's progress dialog on a display during a batch download from a slow server here: it shows
// "ダウンロード中" with its bar and an enabled "キャンセル", and Cancel ends the work being fetched and the
// batch, leaving the later works checked. Saves catalogue_progress.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../platform/support/window_clicks.h"
#include "../settings/support/zip_maker.h"
#include "../support/desktop_input.h"
#include "../support/framed_geometry.h"
#include "../support/local_http_server.h"
#include "catalogue/catalogue_bookshelf.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_progress.h"
#include "catalogue/catalogue_queries.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/catalogue_resources.h"
#include "support/catalogue_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace catalogue;

// Drains the whole queue on each round, then waits again until the deadline. The clock is read
// only between rounds, so a slow message handler can make it run past the given time.
void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
}

// Waiting goes through PumpFor so that the test's own windows keep handling messages; a plain
// sleep would leave them unpainted and deaf to the window manager.
bool PumpUntil(const std::function<bool()>& done) {
    return cattest::PumpUntil(done, std::chrono::seconds(15), PumpFor);
}

// The title of the window that has the keyboard, as xdotool finds it.
std::string ActiveWindowName() {
    // Errors are discarded, so when no window is active nothing is read and the name comes back
    // empty, which a polling caller just sees as "not yet".
    FILE* p = ::popen("xdotool getactivewindow getwindowname 2>/dev/null", "r");
    if (!p) return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    ::pclose(p);
    std::string name = read ? line : "";
    // The tool ends its output with a newline, which would spoil an exact comparison with a title.
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// Captures the whole root window, not just the dialog. A missing tool gives false at once, and the
// wait for it is limited to 20 seconds.
bool Screenshot(const std::string& name) {
    if (!fs::exists("/usr/bin/import")) return false;
    const fs::path out = fs::path(REKTA_TEST_BIN) / name;
    auto p = platform::StartProcess(
        {u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())});
    return p && p->Wait(20000) == platform::WaitResult::kSignaled && fs::exists(out);
}

// OwnerProc is a plain function and can't capture the test's data, so it reaches the context
// through this pointer. It is null outside the test body.
CatalogueContext* g_context = nullptr;

// Stands in for the main window: the progress dialog's cancel message becomes a flag in the
// context. It runs inside PumpFor, on the thread that is downloading.
intptr_t OwnerProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == kProgressCancelMessage) {
        if (g_context) g_context->cancelRequested = 1;
        return 0;
    }
    return ui::DefWindowProc(w, msg, wParam, lParam);
}

} // namespace

TEST(CatalogueGui, ProgressDialogShowsTheBatchAndCancelStopsIt) {
    // The variable is tested for null first, since a std::string must not be built from a null
    // pointer.
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    test_support::WindowManager wm;
    if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox";
    test_support::LocalHttpServer server;
    ASSERT_TRUE(server.Running());
    cattest::ProgramFolder folder;
    std::vector<cattest::Work> works;
    // Three works give one of each outcome: the first finishes, the second is cut off and the
    // third is never started.
    for (int i = 1; i <= 3; ++i) {
        std::string name = std::to_string(i) + "_ruby_" + std::to_string(i) + ".zip";
        auto zip = folder.Path() / name;
        testzip::MakeZip(zip.string(), {{"work.txt", "本文"}});
        std::ifstream in(zip, std::ios::binary);
        server.Put(name, std::string(std::istreambuf_iterator<char>(in), {}));
        cattest::Work w;
        w.productId = i;
        w.title = "作品" + std::to_string(i);
        w.titleSort = "さくひん" + std::to_string(i);
        w.zipUrl = server.Url("/slow/800/" + name);
        works.push_back(w);
    }
    auto data = cattest::MakeWindowData(folder);
    ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(works)), 0);
    CatalogueListModel& m = data->model;
    {
        ASSERT_EQ(OpenCatalogueDatabase(m, 0), 0);
        // The session lives only in this block, so it has ended before the batch starts. The rows
        // stay in the model for CheckAllRows and the final count.
        CatalogueSession session(m);
        data->query.querySelect = 1;
        QueryCatalogueList(m, 0, data->query, -1, true);
    }
    g_context = &data->context;
    ui::WindowClass cls;
    cls.name = u"AOZORAVENDALORE_TEST";
    cls.proc = OwnerProc;
    ui::RegisterClass(cls);
    platform::WindowHandle owner =
        ui::CreateWindowEx(0, cls.name, u"インデックス - 青空ヴェンダロア", ui::WS_OVERLAPPEDWINDOW, 40, 40,
                           640, 420, 0, 0, nullptr);
    ASSERT_NE(owner, 0u);
    ui::ShowWindow(owner, ui::SW_SHOW);
    ASSERT_TRUE(CreateCatalogueProgressDialog(data->progress, owner));
    platform::WindowHandle dialog = data->progress.holder.dialogWindow;
    EXPECT_FALSE(ui::IsWindowVisible(dialog)); // made hidden
    // Waits until the window manager has shown the owner and given it the keyboard.
    EXPECT_TRUE(PumpUntil([&] { return ActiveWindowName() == "インデックス - 青空ヴェンダロア"; }));

    bool shot = false;
    int percentShown = -1;
    std::u16string caption;
    bool cancelEnabled = false, visible = false;
    int pumps = 0;
    // Boxes are recorded and answered, so none waits for a hand.
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    platform::ClearRecordedMessageBoxes();
    // Called back while DownloadCheckedWorks is working. It keeps the windows alive and, once,
    // acts as the user. Results go into locals, which are checked after the batch returns.
    data->progress.pumpMessages = [&] {
        PumpFor(std::chrono::milliseconds(40));
        // While the second work downloads, the bar shows the first one done.
        const auto& percents = data->progress.holder.percents;
        // One of three works done is 100 / 3 = 33. The order matters: back() needs a non-empty
        // list, and pumps counts only calls that see 33. Four calls return and the fifth goes on,
        // giving the dialog at least 4 × 40 ms to paint.
        if (shot || percents.empty() || percents.back() != 33 || ++pumps < 5) return;
        caption = ui::GetDlgItemText(dialog, resources::kCatalogueProgressText);
        cancelEnabled = ui::IsWindowEnabled(ui::GetDlgItem(dialog, resources::kCatalogueProgressCancel));
        visible = ui::IsWindowVisible(dialog);
        percentShown = static_cast<int>(
            ui::SendDlgItemMessage(dialog, resources::kCatalogueProgressBar, ui::PBM_GETPOS, 0, 0));
        // Taken before the click, while the dialog still shows the running download.
        shot = Screenshot("catalogue_progress.png");
        // The user clicks キャンセル.
        EXPECT_TRUE(test_support::ClickControl(dialog, resources::kCatalogueProgressCancel));
    };
    CheckAllRows(m);
    DownloadCheckedWorks(m, owner);
    EXPECT_EQ(caption, u"ダウンロード中");
    EXPECT_TRUE(cancelEnabled);
    EXPECT_TRUE(visible);
    EXPECT_EQ(percentShown, 33);
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(data->context.cancelRequested, 1);
    int checked = 0;
    // All three rows start checked; the finished and the cancelled one lose their mark, leaving 1.
    for (CatalogueRow* r = m.firstRow; r; r = r->next)
        checked += r->workChecked;
    EXPECT_EQ(checked, 1); // the third work: Cancel came while the second was fetched
    // It ended the second work's download: not recorded, and the user is told.
    EXPECT_EQ(cattest::Sqlite(data->context.catalogueDatabasePath, "SELECT productId FROM bookTable"), "1\n");
    // Must be an ASSERT, as the next line reads element 0.
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, u"ダウンロードを中止しました。");
    platform::SetMessageBoxBackend(nullptr);
    EXPECT_FALSE(ui::IsWindowVisible(dialog)); // hidden at the end
    // Closing the dialog only hides it.
    ShowProgressWindow(&data->progress, true);
    const std::string title = platform::Utf16ToUtf8(ui::GetWindowText(dialog));
    // The name is matched as a pattern, so ^ and $ demand the whole title.
    const std::string shown = "xdotool search --onlyvisible --name '^" + title + "$' >/dev/null 2>&1";
    EXPECT_TRUE(PumpUntil([&] { return std::system(shown.c_str()) == 0; }));
    // The user closes it with Alt+F4 (the window manager asks it to close).
    EXPECT_TRUE(test_support::CloseByHand(dialog, [](const std::function<bool()>& done) {
        return cattest::PumpUntil(done, std::chrono::seconds(5), PumpFor);
    })) << title;
    // The handle must still be valid after the close, as the dialog is reused for later batches.
    EXPECT_TRUE(ui::IsWindow(dialog));
    DestroyCatalogueProgressDialog(data->progress);
    ui::DestroyWindow(owner);
    // Cleared only after the owner is destroyed, so messages sent during its destruction still
    // find the context, and before data goes away.
    g_context = nullptr;
}
