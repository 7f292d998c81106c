// The built-in key table, the key-binding file (both forms, damaged files) and the menu key texts.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/key_table.h"
#include "platform/base/strings.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"

using namespace viewer;
using testviewer::Record;
using testviewer::Words;
namespace ui = platform::ui;

namespace {

// Starts each test from the built-in rows. The command table and its accelerators are shared by
// the whole process, so both ends of a test reset them, and a test may change rows or load files
// without the next one seeing it.
class KeyBindingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCommandKeyTable();
        // Comes after the reset because the accelerators are made from the rows' occupied slots.
        // Built first, they would still hold whatever keys the rows had before.
        BuildAcceleratorTable();
        // The tests count recorded boxes, so one left from earlier code would spoil those counts.
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        ResetCommandKeyTable();
        ClearCurrentAccelerators();
    }
    // Finds a row by command id and uses the result as an index without a check, so the id must be
    // one the table holds. The reference points into the shared table, so ask again after a reset
    // or a read rather than keep it.
    const frame::CommandKeyRow& Row(uint16_t id) { return CommandKeyTable()[FindCommandRow(id)]; }
    testviewer::ProgramFolder dir;
};

TEST_F(KeyBindingFileTest, BuiltInTableRowsFlagsAndBindings) {
    const auto& rows = CommandKeyTable();
    ASSERT_EQ(rows.size(), 107u);
    struct Case {
        int row;
        uint16_t id;
        std::u16string_view name;
    } cases[] = {{0, 40224, u"次画面"},
                 {11, 40075, u"開く"},
                 {13, 43001, u"開き直す 自動検出"},
                 {31, 44001, u"最近使ったファイル 0"},
                 {55, 40334, u"見出し&しおり一覧"},
                 {78, 41201, u"インデックスウィンドウへ"},
                 {80, 41000, u"スクラップブックウィンドウへ"},
                 {101, 40538, u"ファイルから検索"},
                 {106, 40570, u"拡縮リセット"}};
    // These rows are pinned by index as well as by id, so a row inserted or moved near the front
    // shifts the later ones and fails here even when the total stays the same.
    for (const auto& c : cases) {
        EXPECT_EQ(rows[c.row].commandId, c.id) << c.row;
        EXPECT_EQ(std::u16string_view(rows[c.row].displayName), c.name) << c.row;
    }
    int disabled = 0;
    for (const auto& r : rows)
        disabled += r.enabled == 0;
    // The terms add up to 45 disabled rows and follow the id groups sampled below: 43001 to 43013
    // is 13 ids, 46001 to 46007 is 7, and the last 5 ids stand alone.
    EXPECT_EQ(disabled, 13 + 10 + 7 + 10 + 5);
    for (uint16_t id : {43001, 43013, 44010, 45010, 46001, 46007, 40248, 40270, 40444, 40445, 40446})
        EXPECT_EQ(Row(id).enabled, 0) << id;
    // The modifier byte is a sum of flags: 1 for a virtual key, 4 for Shift, 8 for Ctrl and 16 for
    // Alt. So 5 below is Shift and 17 is Alt, each with the virtual-key flag.
    EXPECT_EQ(Row(40224).fVirt[0], 1);
    EXPECT_EQ(Row(40224).key[0], 1);
    EXPECT_EQ(Row(40224).key[1], 34);
    EXPECT_EQ(Row(40257).fVirt[0], 5);
    EXPECT_EQ(Row(40023).fVirt[0], 17);
    EXPECT_EQ(Row(40023).key[0], 13);
    EXPECT_EQ(Row(40570).key[0], 48);
    // Key code 0 marks an empty slot, so this command has no built-in key.
    EXPECT_EQ(Row(40094).key[0], 0);
    // The accelerators are every occupied slot in row order.
    const auto& a = CurrentAccelerators();
    ASSERT_EQ(a.size(), 29u);
    EXPECT_EQ(a[0].cmd, 40224);
    // Command 40224 fills two slots, so it gives the first two accelerators: the left button (1),
    // then PgDn (34).
    EXPECT_EQ(a[1].key, 34);
    EXPECT_EQ(a.back().cmd, 40570);
}

// The keys a reader reaches for most, as the key dialog and the menus name them, each also an accelerator.
TEST_F(KeyBindingFileTest, CommonCommandsHaveTheirBuiltInKeys) {
    struct Case {
        uint16_t id;
        std::vector<std::u16string> keys;
    } cases[] = {
        {40224, {u"leftButton", u"PgDn"}},
        {40225, {u"rightButton", u"PgUp"}},
        {40347, {u"Home"}},
        {40348, {u"End"}},
        {40229, {u"Down"}},
        {40228, {u"Up"}},
        {40227, {u"Right"}},
        {40226, {u"Left"}},
        {40343, {u"Esc"}},
        {40256, {u"Tab"}},
        {40257, {u"Shift+Tab"}},
        {40075, {u"Ctrl+O"}},
        {40023, {u"Alt+Enter"}},
        {40087, {u"Ctrl+Q"}},
        {40124, {u"Ctrl+C"}},
        {40001, {u"Ctrl+F"}},
        {40003, {u"F3"}},
        {40005, {u"Shift+F3"}},
        {40022, {u"F2"}},
        {40025, {u"Shift+F2"}},
        {40128, {u"F1"}},
        {40383, {u"Ctrl+P"}},
        {40568, {u"Ctrl+;"}},
        {40569, {u"Ctrl+-"}},
        {40570, {u"Ctrl+0"}},
    };
    const auto& accels = CurrentAccelerators();
    uint32_t err = 0;
    // Writes the untouched built-in table, so the loop can look for each binding in the file as
    // well as in the rows and the accelerators.
    ASSERT_EQ(WriteKeyBindingFile(dir.IniPath(), err), frame::kKeyFileOk);
    const std::string written = dir.ReadFile("RektaViewer.kyb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const frame::CommandKeyRow& r = Row(c.id);
        std::vector<std::u16string> shown;
        // Bindings are packed from slot 0, so the first zero key ends the list. The bound on the
        // slot count covers a row with every slot filled.
        for (int slot = 0; slot < frame::kKeySlots && r.key[slot] != 0; ++slot) {
            shown.push_back(frame::FormatKeyText(r.fVirt[slot], r.key[slot]));
            const bool accel = std::any_of(accels.begin(), accels.end(), [&](const ui::Accel& a) {
                return a.cmd == c.id && a.key == r.key[slot] && a.fVirt == r.fVirt[slot];
            });
            EXPECT_TRUE(accel) << platform::Utf16ToUtf8(shown.back());
            EXPECT_NE(written.find(Record(r.fVirt[slot], r.key[slot], c.id)), std::string::npos)
                << platform::Utf16ToUtf8(shown.back());
        }
        // Compares the whole list in slot order, so an extra key on a command fails just as a
        // missing one does.
        EXPECT_EQ(shown, c.keys);
    }
}

TEST_F(KeyBindingFileTest, WriteThenReadRoundTripsInTheFileLayout) {
    uint32_t err = 0;
    ASSERT_EQ(WriteKeyBindingFile(dir.IniPath(), err), frame::kKeyFileOk);
    std::string bytes = dir.ReadFile("RektaViewer.kyb");
    // The header is three 4-byte words and each binding takes 6 bytes, so the 29 built-in bindings
    // make 12 + 174 = 186 bytes.
    ASSERT_EQ(bytes.size(), 12u + 29 * 6);
    // The leading -1 marks the new form; the version word and the record count follow. In the old
    // form the first word is itself the count.
    EXPECT_EQ(bytes.substr(0, 12), Words({-1, 2061900, 29}));
    EXPECT_EQ(bytes.substr(12, 6), Record(1, 1, 40224));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "RektaViewer.kyb.tmp"));

    // Changed bindings come back from the file into the rows.
    dir.WriteFile("RektaViewer.kyb", Words({-1, 2061900, 2}) + Record(13, 79, 40075) + Record(9, 81, 40087));
    ASSERT_EQ(ReadKeyBindingFile(dir.IniPath(), err), frame::kKeyFileOk);
    EXPECT_EQ(Row(40075).fVirt[0], 13);
    // A read replaces the whole table instead of merging into it: 40224 is not in this file, so it
    // loses its built-in keys. The accelerators are remade too, which leaves just the file's two.
    EXPECT_EQ(Row(40224).key[0], 0);
    EXPECT_EQ(CurrentAccelerators().size(), 2u);
    ASSERT_EQ(WriteKeyBindingFile(dir.IniPath(), err), frame::kKeyFileOk);
    EXPECT_EQ(dir.ReadFile("RektaViewer.kyb"),
              Words({-1, 2061900, 2}) + Record(13, 79, 40075) + Record(9, 81, 40087));
}

// A disk that fills at each step of the write: the step's own code, the error number, and the file that
// was there before left whole.
TEST_F(KeyBindingFileTest, WriteThatRunsOutOfRoomNamesItsStepAndKeepsTheOldFile) {
    // Each limit stops the write at a different step. With 4 bytes the marker fits and the version
    // word does not; with 14 the 12-byte header fits and the first 6-byte record is cut after 2
    // bytes.
    struct Case {
        rlim_t room; // bytes the process may write into one file
        int result;
    } cases[] = {
        {0, frame::kKeyFileMarkerWriteFailed},
        {4, frame::kKeyFileVersionWriteFailed},
        {8, frame::kKeyFileCountWriteFailed},
        {14, frame::kKeyFileRecordsWriteFailed},
    };
    const std::string before = Words({-1, 2061900, 1}) + Record(13, 79, 40075);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with an error number that the code under test can return.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        dir.WriteFile("RektaViewer.kyb", before);
        rlimit small = saved;
        // Lowers the soft limit alone. An unprivileged process may raise that again up to the hard
        // limit, but could not undo a lowered hard limit.
        small.rlim_cur = c.room;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        uint32_t err = 0;
        const int r = WriteKeyBindingFile(dir.IniPath(), err);
        // Restored before anything else runs, since the next pass must write the 18-byte starting
        // file, which is larger than any limit in the table.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(r, c.result);
        EXPECT_NE(err, 0u);
        EXPECT_EQ(dir.ReadFile("RektaViewer.kyb"), before);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "RektaViewer.kyb.tmp"));
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(KeyBindingFileTest, DamagedFilesFallBackToTheBuiltInKeys) {
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        // Whether the failure raises a message box. A file with no complete first word, or with no
        // bindings to offer, is passed over silently; one that breaks off later is reported.
        bool box;
    } cases[] = {
        {"shorter than a word", "\x01\x02", frame::kKeyFileTooShort, false},
        {"first word 0", Words({0, 5}), frame::kKeyFileFirstWordZero, false},
        {"empty new-form table", Words({-1, 2061900, 0}), frame::kKeyFileFirstWordZero, false},
        {"version cut", Words({-1}) + "\x01\x02", frame::kKeyFileVersionShort, true},
        {"count cut", Words({-1, 2061900}) + "\x01", frame::kKeyFileCountShort, true},
        {"negative count", Words({-1, 2061900, -3}) + Record(9, 79, 40075), frame::kKeyFileRecordsFailed,
         true},
        {"count beyond the records", Words({-1, 2061900, 3}) + Record(9, 79, 40075),
         frame::kKeyFileRecordsFailed, true},
        {"huge count", Words({-1, 2061900, 0x7fffffff}), frame::kKeyFileRecordsFailed, true},
        {"old form, count beyond", Words({4}) + Record(1, 34, 40224), frame::kKeyFileRecordsFailed, true},
        {"record cut short", Words({-1, 2061900, 1}) + "\x09\x00\x4f", frame::kKeyFileRecordsFailed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case begins with built-in rows and no recorded boxes, so neither the keys nor the
        // box count can come from the case before.
        ResetCommandKeyTable();
        platform::ClearRecordedMessageBoxes();
        dir.WriteFile("RektaViewer.kyb", c.bytes);
        EXPECT_EQ(LoadKeyBindings(dir.IniPath(), 0), c.result);
        auto boxes = platform::RecordedMessageBoxes();
        // Has to be an ASSERT, because the checks below read the first box.
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes[0].title, u"RektaViewer");
            // Searching backwards from position 0 tests for a prefix. The box must name the
            // returned code as its Place, while the system error number after LastCode is left
            // open.
            EXPECT_EQ(boxes[0].text.rfind(u"キーバインドファイルアクセスエラー Place=" +
                                              platform::Utf8ToUtf16(std::to_string(c.result)) + u" LastCode=",
                                          0),
                      0u);
        }
        EXPECT_EQ(CurrentAccelerators().size(), 29u);
        EXPECT_EQ(Row(40075).fVirt[0], 9);
    }
    // A missing file is silent too.
    std::filesystem::remove(dir.path() / "RektaViewer.kyb");
    platform::ClearRecordedMessageBoxes();
    EXPECT_EQ(LoadKeyBindings(dir.IniPath(), 0), frame::kKeyFileMissing);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    // A path of three characters is refused with a code of its own, distinct from that of a
    // missing file.
    EXPECT_EQ(LoadKeyBindings(u"a.i", 0), frame::kKeyFileReadPathShort);
}

TEST_F(KeyBindingFileTest, OldFormGainsTheMouseBindings) {
    dir.WriteFile("RektaViewer.kyb", Words({2}) + Record(1, 34, 40224) + Record(1, 33, 40225));
    uint32_t err = 0;
    ASSERT_EQ(ReadKeyBindingFile(dir.IniPath(), err), frame::kKeyFileOk);
    const auto& a = CurrentAccelerators();
    // Two records become four accelerators: the left button is added to 40224 and the right button
    // to 40225. Their codes 1 and 2 take slot 0 and push the page keys to slot 1.
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(Row(40224).key[0], 1);
    EXPECT_EQ(Row(40224).key[1], 34);
    EXPECT_EQ(Row(40225).key[0], 2);
    EXPECT_EQ(Row(40225).key[1], 33);
    // Without page records the two land at the front, in row order.
    dir.WriteFile("RektaViewer.kyb", Words({1}) + Record(9, 79, 40075));
    ASSERT_EQ(ReadKeyBindingFile(dir.IniPath(), err), frame::kKeyFileOk);
    ASSERT_EQ(CurrentAccelerators().size(), 3u);
    EXPECT_EQ(CurrentAccelerators()[0].cmd, 40224);
    EXPECT_EQ(CurrentAccelerators()[1].cmd, 40225);
    EXPECT_EQ(Row(40075).key[0], 79);
}

TEST_F(KeyBindingFileTest, SixRecordsForOneCommandKeepFive) {
    std::string recs;
    // Six keys, 65 to 70, for a command with five slots: 65 to 69 stay, so slot 4 holds 69 and 70
    // finds no place in the row. The record after them must still reach its own command.
    for (uint16_t k = 65; k < 71; ++k)
        recs += Record(1, k, 40224);
    recs += Record(1, 33, 40225);
    dir.WriteFile("RektaViewer.kyb", Words({-1, 2061900, 7}) + recs);
    uint32_t err = 0;
    ASSERT_EQ(ReadKeyBindingFile(dir.IniPath(), err), frame::kKeyFileOk);
    EXPECT_EQ(Row(40224).key[4], 69);
    EXPECT_EQ(Row(40225).key[0], 33);
    // The accelerators keep all seven records from the file, including the one that found no slot;
    // counting the rows' slots would give 5 + 1 = 6.
    EXPECT_EQ(CurrentAccelerators().size(), 7u);
}

TEST_F(KeyBindingFileTest, MenuTextsShowTheFirstBinding) {
    const int open = FindCommandRow(40075);
    // Changes just the modifiers and leaves the key code at O. The formatted text must replace
    // what follows the tab, not add a second key after it.
    CommandKeyTable()[open].fVirt[0] = ui::FVIRTKEY | ui::FCONTROL | ui::FSHIFT;
    EXPECT_EQ(FormatCommandMenuText(open, u"開く(&O)…\tCtrl+O"), u"開く(&O)…\tCtrl+Shift+O");
    struct Case {
        uint8_t fVirt;
        uint16_t key;
        std::u16string_view text;
    } cases[] = {{1, 112, u"x\tF1"},
                 {0x1D, 65, u"x\tCtrl+Shift+Alt+A"},
                 {0x19, 65, u"x\tCtrl+Alt+A"},
                 {0x15, 226, u"x\tShift+Alt+＼"},
                 {0x11, 13, u"x\tAlt+Enter"},
                 {1, 3, u"x\t"},
                 {1, 0, u"x\t"}};
    // Modifiers are named in the order Ctrl, Shift, Alt: 0x1D is 1 + 4 + 8 + 16 and shows all
    // three. A key code without a name, or an empty slot, leaves the tab with nothing after it.
    for (const auto& c : cases) {
        CommandKeyTable()[open].fVirt[0] = c.fVirt;
        CommandKeyTable()[open].key[0] = c.key;
        EXPECT_EQ(FormatCommandMenuText(open, u"x"), c.text) << c.key;
    }
    // Brings back Ctrl+O for the menu checks, since the loop leaves the row with an empty first
    // slot.
    ResetCommandKeyTable();
    ui::MenuHandle menu = ui::CreatePopupMenu();
    ui::MenuHandle sub = ui::CreatePopupMenu();
    ui::AppendMenu(sub, ui::MF_STRING, 40075, u"開く(&O)…");
    ui::AppendMenu(menu, ui::MF_POPUP, sub, u"ファイル(&F)");
    // The item sits in the submenu while the outer menu is passed, so the command has to be found
    // through the popup.
    EXPECT_TRUE(SetMenuItemKeyText(menu, open));
    EXPECT_EQ(ui::GetMenuString(menu, 40075, ui::MF_BYCOMMAND), u"開く(&O)…\tCtrl+O");
    // Command 40094 has neither an item in this menu nor a built-in key, so there is nothing to
    // set.
    EXPECT_FALSE(SetMenuItemKeyText(menu, FindCommandRow(40094)));
    ui::DestroyMenu(menu);
}

} // namespace
