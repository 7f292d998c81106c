// The option boxes of the file-search dialog driven headless: what they show of the state, which of
// them are greyed with and without the expression library, and what a click takes back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grep/grep_settings.h"
#include "grep/search_dialog_state.h"
#include "grep/search_dialogs.h"
#include "platform/regex/regex.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/grep_resources.h"
#include "settings/window_settings.h"

namespace grep {
namespace {

namespace ui = platform::ui;
using namespace resources;

bool Checked(platform::WindowHandle dialog, int32_t id) {
    return ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED;
}
bool Enabled(platform::WindowHandle dialog, int32_t id) {
    return ui::IsWindowEnabled(ui::GetDlgItem(dialog, id));
}

struct OptionCase {
    const char* name;
    bool library;
    uint8_t wordUnit, uppercase, regex, autoClose;
    bool regexChecked, regexEnabled, wordEnabled;
};

TEST(FileSearchDialog, OptionBoxesFollowTheStateAndTheLibrary) {
    const OptionCase cases[] = {
        {"plain", true, 1, 0, 0, 1, false, true, true},
        {"a regular expression greys the word box", true, 1, 1, 1, 0, true, true, false},
        {"without the library the expression is off and greyed", false, 1, 1, 1, 0, false, false, true},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetRegexLibraryMissingForTest(!c.library);
        auto state = std::make_unique<SearchDialogState>();
        ConstructSearchDialogState(*state);
        platform::SetRegexLibraryMissingForTest(false);
        auto settings = std::make_unique<GrepSettings>();
        settings::WindowSettings& ws = settings->windowSettings;
        ws.WordUnit = c.wordUnit;
        ws.Uppercase = c.uppercase;
        ws.RegularExpression = c.regex;
        ws.AutoClose = c.autoClose;
        ASSERT_TRUE(ShowFileSearchDialog(*state, *settings, platform::kNoWindow));
        const platform::WindowHandle dialog = state->fileDialog;
        EXPECT_EQ(Checked(dialog, kFsWordUnit), c.wordUnit == 1);
        EXPECT_EQ(Checked(dialog, kFsUppercase), c.uppercase == 1);
        EXPECT_EQ(Checked(dialog, kFsAutoClose), c.autoClose == 1);
        EXPECT_EQ(Checked(dialog, kFsRegex), c.regexChecked);
        EXPECT_EQ(Enabled(dialog, kFsRegex), c.regexEnabled);
        EXPECT_EQ(Enabled(dialog, kFsWordUnit), c.wordEnabled);
        EXPECT_EQ(state->RegularExpression, c.regexChecked ? 1 : 0);
        if (c.library) {
            // A click on the expression box turns it over and greys or frees the word box with it.
            ui::UserClick(ui::GetDlgItem(dialog, kFsRegex));
            EXPECT_EQ(state->RegularExpression, c.regexChecked ? 0 : 1);
            EXPECT_EQ(Enabled(dialog, kFsWordUnit), c.regexChecked);
            ui::UserClick(ui::GetDlgItem(dialog, kFsUppercase));
            EXPECT_EQ(state->Uppercase, c.uppercase == 1 ? 0 : 1);
        }
        ui::DestroyWindow(dialog);
    }
}

// The gaiji, accent and ignored-note boxes only mean something under the notation box: they are greyed
// with it, whatever the other boxes say, and follow a click on it.
TEST(FileSearchDialog, TheNoteBoxesAreGreyedWithTheNotationBoxOnly) {
    const struct {
        const char* name;
        uint8_t aozora, zip;
    } cases[] = {{"notation on, ZIP off", 1, 0}, {"notation off, ZIP on", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_unique<SearchDialogState>();
        ConstructSearchDialogState(*state);
        auto settings = std::make_unique<GrepSettings>();
        settings->own.AozoraS = c.aozora;
        settings->own.ZipFileS = c.zip;
        ASSERT_TRUE(ShowFileSearchDialog(*state, *settings, platform::kNoWindow));
        const platform::WindowHandle dialog = state->fileDialog;
        EXPECT_EQ(Checked(dialog, kFsAozora), c.aozora == 1);
        EXPECT_EQ(Checked(dialog, kFsZip), c.zip == 1);
        for (int32_t id : {kFsGaiji, kFsAccent, kFsIgnoredNote})
            EXPECT_EQ(Enabled(dialog, id), c.aozora == 1) << id;
        ui::UserClick(ui::GetDlgItem(dialog, kFsAozora));
        EXPECT_EQ(state->modes[kFileSearchMode].Aozora, c.aozora ? 0 : 1);
        for (int32_t id : {kFsGaiji, kFsAccent, kFsIgnoredNote})
            EXPECT_EQ(Enabled(dialog, id), c.aozora == 0) << id;
        ui::DestroyWindow(dialog);
    }
}

} // namespace
} // namespace grep

namespace grep {
namespace {

// The mode controls of both search dialogs: the file search's own and the column search's (whose ids
// are the dialog's private ones), with the settings each is opened from and stored into.
constexpr int32_t kColumnSubfolder = 40557, kColumnZip = 40558, kColumnAozora = 40559, kColumnGaiji = 40560,
                  kColumnAccent = 40561, kColumnIgnoredNote = 40573, kColumnPathMode = 40562,
                  kColumnEncoding = 40566;

struct ModeBox {
    const char* name;
    int32_t fileBox, columnBox;
    uint8_t GrepOwnSettings::*fileField;
    uint8_t GrepOwnSettings::*columnField;
    bool underNotation; // greyed unless the notation box is on
};

const ModeBox kModeBoxes[] = {
    {"ZIP", kFsZip, kColumnZip, &GrepOwnSettings::ZipFileS, &GrepOwnSettings::ZipFileC, false},
    {"subfolder", kFsSubfolder, kColumnSubfolder, &GrepOwnSettings::SubfolderS, &GrepOwnSettings::SubfolderC,
     false},
    {"notation", kFsAozora, kColumnAozora, &GrepOwnSettings::AozoraS, &GrepOwnSettings::AozoraC, false},
    {"gaiji", kFsGaiji, kColumnGaiji, &GrepOwnSettings::GaijiS, &GrepOwnSettings::GaijiC, true},
    {"accent", kFsAccent, kColumnAccent, &GrepOwnSettings::AccentS, &GrepOwnSettings::AccentC, true},
    {"ignored notes", kFsIgnoredNote, kColumnIgnoredNote, &GrepOwnSettings::IgnoredNoteS,
     &GrepOwnSettings::IgnoredNoteC, true},
};

// Opens the mode's dialog on the settings, lets `act` work in it, closes it and stores the mode's options
// back into the same settings.
void RunModeDialog(bool column, GrepSettings& settings, const std::function<void(platform::WindowHandle)>& act) {
    auto state = std::make_unique<SearchDialogState>();
    ConstructSearchDialogState(*state);
    if (column) {
        ui::SetModalDriver([&](platform::WindowHandle d) {
            act(d);
            ui::SendMessage(d, ui::WM_COMMAND, 2, 0);
        });
        RunColumnSearchDialog(*state, settings, platform::kNoWindow);
        ui::SetModalDriver(nullptr);
        StoreColumnSearchOptions(*state, settings);
    } else {
        ASSERT_TRUE(ShowFileSearchDialog(*state, settings, platform::kNoWindow));
        act(state->fileDialog);
        ui::DestroyWindow(state->fileDialog);
        StoreFileSearchOptions(*state, settings);
    }
}

// Each box opens showing its own setting and is stored into it, and a click on it changes that setting
// alone: the box under test is set unlike all the others (the notation box stays on under the note boxes,
// which it greys). Stored once as opened, so that a box stored from its neighbour cannot pass unseen, and
// once after the click.
TEST(FileSearchDialog, EachModeBoxShowsAndStoresItsOwnSetting) {
    for (const bool column : {false, true}) {
        for (const ModeBox& row : kModeBoxes) {
            for (const uint8_t value : {uint8_t{0}, uint8_t{1}}) {
                for (const bool click : {false, true}) {
                    SCOPED_TRACE(std::string(column ? "column " : "file ") + row.name + " " + std::to_string(value) +
                                 (click ? " clicked" : " as opened"));
                    auto settings = std::make_unique<GrepSettings>();
                    GrepOwnSettings& o = settings->own;
                    for (const ModeBox& other : kModeBoxes)
                        o.*(column ? other.columnField : other.fileField) = uint8_t(1 - value);
                    if (row.underNotation) (column ? o.AozoraC : o.AozoraS) = 1;
                    uint8_t GrepOwnSettings::*field = column ? row.columnField : row.fileField;
                    o.*field = value;
                    const GrepOwnSettings opened = o;
                    std::vector<std::pair<const char*, bool>> shown;
                    RunModeDialog(column, *settings, [&](platform::WindowHandle d) {
                        for (const ModeBox& other : kModeBoxes)
                            shown.emplace_back(other.name, Checked(d, column ? other.columnBox : other.fileBox));
                        if (click) ui::UserClick(ui::GetDlgItem(d, column ? row.columnBox : row.fileBox));
                    });
                    ASSERT_EQ(shown.size(), std::size(kModeBoxes));
                    for (size_t i = 0; i < std::size(kModeBoxes); ++i) {
                        uint8_t GrepOwnSettings::*f = column ? kModeBoxes[i].columnField : kModeBoxes[i].fileField;
                        EXPECT_EQ(shown[i].second, opened.*f == 1) << "shown: " << shown[i].first;
                        const uint8_t expected = click && f == field ? uint8_t(1 - value) : opened.*f;
                        EXPECT_EQ(o.*f, expected) << "stored: " << kModeBoxes[i].name;
                    }
                }
            }
        }
    }
}

// The encoding and path boxes open on their own settings and store the entry picked, the first and last
// entries of each list included; the two are always set unlike each other.
TEST(FileSearchDialog, TheEncodingAndPathBoxesShowAndStoreTheirOwnSettings) {
    const struct {
        int16_t encoding, pathMode;           // opened with
        int32_t pickedEncoding, pickedPath;   // picked in the boxes
    } cases[] = {
        {kEncodingChoices - 1, 1, 0, 2},
        {0, 2, kEncodingChoices - 1, 0},
        {5, 0, 4, 1},
    };
    for (const bool column : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(column ? "column " : "file ") + std::to_string(c.encoding) + "/" +
                         std::to_string(c.pathMode));
            auto settings = std::make_unique<GrepSettings>();
            GrepOwnSettings& o = settings->own;
            (column ? o.EncodeC : o.EncodeS) = c.encoding;
            (column ? o.FileNameC : o.FileNameS) = c.pathMode;
            // The other mode's settings stay apart from this one's.
            (column ? o.EncodeS : o.EncodeC) = 3;
            (column ? o.FileNameS : o.FileNameC) = 1;
            const int32_t encodingBox = column ? kColumnEncoding : kFsEncoding;
            const int32_t pathBox = column ? kColumnPathMode : kFsPathMode;
            intptr_t shownEncoding = -2, shownPath = -2, encodings = 0, paths = 0;
            RunModeDialog(column, *settings, [&](platform::WindowHandle d) {
                shownEncoding = ui::SendDlgItemMessage(d, encodingBox, ui::CB_GETCURSEL, 0, 0);
                shownPath = ui::SendDlgItemMessage(d, pathBox, ui::CB_GETCURSEL, 0, 0);
                encodings = ui::SendDlgItemMessage(d, encodingBox, ui::CB_GETCOUNT, 0, 0);
                paths = ui::SendDlgItemMessage(d, pathBox, ui::CB_GETCOUNT, 0, 0);
                EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, encodingBox), c.pickedEncoding));
                EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, pathBox), c.pickedPath));
            });
            EXPECT_EQ(encodings, kEncodingChoices);
            EXPECT_EQ(paths, intptr_t(std::size(kPathModeTexts)));
            EXPECT_EQ(shownEncoding, c.encoding);
            EXPECT_EQ(shownPath, c.pathMode);
            EXPECT_EQ(column ? o.EncodeC : o.EncodeS, c.pickedEncoding);
            EXPECT_EQ(column ? o.FileNameC : o.FileNameS, c.pickedPath);
            EXPECT_EQ(column ? o.EncodeS : o.EncodeC, 3) << "the other mode's encoding is left";
            EXPECT_EQ(column ? o.FileNameS : o.FileNameC, 1) << "the other mode's path display is left";
        }
    }
}

} // namespace
} // namespace grep
