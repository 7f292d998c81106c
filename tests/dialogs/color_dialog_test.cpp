// Dialog 1080 "色設定" and dialog 1100 "カラーコード変更" driven headless on a window's settings: the colour
// chooser's answers, the custom colours kept as the palette, the typed colour codes and the swatches the
// owner-drawn list draws.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/color_dialog.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/color_dialog.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;

// Checks the conversion between typed RRGGBB codes and colour values whose low byte is red, then
// the two colour dialogs on an in-memory settings object. In the dialog tests a modal driver is
// installed first, and ShowColorSettingsDialog then runs it with the window handle. Selecting a
// list item leads either to a queued chooser answer or to the nested code dialog, for which the
// same driver is entered again. The driver has to click OK or Cancel itself; results are read from
// the settings, the ini file and the recorded message boxes after the call returns.
TEST(ColorCodes, SixHexDigitsOnly) {
    struct Case {
        const char16_t* text;
        bool ok;
        uint32_t colorRef;
    };
    // The text puts red first while the value keeps red in the low byte, so "123456" becomes
    // 0x563412. The last two rows are six characters long, so a length check alone would let them
    // through; a leading space or sign must be refused as well.
    const Case cases[] = {
        {u"00ff00", true, 0x00FF00},
        {u"FF0000", true, 0x0000FF},
        {u"123456", true, 0x563412},
        {u"00FF0", false, 0},
        {u"00FG00", false, 0},
        {u"0000000", false, 0},
        {u"", false, 0},
        {u" 00FF0", false, 0},
        {u"-00FF0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
        uint32_t v = 0;
        EXPECT_EQ(ParseColorCode(c.text, v), c.ok);
        // The output value is compared only for accepted text; what a refused code leaves in it is
        // not pinned down here.
        if (c.ok) { EXPECT_EQ(v, c.colorRef); }
    }
    // Formatting is the inverse of parsing: red, the low byte 0x12, is written first. Digits come
    // out in upper case and zeros are padded to six places.
    EXPECT_EQ(FormatColorCode(0x563412), u"123456");
    EXPECT_EQ(FormatColorCode(0x0000FF), u"FF0000");
    EXPECT_EQ(FormatColorCode(0), u"000000");
}

// The expected values fit units × scale × 2/3: 20 units at scale 1.0 give 13.33, kept as 13, and 3
// units at scale 2.0 give exactly 4.
TEST(ColorCodes, DesignUnitsAtTheDeviceResolution) {
    EXPECT_EQ(DesignUnits(1.0, 20), 13); // 96 dpi
    EXPECT_EQ(DesignUnits(1.5, 20), 20); // 144 dpi
    EXPECT_EQ(DesignUnits(1.0, 35), 23);
    EXPECT_EQ(DesignUnits(2.0, 3), 4);
}

// Googletest builds a new fixture object for each test, so changes to the settings do not carry
// over; the message box record and the queued chooser answers live outside it and are cleared by
// hand.
class ColorDialog : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterViewerResources();
        // The process id in the name keeps test processes running at the same time from sharing an
        // ini file.
        dir = fs::temp_directory_path() / ("rekta-color-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        platform::CopyToFixed(app.iniPath, platform::Utf8ToUtf16((dir / "RektaViewer.ini").string()));
        // A white palette is the known starting point against which the tests recognise custom
        // colours that were taken over.
        for (auto& p : app.windowSettings.Palette)
            p = {255, 255, 255};
        app.windowSettings.NormalColor.Page = {255, 255, 255};
        app.windowSettings.NormalColor.Ruler = {0, 0, 0};
        platform::ClearRecordedMessageBoxes();
        ui::ClearCommonDialogAnswers();
    }
    void TearDown() override {
        // The drivers capture locals of the test body by reference, so none may stay installed
        // once that body has returned.
        ui::SetModalDriver(nullptr);
        ui::ClearCommonDialogAnswers();
        // With an error code passed in, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Selecting is what starts the colour change: by the time this returns, the chooser or code
    // dialog it brought up has been answered.
    static void Select(platform::WindowHandle d, int item) {
        ui::UserSelect(ui::GetDlgItem(d, kColorList), item);
    }
    std::u16string StoredPicker() {
        // The fallback "(none)" tells a key that was never written from one written with any
        // number.
        return platform::GetPrivateProfileString(u"OtherSetting", u"ColorPicker", u"(none)",
                                                 settings::Text(app.iniPath));
    }
    fs::path dir;
    settings::AppSettings app;
};

// The chooser starts from the item's colour with the palette as its custom colours; its answer colours
// the item, and the custom colours it hands back become the palette. A cancelled chooser changes nothing.
TEST_F(ColorDialog, ChooserColoursTheSelectedItemAndKeepsItsCustomColours) {
    std::vector<uint32_t> custom(16, 0xFFFFFF);
    // Red is the low byte here too, so 0x102030 must arrive in the first palette entry as {0x30,
    // 0x20, 0x10}.
    custom[0] = 0x102030;
    // Answers are used up in the order queued, so this one meets the first selection in the driver
    // (item 7) and the cancelled one the second (item 16).
    ui::QueueCommonDialogAnswer({.ok = true, .color = 0x00FFEE, .customColors = custom}); // page
    ui::QueueCommonDialogAnswer({.ok = false});                                           // ruler, cancelled
    int64_t itemHeight = 0;
    bool listFilled = false;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        EXPECT_EQ(settings::CurrentDialogWindow(), d);
        EXPECT_EQ(ui::GetWindowText(d), u"色設定");
        listFilled = ui::SendDlgItemMessage(d, kColorList, ui::LB_GETCOUNT, 0, 0) == 18;
        itemHeight = ui::SendDlgItemMessage(d, kColorList, ui::LB_GETITEMHEIGHT, 0, 0);
        Select(d, 7);
        Select(d, 16);
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_TRUE(ShowColorSettingsDialog(app, 0, 1.0, 1.0));
    EXPECT_TRUE(listFilled);
    EXPECT_GT(itemHeight, 13); // the label's height and the design-unit margin
    EXPECT_EQ(app.windowSettings.NormalColor.Page, (settings::ColorRgb{0xEE, 0xFF, 0x00}));
    EXPECT_EQ(app.windowSettings.NormalColor.Ruler, (settings::ColorRgb{0, 0, 0}));
    EXPECT_EQ(app.windowSettings.Palette[0], (settings::ColorRgb{0x30, 0x20, 0x10}));
    EXPECT_EQ(app.windowSettings.Palette[1], (settings::ColorRgb{255, 255, 255}));
    // The current dialog handle has to be back to 0 once the dialog has closed.
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(StoredPicker(), u"(none)"); // the choice did not change
}

// "元に戻す" puts the colours back but keeps the palette; Cancel drops both.
TEST_F(ColorDialog, RevertKeepsThePaletteAndCancelDropsEverything) {
    // 0x0000FF is pure red, {255, 0, 0}, which stands out from the white palette set up before.
    std::vector<uint32_t> custom(16, 0x0000FF);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "revert then OK");
        // Copied anew on each pass, so each outcome is compared with the state just before its own
        // dialog.
        const settings::WindowSettings before = app.windowSettings;
        ui::QueueCommonDialogAnswer({.ok = true, .color = 0x000080, .customColors = custom});
        ui::SetModalDriver([&](platform::WindowHandle d) {
            Select(d, 0);
            if (!cancel) ui::UserClick(ui::GetDlgItem(d, kColorRevert));
            ui::UserClick(ui::GetDlgItem(d, cancel ? ui::IDCANCEL : ui::IDOK));
        });
        EXPECT_EQ(ShowColorSettingsDialog(app, 0, 1.0, 1.0), !cancel);
        EXPECT_EQ(app.windowSettings.NormalColor, before.NormalColor);
        EXPECT_EQ(app.windowSettings.Palette[3],
                  cancel ? before.Palette[3] : (settings::ColorRgb{255, 0, 0}));
        // The first pass leaves the palette red. Without this reset the cancel pass would start
        // from red and receive red, and could not show that the custom colours were dropped.
        for (auto& p : app.windowSettings.Palette)
            p = {255, 255, 255};
    }
}

// With the colour-code choice, dialog 1100 shows the item and its colour; a code that is not six
// hexadecimal digits is refused and the dialog stays; lower-case digits are taken.
TEST_F(ColorDialog, ColourCodesAreTypedInTheSmallDialog) {
    // With this value at 1, selecting an item opens the code dialog instead of the colour chooser.
    app.sharedSettings.ColorPicker = 1;
    app.windowSettings.NormalColor.Hyperlink = {0, 0, 255};
    std::u16string label, before, after;
    int refused = 0;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        // The driver runs for both dialogs: the Select call below re-enters it for the nested one
        // while the outer call is still in progress. The caption tells which dialog the handle
        // belongs to.
        if (ui::GetWindowText(d) == u"カラーコード変更") {
            EXPECT_EQ(settings::CurrentDialogWindow(), d);
            label = ui::GetDlgItemText(d, kColorCodeLabel);
            before = ui::GetDlgItemText(d, kColorCodeBefore);
            after = ui::GetDlgItemText(d, kColorCodeAfter);
            for (const char16_t* bad : {u"00FF0", u"00FG00"}) {
                ui::UserType(ui::GetDlgItem(d, kColorCodeAfter), bad);
                ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
                // A window that still exists after OK means that the code was refused and the
                // dialog stayed open.
                if (ui::IsWindow(d)) ++refused;
            }
            ui::UserType(ui::GetDlgItem(d, kColorCodeAfter), u"00ff00");
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            return;
        }
        EXPECT_EQ(ui::IsDlgButtonChecked(d, kColorPickerCheck), ui::BST_CHECKED);
        Select(d, 17);
        EXPECT_EQ(settings::CurrentDialogWindow(), d); // back to the colour dialog
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_TRUE(ShowColorSettingsDialog(app, 0, 1.0, 1.0));
    EXPECT_EQ(label, u"ハイパーリンク");
    EXPECT_EQ(before, u"0000FF");
    EXPECT_EQ(after, u"0000FF");
    EXPECT_EQ(refused, 2);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"6桁の16進数を入力してください。");
    EXPECT_EQ(boxes[0].title, u"RektaViewer");
    // The mask 0xF0 picks the icon bits out of the message box flags, so the button bits do not
    // matter to the comparison.
    EXPECT_EQ(boxes[0].flags & 0xF0, platform::kMbIconWarning);
    EXPECT_EQ(app.windowSettings.NormalColor.Hyperlink, (settings::ColorRgb{0, 255, 0}));
}

// A switched colour-code choice is stored and written even when the dialog is cancelled.
TEST_F(ColorDialog, SwitchedChoiceIsWrittenEvenOnCancel) {
    const settings::WindowSettings before = app.windowSettings;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        ui::UserClick(ui::GetDlgItem(d, kColorPickerCheck));
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    EXPECT_FALSE(ShowColorSettingsDialog(app, 0, 1.0, 1.0));
    EXPECT_EQ(app.sharedSettings.ColorPicker, 1);
    EXPECT_EQ(StoredPicker(), u"1");
    // The choice lives in the shared settings, so the window settings must stay identical byte for
    // byte even though the choice was stored.
    EXPECT_EQ(std::memcmp(&before, &app.windowSettings, sizeof before), 0);
}

// Each item is drawn by the dialog: a swatch of its colour at the left, on white.
TEST_F(ColorDialog, ListItemsShowTheirColourSwatches) {
    // The two colours differ in red and green, so swapped rows or swapped channels would show in
    // the pixels: {200, 10, 20} reads as 0xC80A14.
    app.windowSettings.NormalColor.Standard = {200, 10, 20};
    app.windowSettings.NormalColor.Rubi = {10, 200, 20};
    uint32_t swatch0 = 0, swatch1 = 0, background = 0;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        const platform::WindowHandle list = ui::GetDlgItem(d, kColorList);
        // Forces pending painting to happen now; the pixels are read straight from the window's
        // surface afterwards.
        ui::UpdateWindow(list);
        cairo_surface_t* s = ui::GetWindowSurface(list);
        ASSERT_TRUE(s);
        // Cairo requires a flush before the image data is read directly, as drawing may still be
        // pending.
        cairo_surface_flush(s);
        const int h = static_cast<int>(ui::SendMessage(list, ui::LB_GETITEMHEIGHT, 0, 0));
        // Rows are found by the surface's stride, which may exceed width × 4. The mask drops the
        // top byte, leaving 0xRRGGBB.
        auto pixel = [&](int x, int y) {
            const unsigned char* data = cairo_image_surface_get_data(s);
            return *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s) + x * 4) &
                   0xFFFFFF;
        };
        // Six pixels in lies within the swatch, and half an item height down is the middle of the
        // first row; adding one full height reaches the second row.
        swatch0 = pixel(6, h / 2);
        swatch1 = pixel(6, h + h / 2);
        // Three pixels from the right edge is clear of the swatch and the label, so it shows the
        // plain item background.
        background = pixel(cairo_image_surface_get_width(s) - 3, h / 2);
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    ShowColorSettingsDialog(app, 0, 1.0, 1.0);
    EXPECT_EQ(swatch0, 0xC80A14u);
    EXPECT_EQ(swatch1, 0x0AC814u);
    EXPECT_EQ(background, 0xFFFFFFu);
}

// Every item of the list is offered with its own label and its own colour, and the colour typed for it is
// stored in its own field: each item holds a colour unlike the others' before and after.
TEST_F(ColorDialog, EachItemShowsAndStoresItsOwnColour) {
    using T = settings::ColorTable;
    struct Row {
        const char16_t* label;
        settings::ColorRgb T::*field;
    };
    // The position in this table is also the list index passed to Select, so the rows must stay in
    // the order of the dialog's list.
    const Row rows[] = {
        {u"標準文字", &T::Standard},          {u"ルビ", &T::Rubi},
        {u"傍点", &T::Dotmark},               {u"傍線", &T::Linemark},
        {u"罫囲み", &T::Rule},                {u"選択範囲", &T::Select},
        {u"選択範囲強調", &T::SelectHighlight}, {u"ページ背景", &T::Page},
        {u"ページ番号", &T::Pagenumber},      {u"柱", &T::Hashira},
        {u"ボーダー", &T::Border},            {u"改行文字", &T::Return},
        {u"タブ", &T::Tab},                   {u"トンボ", &T::AreaSeparator},
        {u"ページ枠", &T::PageFrame},         {u"現ページ枠", &T::PageFrameC},
        {u"ルーラ", &T::Ruler},               {u"ハイパーリンク", &T::Hyperlink},
    };
    // With indexes 0 to 17 no channel leaves the byte range: the last row gives {221, 136, 86}.
    // Each channel steps steadily with the index, so no two rows share a colour.
    auto before = [](size_t i) {
        return settings::ColorRgb{static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i * 7),
                                  static_cast<uint8_t>(i * 5 + 1)};
    };
    // Likewise in range, ending at {149, 189, 157}, and different from the starting colour of the
    // same row, so a colour that was not stored is noticed.
    auto after = [](size_t i) {
        return settings::ColorRgb{static_cast<uint8_t>(200 - i * 3), static_cast<uint8_t>(i * 11 + 2),
                                  static_cast<uint8_t>(i * 9 + 4)};
    };
    auto code = [](settings::ColorRgb c) {
        // Six digits and the terminator need seven of the eight bytes.
        char text[8];
        std::snprintf(text, sizeof text, "%02X%02X%02X", c.red, c.green, c.blue);
        return platform::Utf8ToUtf16(text);
    };
    app.sharedSettings.ColorPicker = 1;
    for (size_t i = 0; i < std::size(rows); ++i)
        app.windowSettings.NormalColor.*rows[i].field = before(i);
    // Declared outside the driver because the nested call for the code dialog reads the index that
    // the outer call's loop is advancing.
    size_t item = 0;
    std::vector<std::u16string> labels, codes;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        if (ui::GetWindowText(d) == u"カラーコード変更") {
            labels.push_back(ui::GetDlgItemText(d, kColorCodeLabel));
            codes.push_back(ui::GetDlgItemText(d, kColorCodeBefore));
            ui::UserType(ui::GetDlgItem(d, kColorCodeAfter), code(after(item)));
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            return;
        }
        for (item = 0; item < std::size(rows); ++item)
            Select(d, static_cast<int>(item));
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_TRUE(ShowColorSettingsDialog(app, 0, 1.0, 1.0));
    // Stops the test on a mismatch, since the loop below indexes the collected labels and codes by
    // row.
    ASSERT_EQ(labels.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(platform::Utf16ToUtf8(rows[i].label));
        EXPECT_EQ(labels[i], rows[i].label);
        EXPECT_EQ(codes[i], code(before(i)));
        EXPECT_EQ(app.windowSettings.NormalColor.*rows[i].field, after(i));
    }
    // A refused code would have recorded a message box, so an empty record shows that the typed
    // codes were accepted.
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

} // namespace
} // namespace dialogs
