// The display settings sheet "表示設定" driven headless: the switches and what the opener reports, the
// hanging-character checks of the line-breaking page, the face and size lists of the font page and the
// tate-chu-yoko page.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "../support/property_sheet_driver.h"
#include "dialogs/display_sheet.h"
#include "dialogs/font_lists.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/display_sheet.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"

namespace dialogs {
namespace {

namespace ui = platform::ui;
using namespace resources;
using test_support::Sheet;

TEST(DisplaySheetRules, HangingCharacterFaults) {
    struct Case {
        const char16_t *start, *hanging, *end;
        int faults;
    };
    const Case cases[] = {
        {u"、。）", u"、。", u"（「", 0},
        {u"、。）", u"、，", u"（「", kHangingMissing},               // in neither list
        {u"、）", u"、。", u"（。", kHangingMissing | kHangingClash}, // at line ends, not at starts
        {u"、。", u"、。", u"。", kHangingClash},
        {u"", u"、", u"", kHangingMissing}, // an empty line-start list misses every one
        {u"", u"", u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HangingCharacterFaults(c.start, c.hanging, c.end), c.faults)
            << platform::Utf16ToUtf8(c.hanging);
}

TEST(DisplaySheetRules, ResultOfTheChangedFields) {
    settings::WindowSettings before{};
    platform::CopyToFixed(before.Yokofont, u"：；");
    struct Case {
        const char* what;
        std::function<void(settings::WindowSettings&)> change;
        int result;
    };
    const Case cases[] = {
        {"nothing", [](settings::WindowSettings&) {}, 0},
        {"Tab", [](settings::WindowSettings& w) { w.Tab = 1; }, 1},
        {"TPageNumber", [](settings::WindowSettings& w) { w.TPageNumber = 1; }, 1},
        {"Tab and Wordwrap", [](settings::WindowSettings& w) { w.Tab = 1, w.Wordwrap = 1; }, 2},
        {"RulerTop", [](settings::WindowSettings& w) { w.RulerTop = 1; }, 2},
        {"Yokofont", [](settings::WindowSettings& w) { w.Yokofont[0] = u'－'; }, 2},
        {"FontSizeRuler", [](settings::WindowSettings& w) { w.FontSizeRuler = 10.5; }, 2},
        {"behind the terminator", [](settings::WindowSettings& w) { w.Yokofont[100] = u'x'; }, 0},
        {"a field of no page", [](settings::WindowSettings& w) { w.Rubi = 1; }, 0},
    };
    for (const Case& c : cases) {
        settings::WindowSettings after = before;
        c.change(after);
        EXPECT_EQ(DisplaySheetResult(before, after), c.result) << c.what;
    }
}

TEST(DisplaySheetRules, SizeTextsAndTheirEntries) {
    EXPECT_EQ(kShortFontSizes[FindSizeEntry(kShortFontSizes, 8.0)], std::u16string(u"8"));
    EXPECT_EQ(kShortFontSizes[FindSizeEntry(kShortFontSizes, 10.5)], std::u16string(u"10.5"));
    EXPECT_EQ(kShortFontSizes[FindSizeEntry(kShortFontSizes, 18)], std::u16string(u"18"));
    EXPECT_EQ(FindSizeEntry(kShortFontSizes, 40), -1);
    struct Case {
        const char16_t* text;
        double size;
    };
    for (const Case& c : {Case{u"10.5", 10.5}, Case{u"7.5", 7.5}, Case{u"13.5", 13.5}, Case{u"16.5", 16.5},
                          Case{u"12", 12}, Case{u"9.5", 9}, Case{u"", 0}, Case{u"123456", 12345}})
        EXPECT_DOUBLE_EQ(ReadSizeText(c.text), c.size) << platform::Utf16ToUtf8(c.text);
}

class DisplaySheet : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterViewerResources();
        settings::WindowSettings& w = app.windowSettings;
        w.RulerTop = w.RulerLeft = w.PageFrame = w.AreaSeparator = w.Wordwrap = w.KinsokuCheck = 1;
        platform::CopyToFixed(w.KinsokuT, u"、。）");
        platform::CopyToFixed(w.KinsokuH, u"、。");
        platform::CopyToFixed(w.KinsokuB, u"（「");
        platform::CopyToFixed(w.Yokofont, u"：；");
        platform::CopyToFixed(w.Charset, u"全て");
        platform::CopyToFixed(w.FaceNameRuler, u"no such face");
        w.FontSizeRuler = 8.0;
        w.FontSizePageN = 10.5;
        w.AutoTate = 1;
        w.AutoTateChars = 2;
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override { ui::SetModalDriver(nullptr); }
    int Run(const std::function<void(Sheet&)>& drive) {
        ui::SetModalDriver([&](platform::WindowHandle sheet) {
            Sheet s{sheet};
            EXPECT_EQ(settings::CurrentDialogWindow(), sheet);
            EXPECT_EQ(ui::GetWindowText(sheet), u"表示設定");
            drive(s);
        });
        const int r = ShowDisplaySettingsSheet(app, 0);
        EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
        return r;
    }
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> out;
        for (const auto& b : platform::RecordedMessageBoxes())
            out.push_back(b.text);
        return out;
    }
    static std::vector<std::u16string> Entries(platform::WindowHandle page, int32_t id) {
        std::vector<std::u16string> out;
        const auto n = ui::SendDlgItemMessage(page, id, ui::CB_GETCOUNT, 0, 0);
        for (intptr_t i = 0; i < n; ++i) {
            char16_t buffer[64] = {};
            ui::SendDlgItemMessage(page, id, ui::CB_GETLBTEXT, i, reinterpret_cast<intptr_t>(buffer));
            out.push_back(buffer);
        }
        return out;
    }
    settings::AppSettings app;
};

// The switches show their fields; only a line-end mark gives 1, a mark and word wrap 2, nothing 0, and
// a cancelled sheet leaves the settings byte for byte.
TEST_F(DisplaySheet, SwitchesAndTheOpenersResult) {
    const settings::WindowSettings before = app.windowSettings;
    bool rulerShown = false, tabShown = true;
    EXPECT_EQ(Run([&](Sheet& s) {
                  const auto p = s.Page(0);
                  rulerShown = ui::IsDlgButtonChecked(p, kRulerTopCheck) == ui::BST_CHECKED;
                  tabShown = ui::IsDlgButtonChecked(p, kTabCheck) == ui::BST_CHECKED;
                  s.Click(p, kTabCheck);
                  s.Cancel();
              }),
              0);
    EXPECT_TRUE(rulerShown);
    EXPECT_FALSE(tabShown);
    EXPECT_EQ(std::memcmp(&before, &app.windowSettings, sizeof before), 0);

    EXPECT_EQ(Run([&](Sheet& s) { s.Ok(); }), 0);
    EXPECT_EQ(std::memcmp(&before, &app.windowSettings, sizeof before), 0);
    EXPECT_EQ(Run([&](Sheet& s) {
                  s.Click(s.Page(0), kReturnCheck);
                  s.Ok();
              }),
              1);
    EXPECT_EQ(app.windowSettings.Return, 1);
    EXPECT_EQ(Run([&](Sheet& s) {
                  const auto p = s.Page(0);
                  s.Click(p, kTabCheck);
                  s.Click(p, kWordwrapCheck);
                  s.Ok();
              }),
              2);
    EXPECT_EQ(app.windowSettings.Tab, 1);
    EXPECT_EQ(app.windowSettings.Wordwrap, 0);
}

// With word wrap off the rule controls are disabled when the page is shown and keep their texts.
TEST_F(DisplaySheet, WordWrapOffDisablesTheRules) {
    bool kinsokuOn = true, startOn = true, yokoOn = false;
    std::u16string start;
    Run([&](Sheet& s) {
        s.Click(s.Page(0), kWordwrapCheck);
        const auto p = s.Page(1);
        kinsokuOn = ui::IsWindowEnabled(ui::GetDlgItem(p, kKinsokuCheck));
        startOn = ui::IsWindowEnabled(ui::GetDlgItem(p, kKinsokuTEdit));
        yokoOn = ui::IsWindowEnabled(ui::GetDlgItem(p, kYokofontEdit));
        start = s.Text(p, kKinsokuTEdit);
        s.Cancel();
    });
    EXPECT_FALSE(kinsokuOn);
    EXPECT_FALSE(startOn);
    EXPECT_TRUE(yokoOn);
    EXPECT_EQ(start, u"、。）");
}

// A hanging character in neither list gives the first warning only; one at line ends and not at line
// starts gives both in turn; the page cannot be left and the sheet not closed, with the focus on the
// hanging characters; mended, the texts are taken.
TEST_F(DisplaySheet, HangingCharactersAreChecked) {
    std::vector<std::u16string> first, second;
    bool stayedOnPage = false, stayedOpen = false, focused = false;
    const int r = Run([&](Sheet& s) {
        const auto p = s.Page(1);
        s.Type(p, kKinsokuHEdit, u"、，");
        s.Page(0);
        stayedOnPage = s.Current() == p;
        first = Boxes();
        platform::ClearRecordedMessageBoxes();
        s.Type(p, kKinsokuBEdit, u"（「、");
        s.Type(p, kKinsokuTEdit, u"。）");
        s.Ok();
        stayedOpen = s.Open();
        focused = ui::GetFocus() == ui::GetDlgItem(p, kKinsokuHEdit);
        second = Boxes();
        s.Type(p, kKinsokuHEdit, u"。");
        s.Ok();
    });
    EXPECT_TRUE(stayedOnPage);
    EXPECT_EQ(first, std::vector<std::u16string>{u"ぶら下げ文字は行頭禁則文字にも指定して下さい。"});
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focused);
    EXPECT_EQ(second, (std::vector<std::u16string>{u"ぶら下げ文字は行頭禁則文字にも指定して下さい。",
                                                   u"ぶら下げ文字は行末禁則文字に指定できません。"}));
    EXPECT_EQ(r, 2);
    EXPECT_EQ(settings::Text(app.windowSettings.KinsokuH), u"。");
    EXPECT_EQ(settings::Text(app.windowSettings.KinsokuB), u"（「、");
}

// Ticking the push-in setting with another alignment warns and keeps the tick.
TEST_F(DisplaySheet, PushInWarnsWithAnotherAlignment) {
    app.windowSettings.StyleRun = 0;
    bool ticked = false;
    EXPECT_EQ(Run([&](Sheet& s) {
                  const auto p = s.Page(1);
                  s.Click(p, kOikomiCheck);
                  ticked = ui::IsDlgButtonChecked(p, kOikomiCheck) == ui::BST_CHECKED;
                  s.Ok();
              }),
              2);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{
                           u"追い込み組みを有効にするには、段落の配置を両端揃えにする必要があります。"});
    EXPECT_EQ(app.windowSettings.Oikomigumi, 1);
}

// The face lists hold no "@" face and, with a script chosen, only faces of that script; a face that is
// not installed leaves the list on its first entry; the sizes show "8" and "10.5".
TEST_F(DisplaySheet, FaceAndSizeListsOfTheFontPage) {
    std::set<std::u16string> japanese;
    platform::LogFontW filter{};
    filter.lfCharSet = platform::gfx::DEFAULT_CHARSET;
    platform::gfx::EnumFontFamiliesExW(
        nullptr, &filter,
        [](const platform::gfx::EnumLogFontExW* f, const platform::gfx::TextMetricW*, uint32_t, intptr_t p) {
            if (std::u16string_view(f->elfScript) == u"日本語")
                reinterpret_cast<std::set<std::u16string>*>(p)->insert(f->elfLogFont.lfFaceName);
            return 1;
        },
        reinterpret_cast<intptr_t>(&japanese));
    std::vector<std::u16string> all, onlyJapanese;
    std::u16string rulerSize, pageSize;
    intptr_t rulerFace = -1;
    Run([&](Sheet& s) {
        const auto p = s.Page(2);
        all = Entries(p, kRulerFaceList);
        rulerFace = ui::SendDlgItemMessage(p, kRulerFaceList, ui::CB_GETCURSEL, 0, 0);
        rulerSize = s.Text(p, kRulerSizeList);
        pageSize = s.Text(p, kPageNumberSizeList);
        ui::UserSelect(ui::GetDlgItem(p, kRulerSizeList), 6); // "10.5"
        s.Ok();
    });
    EXPECT_FALSE(all.empty());
    for (const auto& f : all)
        EXPECT_NE(f[0], u'@') << platform::Utf16ToUtf8(f);
    EXPECT_EQ(rulerFace, 0);
    EXPECT_EQ(rulerSize, u"8");
    EXPECT_EQ(pageSize, u"10.5");
    EXPECT_DOUBLE_EQ(app.windowSettings.FontSizeRuler, 10.5);

    platform::CopyToFixed(app.windowSettings.Charset, u"日本語");
    Run([&](Sheet& s) {
        onlyJapanese = Entries(s.Page(2), kPageNumberFaceList);
        s.Cancel();
    });
    for (const auto& f : onlyJapanese)
        EXPECT_TRUE(japanese.count(f)) << platform::Utf16ToUtf8(f);
    EXPECT_LE(onlyJapanese.size(), all.size());
}

// Automatic tate-chu-yoko: the list follows its switch and its choice is stored.
TEST_F(DisplaySheet, AutoTateChuYokoPage) {
    std::u16string shown;
    bool listOff = false;
    EXPECT_EQ(Run([&](Sheet& s) {
                  const auto p = s.Page(3);
                  shown = s.Text(p, kAutoTateCharsList);
                  ui::UserSelect(ui::GetDlgItem(p, kAutoTateCharsList), 3);
                  s.Click(p, kAutoTateCheck);
                  listOff = !ui::IsWindowEnabled(ui::GetDlgItem(p, kAutoTateCharsList));
                  s.Ok();
              }),
              2);
    EXPECT_EQ(shown, u"2");
    EXPECT_TRUE(listOff);
    EXPECT_EQ(app.windowSettings.AutoTateChars, 4);
    EXPECT_EQ(app.windowSettings.AutoTate, 0);
}

// Each switch of the options page shows its own field and stores into it: with only that field set, only
// its box is ticked, and clearing the box clears the field and no other.
TEST_F(DisplaySheet, EachSwitchShowsAndStoresItsOwnField) {
    using W = settings::WindowSettings;
    struct Row {
        int32_t id;
        uint8_t W::*field;
    };
    const Row rows[] = {
        {kRulerTopCheck, &W::RulerTop},         {kRulerLeftCheck, &W::RulerLeft},
        {kReturnCheck, &W::Return},             {kTabCheck, &W::Tab},
        {kPageFrameCheck, &W::PageFrame},       {kAreaSeparatorCheck, &W::AreaSeparator},
        {kWordwrapCheck, &W::Wordwrap},         {kCacheCheck, &W::Cache},
        {kSeparateCheck, &W::Separate},         {kMouseWheelCheck, &W::MouseWheel},
        {kVScrollBarCheck, &W::VScrollBar},     {kTPageNumberCheck, &W::TPageNumber},
        {kDisableHyperlinkCheck, &W::DisableHyperlink},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        for (const Row& r : rows)
            app.windowSettings.*r.field = 0;
        app.windowSettings.*row.field = 1;
        std::vector<int32_t> ticked;
        EXPECT_NE(Run([&](Sheet& s) {
                      const auto p = s.Page(0);
                      for (const Row& r : rows)
                          if (ui::IsDlgButtonChecked(p, r.id) == ui::BST_CHECKED) ticked.push_back(r.id);
                      s.Click(p, row.id);
                      s.Ok();
                  }),
                  0);
        EXPECT_EQ(ticked, std::vector<int32_t>{row.id});
        for (const Row& r : rows)
            EXPECT_EQ(app.windowSettings.*r.field, 0) << r.id;
    }
}

// The line-breaking page: each of the four texts is shown from its own field and a new text typed in
// it is stored there; a text of 127 units is kept whole, a longer one cut there; the two switches show
// and store their own fields.
TEST_F(DisplaySheet, EachRuleTextAndSwitchIsShownAndStoredInItsOwnField) {
    using W = settings::WindowSettings;
    app.windowSettings.StyleRun = 3;
    app.windowSettings.KinsokuCheck = 1;
    app.windowSettings.Oikomigumi = 0;
    struct Row {
        int32_t id;
        char16_t (W::*field)[128];
        const char16_t *shown, *typed;
    };
    const std::u16string longest(127, u'＋'), tooLong = longest + u"－";
    const Row rows[] = {
        {kKinsokuTEdit, &W::KinsokuT, u"、。）", u"。！？"},
        {kKinsokuHEdit, &W::KinsokuH, u"、。", u"！"},
        {kKinsokuBEdit, &W::KinsokuB, u"（「", u"［〔"},
        {kYokofontEdit, &W::Yokofont, u"：；", longest.c_str()},
    };
    std::vector<std::u16string> shown;
    bool kinsokuShown = false, oikomiShown = true;
    Run([&](Sheet& s) {
        const auto p = s.Page(1);
        for (const Row& r : rows)
            shown.push_back(s.Text(p, r.id));
        kinsokuShown = ui::IsDlgButtonChecked(p, kKinsokuCheck) == ui::BST_CHECKED;
        oikomiShown = ui::IsDlgButtonChecked(p, kOikomiCheck) == ui::BST_CHECKED;
        for (const Row& r : rows)
            s.Type(p, r.id, r.typed);
        s.Click(p, kOikomiCheck); // before the rules are switched off with the other box
        s.Click(p, kKinsokuCheck);
        s.Ok();
    });
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].id);
        ASSERT_LT(i, shown.size());
        EXPECT_EQ(shown[i], rows[i].shown);
        EXPECT_EQ(settings::Text(app.windowSettings.*rows[i].field), rows[i].typed);
    }
    EXPECT_TRUE(kinsokuShown);
    EXPECT_FALSE(oikomiShown);
    EXPECT_EQ(app.windowSettings.KinsokuCheck, 0);
    EXPECT_EQ(app.windowSettings.Oikomigumi, 1);
    EXPECT_TRUE(Boxes().empty());

    Run([&](Sheet& s) {
        s.Type(s.Page(1), kYokofontEdit, tooLong);
        s.Ok();
    });
    EXPECT_EQ(settings::Text(app.windowSettings.Yokofont), longest);

    // Both ticked (the push-in box is only enabled with the rules on): clearing the push-in box clears
    // its own field only.
    app.windowSettings.KinsokuCheck = app.windowSettings.Oikomigumi = 1;
    Run([&](Sheet& s) {
        s.Click(s.Page(1), kOikomiCheck);
        s.Ok();
    });
    EXPECT_EQ(app.windowSettings.Oikomigumi, 0);
    EXPECT_EQ(app.windowSettings.KinsokuCheck, 1);
}

// The font page: each face and size list shows its own stored face and size and stores a choice into
// its own fields; the first and the last face and size of the lists are taken.
TEST_F(DisplaySheet, EachFaceAndSizeListShowsAndStoresItsOwnFields) {
    std::vector<std::u16string> faces;
    Run([&](Sheet& s) {
        faces = Entries(s.Page(2), kRulerFaceList);
        s.Cancel();
    });
    ASSERT_GE(faces.size(), 3u);
    struct Row {
        size_t storedFace;
        double storedSize;
        intptr_t pickedFace, pickedSize;
        const char16_t *shownSize, *takenSize;
    };
    // Ruler, page number; the second run swaps the ends.
    const Row runs[][2] = {
        {{1, 5, 0, 12, u"5", u"18"}, {2, 18, -1, 0, u"18", u"5"}},
        {{2, 18, -1, 0, u"18", u"5"}, {1, 5, 0, 12, u"5", u"18"}},
    };
    for (const auto& run : runs) {
        const Row &ruler = run[0], &number = run[1];
        auto faceAt = [&](intptr_t i) { return i < 0 ? faces.back() : faces[static_cast<size_t>(i)]; };
        platform::CopyToFixed(app.windowSettings.FaceNameRuler, faces[ruler.storedFace]);
        platform::CopyToFixed(app.windowSettings.FaceNamePageN, faces[number.storedFace]);
        app.windowSettings.FontSizeRuler = ruler.storedSize;
        app.windowSettings.FontSizePageN = number.storedSize;
        std::u16string rulerFace, numberFace, rulerSize, numberSize;
        Run([&](Sheet& s) {
            const auto p = s.Page(2);
            rulerFace = s.Text(p, kRulerFaceList);
            numberFace = s.Text(p, kPageNumberFaceList);
            rulerSize = s.Text(p, kRulerSizeList);
            numberSize = s.Text(p, kPageNumberSizeList);
            const auto last = static_cast<intptr_t>(faces.size()) - 1;
            ui::UserSelect(ui::GetDlgItem(p, kRulerFaceList), ruler.pickedFace < 0 ? last : ruler.pickedFace);
            ui::UserSelect(ui::GetDlgItem(p, kPageNumberFaceList),
                           number.pickedFace < 0 ? last : number.pickedFace);
            ui::UserSelect(ui::GetDlgItem(p, kRulerSizeList), ruler.pickedSize);
            ui::UserSelect(ui::GetDlgItem(p, kPageNumberSizeList), number.pickedSize);
            s.Ok();
        });
        EXPECT_EQ(rulerFace, faces[ruler.storedFace]);
        EXPECT_EQ(numberFace, faces[number.storedFace]);
        EXPECT_EQ(rulerSize, ruler.shownSize);
        EXPECT_EQ(numberSize, number.shownSize);
        EXPECT_EQ(settings::Text(app.windowSettings.FaceNameRuler), faceAt(ruler.pickedFace));
        EXPECT_EQ(settings::Text(app.windowSettings.FaceNamePageN), faceAt(number.pickedFace));
        EXPECT_EQ(platform::Utf8ToUtf16(std::to_string(static_cast<int>(app.windowSettings.FontSizeRuler))),
                  ruler.takenSize);
        EXPECT_EQ(platform::Utf8ToUtf16(std::to_string(static_cast<int>(app.windowSettings.FontSizePageN))),
                  number.takenSize);
    }
}

// The tate-chu-yoko page shows and stores both ends of its character count, and its replacement switch
// stores its own field.
TEST_F(DisplaySheet, TateChuYokoCountAtBothEndsAndTheReplacementSwitch) {
    struct Row {
        int16_t stored;
        const char16_t* shown;
        intptr_t pick;
        int16_t taken;
        uint8_t replace;
    };
    const Row rows[] = {{1, u"1", 4, 5, 0}, {5, u"5", 0, 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        app.windowSettings.AutoTateChars = r.stored;
        app.windowSettings.TateReplace = r.replace;
        std::u16string shown;
        bool replaceShown = false;
        Run([&](Sheet& s) {
            const auto p = s.Page(3);
            shown = s.Text(p, kAutoTateCharsList);
            replaceShown = ui::IsDlgButtonChecked(p, kTateReplaceCheck) == ui::BST_CHECKED;
            ui::UserSelect(ui::GetDlgItem(p, kAutoTateCharsList), r.pick);
            s.Click(p, kTateReplaceCheck);
            s.Ok();
        });
        EXPECT_EQ(shown, r.shown);
        EXPECT_EQ(replaceShown, r.replace == 1);
        EXPECT_EQ(app.windowSettings.AutoTateChars, r.taken);
        EXPECT_EQ(app.windowSettings.TateReplace, r.replace ? 0 : 1);
        EXPECT_EQ(app.windowSettings.AutoTate, 1);
    }
}

} // namespace
} // namespace dialogs
