// The option boxes of the file-search dialog driven headless: what they show of the state, which of
// them are greyed with and without the expression library, and what a click takes back.
#include <gtest/gtest.h>

#include <memory>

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
