// "キー割り当て設定(&K)…" in a viewer window on a display: the user takes Ctrl+O off "開く", presses
// Ctrl+Shift+O in the key field and registers it; after OK the File menu shows the new key here and in a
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

// Real key events through the X server.
bool Xdo(std::vector<std::u16string> args) {
    if (!fs::exists("/usr/bin/xdotool")) return false;
    args.insert(args.begin(), u"/usr/bin/xdotool");
    auto p = platform::StartProcess(args);
    return p && p->Wait(10000) == platform::WaitResult::kSignaled;
}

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

class KeyAssignmentGui : public test_support::ViewerOnDisplay {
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
            if (!d) return false;
            const ui::WindowHandle edit = ui::GetDlgItem(d, kKeyCaptureEdit);
            switch (phase++) {
            case 0:
                caption = ui::GetWindowText(d);
                ui::UserSelect(ui::GetDlgItem(d, kKeyCommandList), openRow);
                ui::UserSelect(ui::GetDlgItem(d, kKeyAssignedList), 0);
                before = ui::GetWindowText(edit);
                ui::UserClick(ui::GetDlgItem(d, kKeyRemove));
                ui::SetForegroundWindow(d);
                ui::SetFocus(edit);
                return false;
            case 1:
                typed = Xdo({u"key", u"ctrl+shift+o"});
                return false;
            case 2:
                captured = ui::GetWindowText(edit);
                ui::UserClick(ui::GetDlgItem(d, kKeyRegister));
                return false;
            case 3: {
                const ui::WindowHandle list = ui::GetDlgItem(d, kKeyAssignedList);
                for (intptr_t i = 0; i < ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0); ++i) {
                    std::u16string t(static_cast<size_t>(ui::SendMessage(list, ui::LB_GETTEXTLEN, i, 0)),
                                     u'\0');
                    ui::SendMessage(list, ui::LB_GETTEXT, i, reinterpret_cast<intptr_t>(t.data()));
                    keysAfter.push_back(t);
                }
                shot = ScreenshotNamed("key_assignment_dialog.png");
                ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
                return true;
            }
            default:
                return true;
            }
        },
        200, std::chrono::milliseconds(300));
    ui::PostMessage(window_, ui::WM_COMMAND, 40377, 0);
    PumpSteps(std::chrono::milliseconds(15000));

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
    ui::SetForegroundWindow(window_);
    ui::Rect frame{};
    ui::GetWindowRect(window_, &frame);
    Xdo({u"mousemove", platform::ToU16(static_cast<int64_t>(frame.left + 40)),
         platform::ToU16(static_cast<int64_t>(frame.top + 12)), u"click", u"1"});
    Pump(std::chrono::milliseconds(800));
    EXPECT_TRUE(ScreenshotNamed("key_assignment_file_menu.png"));
    Xdo({u"key", u"Escape"});
    Pump(std::chrono::milliseconds(300));
    viewer::ResetCommandKeyTable();
}

} // namespace
