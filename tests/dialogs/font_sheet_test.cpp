// The font sheet "フォント" driven headless on a font set of its own: the writing direction and the face
// list that follows it, the script filter and its sample, the size, spacing and rendering fields with
// their checks, and what OK writes into the set and reports.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/property_sheet_driver.h"
#include "dialogs/font_sheet.h"
#include "fonts/font_set.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/font_sheet.h"
#include "resources/viewer_resources.h"
#include "settings/dialog_window.h"
#include "settings/scale_context.h"

namespace dialogs {
namespace {

namespace ui = platform::ui;
using namespace resources;
using test_support::Sheet;

TEST(FontSheetNumbers, SizeTextsSamplesAndHeights) {
    struct Read {
        const char16_t* text;
        bool ok;
        double size;
    } reads[] = {
        {u"10.5", true, 10.5}, {u"7.5", true, 7.5},   {u"13.5", true, 13.5}, {u"16.5", true, 16.5},
        {u"12", true, 12},     {u"12.5", false, 12},  {u"9.0", false, 9},    {u"abc", false, 0},
        {u"", false, 0},       {u"100000", true, 10000}, // only five units are read
    };
    for (const Read& r : reads) {
        double size = -1;
        EXPECT_EQ(ReadFontSizeText(r.text, size), r.ok) << platform::Utf16ToUtf8(r.text);
        EXPECT_DOUBLE_EQ(size, r.size) << platform::Utf16ToUtf8(r.text);
    }
    EXPECT_EQ(FontSizeText(10.5, false), u"10.5");
    EXPECT_EQ(FontSizeText(12, false), u"12");
    EXPECT_EQ(FontSizeText(12.345678, true), u"12.345678");
    EXPECT_EQ(FontSampleText(u"欧文"), u"AaBb\r\nHello");
    EXPECT_EQ(FontSampleText(u"日本語"), u"AaBb\r\nあぁ\r\nアァ\r\n亜宇");
    EXPECT_EQ(FontSampleText(u"ハングル (Johab)"), u"AaBb\r\n안녕하십니까");
    EXPECT_EQ(FontSampleText(u"どこか"), u"AaBb\r\nCcDd");
    EXPECT_EQ(FontHeightOfPoints(10.5, 96), -14);
    EXPECT_EQ(FontHeightOfPoints(12, 144), -24);
    EXPECT_EQ(FontHeightOfPoints(7.5, 96), -10);
}

// Every enumerated face with its scripts.
std::map<std::u16string, std::set<std::u16string>> InstalledFaces() {
    std::map<std::u16string, std::set<std::u16string>> faces;
    platform::LogFontW filter{};
    filter.lfCharSet = platform::gfx::DEFAULT_CHARSET;
    platform::gfx::EnumFontFamiliesExW(
        nullptr, &filter,
        [](const platform::gfx::EnumLogFontExW* f, const platform::gfx::TextMetricW*, uint32_t, intptr_t p) {
            (*reinterpret_cast<std::map<std::u16string, std::set<std::u16string>>*>(p))[f->elfLogFont.lfFaceName]
                .insert(f->elfScript);
            return 1;
        },
        reinterpret_cast<intptr_t>(&faces));
    return faces;
}

class FontSheet : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterViewerResources();
        faces = InstalledFaces();
        for (const auto& [face, scripts] : faces)
            if (!face.starts_with(u'@') && faces.count(u"@" + face)) {
                face_ = face;
                break;
            }
        ASSERT_FALSE(face_.empty()) << "no face with a vertical form";
        platform::CopyToFixed(set.logFont.lfFaceName, face_);
        platform::CopyToFixed(set.Charset, u"全て");
        set.FontSizeMain = 12;
        set.Spacing = 0;
        set.AntiAliasing = 0;
        set.writingMode = fonts::kHorizontalWritingMode;
        set.DWriteFlag = 1;
        scale.conversionDpiY = 96;
        values.dwrite = 1;
        values.renderingMode = 5;
        values.gamma = 1.8f;
        values.enhancedContrast = 0.5f;
        values.clearTypeLevel = 1.0f;
        values.pixelGeometry = 1;
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override { ui::SetModalDriver(nullptr); }
    bool Run(const std::function<void(Sheet&)>& drive, uint8_t autoAdjust = 0) {
        ui::SetModalDriver([&](platform::WindowHandle sheet) {
            Sheet s{sheet};
            EXPECT_EQ(settings::CurrentDialogWindow(), sheet);
            EXPECT_EQ(ui::GetWindowText(sheet), u"フォント");
            drive(s);
        });
        const bool ok = ShowFontPropertySheet(set, 0, scale, autoAdjust, values, fontChanged, renderingChanged);
        EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
        return ok;
    }
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> out;
        for (const auto& b : platform::RecordedMessageBoxes())
            out.push_back(b.text);
        platform::ClearRecordedMessageBoxes();
        return out;
    }
    static std::vector<std::u16string> ListEntries(platform::WindowHandle page, int32_t id) {
        std::vector<std::u16string> out;
        const platform::WindowHandle list = ui::GetDlgItem(page, id);
        for (intptr_t i = 0; i < ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0); ++i) {
            char16_t b[64] = {};
            ui::SendMessage(list, ui::LB_GETTEXT, i, reinterpret_cast<intptr_t>(b));
            out.push_back(b);
        }
        return out;
    }
    static int32_t ComboIndex(platform::WindowHandle page, int32_t id, const char16_t* text) {
        return static_cast<int32_t>(ui::SendDlgItemMessage(page, id, ui::CB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1),
                                                           reinterpret_cast<intptr_t>(text)));
    }

    std::map<std::u16string, std::set<std::u16string>> faces;
    std::u16string face_;
    fonts::FontSet set;
    settings::ScaleContext scale;
    FontSheetValues values;
    uint8_t fontChanged = 9, renderingChanged = 9;
};

// "縦書き" puts "@" before the face and lists only "@" faces; "横書き" takes it away again. OK with the
// vertical face writes it into the set with its escapement and writing mode, and the sheet opens on it
// next time.
TEST_F(FontSheet, DirectionFollowsTheFaceAndTheList) {
    // Each run's (縦書き, 横書き) as the sheet opens.
    auto radios = [](platform::WindowHandle p) {
        return std::pair{ui::IsDlgButtonChecked(p, kVerticalRadio) == ui::BST_CHECKED,
                         ui::IsDlgButtonChecked(p, kHorizontalRadio) == ui::BST_CHECKED};
    };
    std::pair<bool, bool> openedHorizontal, openedVertical;
    std::u16string verticalFace, horizontalFace, reopenedFace;
    std::vector<std::u16string> verticalList, horizontalList;
    ASSERT_TRUE(Run([&](Sheet& s) {
        const auto p = s.Page(0);
        openedHorizontal = radios(p);
        s.Click(p, kVerticalRadio);
        verticalFace = s.Text(p, kFaceEdit);
        verticalList = ListEntries(p, kFaceList);
        s.Click(p, kHorizontalRadio);
        horizontalFace = s.Text(p, kFaceEdit);
        horizontalList = ListEntries(p, kFaceList);
        s.Ok();
    }));
    EXPECT_EQ(verticalFace, u"@" + face_);
    EXPECT_EQ(horizontalFace, face_);
    ASSERT_FALSE(verticalList.empty());
    for (const auto& f : verticalList)
        EXPECT_EQ(f[0], u'@') << platform::Utf16ToUtf8(f);
    for (const auto& f : horizontalList)
        EXPECT_NE(f[0], u'@') << platform::Utf16ToUtf8(f);
    EXPECT_EQ(fontChanged, 0);
    EXPECT_EQ(renderingChanged, 0);

    ASSERT_TRUE(Run([&](Sheet& s) {
        s.Click(s.Page(0), kVerticalRadio);
        s.Ok();
    }));
    EXPECT_EQ(fontChanged, 1);
    EXPECT_EQ(platform::FixedView(set.logFont.lfFaceName), u"@" + face_);
    EXPECT_EQ(set.logFont.lfEscapement, 2700);
    EXPECT_EQ(set.writingMode, fonts::kVerticalWritingMode);
    EXPECT_EQ(set.logFont.lfHeight, -16);
    EXPECT_EQ(values.vertical, 1);

    ASSERT_TRUE(Run([&](Sheet& s) {
        const auto p = s.Page(0);
        openedVertical = radios(p);
        reopenedFace = s.Text(p, kFaceEdit);
        s.Ok();
    }));
    EXPECT_EQ(openedHorizontal, std::pair(false, true));
    EXPECT_EQ(openedVertical, std::pair(true, false));
    EXPECT_EQ(reopenedFace, u"@" + face_);
    EXPECT_EQ(fontChanged, 0);
    EXPECT_EQ(set.writingMode, fonts::kVerticalWritingMode);
}

// A script narrows the face list to its faces and chooses the sample; "全て" lists every face again.
TEST_F(FontSheet, ScriptFilterAndSample) {
    std::vector<std::u16string> latin, all;
    std::u16string sample;
    bool haveLatin = true;
    Run([&](Sheet& s) {
        const auto p = s.Page(0);
        const int32_t at = ComboIndex(p, kCharsetList, u"欧文");
        haveLatin = at >= 0;
        if (!haveLatin) return s.Cancel();
        ui::UserSelect(ui::GetDlgItem(p, kCharsetList), at);
        latin = ListEntries(p, kFaceList);
        sample = s.Text(p, kSampleEdit);
        ui::UserSelect(ui::GetDlgItem(p, kCharsetList), 0);
        all = ListEntries(p, kFaceList);
        s.Cancel();
    });
    if (!haveLatin) GTEST_SKIP() << "no face of the Latin script";
    EXPECT_EQ(sample, u"AaBb\r\nHello");
    ASSERT_FALSE(latin.empty());
    for (const auto& f : latin)
        EXPECT_TRUE(faces[f].count(u"欧文")) << platform::Utf16ToUtf8(f);
    EXPECT_GE(all.size(), latin.size());
    EXPECT_EQ(fontChanged, 0);
}

// The size takes the four fractional sizes and whole numbers only; a face that is not in the list, a
// size out of range and a spacing that is no number are refused on OK with the focus on their field.
TEST_F(FontSheet, FontPageChecks) {
    struct Case {
        int32_t edit;
        const char16_t* text;
        const char16_t* message; // null: accepted
    } cases[] = {
        {kSizeEdit, u"12.5", u"数値が正しく入力されていません。 "},
        {kSizeEdit, u"2", u"数値が正しく入力されていません。 "},
        {kSizeEdit, u"101", u"数値が正しく入力されていません。 "},
        {kSizeEdit, u"7.5", nullptr},
        {kSizeEdit, u"100", nullptr}, // the ends of the range are sizes too
        {kSizeEdit, u"3", nullptr},
        {kSpacingEdit, u"x", u"数値が正しく入力されていません。 "},
        {kSpacingEdit, u"21", u"数値が正しく入力されていません。 "},
        {kSpacingEdit, u"-20", nullptr},
        {kFaceEdit, u"存在しない書体", u"フォントが選択されていません。 "},
    };
    std::u16string up, down;
    Run([&](Sheet& s) {
        const auto p = s.Page(0);
        for (const Case& c : cases) {
            SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
            const std::u16string before = s.Text(p, c.edit);
            s.Type(p, c.edit, c.text);
            s.Page(1); // leaving the page checks it
            if (c.message) {
                EXPECT_EQ(Boxes(), std::vector<std::u16string>{c.message});
                EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, c.edit));
                EXPECT_EQ(s.Current(), p);
                s.Type(p, c.edit, before);
            } else {
                EXPECT_TRUE(Boxes().empty());
                s.Page(0);
            }
        }
        s.Type(p, kSpacingEdit, u"20");
        s.Spin(p, kSpacingSpin, true);
        up = s.Text(p, kSpacingEdit);
        s.Type(p, kSpacingEdit, u"-20");
        s.Spin(p, kSpacingSpin, false);
        down = s.Text(p, kSpacingEdit);
        s.Type(p, kSizeEdit, u"10.5");
        s.Ok();
    });
    EXPECT_EQ(up, u"20");
    EXPECT_EQ(down, u"-20");
    EXPECT_EQ(fontChanged, 1);
    EXPECT_DOUBLE_EQ(set.FontSizeMain, 10.5);
    EXPECT_EQ(set.Spacing, -20);
    EXPECT_EQ(set.logFont.lfHeight, -14);
}

// A gamma of 3.5 leaves the track bar and is refused on OK; the defaults come back with the button; a
// rendering change alone reports no font change.
TEST_F(FontSheet, DirectWriteDetails) {
    intptr_t trackBefore = -1, trackAfter = -1, trackDefault = -1;
    std::vector<std::u16string> gamma;
    std::u16string contrast;
    Run([&](Sheet& s) {
        const auto p = s.Page(1);
        const platform::WindowHandle track = ui::GetDlgItem(p, kGammaTrack);
        trackBefore = ui::SendMessage(track, ui::TBM_GETPOS, 0, 0);
        s.Type(p, kGammaEdit, u"3.5");
        trackAfter = ui::SendMessage(track, ui::TBM_GETPOS, 0, 0);
        s.Ok();
        gamma = Boxes();
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, kGammaEdit));
        s.Type(p, kContrastEdit, u"7");
        s.Click(p, kDirectWriteDefaults);
        trackDefault = ui::SendMessage(track, ui::TBM_GETPOS, 0, 0);
        contrast = s.Text(p, kContrastEdit);
        ui::UserTrack(track, 220);
        s.Ok();
    });
    EXPECT_EQ(trackBefore, 180);
    EXPECT_EQ(trackAfter, 180);
    EXPECT_EQ(gamma, std::vector<std::u16string>{u"1.00から3.00の範囲で入力して下さい。"});
    EXPECT_EQ(trackDefault, 180);
    EXPECT_EQ(contrast, u"0.50");
    EXPECT_EQ(renderingChanged, 1);
    EXPECT_EQ(fontChanged, 0);
    EXPECT_FLOAT_EQ(values.gamma, 2.2f);
    EXPECT_FLOAT_EQ(values.enhancedContrast, 0.5f);
}

// Each rate's edit and track bar follow each other: a number typed inside the range moves its own track
// bar to the hundredths, a move of the track bar writes its own edit; OK keeps the track bars' values.
TEST_F(FontSheet, EachRateEditAndItsTrackBarFollowEachOther) {
    struct Row {
        int32_t edit, track;
        const char16_t* typed;
        intptr_t position;
        intptr_t moveTo;
        const char16_t* shown;
    } rows[] = {
        {kGammaEdit, kGammaTrack, u"2.5", 250, 120, u"1.20"},
        {kContrastEdit, kContrastTrack, u"7.25", 725, 300, u"3.00"},
        {kClearTypeEdit, kClearTypeTrack, u"0.4", 40, 90, u"0.90"},
    };
    std::vector<intptr_t> positions;
    std::vector<std::u16string> shown;
    Run([&](Sheet& s) {
        const auto p = s.Page(1);
        for (const Row& r : rows) {
            s.Type(p, r.edit, r.typed);
            positions.push_back(ui::SendDlgItemMessage(p, r.track, ui::TBM_GETPOS, 0, 0));
            ui::UserTrack(ui::GetDlgItem(p, r.track), static_cast<int32_t>(r.moveTo));
            shown.push_back(s.Text(p, r.edit));
        }
        s.Ok();
    });
    ASSERT_EQ(positions.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(positions[i], rows[i].position) << i;
        EXPECT_EQ(shown[i], rows[i].shown) << i;
    }
    EXPECT_FLOAT_EQ(values.gamma, 1.2f);
    EXPECT_FLOAT_EQ(values.enhancedContrast, 3.0f);
    EXPECT_FLOAT_EQ(values.clearTypeLevel, 0.9f);
}

// With automatic adjustment the size and spacing cannot be edited and the fitted size shows six decimals.
TEST_F(FontSheet, FittedSizeIsShownAndLocked) {
    set.FontSizeMain = 12.345678;
    std::u16string size;
    bool sizeOn = true, spacingOn = true;
    Run(
        [&](Sheet& s) {
            const auto p = s.Page(0);
            size = s.Text(p, kSizeEdit);
            sizeOn = ui::IsWindowEnabled(ui::GetDlgItem(p, kSizeEdit));
            spacingOn = ui::IsWindowEnabled(ui::GetDlgItem(p, kSpacingEdit));
            s.Ok();
        },
        1);
    EXPECT_EQ(size, u"12.345678");
    EXPECT_FALSE(sizeOn);
    EXPECT_FALSE(spacingOn);
    EXPECT_EQ(fontChanged, 0);
    EXPECT_DOUBLE_EQ(set.FontSizeMain, 12.345678);
}

// Each switch of the font page shows and stores its own setting: with all the others on, only the row's
// box is shown cleared, and ticking it sets its setting and no other.
TEST_F(FontSheet, EachSwitchShowsAndStoresItsOwnSetting) {
    struct Row {
        int32_t id;
        std::function<void(uint8_t)> store; // into the set and the values alike, as the window keeps them
        std::function<bool()> on;           // the setting after OK, every place it is kept
    };
    const Row rows[] = {
        {kKerningCheck, [this](uint8_t v) { set.Kerning = v; },
         [this] { return set.Kerning == 1; }},
        {kBoldCheck, [this](uint8_t v) { set.FaceMainBold = v; },
         [this] { return set.FaceMainBold == 1 && set.logFont.lfWeight == 700; }},
        {kDirectWriteCheck, [this](uint8_t v) { set.DWriteFlag = values.dwrite = v; },
         [this] { return set.DWriteFlag == 1 && values.dwrite == 1; }},
        {kColorEmojiCheck, [this](uint8_t v) { set.ColorFont = values.colorFont = v; },
         [this] { return set.ColorFont == 1 && values.colorFont == 1; }},
        {kLigatureCheck, [this](uint8_t v) { set.Ligature = values.ligature = v; },
         [this] { return set.Ligature == 1 && values.ligature == 1; }},
    };
    for (size_t row = 0; row < std::size(rows); ++row) {
        SCOPED_TRACE(rows[row].id);
        for (const Row& r : rows)
            r.store(1);
        rows[row].store(0);
        std::vector<size_t> cleared;
        EXPECT_TRUE(Run([&](Sheet& s) {
            const auto p = s.Page(0);
            for (size_t i = 0; i < std::size(rows); ++i)
                if (ui::IsDlgButtonChecked(p, rows[i].id) != ui::BST_CHECKED) cleared.push_back(i);
            s.Click(p, rows[row].id);
            s.Ok();
        }));
        EXPECT_EQ(cleared, std::vector<size_t>{row});
        for (const Row& r : rows)
            EXPECT_TRUE(r.on()) << r.id;
        EXPECT_EQ(fontChanged, 1);
    }
}

// The kerning scope, the text quality, the rendering mode and the pixel geometry each open on their own
// setting and store the entry picked there; the second run puts every list at the other end.
TEST_F(FontSheet, EachListShowsAndStoresItsOwnSetting) {
    set.Kerning = 1;
    struct Row {
        int page;
        int32_t id;
        int16_t stored, picked;
    };
    const std::vector<Row> runs[] = {
        {{0, kKerningScopeList, 0, 1}, {0, kQualityList, 5, 0}, {1, kRenderingModeList, 0, 5},
         {1, kPixelGeometryList, 2, 0}},
        {{0, kKerningScopeList, 1, 0}, {0, kQualityList, 0, 5}, {1, kRenderingModeList, 5, 0},
         {1, kPixelGeometryList, 0, 2}},
    };
    for (const auto& rows : runs) {
        SCOPED_TRACE(rows[1].stored);
        set.KerningScope = rows[0].stored;
        set.AntiAliasing = rows[1].stored;
        values.renderingMode = rows[2].stored;
        values.pixelGeometry = rows[3].stored;
        std::vector<intptr_t> shown;
        EXPECT_TRUE(Run([&](Sheet& s) {
            for (const Row& r : rows)
                shown.push_back(ui::SendDlgItemMessage(s.Page(r.page), r.id, ui::CB_GETCURSEL, 0, 0));
            for (const Row& r : rows)
                ui::UserSelect(ui::GetDlgItem(s.Page(r.page), r.id), r.picked);
            s.Ok();
        }));
        ASSERT_EQ(shown.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(shown[i], rows[i].stored) << rows[i].id;
        EXPECT_EQ(set.KerningScope, rows[0].picked);
        EXPECT_EQ(set.AntiAliasing, rows[1].picked);
        EXPECT_EQ(values.renderingMode, rows[2].picked);
        EXPECT_EQ(values.pixelGeometry, rows[3].picked);
    }
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace dialogs
