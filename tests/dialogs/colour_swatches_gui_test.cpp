// The viewer's 色設定 under openbox, opened from the menu by keys and driven with XTest: the white
// "ページ背景" swatch shows its frame on the white list, and a click on an item opens the colour-code
// dialog whose 変更前 swatch shows the old colour at once, before anything is typed.
// Screenshots: REKTA_TEST_BIN/colour_swatches_{list,code}.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "../support/desktop_input.h"
#include "../support/viewer_on_display.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/window.h"
#include "resources/color_dialog.h"
#include "settings/dialog_window.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;
using test_support::PngPixel;
using test_support::XdoTool;

// A row of an owner-drawn list box (scrolled to its top) on the screen.
std::optional<test_support::ScreenRect> RowOnScreen(ui::WindowHandle list, int row) {
    if (!list || !ui::IsWindowVisible(list)) return std::nullopt;
    const int h = static_cast<int>(ui::SendMessage(list, ui::LB_GETITEMHEIGHT, 0, 0));
    platform::Rect c{};
    ui::GetClientRect(list, &c);
    platform::Point at{0, row * h};
    ui::ClientToScreen(list, &at);
    if (h <= 0) return std::nullopt;
    return test_support::ScreenRect{at.x, at.y, c.Width(), h};
}

class ColourSwatchesGui : public test_support::ViewerOnDisplay {
protected:
    void SetUp() override {
        if (test_support::Headless()) GTEST_SKIP();
        if (!wm_.Start()) GTEST_SKIP() << "no openbox or xdotool";
        ViewerOnDisplay::SetUp();
    }
    std::string IniText() const override {
        // ページ背景 white (the default), 選択範囲 a pale green whose swatch 変更前 must show.
        return ViewerOnDisplay::IniText() +
               "[OtherSetting]\r\nColorPicker=1\r\n[NormalColor]\r\nSelect=" + std::to_string(0x80C040) +
               "\r\n";
    }
    test_support::WindowManager wm_;
};

TEST_F(ColourSwatchesGui, AWhiteSwatchHasItsFrameAndTheOldColourShowsAtOnce) {
    Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    ASSERT_NE(window_, 0u);
    const fs::path listShot = fs::path(REKTA_TEST_BIN) / "colour_swatches_list.png";
    const fs::path codeShot = fs::path(REKTA_TEST_BIN) / "colour_swatches_code.png";
    uint32_t frame = 0, inside = 0, item = 0, before = 0, after = 0;
    std::u16string codeCaption;
    int phase = 0, ticks = 0, looks = 0;
    std::optional<test_support::ScreenRect> row;
    RunSteps(
        [&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            // A step that never comes true fails the test and closes what is open, so that it ends.
            if (++ticks > 40) {
                ADD_FAILURE() << "stuck at step " << phase;
                XdoTool("key Escape sleep 0.3 key Escape");
                return !d;
            }
            switch (phase) {
            case 0: // 設定(O) › 色設定(C) by keys
                XdoTool("key alt+o");
                break;
            case 1:
                test_support::Screenshot(fs::path(REKTA_TEST_BIN) / "colour_swatches_menu.png");
                XdoTool("key c");
                break;
            case 2: { // the list: ページ背景 is row 7
                if (!d || ui::GetWindowText(d) != u"色設定") return false;
                row = RowOnScreen(ui::GetDlgItem(d, kColorList), 7);
                if (!row) return false;
                EXPECT_TRUE(test_support::Screenshot(listShot));
                // The swatch is a square at the row's left, 3 units in: its edge, its middle, the row's
                // white.
                const int mid = row->MidY();
                int left = row->x + 1;
                while (left < row->x + 20 && PngPixel(listShot, left, mid) == 0xFFFFFF)
                    ++left;
                frame = PngPixel(listShot, left, mid);
                inside = PngPixel(listShot, left + row->height / 3, mid);
                item = PngPixel(listShot, row->x + 1, mid);
                // 選択範囲 (row 5) clicked: the colour-code dialog opens.
                const auto select = RowOnScreen(ui::GetDlgItem(d, kColorList), 5);
                if (select) test_support::ClickOn(*select, 40);
                break;
            }
            case 3: { // the code dialog as it first shows
                if (!d || ui::GetWindowText(d) != u"カラーコード変更") return false;
                EXPECT_TRUE(test_support::Screenshot(codeShot));
                codeCaption = ui::GetWindowText(d);
                // The swatch 20 units (13 pixels here) right of the 変更前 edit, twice as wide as high.
                platform::Rect e{};
                ui::GetWindowRect(ui::GetDlgItem(d, kColorCodeBefore), &e);
                before = PngPixel(codeShot, e.right + 13 + (e.bottom - e.top - 4), (e.top + e.bottom) / 2);
                ui::GetWindowRect(ui::GetDlgItem(d, kColorCodeAfter), &e);
                after = PngPixel(codeShot, e.right + 13 + (e.bottom - e.top - 4), (e.top + e.bottom) / 2);
                // Looked at again while the window manager settles the dialog: the swatch must stay.
                if (++looks < 4) return false;
                XdoTool("key Escape");
                break;
            }
            case 4: // the list again: Escape closes it too
                if (!d || ui::GetWindowText(d) != u"色設定") return false;
                XdoTool("key Escape");
                break;
            default:
                return !d;
            }
            ++phase;
            ticks = 0;
            return false;
        },
        200, std::chrono::milliseconds(900));
    PumpSteps(std::chrono::milliseconds(40000));
    EXPECT_EQ(codeCaption, u"カラーコード変更");
    EXPECT_EQ(item, 0xFFFFFFu) << "the item is white";
    EXPECT_EQ(inside, 0xFFFFFFu) << "the page background is white";
    EXPECT_NE(frame, 0xFFFFFFu) << "a frame marks the white swatch";
    EXPECT_EQ(before, 0x40C080u) << "変更前 shows the old colour without a repaint";
    EXPECT_EQ(after, 0x40C080u) << "変更後 shows the code typed so far, the old one at first";
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
}

} // namespace
