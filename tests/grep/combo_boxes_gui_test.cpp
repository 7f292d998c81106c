// kibGrep's drop-down lists under openbox, as a person uses them: the file search dialog the program
// opens at start and the 設定 dialog opened from the menu by keys; each list opened with a click and the
// entry next to its current one clicked keeps that entry. Screenshots:
// REKTA_TEST_BIN/combo_boxes_grep_{search,settings}_0.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "../support/combo_walk.h"
#include "../viewer/support/gui_helpers.h"
#include "grep/grep_key_bindings.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_by_hand.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
using test_support::XdoTool;

class GrepComboBoxesGui : public GrepWindowByHand {
protected:
    // Walks the lists of the dialog `find` gives once it shows; `open` is played first.
    std::vector<test_support::ComboOutcome> Walk(const std::string& name, std::vector<std::string> open,
                                                 std::function<ui::WindowHandle()> find, bool close) {
        std::optional<test_support::ComboWalk> walk;
        bool done = false;
        int ticks = 0;
        testviewer::Script script({
            [&] {
                if (open.empty()) return true;
                XdoTool("key " + open.front()); // one key a step: the menu shows before its item's key
                open.erase(open.begin());
                return false;
            },
            [&] {
                const ui::WindowHandle d = find();
                if (!d || !ui::IsWindowVisible(d)) return ++ticks > 40;
                walk.emplace(d, name);
                return true;
            },
            [&] {
                if (walk && !walk->Step() && ++ticks < 200) return false;
                if (close) XdoTool("key Escape");
                done = true;
                return true;
            },
        });
        script.Start(700);
        for (int i = 0; i < 600 && !done; ++i)
            Show(std::chrono::milliseconds(100));
        Show(std::chrono::milliseconds(800));
        EXPECT_TRUE(walk) << name << " did not show";
        return walk ? walk->outcomes : std::vector<test_support::ComboOutcome>{};
    }
    static void Check(const std::string& name, const std::vector<test_support::ComboOutcome>& outcomes) {
        EXPECT_FALSE(outcomes.empty()) << name << " has drop-down lists";
        std::printf("%s: %zu lists chosen\n", name.c_str(), outcomes.size());
        for (const test_support::ComboOutcome& o : outcomes) {
            EXPECT_EQ(o.got, o.wanted) << name << " combo " << o.id << " kept the entry chosen";
            EXPECT_EQ(o.shown, o.wantedText) << name << " combo " << o.id << " shows it";
        }
    }
};

TEST_F(GrepComboBoxesGui, EveryListKeepsAPersonsChoice) {
    WriteFile(dir / "kibGrep.ini",
              Utf16Le(u"[Setting]\r\nWindowMax=0\r\nWindowPositionX=40\r\nWindowPositionY=30\r\n"
                      u"WindowSizeX=900\r\nWindowSizeY=600\r\n"));
    Start();
    Show(std::chrono::milliseconds(1500));
    Check("search", Walk(
                        "grep_search", {}, [&] { return G().state->fileDialog; }, false));
    ASSERT_TRUE(test_support::ClickControl(G().state->fileDialog, 2)); // its キャンセル
    Show(std::chrono::milliseconds(600));
    ASSERT_FALSE(ui::IsWindowVisible(G().state->fileDialog));
    // A click on the list gives the window the keyboard for the menu's keys.
    ui::Point middle{300, 200};
    ui::ClientToScreen(window, &middle);
    XdoTool("mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) + " click 1");
    Show(std::chrono::milliseconds(600));
    Check("settings", Walk(
                          "grep_settings", {"alt+o", "i"},
                          [] { return test_support::FindVisibleTopLevel(u"設定"); }, true));
    EXPECT_FALSE(test_support::FindVisibleTopLevel(u"設定")) << "Escape closed 設定";
}

} // namespace
} // namespace grep::testing
