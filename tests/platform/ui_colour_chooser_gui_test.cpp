// The colour chooser as a person drives it under openbox with XTest input: fully open it shows the
// custom colours it is given beside the editor; a custom box chosen, a colour typed into red, green and
// blue and "色の追加(A)" put it into that box; a basic colour clicked and OK hand back that colour and
// the edited custom colours. Not fully open, "色の作成(D) >>" opens the editor, and Cancel hands back
// nothing. Screenshots: REKTA_TEST_BIN/colour_chooser_{open,edited,define}.png.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>

#include "../support/desktop_input.h"
#include "../viewer/support/gui_helpers.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/headless.h"
#include "platform/ui/window.h"
#include "support/ui_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using test_support::NamedWidget;
using test_support::PngPixel;
using test_support::RgbOf;
using test_support::ShownToplevel;
using test_support::WidgetOnScreen;
using test_support::XdoTool;

// Packs red into the lowest byte: Ref(18, 52, 86) is 0x563412. Colours read from a screenshot have
// red highest, so comparisons with them go through RgbOf.
constexpr uint32_t Ref(int r, int g, int b) {
    return static_cast<uint32_t>(r | (g << 8) | (b << 16));
}

// Sets up an owner window and sixteen known custom colours, then offers helpers that find the
// chooser's parts by name. ChooseColor holds the test until the chooser closes, so each test
// starts its script and a watchdog before that call and checks the results after it.
class ColourChooserGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (ui::IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
        if (!wm_.Start()) GTEST_SKIP() << "no openbox or xdotool";
        owner_ = ui::CreateWindowEx(0, ui_test::RecorderClass(), u"主", ui::WS_OVERLAPPEDWINDOW, 40, 40, 500,
                                    400, 0, 0, nullptr);
        ui::ShowWindow(owner_, ui::SW_SHOW);
        // The condition never holds, so this pumps messages for the full 600 ms and gives the
        // window time to appear.
        ui_test::PumpUntil([] { return false; }, 600);
        // Gives each box its own colour, all within a byte per channel: box 2 is (32, 184, 64) and
        // box 15 is (240, 80, 220). A mixed-up box therefore shows as a wrong colour.
        for (int i = 0; i < 16; ++i)
            custom_[i] = Ref(16 * i, 200 - 8 * i, 40 + 12 * i);
    }
    // A chooser the steps could not finish is cancelled, so that the test ends.
    static guint CancelAfter(guint ms) {
        // The returned source id must be removed once the chooser closes, or the timer could
        // cancel a chooser opened later.
        return g_timeout_add(
            ms,
            +[](gpointer) -> gboolean {
                if (GtkWidget* c = Chooser()) gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_CANCEL);
                return FALSE;
            },
            nullptr);
    }
    void TearDown() override {
        // Runs after a skipped SetUp too, when owner_ is still 0.
        if (owner_ && ui::IsWindow(owner_)) ui::DestroyWindow(owner_);
    }
    // Looked up afresh on every call, because the chooser does not exist yet when the script
    // starts.
    static GtkWidget* Chooser() { return ShownToplevel("色の設定"); }
    static GtkWidget* Part(const std::string& name) { return NamedWidget(Chooser(), name); }
    // The colour shown in the middle of a part of the chooser, read from a screenshot.
    static uint32_t ShownColour(const fs::path& png, const std::string& name) {
        const auto r = WidgetOnScreen(Part(name));
        // The fallback lies outside the 0xRRGGBB range, so a part that is not on the screen cannot
        // pass for a colour.
        return r ? PngPixel(png, r->MidX(), r->MidY()) : 0xFFFFFFFF;
    }
    static bool Click(const std::string& name) {
        const auto r = WidgetOnScreen(Part(name));
        if (r) test_support::ClickOn(*r);
        return r.has_value();
    }
    // Types a number into one of the editor's fields (its text replaced) and leaves it with Tab.
    static bool TypeInto(const std::string& name, int value) {
        const auto r = WidgetOnScreen(Part(name));
        if (!r) return false;
        // Ctrl+A selects the old digits so that typing replaces them; without it the new digits
        // would join the number already there.
        XdoTool("mousemove " + std::to_string(r->x + 12) + " " + std::to_string(r->MidY()) +
                " sleep 0.1 click 1 sleep 0.1 key ctrl+a sleep 0.1 type " + std::to_string(value));
        XdoTool("key Tab");
        return true;
    }
    test_support::WindowManager wm_;
    ui::WindowHandle owner_ = 0;
    std::array<uint32_t, 16> custom_{};
};

TEST_F(ColourChooserGui, FullyOpenShowsTheCustomColoursAndHandsBackAChoiceAndAnEditedBox) {
    const fs::path openShot = fs::path(REKTA_TEST_BIN) / "colour_chooser_open.png";
    const fs::path editedShot = fs::path(REKTA_TEST_BIN) / "colour_chooser_edited.png";
    bool editorShown = false;
    // The steps store what they see here, and the checks wait until the chooser has closed.
    uint32_t shownCustom5 = 0, shownAfterCustom2 = 0, shownEdited2 = 0, shownPreview = 0;
    testviewer::Script script({
        [] { return Chooser() && WidgetOnScreen(Part("custom-5")); },
        testviewer::Ticks(4),
        [&] {
            editorShown = WidgetOnScreen(Part("spectrum")).has_value();
            EXPECT_TRUE(test_support::Screenshot(openShot));
            shownCustom5 = ShownColour(openShot, "custom-5");
            return Click("custom-2");
        },
        testviewer::Ticks(3),
        [&] {
            EXPECT_TRUE(test_support::Screenshot(editedShot));
            shownAfterCustom2 = ShownColour(editedShot, "preview");
            return TypeInto("red", 18) && TypeInto("green", 52) && TypeInto("blue", 86);
        },
        testviewer::Ticks(3),
        [] { return Click("add-custom"); },
        testviewer::Ticks(3),
        [&] {
            // Overwrites the earlier picture, whose preview colour has already been read; the file
            // left at the end shows the basic colour chosen.
            EXPECT_TRUE(test_support::Screenshot(editedShot));
            shownEdited2 = ShownColour(editedShot, "custom-2");
            return Click("basic-8");
        },
        testviewer::Ticks(3),
        [&] {
            EXPECT_TRUE(test_support::Screenshot(editedShot));
            shownPreview = ShownColour(editedShot, "preview");
            XdoTool("key Return");
            return true;
        },
    });
    script.Start();
    const guint watchdog = CancelAfter(60000);
    // The chooser edits this copy, leaving custom_ as the reference for the checks.
    std::array<uint32_t, 16> colours = custom_;
    ui::ChooseColorInfo info;
    info.owner = owner_;
    // Starts from (112, 144, 124), which is neither box 2's colour nor red, so the preview checks
    // cannot pass on the starting colour.
    info.rgb = custom_[7];
    info.custColors = colours.data();
    info.flags = ui::CC_RGBINIT | ui::CC_FULLOPEN;
    const bool ok = ui::ChooseColor(info);
    g_source_remove(watchdog);
    // Checked first, since steps that never ran leave the values above at their initial state.
    ASSERT_TRUE(script.Done()) << "the steps stopped at " << script.next;
    EXPECT_TRUE(editorShown) << "fully open: the editor stands beside the colours";
    EXPECT_EQ(shownCustom5, RgbOf(custom_[5])) << "the custom colours given are shown";
    EXPECT_EQ(shownAfterCustom2, RgbOf(custom_[2])) << "a custom box clicked is the colour";
    EXPECT_EQ(shownEdited2, RgbOf(Ref(18, 52, 86))) << "the typed colour went into the chosen box";
    EXPECT_EQ(shownPreview, 0xFF0000u) << "the basic colour clicked";
    EXPECT_TRUE(ok) << "Enter is OK";
    EXPECT_EQ(info.rgb, Ref(255, 0, 0));
    // Only box 2 may differ, and it must hold the typed colour.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(colours[i], i == 2 ? Ref(18, 52, 86) : custom_[i]) << "custom colour " << i;
}

TEST_F(ColourChooserGui, DefineOpensTheEditorAndCancelHandsBackNothing) {
    const fs::path shot = fs::path(REKTA_TEST_BIN) / "colour_chooser_define.png";
    // Both start opposite to what is expected, so a step that did not run fails the checks.
    bool editorAtFirst = true, editorAfter = false;
    testviewer::Script script({
        [] { return Chooser() && WidgetOnScreen(Part("custom-0")); },
        testviewer::Ticks(3),
        [&] {
            editorAtFirst = WidgetOnScreen(Part("spectrum")).has_value();
            return Click("define-custom");
        },
        testviewer::Ticks(3),
        [&] {
            editorAfter = WidgetOnScreen(Part("spectrum")).has_value();
            const auto field = WidgetOnScreen(Part("spectrum"));
            // The offsets count from the middle, so this picks the point a quarter in from the
            // left and top. Adding that colour to a box gives Cancel an edit to discard.
            if (field) test_support::ClickOn(*field, -field->width / 4, -field->height / 4);
            return true;
        },
        testviewer::Ticks(2),
        [] { return Click("add-custom"); },
        testviewer::Ticks(3),
        [&] {
            EXPECT_TRUE(test_support::Screenshot(shot));
            XdoTool("key Escape");
            return true;
        },
    });
    script.Start();
    const guint watchdog = CancelAfter(60000);
    std::array<uint32_t, 16> colours = custom_;
    ui::ChooseColorInfo info;
    info.owner = owner_;
    info.rgb = Ref(1, 2, 3);
    info.custColors = colours.data();
    info.flags = ui::CC_RGBINIT;
    // Escape must make the call return false and leave both info.rgb and the caller's array as
    // they were, although a box was edited inside the chooser.
    EXPECT_FALSE(ui::ChooseColor(info)) << "Escape cancels";
    g_source_remove(watchdog);
    ASSERT_TRUE(script.Done()) << "the steps stopped at " << script.next;
    EXPECT_FALSE(editorAtFirst) << "not fully open: no editor until asked";
    EXPECT_TRUE(editorAfter);
    EXPECT_EQ(info.rgb, Ref(1, 2, 3));
    EXPECT_EQ(colours, custom_) << "a cancelled chooser leaves the custom colours";
}

} // namespace
