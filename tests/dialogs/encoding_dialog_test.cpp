// Dialog 1056 "文字コード設定" driven headless on a window's settings: the enabling rule, the shares and
// the sample size with their spins, the refusals of OK, and the section the opener writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/encoding_dialog.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/encoding_dialog.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/ini_keys.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;

// Fixture with default settings and an INI path in a temporary directory. The driver acts on the
// open dialog inside ShowEncodingDialog; afterwards a test compares the return value, the settings
// in app and the file that OK writes.
class EncodingDialog : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterViewerResources();
        // The figures the tests expect without typing them, such as 6.500 for UTF-7 and 64 for the
        // sample size, come from these defaults.
        settings::SetDefaults(app.windowSettings);
        // The process id keeps test processes that run side by side apart. Tests within one
        // process share the name, so TearDown has to remove the directory.
        dir = fs::temp_directory_path() / ("rekta-encoding-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Only the directory is created, not the file, so a test can tell from the file's absence
        // that nothing was written.
        platform::CopyToFixed(app.iniPath, platform::Utf8ToUtf16((dir / "RektaViewer.ini").string()));
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        ui::SetModalDriver(nullptr);
        std::error_code ec;
        // The overload with an error code does not throw for file system errors, so a failed
        // clean-up does not fail the test.
        fs::remove_all(dir, ec);
    }
    static bool Enabled(platform::WindowHandle d, int32_t id) {
        return ui::IsWindowEnabled(ui::GetDlgItem(d, id));
    }
    static bool Checked(platform::WindowHandle d, int32_t id) {
        return ui::SendDlgItemMessage(d, id, ui::BM_GETCHECK, 0, 0) == ui::BST_CHECKED;
    }
    // The fallback "(none)" tells a missing key or file from a value that is present but empty.
    // The path is read from app, the same one the dialog gets.
    std::u16string Ini(const char16_t* key) {
        return platform::GetPrivateProfileString(u"Encode", key, u"(none)", settings::Text(app.iniPath));
    }
    settings::AppSettings app;
    fs::path dir;
};

// The defaults as shown; unchecking UTF-7 disables its share without clearing it; the fixed encoding
// disables the detection and can be CESU-8; OK takes the copy back and writes the section.
TEST_F(EncodingDialog, FixedEncodingAndDetectionFollowTheEnablingRule) {
    ui::SetModalDriver([&](platform::WindowHandle d) {
        EXPECT_EQ(settings::CurrentDialogWindow(), d);
        EXPECT_EQ(ui::GetWindowText(d), u"文字コード設定");
        // Twelve entries, so valid positions run from 0 to 11.
        EXPECT_EQ(ui::SendDlgItemMessage(d, kFixedEncodeList, ui::CB_GETCOUNT, 0, 0), 12);
        EXPECT_FALSE(Enabled(d, kFixedEncodeList));
        EXPECT_TRUE(Checked(d, kDetectSjis));
        EXPECT_EQ(ui::GetDlgItemText(d, kUtf7RateEdit), u"6.500");
        EXPECT_EQ(ui::GetDlgItemText(d, kCp1252RateEdit), u"0.010");
        EXPECT_EQ(ui::GetDlgItemText(d, kCheckSizeEdit), u"64");
        EXPECT_TRUE(Enabled(d, kUtf7RateEdit));
        // A click toggles the box, which is ticked by default, so this switches UTF-7 detection
        // off; its edit and spin must follow at once.
        ui::UserClick(ui::GetDlgItem(d, kDetectUtf7));
        EXPECT_FALSE(Enabled(d, kUtf7RateEdit));
        EXPECT_FALSE(Enabled(d, kUtf7RateSpin));
        EXPECT_EQ(ui::GetDlgItemText(d, kUtf7RateEdit), u"6.500");
        // This must come before the encoding is fixed, as that disables the share's field.
        ui::UserSpin(ui::GetDlgItem(d, kJisRateSpin), true);
        EXPECT_EQ(ui::GetDlgItemText(d, kJisRateEdit), u"1.000");
        ui::UserClick(ui::GetDlgItem(d, kEncodeFixCheck));
        EXPECT_TRUE(Enabled(d, kFixedEncodeList));
        // Fixing the encoding disables the whole detection side, whatever the single boxes say:
        // boxes, shares and sample size.
        EXPECT_FALSE(Enabled(d, kDetectSjis));
        EXPECT_FALSE(Enabled(d, kJisRateEdit));
        EXPECT_FALSE(Enabled(d, kCheckSizeEdit));
        ui::UserSelect(ui::GetDlgItem(d, kFixedEncodeList), 9); // CESU-8, which is never detected
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_TRUE(ShowEncodingDialog(app, 0));
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    const settings::WindowSettings& ws = app.windowSettings;
    EXPECT_EQ(ws.EncodeFix, 1);
    EXPECT_EQ(ws.FixedEncode, 9);
    EXPECT_EQ(ws.UTF7, 0);
    // The share of the switched-off encoding is kept, so ticking the box again later brings the
    // old value back.
    EXPECT_DOUBLE_EQ(ws.UTF7_Rate, 6.5);
    EXPECT_DOUBLE_EQ(ws.JIS_Rate, 1.0);
    EXPECT_EQ(Ini(u"EncodeFix"), u"1");
    EXPECT_EQ(Ini(u"FixedEncode"), u"9");
    EXPECT_EQ(Ini(u"UTF7"), u"0");
    // Detection keys are written too, although the fixed encoding is on; the file holds the full
    // state of the dialog.
    EXPECT_EQ(Ini(u"SJIS"), u"1");
    EXPECT_EQ(Ini(u"JIS_Rate"), u"1.000");
    EXPECT_EQ(Ini(u"CheckSize"), u"64");
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// The refusals of OK in their order, each with the focus on its field; the sample size's spin stops at
// its bounds. Cancel then leaves the settings and the file as they were.
TEST_F(EncodingDialog, OkRefusesBadSharesSizesAndNoDetection) {
    // Taken before the dialog opens, for the byte comparison after Cancel.
    const settings::WindowSettings before = app.windowSettings;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        // Share and size are both bad at the first OK. The focus goes to the share, so shares are
        // checked first; the size of 3 comes up only at the second OK, once the share reads 2.5.
        ui::UserType(ui::GetDlgItem(d, kEucJpRateEdit), u"2.0x");
        ui::UserType(ui::GetDlgItem(d, kCheckSizeEdit), u"3");
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(d, kEucJpRateEdit));
        ui::UserType(ui::GetDlgItem(d, kEucJpRateEdit), u"2.5");
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(d, kCheckSizeEdit));
        ui::UserType(ui::GetDlgItem(d, kCheckSizeEdit), u"0");
        // The spin goes one up from 0 and does not jump to the minimum of 4, so a spun value can
        // still be out of range and OK has to check it.
        ui::UserSpin(ui::GetDlgItem(d, kCheckSizeSpin), true);
        EXPECT_EQ(ui::GetDlgItemText(d, kCheckSizeEdit), u"1"); // still refused
        ui::UserType(ui::GetDlgItem(d, kCheckSizeEdit), u"4");
        // From 4 down and from 1024 up the spin does not move, so it cannot leave the range from
        // inside.
        ui::UserSpin(ui::GetDlgItem(d, kCheckSizeSpin), false);
        EXPECT_EQ(ui::GetDlgItemText(d, kCheckSizeEdit), u"4");
        ui::UserType(ui::GetDlgItem(d, kCheckSizeEdit), u"1024");
        ui::UserSpin(ui::GetDlgItem(d, kCheckSizeSpin), true);
        EXPECT_EQ(ui::GetDlgItemText(d, kCheckSizeEdit), u"1024");
        // All eleven boxes are ticked by default, so one click on each clears them all. The size
        // is 1024 by now and valid, which leaves the lack of any detection as the only reason to
        // refuse.
        for (int32_t id : {kDetectSjis, kDetectEucJp, kDetectJis, kDetectUtf8, kDetectUtf16Le, kDetectUtf16Be,
                           kDetectUtf7, kDetectCp1252, kDetectUhc, kDetectUtf32Le, kDetectUtf32Be})
            ui::UserClick(ui::GetDlgItem(d, id));
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        // No single field is at fault here, so the focus goes to the first detection box.
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(d, kDetectSjis));
        EXPECT_TRUE(ui::IsWindow(d));
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    EXPECT_FALSE(ShowEncodingDialog(app, 0));
    const auto boxes = platform::RecordedMessageBoxes();
    // Three presses of OK, three boxes: the spins at the bounds raised none.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, u"数値が正しく入力されていません。 ");
    EXPECT_EQ(boxes[1].text, u"4以上1024以下の値を入力して下さい。");
    EXPECT_EQ(boxes[2].text,
              u"エンコードを固定しない場合、最低１つは自動検出するエンコードを指定して下さい。 ");
    for (const auto& b : boxes) {
        EXPECT_EQ(b.title, u"RektaViewer");
        EXPECT_EQ(b.flags & 0xF0, platform::kMbIconWarning);
    }
    EXPECT_EQ(std::memcmp(&before, &app.windowSettings, sizeof before), 0);
    // Neither the refused presses of OK nor Cancel may create the file.
    EXPECT_FALSE(fs::exists(dir / "RektaViewer.ini"));
}

// OK takes a sample size at either bound and refuses one beyond them, leaving the old size.
TEST_F(EncodingDialog, OkTakesTheSampleSizeBoundsOnly) {
    // size is what the settings must hold afterwards: the typed number when it is taken, the
    // default 64 when it is refused.
    const struct {
        const char16_t* typed;
        bool taken;
        int16_t size;
    } cases[] = {{u"4", true, 4}, {u"1024", true, 1024}, {u"3", false, 64}, {u"1025", false, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.typed));
        // Without this the 1024 stored by the second row would still be there when the third row
        // expects 64.
        settings::SetDefaults(app.windowSettings);
        platform::ClearRecordedMessageBoxes();
        ui::SetModalDriver([&](platform::WindowHandle d) {
            ui::UserType(ui::GetDlgItem(d, kCheckSizeEdit), c.typed);
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            // A recorded box means that OK was refused and the dialog is still open; without
            // Cancel the modal call would not end. When OK was taken the dialog has already
            // closed.
            if (!platform::RecordedMessageBoxes().empty()) ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
        });
        EXPECT_EQ(ShowEncodingDialog(app, 0), c.taken);
        EXPECT_EQ(app.windowSettings.CheckSize, c.size);
        const auto boxes = platform::RecordedMessageBoxes();
        if (c.taken) {
            EXPECT_TRUE(boxes.empty());
            // The file is checked only for taken rows. After a refusal it still holds 1024 from
            // the row before.
            EXPECT_EQ(Ini(u"CheckSize"), c.typed);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, u"4以上1024以下の値を入力して下さい。");
        }
    }
}

// An INI file that cannot be created: the error box with its place, and nothing is taken back.
TEST_F(EncodingDialog, UncreatableIniTakesNothingBack) {
    // The directory "missing" is never created, so the file cannot be created in it.
    platform::CopyToFixed(app.iniPath, platform::Utf8ToUtf16((dir / "missing" / "RektaViewer.ini").string()));
    const settings::WindowSettings before = app.windowSettings;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        // The click makes a real change in the dialog; without it the comparison below would pass
        // even if the settings had been taken back.
        ui::UserClick(ui::GetDlgItem(d, kDetectUhc));
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    // The result is true although nothing was saved, so a caller cannot take it as proof that the
    // settings changed.
    EXPECT_TRUE(ShowEncodingDialog(app, 0));
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"構成ファイルが開けません"), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(u"2104"), std::u16string::npos);
    EXPECT_EQ(std::memcmp(&before, &app.windowSettings, sizeof before), 0);
}

// Each detection box shows and stores its own encoding: with all the others detected, only the row's box
// is shown cleared, and ticking it sets its field and no other.
TEST_F(EncodingDialog, EachDetectionBoxShowsAndStoresItsOwnField) {
    using W = settings::WindowSettings;
    // The member pointer ties each box to the settings field it must read and write, so one loop
    // serves all eleven encodings.
    struct Row {
        int32_t id;
        uint8_t W::*field;
    };
    const Row rows[] = {
        {kDetectSjis, &W::SJIS},       {kDetectEucJp, &W::EUCJP},     {kDetectJis, &W::JIS},
        {kDetectUtf8, &W::UTF8},       {kDetectUtf16Le, &W::UTF16LE}, {kDetectUtf16Be, &W::UTF16BE},
        {kDetectUtf7, &W::UTF7},       {kDetectCp1252, &W::CP1252},   {kDetectUhc, &W::UHC},
        {kDetectUtf32Le, &W::UTF32LE}, {kDetectUtf32Be, &W::UTF32BE},
    };
    for (size_t row = 0; row < std::size(rows); ++row) {
        SCOPED_TRACE(rows[row].id);
        // Every round starts with all fields set and only the row's own cleared, whatever the
        // round before left behind.
        for (const Row& r : rows)
            app.windowSettings.*r.field = 1;
        app.windowSettings.*rows[row].field = 0;
        // Collects the positions of all unticked boxes, so a box wired to another field shows up
        // as a wrong or an extra entry.
        std::vector<size_t> cleared;
        ui::SetModalDriver([&](platform::WindowHandle d) {
            for (size_t i = 0; i < std::size(rows); ++i)
                if (!Checked(d, rows[i].id)) cleared.push_back(i);
            // The box is clear, so the click ticks it; after OK all eleven fields must be 1. If
            // the tick were stored elsewhere, the row's field would stay 0.
            ui::UserClick(ui::GetDlgItem(d, rows[row].id));
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        });
        EXPECT_TRUE(ShowEncodingDialog(app, 0));
        EXPECT_EQ(cleared, std::vector<size_t>{row});
        for (const Row& r : rows)
            EXPECT_EQ(app.windowSettings.*r.field, 1) << r.id;
    }
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// Each share is shown from its own field and a value typed in its edit is stored there alone; the fixed
// encoding list shows and stores its first and last entries.
TEST_F(EncodingDialog, EachShareAndTheFixedEncodingAreShownAndStoredInTheirOwnFields) {
    using W = settings::WindowSettings;
    // stored is put in the field before opening and must appear as shown; typed is then entered
    // and must arrive as taken.
    struct Row {
        int32_t edit;
        double W::*field;
        double stored;
        const char16_t *shown, *typed;
        double taken;
    };
    // Every share has its own value, so two mixed-up fields cannot pass unnoticed. The values are
    // exact in three decimals and in binary: 1.125 is shown as "1.125" without rounding.
    const Row rows[] = {
        {kUtf7RateEdit, &W::UTF7_Rate, 1.125, u"1.125", u"0.5", 0.5},
        {kJisRateEdit, &W::JIS_Rate, 2.25, u"2.250", u"0.75", 0.75},
        {kEucJpRateEdit, &W::EUCJP_Rate, 3.375, u"3.375", u"1.5", 1.5},
        {kUhcRateEdit, &W::UHC_Rate, 4.5, u"4.500", u"2.5", 2.5},
        {kCp1252RateEdit, &W::CP1252_Rate, 5.625, u"5.625", u"3.5", 3.5},
    };
    struct Fixed {
        int16_t stored, picked;
    };
    // Goes from the first of the twelve entries to the last and back again.
    for (const Fixed& fixed : {Fixed{0, 11}, Fixed{11, 0}}) {
        SCOPED_TRACE(fixed.stored);
        // The first round has stored the typed shares, so the starting values are set again.
        for (const Row& r : rows)
            app.windowSettings.*r.field = r.stored;
        app.windowSettings.FixedEncode = fixed.stored;
        std::vector<std::u16string> shown;
        intptr_t fixedShown = -1;
        ui::SetModalDriver([&](platform::WindowHandle d) {
            for (const Row& r : rows)
                shown.push_back(ui::GetDlgItemText(d, r.edit));
            fixedShown = ui::SendDlgItemMessage(d, kFixedEncodeList, ui::CB_GETCURSEL, 0, 0);
            for (const Row& r : rows)
                ui::UserType(ui::GetDlgItem(d, r.edit), r.typed);
            // The list is enabled only while the encoding is fixed, so the box is ticked for the
            // selection. The shares are typed before that, because ticking disables their edits.
            ui::UserClick(ui::GetDlgItem(d, kEncodeFixCheck));
            ui::UserSelect(ui::GetDlgItem(d, kFixedEncodeList), fixed.picked);
            // Unticked again, so OK must keep the picked entry although it is not in use, and the
            // next round opens with the share edits enabled.
            ui::UserClick(ui::GetDlgItem(d, kEncodeFixCheck));
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        });
        EXPECT_TRUE(ShowEncodingDialog(app, 0));
        EXPECT_EQ(fixedShown, fixed.stored);
        EXPECT_EQ(app.windowSettings.FixedEncode, fixed.picked);
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(rows[i].edit);
            // Stops before an index past the end if the driver did not run and shown stayed empty.
            ASSERT_LT(i, shown.size());
            EXPECT_EQ(shown[i], rows[i].shown);
            EXPECT_DOUBLE_EQ(app.windowSettings.*rows[i].field, rows[i].taken);
        }
    }
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

} // namespace
} // namespace dialogs
