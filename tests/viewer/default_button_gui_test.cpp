// Enter presses the button a dialog shows as its default, Escape its キャンセル, by a person's keys under a
// window manager: in the favourites window and the serial-file folders window a typed title and Enter run
// "登録(&R)"; in their group editors a typed name and Enter make the group, and Escape closes the editor;
// Escape hides each window. Screenshots go to REKTA_TEST_BIN/default_button_gui_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/desktop_input.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "resources/folder_dialogs.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;
using databases::ListRowCount;

namespace {

using test_support::TypeInto;
using test_support::XdoTool;
using testviewer::Placed;
using testviewer::PumpFor;
using testviewer::Script;
using testviewer::Ticks;

constexpr auto& Screenshot = test_support::ScreenshotNamed;
constexpr auto& FindTopLevel = test_support::FindVisibleTopLevel;

// A window of the viewer with a default button that follows what is typed, its first field, the list its
// 登録 fills, the button that opens its group editor, and the editor's name field and group list.
struct ToolWindow {
    const char* name;
    const char* menu;
    int32_t titleEdit, list, groupEdit, groupNameEdit, groupList;
};

TEST(DefaultButtonGuiTest, EnterPressesTheDefaultButtonAndEscapeCancelsInEveryToolWindow) {
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    test_support::WindowManager wm;
    if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox (scripts/deps.sh installs them)";
    testviewer::ProgramFolder dir;
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=640\r\nWindowSizeY=560\r\n"
                                        "[OtherSetting]\r\nSingleWindow=1\r\n"));
    std::string text = "\xEF\xBB\xBF"
                       "雪の物語\r\n水木遥\r\n";
    for (int i = 0; i < 40; ++i)
        text += "第" + std::to_string(i) + "段　雪は静かに駅の屋根へ降りつもった。\r\n";
    fs::create_directories(dir.path() / "連載");
    dir.WriteFile("連載/第01話.txt", text);
    dir.UseCommandLine({(dir.path() / "連載" / "第01話.txt").string()});
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", dir.path() / "RektaViewer");
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    viewer::ModelessSlots slots{};
    const ui::WindowHandle w = viewer::StartViewerWindow(slots);
    ASSERT_NE(w, 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(w, std::chrono::milliseconds(2000));
    ASSERT_TRUE(s.favorites && s.folders);

    const ToolWindow windows[] = {
        {"favorites", "お気に入り(&V)…", kFavoriteTitleEdit, kFavoriteList, kFavoriteGroupEdit,
         kGroupNameEdit, kGroupList},
        {"folders", "連番ファイル管理(&R)", kFolderTitleEdit, kFolderList, kFolderGroupEdit,
         kFolderGroupNameEdit, kFolderGroupList},
    };
    for (const ToolWindow& t : windows) {
        SCOPED_TRACE(t.name);
        const ui::WindowHandle win =
            std::string(t.name) == "favorites" ? s.favorites->dialog : s.folders->dialog;
        ASSERT_TRUE(testviewer::ChooseFromMenu(w, {"表示(&V)", t.menu}));
        PumpFor(w, std::chrono::milliseconds(800));
        ASSERT_TRUE(ui::IsWindowVisible(win));
        ui::Rect main{};
        ui::GetWindowRect(w, &main);
        testviewer::DragWindowTo(win, main.right + 4, main.top, w);
        const ui::WindowHandle list = ui::GetDlgItem(win, t.list);
        const int rowsBefore = ListRowCount(list);

        // The title typed and Enter: 登録, the button the window shows as its default now.
        ASSERT_TRUE(TypeInto(win, t.titleEdit, "雪の物語"));
        PumpFor(w, std::chrono::milliseconds(400));
        ASSERT_TRUE(XdoTool("key Return"));
        PumpFor(w, std::chrono::milliseconds(1000));
        EXPECT_EQ(ListRowCount(list), rowsBefore + 1) << "Enter ran 登録";
        EXPECT_TRUE(ui::IsWindowVisible(win));
        EXPECT_TRUE(Screenshot(std::string("default_button_gui_") + t.name + "_registered.png"));

        // The group editor: a name typed and Enter makes the group; Escape closes the editor.
        int groupsAfterEnter = -1;
        bool closedByEscape = false;
        const auto editor = [] { return FindTopLevel(u"グループ編集"); };
        Script groups({Placed(u"グループ編集"), [&] { return TypeInto(editor(), t.groupNameEdit, "renrai"); },
                       Ticks(3), [&] { return XdoTool("key Return"); }, Ticks(5),
                       [&] {
                           groupsAfterEnter = ListRowCount(ui::GetDlgItem(editor(), t.groupList));
                           return Screenshot(std::string("default_button_gui_") + t.name + "_group.png");
                       },
                       [&] { return editor() != 0 && XdoTool("key Escape"); }, Ticks(5),
                       [&] {
                           closedByEscape = editor() == 0;
                           return true;
                       }});
        groups.Start();
        ASSERT_TRUE(test_support::ClickControl(win, t.groupEdit));
        PumpFor(w, std::chrono::milliseconds(1000));
        for (int i = 0; i < 40 && !groups.Done(); ++i)
            PumpFor(w, std::chrono::milliseconds(250));
        EXPECT_TRUE(groups.Done());
        EXPECT_EQ(groupsAfterEnter, 2) << "Enter ran 登録: the new group is listed beside デフォルト";
        EXPECT_TRUE(closedByEscape) << "Escape pressed キャンセル";
        if (!closedByEscape && editor()) ui::SendMessage(editor(), ui::WM_COMMAND, ui::IDCANCEL, 0);
        PumpFor(w, std::chrono::milliseconds(500));

        // Escape in the window itself: キャンセル hides it.
        ASSERT_TRUE(TypeInto(win, t.titleEdit, "x"));
        PumpFor(w, std::chrono::milliseconds(300));
        ASSERT_TRUE(XdoTool("key Escape"));
        PumpFor(w, std::chrono::milliseconds(800));
        EXPECT_FALSE(ui::IsWindowVisible(win)) << "Escape pressed キャンセル";
    }
    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    viewer::DiscardMainWindowState();
    platform::SetMessageBoxBackend({});
}

} // namespace
