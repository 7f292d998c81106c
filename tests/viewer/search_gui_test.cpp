// Searching in the viewer on a display, a document of about thirty pages: Ctrl+F shows the find dialog,
// a search shows the first hit's page with the hits in the highlight colours, F3 and Shift+F3 step,
// Delete in the dropped-down history list removes an entry, the column search counts records and F2
// steps one, and clearing the history empties a second viewer process's list too.
// Screenshots go to REKTA_TEST_BIN/search_gui_*.png.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "../support/desktop_input.h"
#include "../support/file_bytes.h"
#include "pageview/find_dialog.h"
#include "pageview/find_engine.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "resources/find_dialogs.h"
#include "settings/instance_map.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

using testviewer::PumpFor;

bool Screenshot(const std::string& name) {
    return testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / name);
}

// Pixels of the colour inside the rectangle (screen coordinates) of a screenshot.
int CountColour(const std::string& name, const ui::Rect& r, uint32_t rgb) {
    cairo_surface_t* s = cairo_image_surface_create_from_png((fs::path(REKTA_TEST_BIN) / name).c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return -1;
    }
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x)
            if ((*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF) == rgb) ++n;
    cairo_surface_destroy(s);
    return n;
}

using test_support::ReadAll;

// Runs a step from a timer, so that it acts inside the loop of a modal dialog.
struct Steps {
    static inline std::function<bool()> step;
    static intptr_t Proc(ui::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        static bool running = false;
        if (msg == ui::WM_TIMER && step && !running) {
            // A step may pump messages itself: the timer must not run it again meanwhile.
            running = true;
            const bool done = step();
            running = false;
            if (done) {
                ui::KillTimer(w, 1);
                step = nullptr;
            }
            return 0;
        }
        return ui::DefWindowProc(w, msg, wParam, lParam);
    }
};

constexpr auto& FindTopLevel = test_support::FindVisibleTopLevel;

using test_support::ClickControl;
using test_support::TypeInto;
using test_support::Xdo;
using test_support::XdoTool;

constexpr uint32_t kGreen = 0x00FF00, kBlue = 0x0000FF;

TEST(SearchGuiTest, FindStepRemoveCountAndClear) {
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    test_support::WindowManager wm;
    if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox (scripts/deps.sh installs them)";
    testviewer::ProgramFolder dir;
    // Hits in the selection colours: green for the marked ones, blue for the current one.
    dir.WriteFile(
        "RektaViewer.ini",
        testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nRulerTop=0\r\nRulerLeft=0\r\n[Find]\r\n"
                              "AutoClose=1\r\n[OtherSetting]\r\nSingleWindow=0\r\n[Font]\r\nFaceNameMain="
                              "Noto Serif CJK JP\r\n[NormalColor]\r\n"
                              "Select=65280\r\nSelectHighlight=16711680\r\n[Page]\r\nPageSizeSel=7\r\n"
                              "PageWay=0\r\nPageSizeX=12.0\r\nPageSizeY=9.0\r\n"));
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 500; ++i)
        text += "AB" + std::to_string(1000 + i) + ((i == 120 || i == 300) ? "雪の駅" : "xxxxxx") +
                "まで歩いた\r\n";
    dir.WriteFile("long.txt", text);
    dir.UseCommandLine({(dir.path() / "long.txt").string()});
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", dir.path() / "RektaViewer");

    viewer::ModelessSlots slots{};
    ui::WindowHandle w = viewer::StartViewerWindow(slots);
    ASSERT_NE(w, 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(w, std::chrono::milliseconds(2500));
    ASSERT_GT(s.pageView->pageCount, 25);
    ASSERT_LT(s.pageView->pageCount, 60);
    const ui::WindowHandle dialog = s.findEngine->findDialog;
    const ui::WindowHandle combo = ui::GetDlgItem(dialog, resources::kFindText);

    // Ctrl+F: the dialog shows at its template place, centred over the window.
    Xdo("key ctrl+f");
    PumpFor(w, std::chrono::milliseconds(800));
    ASSERT_TRUE(ui::IsWindowVisible(dialog));
    ui::Rect main{}, box{};
    ui::GetWindowRect(w, &main);
    ui::GetWindowRect(dialog, &box);
    EXPECT_NEAR((box.left + box.right) / 2, (main.left + main.right) / 2, 40);
    EXPECT_NEAR((box.top + box.bottom) / 2, (main.top + main.bottom) / 2, 60);
    ASSERT_TRUE(Screenshot("search_gui_dialog.png")) << "no screenshot tool";

    // A word and "下検索(&D)": the first hit's page with the hit in the current-hit colour.
    ASSERT_TRUE(TypeInto(dialog, resources::kFindText, "雪の駅"));
    PumpFor(w, std::chrono::milliseconds(300));
    ASSERT_TRUE(ClickControl(dialog, resources::kFindDown));
    PumpFor(w, std::chrono::milliseconds(1200));
    EXPECT_FALSE(ui::IsWindowVisible(dialog)); // AutoClose
    ASSERT_NE(s.pageView->hitPage, nullptr);
    EXPECT_EQ(s.pageView->currentPage, s.pageView->hitPage);
    const int32_t firstY = s.view.position.y;
    EXPECT_GT(firstY, 0);
    ASSERT_TRUE(Screenshot("search_gui_first_hit.png"));
    EXPECT_GT(CountColour("search_gui_first_hit.png", main, kBlue), 50);

    // F3 moves on to the second hit, Shift+F3 back.
    Xdo("key F3");
    PumpFor(w, std::chrono::milliseconds(1000));
    EXPECT_GT(s.view.position.y, firstY);
    ASSERT_TRUE(Screenshot("search_gui_second_hit.png"));
    EXPECT_GT(CountColour("search_gui_second_hit.png", main, kBlue), 50);
    Xdo("key shift+F3");
    PumpFor(w, std::chrono::milliseconds(1000));
    EXPECT_EQ(s.view.position.y, firstY);

    // A second text, then the list dropped down and Delete on its second entry.
    Xdo("key ctrl+f");
    PumpFor(w, std::chrono::milliseconds(800));
    // Enter presses 下検索, the default button: the word is found and the dialog puts itself away.
    ASSERT_TRUE(TypeInto(dialog, resources::kFindText, "歩いた"));
    PumpFor(w, std::chrono::milliseconds(300));
    ASSERT_TRUE(XdoTool("key Return"));
    for (int i = 0; i < 50 && ui::IsWindowVisible(dialog); ++i)
        PumpFor(w, std::chrono::milliseconds(100));
    EXPECT_FALSE(ui::IsWindowVisible(dialog)) << "Enter pressed 下検索";
    EXPECT_NE(s.pageView->hitPage, nullptr) << "Enter found the word";
    EXPECT_EQ(std::u16string(s.findEngine->block.LastSearchText.data()), u"歩いた") << "the search ran";
    EXPECT_GE(s.view.position.y, firstY) << "searched downwards";
    ASSERT_TRUE(Screenshot("search_gui_enter_hit.png"));
    EXPECT_GT(CountColour("search_gui_enter_hit.png", main, kBlue), 50);
    Xdo("key ctrl+f");
    PumpFor(w, std::chrono::milliseconds(800));
    ASSERT_EQ(ui::SendMessage(combo, ui::CB_GETCOUNT, 0, 0), 2);
    // The list dropped down by a click on the box's arrow.
    const auto arrow =
        test_support::WidgetOnScreen(test_support::ControlWidget(dialog, resources::kFindText));
    ASSERT_TRUE(arrow);
    test_support::ClickOn(*arrow, arrow->width / 2 - 8);
    PumpFor(w, std::chrono::milliseconds(800));
    ASSERT_EQ(ui::SendMessage(combo, ui::CB_GETDROPPEDSTATE, 0, 0), 1);
    // The pointer over the second entry highlights it; the keys go to the list under the pointer.
    ui::Rect field{};
    ui::GetWindowRect(combo, &field);
    Xdo("mousemove " + std::to_string(field.left + 30) + " " + std::to_string(field.bottom + 40));
    PumpFor(w, std::chrono::milliseconds(500));
    ASSERT_TRUE(Screenshot("search_gui_history_list.png"));
    // Delete on the keyboard while the list is dropped down.
    Xdo("key Delete");
    PumpFor(w, std::chrono::milliseconds(800));
    EXPECT_EQ(ui::SendMessage(combo, ui::CB_GETCOUNT, 0, 0), 1);
    const std::string history = ReadAll(dir.path() / "RektaViewer.log");
    EXPECT_EQ(pageview::HistoryNewestFirst(s.findEngine->block.history).size(), 1u);
    EXPECT_EQ(history.size(), pageview::HistoryNewestFirst(s.findEngine->block.history)[0].size() * 2 + 4);
    // Escape closes the list, a second one the dialog.
    Xdo("key Escape");
    PumpFor(w, std::chrono::milliseconds(300));
    Xdo("key Escape");
    PumpFor(w, std::chrono::milliseconds(500));
    EXPECT_FALSE(ui::IsWindowVisible(dialog));

    // The column search: the dialog's twenty rows, a condition, OK; the count box gives the count.
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    platform::ClearRecordedMessageBoxes();
    ui::WindowClass cls;
    cls.name = u"REKTA_SEARCH_GUI_STEPS";
    cls.proc = Steps::Proc;
    ui::RegisterClass(cls);
    const ui::WindowHandle steps = ui::CreateWindowEx(0, cls.name, u"", 0, 0, 0, 10, 10, 0, 0, nullptr);
    int rows = 0, phase = 0;
    // A row's check box ticked, its three fields typed into, OK clicked: one step a tick, once the window
    // manager has placed the dialog.
    Steps::step = [&] {
        const ui::WindowHandle d = FindTopLevel(u"カラム指定検索");
        if (!d) return false;
        const int32_t t = resources::kColumnTextFirst;
        switch (phase++) {
        case 0:
        case 1:
        case 2:
            return false;
        case 3:
            for (int i = 0; i < 10; ++i)
                if (ui::GetDlgItem(d, resources::kColumnRegexFirst + 3 * i)) ++rows;
            for (int i = 0; i < 6; ++i)
                if (ui::GetDlgItem(d, resources::kColumnNumberFirst + 5 * i + 4)) ++rows;
            for (int i = 0; i < 4; ++i)
                if (ui::GetDlgItem(d, resources::kColumnTextFirst + 5 * i + 4)) ++rows;
            EXPECT_TRUE(ClickControl(d, t));
            return false;
        case 4:
            EXPECT_TRUE(TypeInto(d, t + 1, "7"));
            return false;
        case 5:
            EXPECT_TRUE(TypeInto(d, t + 2, "1"));
            return false;
        case 6:
            EXPECT_TRUE(TypeInto(d, t + 3, "雪"));
            return false;
        case 7:
            return false;
        default:
            EXPECT_TRUE(ClickControl(d, ui::IDOK));
            return true;
        }
    };
    ui::SetTimer(steps, 1, 300);
    ASSERT_TRUE(test_support::ChooseFromMenu(w, {"検索(&S)", "カラム指定検索(&C)…"},
                                             [&](std::chrono::milliseconds t) { PumpFor(w, t); }));
    PumpFor(w, std::chrono::milliseconds(6000));
    EXPECT_EQ(rows, 20);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"2 レコードヒットしました。");
    const compose::DisplayLine* record = s.pageView->hitLine;
    const int32_t recordY = s.view.position.y;
    Xdo("key F2");
    PumpFor(w, std::chrono::milliseconds(1000));
    EXPECT_NE(s.pageView->hitLine, record);
    EXPECT_GT(s.view.position.y, recordY);
    ASSERT_TRUE(Screenshot("search_gui_record.png"));

    // A second viewer process on a document of its own shares the history file; it reads it as it
    // starts, after this window's searches.
    dir.WriteFile("other.txt", "\xEF\xBB\xBF別の話\r\n");
    auto second = platform::StartProcess({platform::Utf8ToUtf16((dir.path() / "RektaViewer").string()),
                                          platform::Utf8ToUtf16((dir.path() / "other.txt").string())});
    ASSERT_TRUE(second);
    // It tells this window about itself while it starts: keep answering.
    bool ready = false;
    for (int i = 0; i < 40 && !ready; ++i) {
        PumpFor(w, std::chrono::milliseconds(250));
        ready = platform::WaitForProcessReady(second->Id(), 50);
    }
    ASSERT_TRUE(ready);
    PumpFor(w, std::chrono::milliseconds(2000));
    // "検索履歴をクリアする(&D)", OK: the file is empty, and the second viewer's list is empty too, which it
    // shows by writing its own list over a file the test filled again.
    // The second viewer opens over this window: it is dragged aside (Alt and the left button, the window
    // manager's move), so that this window's menu can be clicked.
    {
        ui::Rect client{};
        ui::GetClientRect(w, &client);
        ui::Point middle{client.right / 2, client.bottom / 2};
        ui::ClientToScreen(w, &middle);
        Xdo("mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) +
            " sleep 0.2 keydown alt sleep 0.1 mousedown 1 sleep 0.2 mousemove_relative -- 250 200 sleep 0.2 "
            "mousemove_relative -- 250 200 sleep 0.3 mouseup 1 sleep 0.1 keyup alt");
        PumpFor(w, std::chrono::milliseconds(800));
    }
    ASSERT_TRUE(Screenshot("search_gui_second_viewer.png"));
    ASSERT_TRUE(test_support::ChooseFromMenu(w, {"検索(&S)", "検索履歴をクリアする(&D)"},
                                             [&](std::chrono::milliseconds t) { PumpFor(w, t); }));
    PumpFor(w, std::chrono::milliseconds(1500));
    EXPECT_EQ(ReadAll(dir.path() / "RektaViewer.log"), "");
    dir.WriteFile("RektaViewer.log", std::string("\x27\x97\r\0\n\0", 6));
    ui::WindowHandle other = 0;
    {
        auto app = settings::CreateAppSettings(
            u"\"" + platform::Utf8ToUtf16((dir.path() / "RektaViewer").string()) + u"\"");
        {
            settings::RegistryAccess reg(*app, settings::RegistryAccess::OpenMapping{}, 1, 2, 0);
            if (reg.Ok())
                for (const auto& slot : reg.Map().slots)
                    if (slot.window != 0 &&
                        ui::HandleProcess(slot.window) == static_cast<uint32_t>(second->Id()))
                        other = slot.window;
        }
        settings::DestroyAppSettings(std::move(app));
    }
    ASSERT_NE(other, 0u);
    platform::SendNotifyMessageToWindow(other, pageview::kSearchHistoryChangedMessage, 0, 0);
    for (int i = 0; i < 100 && !ReadAll(dir.path() / "RektaViewer.log").empty(); ++i)
        PumpFor(w, std::chrono::milliseconds(100));
    EXPECT_EQ(ReadAll(dir.path() / "RektaViewer.log"), "");

    platform::SendNotifyMessageToWindow(other, ui::WM_CLOSE, 0, 0);
    second->Wait(10000);
    ui::DestroyWindow(steps);
    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    viewer::DiscardMainWindowState();
    viewer::ClearCurrentAccelerators();
}

} // namespace
