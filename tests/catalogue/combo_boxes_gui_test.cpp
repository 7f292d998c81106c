// The catalogue program's drop-down lists under openbox, as a person uses them: the settings dialog
// (face, quality, size) and the narrowing dialog (the author's kind), each list opened with a click and
// the entry next to its current one clicked, keeps that entry. The dialogs run on a window of their own
// here; the program's menus that open them are driven by the catalogue's window tests. Screenshots:
// REKTA_TEST_BIN/combo_boxes_catalogue_{settings,narrowing}_0.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "../support/combo_walk.h"
#include "../viewer/support/gui_helpers.h"
#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_dialogs.h"
#include "platform/ui/message_loop.h"

namespace catalogue {
namespace {

namespace ui = platform::ui;

intptr_t OwnerProc(ui::WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    return ui::DefWindowProc(w, msg, wp, lp);
}

class CatalogueComboBoxesGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (test_support::Headless()) GTEST_SKIP();
        if (!wm_.Start()) GTEST_SKIP() << "no openbox or xdotool";
        static const bool registered = ui::RegisterClass({u"REKTA_CATALOGUE_COMBO_OWNER", OwnerProc});
        (void)registered;
        owner_ = ui::CreateWindowEx(0, u"REKTA_CATALOGUE_COMBO_OWNER", u"青空ヴェンダロア",
                                    ui::WS_OVERLAPPEDWINDOW, 20, 20, 900, 700, 0, 0, nullptr);
        ui::ShowWindow(owner_, ui::SW_SHOW);
        Run(std::chrono::milliseconds(800));
    }
    void TearDown() override {
        if (owner_ && ui::IsWindow(owner_)) ui::DestroyWindow(owner_);
    }
    static void Run(std::chrono::milliseconds time) {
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
    static void Check(const std::string& name, const std::vector<test_support::ComboOutcome>& outcomes) {
        EXPECT_FALSE(outcomes.empty()) << name << " has drop-down lists";
        std::printf("%s: %zu lists chosen\n", name.c_str(), outcomes.size());
        for (const test_support::ComboOutcome& o : outcomes) {
            EXPECT_EQ(o.got, o.wanted) << name << " combo " << o.id << " kept the entry chosen";
            EXPECT_EQ(o.shown, o.wantedText) << name << " combo " << o.id << " shows it";
        }
    }
    test_support::WindowManager wm_;
    ui::WindowHandle owner_ = 0;
};

TEST_F(CatalogueComboBoxesGui, SettingsAndNarrowingListsKeepAPersonsChoice) {
    // The settings dialog, modal: the walk runs from a timer inside its loop, then Escape ends it.
    std::optional<test_support::ComboWalk> walk;
    ui::WindowHandle opened = 0;
    int ticks = 0;
    testviewer::Script script({
        [&] {
            if (!opened || !ui::IsWindowVisible(opened)) return ++ticks > 40;
            walk.emplace(opened, "catalogue_settings");
            return true;
        },
        [&] {
            if (walk && !walk->Step() && ++ticks < 240) return false;
            test_support::XdoTool("key Escape");
            return true;
        },
    });
    script.Start(700);
    CatalogueSettings edited;
    EXPECT_FALSE(RunCatalogueSettingsDialog(owner_, edited, &opened)) << "Escape cancels";
    ASSERT_TRUE(walk) << "the settings dialog did not show";
    Check("settings", walk->outcomes);

    // The narrowing dialog, modeless.
    CatalogueQueryState state;
    NarrowingDialog narrowing;
    ASSERT_TRUE(CreateNarrowingDialog(narrowing, state, owner_));
    ui::ShowWindow(narrowing.dialog, ui::SW_SHOW);
    Run(std::chrono::milliseconds(800));
    test_support::ComboWalk second(narrowing.dialog, "catalogue_narrowing");
    for (int i = 0; i < 60 && !second.Step(); ++i)
        Run(std::chrono::milliseconds(700));
    Check("narrowing", second.outcomes);
    ui::DestroyWindow(narrowing.dialog);
}

} // namespace
} // namespace catalogue
