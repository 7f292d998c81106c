// "キー割り当て設定(&K)…" chosen from the 設定 menu with the pointer in a viewer window on a display: the
// user clicks "開く" and its Ctrl+O and takes the key off, clicks into the key field, presses Ctrl+Shift+O
// there and registers it; after OK the File menu shows the new key here and in a
// second viewer process, and the key file holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/viewer_on_display.h"

#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "resources/key_dialog.h"
#include "settings/dialog_window.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;
using test_support::ScreenshotNamed;

// The window handle and the "開く" item text a second viewer (menu_probe_viewer) last wrote.
struct Probe {
    platform::WindowHandle window = 0;
    std::string openItem;
};
Probe ReadProbe(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    Probe p;
    std::string line;
    if (std::getline(in, line)) p.window = std::strtoull(line.c_str(), nullptr, 10);
    std::getline(in, p.openItem);
    return p;
}

class KeyAssignmentGui : public test_support::ViewerWithInput {
protected:
    // A second viewer opens its document itself rather than handing it to this window.
    std::string IniText() const override {
        return ViewerOnDisplay::IniText() + "[OtherSetting]\r\nSingleWindow=0\r\n";
    }
};

TEST_F(KeyAssignmentGui, ANewKeyForOpenShowsInTheFileMenu) {
    const std::string sample = std::string(REKTA_FIXTURES) + "/../../samples/sample.txt";
    viewer::MainWindowState& s = Start({sample});
    ASSERT_NE(window_, 0u);
    // A second viewer process in the same program folder, on a document of its own (one shown here already
    // would only be activated here); it tells this window about itself as it starts.
    const fs::path probeFile = dir_ / "second_viewer.txt";
    const fs::path secondDocument = dir_ / "other.txt";
    std::ofstream(secondDocument, std::ios::binary) << "\xEF\xBB\xBF別の話\r\n";
    auto second = platform::StartProcess(
        {platform::Utf8ToUtf16(std::string(REKTA_TEST_BIN) + "/menu_probe_viewer"),
         platform::Utf8ToUtf16((dir_ / "RektaViewer").string()),
         platform::Utf8ToUtf16(secondDocument.string()), platform::Utf8ToUtf16(probeFile.string())});
    ASSERT_TRUE(second);
    for (int i = 0; i < 80 && ReadProbe(probeFile).openItem.empty(); ++i)
        Pump(std::chrono::milliseconds(250));
    const Probe secondBefore = ReadProbe(probeFile);
    ASSERT_NE(secondBefore.window, 0u);
    EXPECT_NE(secondBefore.openItem.find("\tCtrl+O"), std::string::npos) << secondBefore.openItem;
    Pump(std::chrono::milliseconds(1000));
    const int openRow = viewer::FindCommandRow(40075);
    std::u16string caption, captured, before;
    std::vector<std::u16string> keysAfter;
    bool shot = false, typed = false;
    int phase = 0;
    RunSteps(
        [&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            if (!d) return phase > 0; // done once the dialog has closed
            const ui::WindowHandle edit = ui::GetDlgItem(d, kKeyCaptureEdit);
            bool done = true; // the step's input was given (else it is tried again on the next tick)
            switch (phase++) {
            case 0:
                caption = ui::GetWindowText(d);
                done = test_support::ChooseListRow(d, kKeyCommandList, openRow);
                break;
            case 1:
                done = test_support::ChooseListRow(d, kKeyAssignedList, 0);
                break;
            case 2:
                before = ui::GetWindowText(edit);
                done = test_support::ClickControl(d, kKeyRemove);
                break;
            case 3:
                done = test_support::ClickControl(d, kKeyCaptureEdit);
                break;
            case 4:
                typed = test_support::XdoTool("key ctrl+shift+o");
                break;
            case 5:
                captured = ui::GetWindowText(edit);
                done = test_support::ClickControl(d, kKeyRegister);
                break;
            case 6: {
                const ui::WindowHandle list = ui::GetDlgItem(d, kKeyAssignedList);
                for (intptr_t i = 0; i < ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0); ++i) {
                    std::u16string t(static_cast<size_t>(ui::SendMessage(list, ui::LB_GETTEXTLEN, i, 0)),
                                     u'\0');
                    ui::SendMessage(list, ui::LB_GETTEXT, i, reinterpret_cast<intptr_t>(t.data()));
                    keysAfter.push_back(t);
                }
                shot = ScreenshotNamed("key_assignment_dialog.png");
                done = test_support::ClickControl(d, ui::IDOK);
                break;
            }
            default:
                return false;
            }
            if (!done) --phase;
            return false;
        },
        200, std::chrono::milliseconds(700));
    // The second viewer's window came up over this one: the user moves it aside with Alt and the left
    // button dragged (the window manager's move), which uncovers this window's menus.
    platform::Rect client{};
    ui::GetClientRect(window_, &client);
    platform::Point middle{client.right / 2, client.bottom / 2};
    ui::ClientToScreen(window_, &middle);
    test_support::XdoTool(
        "mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) +
        " sleep 0.2 keydown alt sleep 0.1 mousedown 1 sleep 0.2 mousemove_relative -- 250 0 "
        "sleep 0.2 mousemove_relative -- 250 0 sleep 0.3 mouseup 1 sleep 0.1 keyup alt");
    Pump(std::chrono::milliseconds(1000));
    ASSERT_TRUE(Choose({"設定(&O)", "キー割り当て設定(&K)…"}));
    PumpSteps(std::chrono::milliseconds(40000));

    EXPECT_EQ(caption, u"キー割り当て");
    EXPECT_EQ(before, u"Ctrl+O");
    ASSERT_TRUE(typed) << "no xdotool";
    EXPECT_EQ(captured, u"Ctrl+Shift+O");
    EXPECT_EQ(keysAfter, std::vector<std::u16string>{u"Ctrl+Shift+O"});
    EXPECT_TRUE(shot) << "no screenshot tool";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    const std::u16string label = ui::GetMenuString(s.mainMenu, 40075, ui::MF_BYCOMMAND);
    EXPECT_NE(label.find(u"\tCtrl+Shift+O"), std::u16string::npos) << platform::Utf16ToUtf8(label);
    // The second viewer read the key file on this window's notice and shows the key in its File menu.
    Probe secondAfter;
    for (int i = 0; i < 60; ++i) {
        secondAfter = ReadProbe(probeFile);
        if (secondAfter.openItem.find("Ctrl+Shift+O") != std::string::npos) break;
        Pump(std::chrono::milliseconds(250));
    }
    EXPECT_NE(secondAfter.openItem.find("\tCtrl+Shift+O"), std::string::npos) << secondAfter.openItem;
    platform::SendNotifyMessageToWindow(secondBefore.window, ui::WM_CLOSE, 0, 0);
    for (int i = 0; i < 40 && second->Wait(0) != platform::WaitResult::kSignaled; ++i)
        Pump(std::chrono::milliseconds(250));
    // The key file beside the INI file holds the new binding: a fresh read gives it back.
    ASSERT_TRUE(fs::exists(dir_ / "RektaViewer.kyb"));
    viewer::ResetCommandKeyTable();
    uint32_t error = 0;
    ASSERT_EQ(viewer::ReadKeyBindingFile(IniPath(), error), frame::kKeyFileOk);
    const frame::CommandKeyRow& open = viewer::CommandKeyTable()[static_cast<size_t>(openRow)];
    EXPECT_EQ(open.fVirt[0], 13);
    EXPECT_EQ(open.key[0], 'O');
    EXPECT_EQ(open.key[1], 0);
    // Open the File menu so the screenshot shows the key text as the user sees it.
    ASSERT_TRUE(test_support::ClickWidget(test_support::MenuShellItem(
        platform::ui::gtk::Of(window_)->menuBar, test_support::MenuText("ファイル(&F)"))));
    Pump(std::chrono::milliseconds(800));
    EXPECT_TRUE(ScreenshotNamed("key_assignment_file_menu.png"));
    test_support::XdoTool("key Escape");
    Pump(std::chrono::milliseconds(300));
    viewer::ResetCommandKeyTable();
}

} // namespace
