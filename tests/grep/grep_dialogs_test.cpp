// The dialogs of the search program's commands, driven through their controls without a display: the
// settings and colour dialogs, the column search, the export, clearing the history, writing the INI
// file, help, and the key file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "grep/grep_settings_dialogs.h"
#include "grep/search_dialogs.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/shell.h"
#include "resources/find_dialogs.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

// Tests of the search window's commands, run without a display. Most install a modal driver, a
// callback that receives the dialog's handle and works its controls, then open the dialog by a
// WM_COMMAND to the main window or a direct call to its function. The driver must be in place
// before the dialog opens and has to close it, since the opening call returns only afterwards.
// Answers for the common dialogs and message boxes are likewise set beforehand. What happened is
// then read from the settings, the recorded message boxes, the result list and the files in the
// test's directory. The last two tests work on the shared key tables without a dialog.
class GrepDialogs : public GrepWindowTest {
protected:
    void TearDown() override {
        // The drivers capture locals of the test body by reference, and those are gone once
        // TearDown runs, so the driver is removed before the base class does its own cleaning up.
        ui::SetModalDriver(nullptr);
        // An answer that was queued but not used up must not reach a dialog of the next test.
        ui::ClearCommonDialogAnswers();
        GrepWindowTest::TearDown();
    }
    // Sends the notification a button sends when clicked: the id in the low word, 0 (BN_CLICKED)
    // in the high word. It does not change a check mark, so tests that use it on a check box set
    // the mark first. Ids 1 and 2 are the standard OK and Cancel.
    void Click(ui::WindowHandle dialog, int32_t id) {
        ui::SendMessage(dialog, ui::WM_COMMAND, uint32_t(id),
                        static_cast<intptr_t>(ui::GetDlgItem(dialog, id)));
    }
    // Reads a UTF-16LE file as text, skipping the two bytes of its byte order mark. The low byte
    // comes first: 5B 00 gives 0x5B | 0 << 8, which is '['.
    std::u16string IniText(const char* name) {
        const std::string bytes = ReadFile(dir / name);
        std::u16string out;
        // The bound is written as i + 1 < size, not i < size - 1, because the size is unsigned and
        // would wrap for an empty file. An empty file gives an empty string, and an odd last byte
        // is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        return out;
    }
};

TEST_F(GrepDialogs, TheSettingsDialogChecksItsNumbersOnOk) {
    ASSERT_NE(Start(), 0u);
    struct Case {
        std::u16string second, checkSize, message;
    };
    // Each row spoils one of the two edits and leaves the other valid, so the message can come
    // from that edit alone: 0.05 lies under the lower limit 0.1, 0 lies under 1, and "2s" and "4x"
    // are not wholly numbers.
    const Case cases[] = {
        {u"0.05", u"4", u"0.1から10.0の範囲で入力して下さい。"},
        {u"2s", u"4", u"数値が正しく入力されていません。 "},
        {u"2.0", u"0", u"1から1024の範囲で入力して下さい。"},
        {u"2.0", u"4x", u"数値が正しく入力されていません。 "},
    };
    for (const Case& c : cases) {
        platform::ClearRecordedMessageBoxes();
        ui::WindowHandle focused = 0;
        ui::SetModalDriver([&](ui::WindowHandle d) {
            Edit(d, kSetSecond, c.second);
            Edit(d, kSetCheckSize, c.checkSize);
            Click(d, 1);
            // Read between the two clicks, while the refused dialog is still open; after Cancel
            // its controls are gone.
            focused = ui::GetFocus();
            // A refused OK leaves the dialog open, so the driver must cancel it for the command
            // below to return.
            Click(d, 2);
        });
        ui::SendMessage(window, ui::WM_COMMAND, 40051, 0);
        // An assertion that stops the test, because front() on an empty list is undefined.
        ASSERT_FALSE(BoxTexts().empty()) << platform::Utf16ToUtf8(c.second);
        EXPECT_EQ(BoxTexts().front(), c.message);
        EXPECT_EQ(G().settings->own.Second, 2.0) << "a refused dialog changes nothing";
        EXPECT_NE(focused, 0u);
    }
    // The ends of both ranges are taken.
    const struct {
        std::u16string second, checkSize;
        double secondValue;
        int16_t checkSizeValue;
    } edges[] = {{u"10.0", u"1024", 10.0, 1024}, {u"0.1", u"1", 0.1, 1}};
    for (const auto& e : edges) {
        SCOPED_TRACE(platform::Utf16ToUtf8(e.checkSize));
        platform::ClearRecordedMessageBoxes();
        ui::SetModalDriver([&](ui::WindowHandle d) {
            Edit(d, kSetSecond, e.second);
            Edit(d, kSetCheckSize, e.checkSize);
            Click(d, 1);
            // Cancels only when OK was refused, so that a failing case still closes its dialog and
            // is reported by the checks below.
            if (!BoxTexts().empty()) Click(d, 2);
        });
        ui::SendMessage(window, ui::WM_COMMAND, 40051, 0);
        EXPECT_TRUE(BoxTexts().empty());
        // An exact comparison of doubles holds here because the typed "0.1" and the literal 0.1
        // have to round to the same value.
        EXPECT_EQ(G().settings->own.Second, e.secondValue);
        EXPECT_EQ(G().settings->own.CheckSize, e.checkSizeValue);
    }
}

TEST_F(GrepDialogs, OnlyANewIntervalKeepsTheListFont) {
    ASSERT_NE(Start(), 0u);
    // Held, so that a new layout cannot take the old one's address.
    const platform::ComPtr<fonts::FlowLayout> held = G().list->style.layout;
    const fonts::FlowLayout* before = held.Get();
    int result = -1;
    ui::SetModalDriver([&](ui::WindowHandle d) {
        Edit(d, kSetSecond, u"1.0");
        Click(d, 1);
    });
    // Called directly to see the result code, which the command does not hand back. It is 1 when
    // the interval alone changed; the tests further down get 2 when a box, a size or a face
    // changed.
    result = ShowGrepSettingsDialog(*G().settings, window);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(G().settings->own.Second, 1.0);
    // The driver from above is still installed and types 1.0 once more, so OK finds the interval
    // already stored.
    ui::SendMessage(window, ui::WM_COMMAND, 40051, 0); // the same again: nothing changed
    EXPECT_EQ(G().list->style.layout.Get(), before);
    ui::SetModalDriver([&](ui::WindowHandle d) {
        // The mark is set by message first, then the click tells the dialog about it.
        ui::SendDlgItemMessage(d, kSetBold, ui::BM_SETCHECK, ui::BST_CHECKED, 0);
        Click(d, kSetBold);
        Click(d, 1);
    });
    ui::SendMessage(window, ui::WM_COMMAND, 40051, 0);
    EXPECT_EQ(G().settings->own.FaceMainBold, 1);
    EXPECT_NE(G().list->style.layout.Get(), before) << "a new font is built";
}

// Runs the window twice, once with the filter on all scripts and once on Japanese, and compares
// how many faces the list offers.
TEST_F(GrepDialogs, TheFaceListFollowsTheScriptFilterAndAnOddSizeSelectsNothing) {
    struct Case {
        std::u16string charset;
        intptr_t faces = 0;
    };
    Case cases[] = {{u"全て"}, {u"日本語"}};
    for (Case& c : cases) {
        // Written before Start, so that the window opens with this filter and size already loaded.
        WriteFile(dir / "kibGrep.ini",
                  Utf16Le(u"[Font]\r\nCharset=" + c.charset + u"\r\nFontSizeMain=15\r\n"));
        ASSERT_NE(Start(), 0u);
        // Begins at 0, a valid index, so the check for -1 passes only if the driver ran and the
        // combo box reported no selection.
        intptr_t selectedSize = 0;
        ui::SetModalDriver([&](ui::WindowHandle d) {
            c.faces = ui::SendDlgItemMessage(d, kSetFace, ui::CB_GETCOUNT, 0, 0);
            selectedSize = ui::SendDlgItemMessage(d, kSetSize, ui::CB_GETCURSEL, 0, 0);
            Click(d, 2);
        });
        ShowGrepSettingsDialog(*G().settings, window);
        EXPECT_EQ(selectedSize, -1) << "15 is no size of the list";
        // The first window must be gone, with its messages handled, before the next round starts
        // another one from a new INI file.
        ui::DestroyWindow(window);
        Pump();
    }
    // Without this check, a Japanese filter that lists nothing at all would satisfy the comparison
    // below.
    EXPECT_GT(cases[1].faces, 0);
    EXPECT_GT(cases[0].faces, cases[1].faces) << "every script lists more faces than Japanese alone";
}

TEST_F(GrepDialogs, AColourPutBackBeforeOkLeavesTheColourAndWritesThePalette) {
    ASSERT_NE(Start(), 0u);
    const settings::ColorRgb border = G().settings->own.Border;
    ui::SetModalDriver([&](ui::WindowHandle d) {
        // The answer has to be queued before the selection is announced, because announcing it
        // opens the colour chooser.
        ui::QueueCommonDialogAnswer({true, u"", 1, 0x123456});
        ui::SendDlgItemMessage(d, kColorList, ui::LB_SETCURSEL, 5, 0);
        // LB_SETCURSEL moves the selection without notifying the parent, so the notification is
        // sent by hand, with the list's id in the low word and the code in the high word. Row 5 is
        // the background colour, Border.
        ui::SendMessage(d, ui::WM_COMMAND, ui::MakeWParam(kColorList, ui::LBN_SELCHANGE), 0);
        Click(d, kColorUndo);
        Click(d, 1);
    });
    ui::SendMessage(window, ui::WM_COMMAND, 40375, 0);
    EXPECT_EQ(G().settings->own.Border, border);
    // The file is written although the colour ended as it began, because accepting the chooser
    // also brings in its custom colours. Finding entries 00 and 15 shows both ends of the sixteen.
    const std::u16string ini = IniText("kibGrep.ini");
    EXPECT_NE(ini.find(u"Palette00="), std::u16string::npos);
    EXPECT_NE(ini.find(u"Palette15="), std::u16string::npos);
}

// The colour list is created before the dialog starts, so its items get their height from that first
// measure: the height a measure gives once the dialog runs is the one they have.
TEST_F(GrepDialogs, TheColourItemsHaveTheirMeasuredHeightFromTheStart) {
    ASSERT_NE(Start(), 0u);
    intptr_t shown = 0;
    uint32_t measured = 0;
    ui::SetModalDriver([&](ui::WindowHandle d) {
        shown = ui::SendDlgItemMessage(d, kColorList, ui::LB_GETITEMHEIGHT, 0, 0);
        ui::MeasureItemStruct m;
        m.ctlType = ui::ODT_LISTBOX;
        m.ctlId = uint32_t(kColorList);
        // The height goes in as 1, so a dialog that ignored the message would leave 1 behind and
        // fail the check that the measure is greater.
        m.itemHeight = 1;
        ui::SendMessage(d, ui::WM_MEASUREITEM, uint32_t(kColorList), reinterpret_cast<intptr_t>(&m));
        measured = m.itemHeight;
        Click(d, 2);
    });
    EXPECT_FALSE(ShowGrepColorDialog(*G().settings, window));
    EXPECT_GT(measured, 1u);
    EXPECT_EQ(shown, intptr_t(measured));
}

// Each box of the settings dialog opens on its own setting and a click on it changes that setting alone:
// the box under test is set unlike the others.
TEST_F(GrepDialogs, EachSettingsBoxShowsAndStoresItsOwnSetting) {
    ASSERT_NE(Start(), 0u);
    // Pairs each control with a pointer to its settings member, so that one loop can set, show and
    // check every box.
    const struct {
        const char* name;
        int32_t box;
        uint8_t GrepOwnSettings::*field;
    } boxes[] = {
        {"bold", kSetBold, &GrepOwnSettings::FaceMainBold},
        {"ligatures", kSetLigature, &GrepOwnSettings::Ligature},
        {"threads", kSetMultiThread, &GrepOwnSettings::MultiThread},
    };
    for (const auto& row : boxes) {
        for (const uint8_t value : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(value));
            auto settings = std::make_unique<GrepSettings>();
            // Sets all the boxes to the opposite value; the next line then puts the tested one
            // right. For "bold" with 0 this gives bold 0, ligatures 1, threads 1, and after the
            // click all three must be 1.
            for (const auto& other : boxes)
                settings->own.*other.field = uint8_t(1 - value);
            settings->own.*row.field = value;
            // A copy, because the dialog writes its result into the settings it was given and the
            // checks need the state before.
            const GrepOwnSettings opened = settings->own;
            std::vector<bool> shown;
            ui::SetModalDriver([&](ui::WindowHandle d) {
                for (const auto& other : boxes)
                    shown.push_back(ui::IsDlgButtonChecked(d, other.box) == ui::BST_CHECKED);
                // Unlike Click, this acts as the user does and flips the mark itself, so no mark
                // is set beforehand.
                ui::UserClick(ui::GetDlgItem(d, row.box));
                Click(d, 1);
            });
            EXPECT_EQ(ShowGrepSettingsDialog(*settings, window), 2);
            // Stops before the indexing below if the driver never filled the list.
            ASSERT_EQ(shown.size(), std::size(boxes));
            for (size_t i = 0; i < std::size(boxes); ++i) {
                const auto f = boxes[i].field;
                EXPECT_EQ(shown[i], opened.*f == 1) << "shown: " << boxes[i].name;
                // The tested member must hold the flipped value, the others what they opened with.
                // This catches a box that is wired to its neighbour's setting.
                EXPECT_EQ(settings->own.*f, f == row.field ? uint8_t(1 - value) : opened.*f)
                    << "stored: " << boxes[i].name;
            }
        }
    }
}

// The size list opens on the stored size and stores the size picked, both ends of the list and the one
// size with a fraction included; the face list likewise with its first and last faces. The interval and
// the check size open showing their own numbers.
TEST_F(GrepDialogs, TheFontListsAndNumbersShowAndStoreTheirOwnSettings) {
    ASSERT_NE(Start(), 0u);
    // The indexes are positions in the size list, counted from 0: 8 is at 0, 10.5 at 3, 11 at 4,
    // 14 at 7 and 72 at 17. The third row opens at 7, picks 3 and must store 10.5.
    const struct {
        double opened;
        intptr_t shownAt;
        int32_t picked;
        double stored;
    } sizes[] = {{72, 17, 0, 8}, {8, 0, 17, 72}, {14, 7, 3, 10.5}, {10.5, 3, 4, 11}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.opened);
        auto settings = std::make_unique<GrepSettings>();
        settings->own.FontSizeMain = c.opened;
        settings->own.Second = 7.5;
        settings->own.CheckSize = 300;
        // A combo box reports -1 for no selection, so -2 stands apart as a sign that the driver
        // did not run.
        intptr_t shown = -2;
        std::u16string second, checkSize;
        ui::SetModalDriver([&](ui::WindowHandle d) {
            shown = ui::SendDlgItemMessage(d, kSetSize, ui::CB_GETCURSEL, 0, 0);
            second = ui::GetDlgItemText(d, kSetSecond);
            checkSize = ui::GetDlgItemText(d, kSetCheckSize);
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, kSetSize), c.picked));
            Click(d, 1);
        });
        EXPECT_EQ(ShowGrepSettingsDialog(*settings, window), 2);
        EXPECT_EQ(shown, c.shownAt);
        // Looks for the digits inside the text, so the check does not depend on how the edit
        // formats the rest of the number.
        EXPECT_NE(second.find(u"7.5"), std::u16string::npos) << platform::Utf16ToUtf8(second);
        EXPECT_NE(checkSize.find(u"300"), std::u16string::npos) << platform::Utf16ToUtf8(checkSize);
        EXPECT_EQ(settings->own.FontSizeMain, c.stored);
        // The two edits were not touched, yet OK reads them back, so the numbers must survive the
        // trip to text and back.
        EXPECT_EQ(settings->own.Second, 7.5);
        EXPECT_EQ(settings->own.CheckSize, 300);
    }
    // The faces: the list's last face opens selected when stored, and its first one is stored when picked;
    // then the other way round.
    std::vector<std::u16string> faces;
    ui::SetModalDriver([&](ui::WindowHandle d) {
        const intptr_t n = ui::SendDlgItemMessage(d, kSetFace, ui::CB_GETCOUNT, 0, 0);
        for (intptr_t i = 0; i < n; ++i) {
            // CB_GETLBTEXTLEN leaves out the terminating zero that CB_GETLBTEXT writes, hence one
            // more character. The string is then cut back to the zero.
            std::u16string t(size_t(ui::SendDlgItemMessage(d, kSetFace, ui::CB_GETLBTEXTLEN, uintptr_t(i), 0)) + 1,
                             u'\0');
            ui::SendDlgItemMessage(d, kSetFace, ui::CB_GETLBTEXT, uintptr_t(i), reinterpret_cast<intptr_t>(t.data()));
            t.resize(std::char_traits<char16_t>::length(t.c_str()));
            faces.push_back(t);
        }
        Click(d, 2);
    });
    ShowGrepSettingsDialog(*G().settings, window);
    // With fewer than two faces the first and the last would be the same, and the picks below
    // would change nothing.
    ASSERT_GE(faces.size(), 2u);
    const struct {
        size_t opened, picked;
    } picks[] = {{faces.size() - 1, 0}, {0, faces.size() - 1}};
    for (const auto& c : picks) {
        SCOPED_TRACE(c.opened);
        auto settings = std::make_unique<GrepSettings>();
        // The face list depends on the script filter. The new settings take the filter the names
        // were collected under, so that an index into faces is also the index in the dialog's
        // list.
        platform::CopyToFixed(settings->own.Charset, platform::FixedView(G().settings->own.Charset));
        platform::CopyToFixed(settings->own.FaceNameMain, faces[c.opened]);
        intptr_t shown = -2;
        ui::SetModalDriver([&](ui::WindowHandle d) {
            shown = ui::SendDlgItemMessage(d, kSetFace, ui::CB_GETCURSEL, 0, 0);
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, kSetFace), int32_t(c.picked)));
            Click(d, 1);
        });
        EXPECT_EQ(ShowGrepSettingsDialog(*settings, window), 2);
        EXPECT_EQ(shown, intptr_t(c.opened));
        EXPECT_EQ(std::u16string(platform::FixedView(settings->own.FaceNameMain)), faces[c.picked]);
    }
}

// Each row of the colour list asks for its own colour and stores the answer into its own setting; every
// row gets a colour unlike the others'. The chooser's custom colours, first and last, become the palette.
TEST_F(GrepDialogs, EachColourRowStoresItsOwnColour) {
    ASSERT_NE(Start(), 0u);
    const struct {
        const char* name;
        settings::ColorRgb GrepOwnSettings::*field;
        uint32_t picked;
    } rows[] = {
        {"text", &GrepOwnSettings::Standard, 0x010203},     {"header text", &GrepOwnSettings::Header, 0x040506},
        {"header back", &GrepOwnSettings::HeaderBorder, 0x070809},
        {"footer back", &GrepOwnSettings::FooterBorder, 0x0A0B0C},
        {"hit", &GrepOwnSettings::Highlight, 0x0D0E0F},     {"back", &GrepOwnSettings::Border, 0x101112},
    };
    auto settings = std::make_unique<GrepSettings>();
    // The inner entries get a filler colour, so a palette stored one place off would show the
    // filler at one of its ends.
    std::vector<uint32_t> custom(16, 0x202020);
    custom.front() = 0x332211;
    custom.back() = 0x665544;
    ui::SetModalDriver([&](ui::WindowHandle d) {
        for (size_t i = 0; i < std::size(rows); ++i) {
            // One answer for each selection, queued just before it, because every selection opens
            // the chooser.
            ui::QueueCommonDialogAnswer({true, u"", 1, rows[i].picked, custom});
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, kColorList), int32_t(i))) << rows[i].name;
        }
        Click(d, 1);
    });
    ASSERT_TRUE(ShowGrepColorDialog(*settings, window));
    for (const auto& row : rows) {
        // The chooser's value holds red in its lowest byte, then green, then blue. 0x010203
        // therefore becomes red 3, green 2, blue 1.
        const settings::ColorRgb expected{uint8_t(row.picked & 0xFF), uint8_t((row.picked >> 8) & 0xFF),
                                          uint8_t(row.picked >> 16)};
        EXPECT_EQ(settings->own.*row.field, expected) << row.name;
    }
    EXPECT_EQ(settings->own.Palette.front(), (settings::ColorRgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(settings->own.Palette.back(), (settings::ColorRgb{0x44, 0x55, 0x66}));
}

// A started file search keeps each find-option box in its own setting of the shared find options; the
// boxes are set unlike their neighbours, once each way.
TEST_F(GrepDialogs, AStartedSearchKeepsEachFindOptionInItsOwnSetting) {
    WriteFile(dir / "texts" / "a.txt", Utf16Le(u"雪の駅\r\n"));
    ASSERT_NE(Start(), 0u);
    const struct {
        const char* name;
        int32_t box;
        uint8_t settings::WindowSettings::*field;
    } boxes[] = {
        {"word unit", resources::kFsWordUnit, &settings::WindowSettings::WordUnit},
        {"case", resources::kFsUppercase, &settings::WindowSettings::Uppercase},
        {"expression", resources::kFsRegex, &settings::WindowSettings::RegularExpression},
        {"auto close", resources::kFsAutoClose, &settings::WindowSettings::AutoClose},
    };
    // The word box is greyed under an expression, so the two are never on together.
    const std::array<uint8_t, 4> patterns[] = {{1, 0, 0, 1}, {0, 1, 1, 0}};
    for (const auto& values : patterns) {
        SCOPED_TRACE(int(values[0]));
        const ui::WindowHandle d = G().state->fileDialog;
        for (size_t i = 0; i < std::size(boxes); ++i) {
            ui::CheckDlgButton(d, boxes[i].box, values[i] ? ui::BST_CHECKED : ui::BST_UNCHECKED);
            // CheckDlgButton sends no notification; the click lets the dialog react to the new
            // mark, such as by greying another box.
            Click(d, boxes[i].box);
        }
        SearchFor(u"雪");
        ASSERT_TRUE(G().runActive);
        // The run has to end before the next pattern, because a search is refused while another is
        // running.
        ASSERT_TRUE(WaitForRunEnd());
        for (size_t i = 0; i < std::size(boxes); ++i)
            EXPECT_EQ(G().settings->windowSettings.*boxes[i].field, values[i]) << boxes[i].name;
        // The first pattern runs with auto close on, so the dialog is shown again for the next
        // round.
        ui::ShowWindow(d, ui::SW_SHOW);
    }
}

TEST_F(GrepDialogs, TheColumnSearchChecksItsRowsAndFindsItsRecords) {
    WriteFile(dir / "texts" / "a.txt", Utf16Le(u"ABC雪の駅\r\nXYZ雪の夜\r\nABC晴れ\r\n"));
    ASSERT_NE(Start(), 0u);
    const std::u16string folder = platform::Utf8ToUtf16((dir / "texts").string());
    // A condition row has consecutive ids: the check box, then the column at +1 and the length at
    // +2. A text row has its string at +3.
    const int32_t numberLength = resources::kColumnNumberFirst + 2, textRow = resources::kColumnTextFirst;
    // A numeric length of 33 is refused with its edit in focus.
    ui::WindowHandle focus = 0, lengthEdit = 0;
    ui::SetModalDriver([&](ui::WindowHandle d) {
        Click(d, resources::kColumnNumberFirst); // enabled only by the check box's state
        ui::CheckDlgButton(d, resources::kColumnNumberFirst, ui::BST_CHECKED);
        Click(d, resources::kColumnNumberFirst);
        Edit(d, resources::kColumnNumberFirst + 1, u"1");
        Edit(d, numberLength, u"33");
        Click(d, 1);
        // Taken right after the refused OK, before the clean-up clicks can move the focus or close
        // the dialog.
        focus = ui::GetFocus();
        lengthEdit = ui::GetDlgItem(d, numberLength);
        ui::CheckDlgButton(d, resources::kColumnNumberFirst, ui::BST_UNCHECKED);
        Click(d, resources::kColumnNumberFirst);
        Click(d, 2);
    });
    ui::SendMessage(window, ui::WM_COMMAND, 40231, 0);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), u"１以上３２以下の数値を入力して下さい。 ");
    EXPECT_EQ(focus, lengthEdit);
    EXPECT_FALSE(G().runActive);
    // A string condition "ABC" at column 1 finds its two records.
    ui::SetModalDriver([&](ui::WindowHandle d) {
        ui::CheckDlgButton(d, textRow, ui::BST_CHECKED);
        Click(d, textRow);
        Edit(d, textRow + 1, u"1");
        Edit(d, textRow + 2, u"3");
        Edit(d, textRow + 3, u"ABC");
        Edit(d, 40564, folder);
        Edit(d, 40563, u"*.txt");
        // The mode's boxes, each unlike its neighbours: subfolder, ZIP, notation, gaiji, accent, ignored.
        for (auto [id, on] : {std::pair{40557, true}, {40558, false}, {40559, true}, {40560, true},
                              {40561, false}, {40573, true}}) {
            ui::CheckDlgButton(d, id, on ? ui::BST_CHECKED : ui::BST_UNCHECKED);
            Click(d, id);
        }
        Click(d, 1);
    });
    ui::SendMessage(window, ui::WM_COMMAND, 40231, 0);
    // The run must still be going here, as the refusal checked below depends on it.
    ASSERT_TRUE(G().runActive);
    // The run keeps what its boxes said, each in its own setting.
    const GrepOwnSettings& own = G().settings->own;
    EXPECT_EQ(own.SubfolderC, 1);
    EXPECT_EQ(own.ZipFileC, 0);
    EXPECT_EQ(own.AozoraC, 1);
    EXPECT_EQ(own.GaijiC, 1);
    EXPECT_EQ(own.AccentC, 0);
    EXPECT_EQ(own.IgnoredNoteC, 1);
    // While it runs, the file search refuses to start.
    SearchFor(u"雪");
    EXPECT_EQ(BoxTexts().back(), u"検索実行中です");
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(G().list->count, 2);
    // The refused search for 雪 would also have found two lines, the first and the second, so the
    // count alone does not tell the runs apart; the mode does.
    EXPECT_EQ(G().state->searchMode, kColumnSearchMode);
}

TEST_F(GrepDialogs, TheExportCommandWritesTheListAndTellsTheCount) {
    WriteFile(dir / "texts" / "a.txt", Utf16Le(u"雪の駅\r\n雪の夜\r\n"));
    ASSERT_NE(Start(), 0u);
    SearchFor(u"雪");
    ASSERT_TRUE(WaitForRunEnd());
    const fs::path out = dir / "out.txt";
    bool extraControls = false;
    // For the save dialog the driver is handed the window with the program's own additions, and
    // all four of those controls must exist.
    ui::SetModalDriver([&](ui::WindowHandle hook) {
        extraControls = ui::GetDlgItem(hook, 1121) && ui::GetDlgItem(hook, 1122) &&
                        ui::GetDlgItem(hook, 1123) && ui::GetDlgItem(hook, 1124);
    });
    // This answer stands in for the user's choice of file name, so the command gets its path
    // without a real save dialog.
    ui::QueueCommonDialogAnswer({true, platform::Utf8ToUtf16(out.string())});
    ui::SendMessage(window, ui::WM_COMMAND, 40574, 0);
    EXPECT_TRUE(extraControls);
    const int32_t rows = G().list->count;
    ASSERT_GT(rows, 1);
    EXPECT_EQ(BoxTexts().back(), platform::ToU16(rows) + u" 件出力しました。");
    const std::string bytes = ReadFile(out);
    // One line break for each row means that the file has no heading line and that its last row is
    // ended as well.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), rows);
}

TEST_F(GrepDialogs, ClearingTheHistoryAsksAndEmptiesTheViewersFile) {
    // The length 6 is given because the bytes contain zeros, which would otherwise end the string
    // early. The last four bytes are CR LF in UTF-16LE.
    WriteFile(dir / "RektaViewer.log", std::string("\x96\x96\r\x00\n\x00", 6));
    ASSERT_NE(Start(), 0u);
    // Shows that the history was loaded from the file; without it, finding it empty at the end
    // would prove nothing.
    EXPECT_FALSE(pageview::HistoryNewestFirst(G().state->searchHistory).empty());
    // The reply must be set before the command, which asks its question and reads the answer
    // within the same call.
    platform::SetMessageBoxReply(platform::kIdOk);
    ui::SendMessage(window, ui::WM_COMMAND, 40255, 0);
    EXPECT_EQ(BoxTexts().back(), u"検索履歴をクリアします。\nよろしいですか?");
    EXPECT_EQ(ReadFile(dir / "RektaViewer.log"), "");
    EXPECT_TRUE(pageview::HistoryNewestFirst(G().state->searchHistory).empty());
}

TEST_F(GrepDialogs, WritingTheSettingsFileAndOpeningHelp) {
    ASSERT_NE(Start(), 0u);
    ui::SendMessage(window, ui::WM_COMMAND, 40269, 0);
    const std::u16string ini = IniText("kibGrep.ini");
    for (const char16_t* key : {u"FaceNameMain=", u"FontSizeMain=", u"Second=", u"Highlight="})
        EXPECT_NE(ini.find(key), std::u16string::npos) << platform::Utf16ToUtf8(key);
    // Sent before the page exists, so it must end in an error box. The same command is repeated
    // once the file is there and must then reach the shell.
    ui::SendMessage(window, ui::WM_COMMAND, 40128, 0);
    ASSERT_FALSE(BoxTexts().empty()) << "no help page: the user is told";
    EXPECT_NE(BoxTexts().back().find(u"ファイル オープンエラー"), std::u16string::npos);
    WriteFile(dir / "Help" / "kibGrep.html", "<html></html>");
    ui::SendMessage(window, ui::WM_COMMAND, 40128, 0);
    const auto opened = ui::ShellOpenRequests();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "file://" + (dir / "Help" / "kibGrep.html").string());
}

TEST_F(GrepDialogs, KeyFilesThatCannotBeUsedFallBackToTheBuiltInKeys) {
    struct Case {
        std::string bytes;
        int result;
    };
    // Packs each number as four bytes in the machine's own order, the form of the count at the
    // head of a key file.
    auto words = [](std::initializer_list<int32_t> w) {
        std::string out;
        for (int32_t v : w)
            out.append(reinterpret_cast<const char*>(&v), 4);
        return out;
    };
    // The result tells the reasons apart: 1, 2 and 3 for a missing file, one too short for its
    // count and a count of 0, and 7008 for a count that cannot be right. In the last row five
    // records need 5 * 6 = 30 bytes, but only 6 follow.
    const Case cases[] = {
        {"", 1},                                   // no file
        {"abc", 2},                                // three bytes
        {words({0}), 3},                           // count 0
        {words({-1}), 7008},                       // a negative count
        {words({5}) + std::string(6, '\0'), 7008}, // more records than the file holds
    };
    const std::u16string ini = platform::Utf8ToUtf16((dir / "kibGrep.ini").string());
    for (const Case& c : cases) {
        // Removes the file of the previous case, so that the case without a file really finds
        // none.
        fs::remove(dir / "kibGrep.kyb");
        if (c.result != 1) WriteFile(dir / "kibGrep.kyb", c.bytes);
        uint32_t error = 0;
        // The function is given the path of the INI file and looks for the .kyb file of the same
        // name beside it.
        EXPECT_EQ(LoadGrepKeyBindings(ini, error), c.result) << c.bytes.size();
    }
    // A file of keys out of row order: all stay in the accelerators, the rows show those in order.
    std::string file = words({2});
    // Each record is six bytes: the flags with a padding byte, the key and the command, low byte
    // first. In the first, 9 is FVIRTKEY (1) plus FCONTROL (8), and 0x41, 0x9C is 0x9C41, which is
    // 40001.
    const uint8_t records[12] = {9, 0, 'F', 0, 0x41, 0x9C, 9, 0, 'Q', 0, 0x57, 0x9C}; // 40001 then 40087
    file.append(reinterpret_cast<const char*>(records), 12);
    WriteFile(dir / "kibGrep.kyb", file);
    uint32_t error = 0;
    ASSERT_EQ(LoadGrepKeyBindings(ini, error), 0);
    EXPECT_EQ(GrepAccelerators().size(), 2u);
    EXPECT_EQ(GrepCommandKeyTable()[8].key[0], 0) << "40087 comes before 40001 in the rows";
    EXPECT_EQ(GrepCommandKeyTable()[10].key[0], 'F');
    ASSERT_EQ(SaveGrepKeyBindings(ini, error), 0);
    // Saving must give back the same 4 + 2 * 6 = 16 bytes, with the records in the order they were
    // loaded and not in row order.
    EXPECT_EQ(ReadFile(dir / "kibGrep.kyb"), file) << "count and 6-byte records, no marker or version";
    // The key tables are shared by the whole process, so the built-in keys are put back for the
    // tests that follow.
    ResetGrepCommandTable();
    BuildGrepAcceleratorTable();
}

// The built-in keys: the mouse buttons and the page keys turn screens, Home and End go to the ends, the
// arrows scroll their way, and Ctrl+Q, Ctrl+C, Ctrl+F and F1 run their commands.
TEST_F(GrepDialogs, TheBuiltInTableHoldsTheDefaultKeys) {
    ResetGrepCommandTable();
    BuildGrepAcceleratorTable();
    struct Case {
        uint8_t virt;
        uint16_t key, command;
    };
    // Flag 1 marks a virtual key and 9 a virtual key with Ctrl. Keys 1 and 2 are the left and
    // right mouse buttons, 0x21 and 0x22 Page Up and Page Down, 0x23 and 0x24 End and Home, 0x25
    // to 0x28 the arrows left, up, right and down, and 0x70 is F1.
    const Case cases[] = {{1, 1, 40224},    {1, 0x22, 40224}, {1, 2, 40225},    {1, 0x21, 40225},
                          {1, 0x24, 40347}, {1, 0x23, 40348}, {1, 0x28, 40229}, {1, 0x26, 40228},
                          {1, 0x27, 40227}, {1, 0x25, 40226}, {9, 'Q', 40087},  {9, 'C', 40124},
                          {9, 'F', 40001},  {1, 0x70, 40128}};
    const auto& accels = GrepAccelerators();
    for (const Case& c : cases) {
        // Looks for the flags and the key together, since the same key with other flags is a
        // different shortcut.
        const auto it = std::find_if(accels.begin(), accels.end(),
                                     [&](const ui::Accel& a) { return a.fVirt == c.virt && a.key == c.key; });
        ASSERT_NE(it, accels.end()) << c.command;
        EXPECT_EQ(it->cmd, c.command) << c.key;
    }
    // All the cases differ and each was found, so equal sizes mean that the table holds no further
    // keys.
    EXPECT_EQ(accels.size(), std::size(cases));
}

} // namespace
} // namespace grep::testing
