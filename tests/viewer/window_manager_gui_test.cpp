// The viewer on a display with a window manager and with a second viewer process: maximised at start it
// paints its whole client area, grown by the window manager it paints the new area too, it opens again
// where it was left, and a second viewer hands its document (and line) over to it.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "../settings/support/zip_maker.h"
#include "../support/desktop_input.h"
#include "../support/file_bytes.h"
#include "pageview/line_composer.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_handles.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"
#include "settings/instance_map.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

bool Headless() {
    return std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless";
}

// Runs the window's messages for a while, or until done() holds.
template <class F> bool PumpUntil(F done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (done()) return true;
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
    return done();
}
void PumpFor(std::chrono::milliseconds time) {
    PumpUntil([] { return false; }, time);
}

bool RunTool(const std::vector<std::u16string>& argv) {
    auto p = platform::StartProcess(argv);
    int status = 0;
    return p && p->Wait(20000, &status) == platform::WaitResult::kSignaled && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool Screenshot(const fs::path& out) {
    return fs::exists("/usr/bin/import") &&
           RunTool({u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())}) &&
           fs::exists(out);
}

using test_support::PngPixel;
using test_support::ReadAll;

// The names of the windows on the display whose name begins with head, as the window manager has them.
std::vector<std::string> WindowNamesStarting(const std::string& head, const fs::path& scratch) {
    const fs::path out = scratch / "window-names";
    RunTool({u"/bin/sh", u"-c",
             platform::Utf8ToUtf16("xdotool search --name '^" + head + "' getwindowname %@ > '" +
                                   out.string() + "' 2>/dev/null; true")});
    std::vector<std::string> names;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

bool AnyStartsWith(const std::vector<std::string>& names, const std::string& head) {
    for (const std::string& n : names)
        if (n.rfind(head, 0) == 0) return true;
    return false;
}

// The desk (and the rulers) green and the paper pale yellow, colours no widget has (COLORREF values).
constexpr const char* kColours = "[NormalColor]\r\nBorder=49152\r\nPage=12648447\r\n";
constexpr uint32_t kGreen = 0x00C000, kPaper = 0xFFFFC0;

class WindowManagerGuiTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        if (Headless()) GTEST_SKIP();
        ViewerWindowTest::SetUp();
        if (!wm.Start()) GTEST_SKIP() << "no window manager or xdotool (scripts/deps.sh installs them)";
        dir.WriteFile("story.txt", ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt"));
    }
    void TearDown() override { ViewerWindowTest::TearDown(); }
    // The window's client rectangle on the screen.
    ui::Rect ClientOnScreen() {
        ui::Rect c{};
        ui::GetClientRect(window, &c);
        ui::Point o{0, 0};
        ui::ClientToScreen(window, &o);
        return {o.x, o.y, o.x + c.right, o.y + c.bottom};
    }
    // The far edges of the client area show what the viewer painted: its desk or a page.
    void ExpectPaintedEdges(const fs::path& png, const std::string& what) {
        const ui::Rect r = ClientOnScreen();
        for (auto [x, y] :
             {std::pair{r.right - 3, r.bottom - 3}, std::pair{r.right - 3, (r.top + r.bottom) / 2},
              std::pair{(r.left + r.right) / 2, r.bottom - 3}}) {
            const uint32_t p = PngPixel(png, x, y);
            EXPECT_TRUE(p == kGreen || p == kPaper)
                << what << " at " << x << "," << y << ": " << std::hex << p;
        }
    }
    test_support::WindowManager wm;
};

TEST_F(WindowManagerGuiTest, MaximisedGrownMovedAndReopenedTheWindowPaintsAllOfItself) {
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(kColours));
    ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_TRUE(ui::IsZoomed(window));
    ui::Rect c{};
    ui::GetClientRect(window, &c);
    EXPECT_GT(c.right, 1000) << "maximised on a 1280 x 1024 screen";
    const fs::path maximised = fs::path(REKTA_TEST_BIN) / "viewer_wm_maximised.png";
    ASSERT_TRUE(Screenshot(maximised));
    ExpectPaintedEdges(maximised, "maximised");

    // Back to 800 x 600, then grown by the window manager as a drag would.
    ui::ShowWindow(window, ui::SW_RESTORE);
    ui::MoveWindow(window, 40, 30, 800, 600, true);
    PumpFor(std::chrono::milliseconds(1500));
    // Only the viewer's own frame: a search by process and name also finds GTK's hidden popup windows of
    // this process, and one grown to this size would cover the screen for the tests after this one.
    ASSERT_TRUE(
        RunTool({u"/bin/sh", u"-c",
                 u"w=$(xdotool getactivewindow) && xdotool getwindowname $w | grep -q 'RektaViewer$' && "
                 u"xdotool windowsize $w 1240 880"}));
    ASSERT_TRUE(PumpUntil([&] { return ui::GetClientRect(window, &c) && c.right >= 1200; },
                          std::chrono::milliseconds(5000)));
    PumpFor(std::chrono::milliseconds(1500)); // the size-move settles and the layout runs once
    EXPECT_EQ(s.app->sizeMoveFlag, 0);
    const fs::path grown = fs::path(REKTA_TEST_BIN) / "viewer_wm_grown.png";
    ASSERT_TRUE(Screenshot(grown));
    ExpectPaintedEdges(grown, "grown to 1240 x 880");
    ui::Rect placed{};
    ui::GetWindowRect(window, &placed);

    // Closed and started again: it opens at the same place and size.
    ui::SendMessage(window, ui::WM_CLOSE, 0, 0);
    ASSERT_FALSE(ui::IsWindow(window));
    Pump();
    viewer::DiscardMainWindowState();
    viewer::ClearCurrentAccelerators();
    window = 0;
    const std::string ini = dir.ReadFile("RektaViewer.ini");
    ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_FALSE(ui::IsZoomed(window));
    ui::Rect again{};
    ui::GetWindowRect(window, &again);
    EXPECT_NEAR(again.left, placed.left, 2);
    EXPECT_NEAR(again.top, placed.top, 2);
    EXPECT_EQ(again.right - again.left, placed.right - placed.left);
    EXPECT_EQ(again.bottom - again.top, placed.bottom - placed.top);
}

// A resize by a drag (the window manager's Alt and right button): the size-move lasts while the button is
// held, through a pause longer than the settling time, so the document is laid out once, when the button
// is let go; the size is saved then.
TEST_F(WindowManagerGuiTest, AResizeByADragEndsWhenTheButtonIsLetGo) {
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File(std::string(kColours) +
                                        "[Setting]\r\nWindowMax=0\r\nWindowPositionX=60\r\n"
                                        "WindowPositionY=50\r\nWindowSizeX=800\r\nWindowSizeY=600\r\n"));
    ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(std::chrono::milliseconds(1500));
    ui::Rect before{};
    ui::GetWindowRect(window, &before);
    const ui::Rect client = ClientOnScreen();
    const int x = client.right - 60, y = client.bottom - 60;
    auto tool = [&](std::vector<std::u16string> args) {
        args.insert(args.begin(), u"/usr/bin/xdotool");
        return RunTool(args);
    };
    auto u = [](int v) { return platform::Utf8ToUtf16(std::to_string(v)); };
    const uint64_t composedBefore = pageview::ComposedLineCount();
    ASSERT_TRUE(tool({u"mousemove", u(x), u(y), u"keydown", u"alt", u"mousedown", u"3"}));
    for (int step = 1; step <= 8; ++step) {
        ASSERT_TRUE(tool({u"mousemove", u(x + 10 * step), u(y + 6 * step)}));
        PumpFor(std::chrono::milliseconds(40));
    }
    EXPECT_TRUE(PumpUntil([&] { return s.app->sizeMoveFlag == 1; }, std::chrono::milliseconds(3000)))
        << "the drag started a size-move";
    PumpFor(std::chrono::milliseconds(800)); // held still, longer than the settling time
    EXPECT_EQ(s.app->sizeMoveFlag, 1) << "the size-move lasts while the button is held";
    EXPECT_EQ(pageview::ComposedLineCount(), composedBefore) << "no layout while the button is held";
    ASSERT_TRUE(tool({u"mouseup", u"3", u"keyup", u"alt"}));
    EXPECT_TRUE(PumpUntil([&] { return s.app->sizeMoveFlag == 0; }, std::chrono::milliseconds(3000)))
        << "letting go ends the size-move";
    // The window manager had the keyboard when Alt was let go: the window must not think it still held.
    EXPECT_GE(ui::GetKeyState(ui::VK_MENU), 0) << "Alt let go during the drag is not down";
    PumpFor(std::chrono::milliseconds(800));
    EXPECT_GT(pageview::ComposedLineCount(), composedBefore) << "laid out for the new size";
    ui::Rect after{};
    ui::GetWindowRect(window, &after);
    EXPECT_GT(after.right - after.left, before.right - before.left + 40);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top + 20);
    EXPECT_EQ(s.app->windowSettings.WindowSizeX, after.right - after.left);
    EXPECT_EQ(s.app->windowSettings.WindowSizeY, after.bottom - after.top);
    const fs::path resized = fs::path(REKTA_TEST_BIN) / "viewer_wm_drag_resized.png";
    ASSERT_TRUE(Screenshot(resized));
    ExpectPaintedEdges(resized, "resized by a drag");
}

TEST_F(WindowManagerGuiTest, ASecondViewerHandsItsDocumentAndLineToTheRunningWindow) {
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
    std::string second = "\xEF\xBB\xBF"
                         "二番目の話\r\n\r\n";
    for (int i = 3; i <= 200; ++i)
        second += "第" + std::to_string(i) + "行。雪の停車場に汽車が着いた。\r\n";
    dir.WriteFile("second.txt", second);
    const fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(std::chrono::milliseconds(1000));

    auto b = platform::StartProcess({platform::Utf8ToUtf16(program.string()),
                                     platform::Utf8ToUtf16((dir.path() / "second.txt").string()), u"%L=40"});
    ASSERT_TRUE(b);
    EXPECT_TRUE(PumpUntil([&] { return ui::GetWindowText(window).rfind(u"二番目の話", 0) == 0; },
                          std::chrono::milliseconds(10000)))
        << platform::Utf16ToUtf8(ui::GetWindowText(window));
    int status = 0;
    ASSERT_EQ(b->Wait(20000, &status), platform::WaitResult::kSignaled);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255) << "the second viewer made no window of its own";
    // The line of its command line follows the document.
    EXPECT_TRUE(PumpUntil(
        [&] {
            viewer::TakeTopPosition(s);
            return s.view.topPage > 1;
        },
        std::chrono::milliseconds(3000)));
    EXPECT_LE(s.view.topPosition, pageview::LineNumberToTextPosition(*s.pageView, 40));
    PumpFor(std::chrono::milliseconds(800));
    ASSERT_TRUE(Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_handed_over.png"));
}

TEST_F(WindowManagerGuiTest, AHandOverToAWindowThatIsGoneKeepsTheDocument) {
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
    const fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    const std::u16string exe = platform::Utf8ToUtf16(program.string());
    dir.WriteFile("second.txt", "\xEF\xBB\xBF"
                                "二番目の話\r\n\r\n本文。\r\n");
    // A viewer that dies without leaving the registry.
    auto a = platform::StartProcess({exe, platform::Utf8ToUtf16((dir.path() / "story.txt").string())});
    ASSERT_TRUE(a);
    dir.UseCommandLine({(dir.path() / "second.txt").string()});
    auto registered = [&] {
        auto app = settings::CreateAppSettings();
        int n = 0;
        {
            settings::RegistryAccess reg(*app, settings::RegistryAccess::OpenMapping{}, 1, 2, 0);
            if (reg.Ok())
                for (const auto& slot : reg.Map().slots)
                    if (slot.window != 0 && slot.path[0] != 0) ++n; // registered with its document
        }
        settings::DestroyAppSettings(std::move(app));
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] { return registered() == 1; }, std::chrono::milliseconds(20000)));
    ::kill(a->Id(), SIGKILL);
    a->Wait(5000);

    // The second viewer keeps its window and shows its document.
    ASSERT_NE(Start({(dir.path() / "second.txt").string()}), 0u);
    ASSERT_TRUE(ui::IsWindow(window));
    PumpFor(std::chrono::milliseconds(800));
    EXPECT_EQ(ui::GetWindowText(window).rfind(u"二番目の話", 0), 0u)
        << platform::Utf16ToUtf8(ui::GetWindowText(window));
}

TEST_F(WindowManagerGuiTest, TwoArchivesOfOneNameKeepTheirTextsEachInItsWindow) {
    if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=700\r\nWindowSizeY=600\r\n"
                                        "[OtherSetting]\r\nSingleWindow=0\r\n"));
    const fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    const std::string first = "\xEF\xBB\xBF"
                              "一冊目の話\r\n\r\n雪の停車場に汽車が着いた。\r\n";
    const std::string second = "\xEF\xBB\xBF"
                               "二冊目の話\r\n\r\n灯台の光が遠くに見える。\r\n";
    ASSERT_TRUE(testzip::MakeZip((dir.path() / "a" / "book.zip").string(), {{"first.txt", first}}));
    ASSERT_TRUE(testzip::MakeZip((dir.path() / "b" / "book.zip").string(), {{"second.txt", second}}));

    ASSERT_NE(Start({(dir.path() / "a" / "book.zip").string()}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    ASSERT_TRUE(PumpUntil([&] { return ui::GetWindowText(window).rfind(u"一冊目の話", 0) == 0; },
                          std::chrono::milliseconds(10000)))
        << platform::Utf16ToUtf8(ui::GetWindowText(window));
    const fs::path shownHere = platform::Utf16ToUtf8(settings::Text(s.app->documentPath));
    ASSERT_EQ(shownHere.filename(), "first.txt");
    // Aside, so that both windows are seen.
    ui::SetWindowPos(window, 0, 560, 380, 700, 600, ui::SWP_NOZORDER);

    // The second viewer unpacks an archive of the same name while the first shows its text.
    auto b = platform::StartProcess({platform::Utf8ToUtf16(program.string()),
                                     platform::Utf8ToUtf16((dir.path() / "b" / "book.zip").string())});
    ASSERT_TRUE(b);
    std::string shownThere;
    auto secondRegistered = [&] {
        auto app = settings::CreateAppSettings();
        {
            settings::RegistryAccess reg(*app, settings::RegistryAccess::OpenMapping{}, 1, 2, 0);
            if (reg.Ok())
                for (const auto& slot : reg.Map().slots)
                    if (slot.window != 0 && platform::IsWindowAlive(slot.window) &&
                        !platform::IsOwnWindow(slot.window))
                        shownThere = platform::Utf16ToUtf8(settings::Text(slot.path));
        }
        settings::DestroyAppSettings(std::move(app));
        return !shownThere.empty();
    };
    ASSERT_TRUE(PumpUntil(secondRegistered, std::chrono::milliseconds(20000)));
    std::vector<std::string> names;
    EXPECT_TRUE(PumpUntil(
        [&] {
            names = WindowNamesStarting("二冊目の話", dir.path());
            return AnyStartsWith(names, "二冊目の話");
        },
        std::chrono::milliseconds(10000)))
        << "the second window shows its own text";
    for (const std::string& n : names)
        EXPECT_EQ(n.find("エラー"), std::string::npos) << n;

    // Both texts are on disk, each where its window reads it, in folders of their own.
    EXPECT_EQ(fs::path(shownThere).filename(), "second.txt");
    EXPECT_NE(fs::path(shownThere).parent_path(), shownHere.parent_path());
    EXPECT_EQ(ReadAll(shownHere), first);
    EXPECT_EQ(ReadAll(shownThere), second);
    EXPECT_EQ(ui::GetWindowText(window).rfind(u"一冊目の話", 0), 0u);
    PumpFor(std::chrono::milliseconds(800));
    ASSERT_TRUE(Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_same_named_archives.png"));
    ::kill(b->Id(), SIGTERM);
    b->Wait(5000);
}

// The place and size of the first window on the display whose name begins with head, as xdotool reads
// them from the display server: {x, y, width, height}, or empty.
std::vector<int> WindowGeometry(const std::string& head, const fs::path& scratch) {
    const fs::path out = scratch / "window-geometry";
    RunTool(
        {u"/bin/sh", u"-c",
         platform::Utf8ToUtf16("xdotool search --limit 1 --name '^" + head +
                               "' getwindowgeometry --shell %@ > '" + out.string() + "' 2>/dev/null; true")});
    std::map<std::string, int> v;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    if (!v.count("X") || !v.count("WIDTH")) return {};
    return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
}

// A second viewer with a window of its own opens a title bar's height right of and below the first, inside
// the work area, instead of exactly over it.
TEST_F(WindowManagerGuiTest, ASecondViewersWindowOpensBesideTheFirstNotOverIt) {
    if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
    dir.WriteFile(
        "RektaViewer.ini",
        testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowPositionX=60\r\nWindowPositionY=40\r\n"
                              "WindowSizeX=700\r\nWindowSizeY=500\r\n[OtherSetting]\r\nSingleWindow=0\r\n"));
    dir.WriteFile("first.txt", "\xEF\xBB\xBF一番目の話\r\n\r\n雪の停車場に汽車が着いた。\r\n");
    dir.WriteFile("second.txt", "\xEF\xBB\xBF二番目の話\r\n\r\n灯台の光が遠くに見える。\r\n");
    const fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    ASSERT_NE(Start({(dir.path() / "first.txt").string()}), 0u);
    std::vector<int> first;
    ASSERT_TRUE(PumpUntil([&] { return !(first = WindowGeometry("一番目の話", dir.path())).empty(); },
                          std::chrono::milliseconds(10000)));
    auto b = platform::StartProcess({platform::Utf8ToUtf16(program.string()),
                                     platform::Utf8ToUtf16((dir.path() / "second.txt").string())});
    ASSERT_TRUE(b);
    std::vector<int> second;
    EXPECT_TRUE(PumpUntil([&] { return !(second = WindowGeometry("二番目の話", dir.path())).empty(); },
                          std::chrono::milliseconds(20000)))
        << "the second viewer shows its window";
    PumpFor(std::chrono::milliseconds(1500)); // placed and framed
    second = WindowGeometry("二番目の話", dir.path());
    first = WindowGeometry("一番目の話", dir.path());
    ASSERT_EQ(second.size(), 4u);
    ASSERT_EQ(first.size(), 4u);
    const int dx = second[0] - first[0], dy = second[1] - first[1];
    EXPECT_EQ(dx, dy) << "stepped as far right as down";
    EXPECT_GE(dx, 15) << "by a title bar's height";
    EXPECT_LE(dx, 40);
    EXPECT_EQ(second[2], first[2]) << "at the size it was given";
    EXPECT_EQ(second[3], first[3]);
    const ui::Rect area = ui::GetWorkArea();
    EXPECT_LE(second[0] + second[2], area.right);
    EXPECT_LE(second[1] + second[3], area.bottom);
    ASSERT_TRUE(Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_second_window_beside.png"));
    ::kill(b->Id(), SIGTERM);
    b->Wait(5000);
}

TEST_F(WindowManagerGuiTest, ADocumentRefusedWhileADialogIsOpenOpensWhenItCloses) {
    if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"
                                                           "[OtherSetting]\r\nSingleWindow=1\r\n"));
    dir.WriteFile("other.txt", "\xEF\xBB\xBF"
                               "ほかの話\r\n\r\n本文。\r\n");
    const fs::path program = dir.path() / "RektaViewer";
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", program);
    ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
    PumpFor(std::chrono::milliseconds(1000));
    const std::u16string before = ui::GetWindowText(window);

    std::optional<platform::Process> b;
    int exitCode = -1;
    bool refused = false, dialogShot = false, clickMissed = false, escapeMissed = false;
    ui::WindowHandle dialog = 0;
    testviewer::Script script({
        [&] { return (dialog = settings::CurrentDialogWindow()) != 0; },
        [&] {
            // The second viewer hands its document over and ends.
            b = platform::StartProcess({platform::Utf8ToUtf16(program.string()),
                                        platform::Utf8ToUtf16((dir.path() / "other.txt").string())});
            return true;
        },
        [&] {
            int status = 0;
            if (!b || b->Wait(0, &status) != platform::WaitResult::kSignaled) return false;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        testviewer::Ticks(8),
        [&] {
            dialogShot = Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_refused_handover_box.png");
            RunTool({u"/usr/bin/xdotool", u"key", u"--clearmodifiers", u"Return"});
            return true;
        },
        [&] {
            for (const auto& box : platform::RecordedMessageBoxes())
                refused = refused || box.text == u"作品の切替前にダイアログを閉じてください";
            return refused;
        },
        testviewer::Ticks(3),
        [&] {
            // The box gave the keyboard back to the dialog: Escape closes it.
            RunTool({u"/usr/bin/xdotool", u"key", u"--clearmodifiers", u"Escape"});
            return true;
        },
        [&, waited = 0]() mutable {
            if (!settings::CurrentDialogWindow()) return true;
            escapeMissed = ++waited == 20;
            return escapeMissed;
        },
        [&] {
            if (!settings::CurrentDialogWindow()) return true;
            // Escape went elsewhere: the reader closes the dialog with its キャンセル button.
            const ui::WindowHandle cancel = ui::GetDlgItem(dialog, ui::IDCANCEL);
            ui::Rect r{};
            ui::GetClientRect(cancel, &r);
            ui::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ui::ClientToScreen(cancel, &at);
            RunTool({u"/usr/bin/xdotool", u"mousemove", u"--sync", platform::ToU16(at.x),
                     platform::ToU16(at.y), u"click", u"1"});
            return true;
        },
        [&, waited = 0]() mutable {
            if (!settings::CurrentDialogWindow()) return true;
            if (++waited == 20) {
                clickMissed = true; // the click went elsewhere: the dialog is closed for the test to end
                ui::PostMessage(dialog, ui::WM_COMMAND, ui::IDCANCEL, 0);
            }
            return false;
        },
    });
    script.Start(150);
    // The reader opens 編集 › 移動 › ページ番号指定 with the pointer.
    ASSERT_TRUE(test_support::ChooseFromMenu(window, {"編集(&E)", "移動(&J)", "ページ番号指定(&J)"},
                                             [](std::chrono::milliseconds t) { PumpFor(t); }));
    PumpUntil([&] { return script.Done() && !settings::CurrentDialogWindow(); },
              std::chrono::milliseconds(30000));
    ASSERT_TRUE(script.Done()) << "stopped at step " << script.next;
    EXPECT_TRUE(refused);
    EXPECT_TRUE(dialogShot);
    EXPECT_FALSE(escapeMissed) << "Escape after the box did not reach the dialog";
    EXPECT_FALSE(clickMissed);
    EXPECT_EQ(exitCode, 255) << "the second viewer handed its document over";
    EXPECT_EQ(before.rfind(u"ほかの話", 0), std::u16string::npos);
    EXPECT_TRUE(PumpUntil([&] { return ui::GetWindowText(window).rfind(u"ほかの話", 0) == 0; },
                          std::chrono::milliseconds(10000)))
        << platform::Utf16ToUtf8(ui::GetWindowText(window));
    PumpFor(std::chrono::milliseconds(800));
    ASSERT_TRUE(Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_refused_handover_opened.png"));
}

} // namespace
