// Every drop-down list of the viewer's settings dialogs under openbox, as a person uses it: each dialog
// opened from the menu by keys, each shown and enabled combo box of it (a property sheet's first page)
// opened with a click, another entry clicked; the entry stays chosen and shown (no dialog sets it back on
// the notifications a person's choice brings). Escape then leaves the dialog. Screenshots:
// REKTA_TEST_BIN/combo_boxes_<dialog>.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../support/combo_walk.h"
#include "../support/desktop_input.h"
#include "../support/viewer_on_display.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"

namespace {

namespace ui = platform::ui;
using test_support::XdoTool;

struct DialogCase {
    const char* name;
    const char* menu; // the menu's key, then the item's
    const char* item;
    std::u16string caption;
    const char* prepare = nullptr; // keys that enable the lists (a check box's mnemonic)
};

class ComboBoxesGui : public test_support::ViewerOnDisplay, public ::testing::WithParamInterface<DialogCase> {
protected:
    void SetUp() override {
        if (test_support::Headless()) GTEST_SKIP();
        if (!wm_.Start()) GTEST_SKIP() << "no openbox or xdotool";
        ViewerOnDisplay::SetUp();
    }
    test_support::WindowManager wm_;
};

TEST_P(ComboBoxesGui, EachListKeepsAPersonsChoice) {
    const DialogCase& c = GetParam();
    Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    ASSERT_NE(window_, 0u);
    std::optional<test_support::ComboWalk> walk;
    int phase = 0, ticks = 0;
    std::u16string caption;
    RunSteps(
        [&] {
            if (++ticks > 40) { // a step that never comes true ends the test
                ADD_FAILURE() << "stuck at step " << phase << (walk ? " " + walk->Where() : "");
                XdoTool("key Escape sleep 0.3 key Escape sleep 0.3 key Escape");
                return true;
            }
            ui::WindowHandle dialog = settings::CurrentDialogWindow();
            if (!dialog || !ui::IsWindowVisible(dialog))
                dialog = test_support::FindVisibleTopLevel(c.caption);
            switch (phase) {
            case 0:
                XdoTool(std::string("key ") + c.menu);
                break;
            case 1:
                XdoTool(std::string("key ") + c.item);
                break;
            case 2:
                if (!dialog) return false;
                caption = ui::GetWindowText(dialog);
                if (c.prepare) XdoTool(std::string("key ") + c.prepare);
                walk.emplace(dialog, c.name);
                break;
            case 3:
                if (!walk->Step()) {
                    ticks = 0;
                    return false;
                }
                XdoTool("key Escape");
                break;
            default:
                return !dialog;
            }
            ++phase;
            ticks = 0;
            return false;
        },
        200, std::chrono::milliseconds(700));
    PumpSteps(std::chrono::milliseconds(120000));
    ASSERT_TRUE(walk) << c.menu << " " << c.item << " opened " << platform::Utf16ToUtf8(c.caption);
    EXPECT_EQ(caption, c.caption);
    EXPECT_FALSE(walk->outcomes.empty()) << "the dialog has drop-down lists";
    std::printf("%s: %zu lists chosen on %d pages\n", c.name, walk->outcomes.size(), walk->Pages());
    for (const test_support::ComboOutcome& o : walk->outcomes) {
        EXPECT_EQ(o.got, o.wanted) << "combo " << o.id << " kept the entry chosen";
        EXPECT_EQ(o.shown, o.wantedText) << "combo " << o.id << " shows it";
    }
}

INSTANTIATE_TEST_SUITE_P(ViewerDialogs, ComboBoxesGui,
                         ::testing::Values(DialogCase{"paragraph", "alt+v", "p", u"段落"},
                                           DialogCase{"font", "alt+v", "f", u"フォント"},
                                           DialogCase{"display", "alt+o", "i", u"表示設定"},
                                           DialogCase{"aozora", "alt+o", "a", u"青空文庫設定"},
                                           DialogCase{"dpi", "alt+o", "d", u"DPI設定"},
                                           DialogCase{"encoding", "alt+o", "e", u"文字コード設定", "alt+f"},
                                           DialogCase{"other", "alt+o", "o", u"その他設定"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
