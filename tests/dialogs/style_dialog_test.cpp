// Dialog 1068 "スタイル登録" driven headless over a style folder of its own: registering, overwriting,
// renaming and deleting style files, and the texts of the list's rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/style_dialog.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/style_dialog.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/style_settings.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace resources;

TEST(StyleNames, FileNamesAndForbiddenCharacters) {
    struct Case {
        const char16_t* file;
        const char16_t* name;
    };
    // The extension is cut once and from the end, so "a.b.syl" keeps its inner dot. ".syl" stays
    // whole, as nothing would be left in front of the extension, and a name without the extension
    // comes back unchanged.
    const Case names[] = {
        {u"a.b.syl", u"a.b"}, {u"横書き.syl", u"横書き"}, {u".syl", u".syl"}, {u"plain", u"plain"}};
    for (const Case& c : names)
        EXPECT_EQ(StyleNameOfFile(c.file), c.name) << platform::Utf16ToUtf8(c.file);
    // These are the nine printable characters Windows does not allow in a file name. They are
    // tried at the start, in the middle and at the end of a name.
    for (const char16_t* bad : {u"a\"b", u"a*", u"a/b", u"c:d", u"<x", u"x>", u"why?", u"a\\b", u"a|b"})
        EXPECT_TRUE(HasForbiddenStyleCharacter(bad)) << platform::Utf16ToUtf8(bad);
    // An empty name counts as free of forbidden characters, so this check does not stop it;
    // RefusedRegistrationsWriteNothing covers that case through the dialog.
    for (const char16_t* good : {u"a.b", u"縦 書き", u"", u"x-1_(2)"})
        EXPECT_FALSE(HasForbiddenStyleCharacter(good)) << platform::Utf16ToUtf8(good);
    // The style folder lies beside the ini file. That is why the fixture below has to set no more
    // than iniPath to move the dialog to a folder of its own.
    EXPECT_EQ(StyleFolderOf(u"/opt/rv/RektaViewer.ini"), u"/opt/rv/Style");
}

TEST(StyleNames, RowTextsOfARecord) {
    settings::WindowSettings ws{};
    ws.PageSizeSel = 2;
    ws.PageWay = 1;
    ws.Pattern = 3;
    platform::CopyToFixed(ws.FaceNameMain, u"@游明朝");
    ws.FontSizeMain = 10.5;
    ws.Aozora = 1;
    settings::StyleSettings style;
    settings::MakeStyleSettings(ws, style);
    // The texts leave out the style's name, which the list shows in column 0. Index n here is
    // therefore column n + 1 there: the face t[2] is column 3 and the size t[3] is column 4.
    const auto t = StyleRowTexts(style);
    EXPECT_EQ(t[0], u"A4横");
    EXPECT_EQ(t[1], u"縦２段組");
    EXPECT_EQ(t[2], u"@游明朝");
    EXPECT_EQ(t[3], u"10.5");
    EXPECT_EQ(t[4], u"有効");
    // A whole size is shown without decimals, 12 as "12", while 10.5 above keeps its fraction.
    style.FontSizeMain = 12;
    style.Aozora = 0;
    style.Pattern = 9; // no such layout
    const auto u = StyleRowTexts(style);
    EXPECT_EQ(u[1], u"");
    EXPECT_EQ(u[3], u"12");
    EXPECT_EQ(u[4], u"無効");
    // The layout column at both ends of the layouts and just past them.
    struct Layout {
        // Signed, so that -1 can stand for a value below the first layout. Patterns 0 to 6 have a
        // text; 7 and -1 must give an empty cell instead of reading outside the layouts.
        int16_t pattern;
        const char16_t* text;
    } layouts[] = {{0, u"段組無し"}, {6, u"横縦２段組"}, {7, u""}, {-1, u""}};
    for (const Layout& l : layouts) {
        style.Pattern = l.pattern;
        EXPECT_EQ(StyleRowTexts(style)[1], l.text) << l.pattern;
    }
}

// Gives each test a style folder on disk and settings that point to it. ShowStyleDialog is modal,
// so a test installs a driver that works the controls while the dialog is open and ends by
// clicking Cancel; results are copied to locals and checked after the call.
class StyleDialog : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterViewerResources();
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the path, so TearDown has to remove it.
        dir = fs::temp_directory_path() / ("rekta-style-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Style");
        platform::CopyToFixed(app.iniPath, platform::Utf8ToUtf16((dir / "RektaViewer.ini").string()));
        // Size 12 marks what the dialog itself stores. Tests that check for overwriting prepare
        // their files with 9 or 10, so the stored size tells whether a file was written again.
        app.windowSettings.FontSizeMain = 12;
        platform::CopyToFixed(app.windowSettings.FaceNameMain, u"Noto Serif CJK JP");
        // The record of message boxes outlives a test; without clearing it, boxes from an earlier
        // one would be counted by Boxes().
        platform::ClearRecordedMessageBoxes();
        platform::SetMessageBoxReply(0);
    }
    void TearDown() override {
        // The drivers capture locals of the test by reference, so none may stay installed once the
        // test has returned.
        ui::SetModalDriver(nullptr);
        platform::SetMessageBoxReply(0);
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The extension is appended as text, so "a.b" becomes a.b.syl; replacing the extension would
    // lose the ".b".
    fs::path StyleFile(const std::string& name) const { return dir / "Style" / (name + ".syl"); }
    // Passing fewer bytes than a record has makes a truncated file. More than
    // sizeof(StyleSettings) must not be passed, as the write would read past the local record.
    void WriteStyle(const std::string& name, double size, size_t bytes = sizeof(settings::StyleSettings)) {
        settings::WindowSettings ws = app.windowSettings;
        ws.FontSizeMain = size;
        settings::StyleSettings style;
        settings::MakeStyleSettings(ws, style);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a dialog reads it.
        std::ofstream(StyleFile(name), std::ios::binary).write(reinterpret_cast<const char*>(&style), bytes);
    }
    double StoredSize(const std::string& name) {
        // Zeroed first, so a file that cannot be opened yields size 0 and fails the comparison
        // instead of returning a random value.
        settings::StyleSettings style{};
        std::ifstream(StyleFile(name), std::ios::binary).read(reinterpret_cast<char*>(&style), sizeof style);
        return style.FontSizeMain;
    }
    static std::u16string Cell(platform::WindowHandle list, int row, int column) {
        char16_t buffer[128] = {};
        ui::ListViewItem item;
        item.subItem = column;
        item.buffer = buffer;
        item.bufferSize = 128;
        ui::SendMessage(list, ui::LVM_GETITEMTEXT, row, reinterpret_cast<intptr_t>(&item));
        return buffer;
    }
    static void Tick(platform::WindowHandle list, int row, bool on) {
        ui::ListViewItem item;
        // The mask limits the change to the check box image, leaving selection and focus alone.
        // Image 1 is the empty box and image 2 the ticked one.
        item.stateMask = ui::LVIS_STATEIMAGEMASK;
        item.state = ui::IndexToStateImageMask(on ? 2 : 1);
        ui::SendMessage(list, ui::LVM_SETITEMSTATE, row, reinterpret_cast<intptr_t>(&item));
    }
    static int Rows(platform::WindowHandle list) {
        return static_cast<int>(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
    }
    static int32_t DefaultId(platform::WindowHandle d) {
        // DM_GETDEFID puts a flag in the high word, so the low word alone is the button's id.
        return ui::LoWord(static_cast<uintptr_t>(ui::SendMessage(d, ui::DM_GETDEFID, 0, 0)));
    }
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> texts;
        for (const auto& b : platform::RecordedMessageBoxes())
            texts.push_back(b.text);
        return texts;
    }
    fs::path dir;
    settings::AppSettings app;
};

// "a.b" is registered as a.b.syl of one record and listed as a.b; the default button follows the name.
TEST_F(StyleDialog, RegisteringANameWritesOneRecordAndListsIt) {
    int32_t emptyDefault = 0, typedDefault = 0, rows = 0;
    std::u16string name, paper, size, left;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        EXPECT_EQ(settings::CurrentDialogWindow(), d);
        EXPECT_EQ(ui::GetWindowText(d), u"スタイル登録");
        emptyDefault = DefaultId(d);
        ui::UserType(ui::GetDlgItem(d, kStyleNameEdit), u"a.b");
        typedDefault = DefaultId(d);
        ui::UserClick(ui::GetDlgItem(d, kStyleRegister));
        const platform::WindowHandle list = ui::GetDlgItem(d, kStyleList);
        rows = Rows(list);
        name = Cell(list, 0, 0);
        size = Cell(list, 0, 4);
        left = ui::GetDlgItemText(d, kStyleNameEdit);
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    // The dialog is left through Cancel after a registration, and the call still returns true.
    EXPECT_TRUE(ShowStyleDialog(app, 0, 1.0, 1.0));
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(emptyDefault, ui::IDCANCEL);
    EXPECT_EQ(typedDefault, kStyleRegister);
    ASSERT_TRUE(fs::exists(StyleFile("a.b")));
    // A literal instead of sizeof, so a change to the record's layout that alters the size of
    // stored files fails here.
    EXPECT_EQ(fs::file_size(StyleFile("a.b")), 2120u);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(name, u"a.b");
    EXPECT_EQ(size, u"12");
    EXPECT_EQ(left, u""); // cleared after the registration
    EXPECT_TRUE(Boxes().empty());
}

// Refusals: a forbidden character, an existing name answered with Cancel (the list is filled again), and
// an empty name, which writes no file.
TEST_F(StyleDialog, RefusedRegistrationsWriteNothing) {
    WriteStyle("old", 9);
    int rowsAfterCancel = 0;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        ui::UserType(ui::GetDlgItem(d, kStyleNameEdit), u"a/b");
        ui::UserClick(ui::GetDlgItem(d, kStyleRegister));
        // The reply must be set before the click, because the question is asked and answered while
        // the click is handled.
        platform::SetMessageBoxReply(platform::kIdCancel);
        ui::UserType(ui::GetDlgItem(d, kStyleNameEdit), u"old");
        ui::UserClick(ui::GetDlgItem(d, kStyleRegister));
        rowsAfterCancel = Rows(ui::GetDlgItem(d, kStyleList));
        platform::SetMessageBoxReply(0);
        ui::UserType(ui::GetDlgItem(d, kStyleNameEdit), u"");
        ui::UserClick(ui::GetDlgItem(d, kStyleRegister));
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    ShowStyleDialog(app, 0, 1.0, 1.0);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], u"スタイル名に使用できない文字が含まれています");
    EXPECT_EQ(boxes[1], u"スタイルは既に存在します。\n上書きしてよろしいですか?");
    EXPECT_EQ(rowsAfterCancel, 1);
    EXPECT_DOUBLE_EQ(StoredSize("old"), 9);
    EXPECT_FALSE(fs::exists(dir / "Style" / ".syl"));
    // Counting the entries also catches a file written under an unexpected name; "old" must be the
    // single one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Style"), fs::directory_iterator()), 1);
}

// "更新(&U)" needs exactly one ticked row: two are refused and change no file, one is overwritten and
// unticked whatever row is selected.
TEST_F(StyleDialog, UpdateOverwritesTheOneTickedRow) {
    WriteStyle("eins", 9);
    WriteStyle("zwei", 10);
    std::u16string sizeAfter;
    uint32_t stateAfter = 0;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        const platform::WindowHandle list = ui::GetDlgItem(d, kStyleList);
        ui::UserClick(ui::GetDlgItem(d, kStyleUpdate)); // none ticked
        Tick(list, 0, true);
        Tick(list, 1, true);
        ui::UserClick(ui::GetDlgItem(d, kStyleUpdate));
        // Leaves row 1, "zwei", as the one ticked row, so the third click overwrites it without a
        // message box.
        Tick(list, 0, false);
        ui::UserClick(ui::GetDlgItem(d, kStyleUpdate));
        sizeAfter = Cell(list, 1, 4);
        stateAfter =
            static_cast<uint32_t>(ui::SendMessage(list, ui::LVM_GETITEMSTATE, 1, ui::LVIS_STATEIMAGEMASK));
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    ShowStyleDialog(app, 0, 1.0, 1.0);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], u"スタイルがチェックされていません");
    EXPECT_EQ(boxes[1], u"複数のスタイルを同時に更新できません");
    EXPECT_DOUBLE_EQ(StoredSize("eins"), 9);
    EXPECT_DOUBLE_EQ(StoredSize("zwei"), 12);
    EXPECT_EQ(sizeAfter, u"12");
    EXPECT_EQ(stateAfter & ui::LVIS_STATEIMAGEMASK, ui::IndexToStateImageMask(1));
}

// Deleting removes the ticked rows and their files; renaming to another style's name fails silently and
// to a new name renames the file.
TEST_F(StyleDialog, DeleteAndRename) {
    WriteStyle("a", 9);
    WriteStyle("b", 10);
    WriteStyle("c", 11);
    std::u16string afterClash, afterRename;
    int rows = 0;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        const platform::WindowHandle list = ui::GetDlgItem(d, kStyleList);
        // Row 1 is "b"; once it is deleted, "a" and "c" remain, and "a" is still row 0 for the
        // renames below.
        Tick(list, 1, true);
        ui::UserClick(ui::GetDlgItem(d, kStyleDelete));
        rows = Rows(list);
        ui::UserListViewEditLabel(list, 0, u"c");
        afterClash = Cell(list, 0, 0);
        ui::UserListViewEditLabel(list, 0, u"neu");
        afterRename = Cell(list, 0, 0);
        ui::UserListViewEditLabel(list, 1, u"x|y");     // refused without a word
        ui::UserClick(ui::GetDlgItem(d, kStyleDelete)); // none ticked now
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    ShowStyleDialog(app, 0, 1.0, 1.0);
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(fs::exists(StyleFile("b")));
    EXPECT_EQ(afterClash, u"a");
    EXPECT_EQ(afterRename, u"neu");
    EXPECT_TRUE(fs::exists(StyleFile("neu")));
    EXPECT_FALSE(fs::exists(StyleFile("a")));
    EXPECT_TRUE(fs::exists(StyleFile("c")));
    // The single box comes from the last click on delete, which shows that neither refused rename
    // reported anything.
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"スタイルがチェックされていません"});
}

// A file shorter than a record shows its name alone and the next file is still listed; a missing style
// folder is an empty list without a message.
TEST_F(StyleDialog, ShortFilesAndAMissingFolder) {
    // Only the first 100 of the record's 2120 bytes are written.
    WriteStyle("kurz", 14, 100);
    WriteStyle("lang", 14);
    std::u16string shortFace, longFace;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        const platform::WindowHandle list = ui::GetDlgItem(d, kStyleList);
        EXPECT_EQ(Rows(list), 2);
        shortFace = Cell(list, 0, 3);
        longFace = Cell(list, 1, 3);
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    ShowStyleDialog(app, 0, 1.0, 1.0);
    EXPECT_EQ(shortFace, u"");
    EXPECT_EQ(longFace, u"Noto Serif CJK JP");
    EXPECT_TRUE(Boxes().empty());

    // Removes the style folder but keeps its parent, so the second run finds the ini file's
    // directory without "Style" in it.
    fs::remove_all(dir / "Style");
    ui::SetModalDriver([&](platform::WindowHandle d) {
        EXPECT_EQ(Rows(ui::GetDlgItem(d, kStyleList)), 0);
        ui::UserType(ui::GetDlgItem(d, kStyleNameEdit), u"neu");
        ui::UserClick(ui::GetDlgItem(d, kStyleRegister)); // the dialog does not make the folder
        ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
    });
    ShowStyleDialog(app, 0, 1.0, 1.0);
    // The record was not cleared between the two runs. The first left it empty, so the one box
    // here belongs to the failed registration.
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"スタイル オープンエラー"), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(u"Place=2004"), std::u16string::npos);
}

} // namespace
} // namespace dialogs
