// The catalogue program's command key table, its accelerators, the mouse's extra buttons, its key file
// (the search program's form) beside the INI file, and dialog 1079 on the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_key_bindings.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "resources/catalogue_resources.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
namespace ui = platform::ui;

namespace {

struct Keys : ::testing::Test {
    void SetUp() override {
        ResetCatalogueCommandTable();
        BuildCatalogueAccelerators();
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        ResetCatalogueCommandTable();
        BuildCatalogueAccelerators();
    }
    static uint16_t CommandOf(uint8_t virt, uint16_t key) {
        for (const ui::Accel& a : CatalogueAccelerators())
            if (a.fVirt == virt && a.key == key) return a.cmd;
        return 0;
    }
};

TEST_F(Keys, TheBuiltInTableHoldsTheDefaultKeys) {
    struct Case {
        uint8_t virt;
        uint16_t key, command;
    };
    const Case cases[] = {{1, 0x22, 40224}, {1, 0x21, 40225}, {1, 0x24, 40347}, {1, 0x23, 40348},
                          {1, 0x28, 40229}, {1, 0x26, 40228}, {1, 0x27, 40227}, {1, 0x25, 40226},
                          {9, 'Q', 40089},  {9, 'F', 47003},  {1, 0x70, 40003}, {17, 'F', 47016},
                          {1, 14, 47022},   {1, 15, 47023}};
    for (const Case& c : cases)
        EXPECT_EQ(CommandOf(c.virt, c.key), c.command) << c.command;
    EXPECT_EQ(CatalogueAccelerators().size(), std::size(cases));
    const CatalogueCommandTable& t = CatalogueCommandKeyTable();
    EXPECT_EQ(t[10].commandId, 44001);
    EXPECT_EQ(t[10].enabled, 0);
    EXPECT_EQ(std::u16string(t[19].displayName), u"最近使ったファイル 9");
    EXPECT_EQ(t[43].commandId, 47030);
    EXPECT_EQ(FindCatalogueCommandRow(41203), 42);
    EXPECT_EQ(FindCatalogueCommandRow(12345), -1);
}

TEST_F(Keys, TheExtraButtonsFindTheirCommandByModifiers) {
    struct Case {
        uint8_t modifiers;
        uint16_t code, command;
    };
    for (const Case& c : {Case{1, 14, 47022}, Case{1, 15, 47023}, Case{1 + 8, 14, 0}, Case{1 + 4, 15, 0}})
        EXPECT_EQ(CommandForExtraButton(c.modifiers, c.code), c.command);
    // Bound with Ctrl, the button finds it only with Ctrl held.
    CatalogueCommandKeyTable()[40].fVirt[0] = 1 + 8;
    CatalogueCommandKeyTable()[40].key[0] = 14;
    BuildCatalogueAccelerators();
    EXPECT_EQ(CommandForExtraButton(1 + 8, 14), 47024);
}

TEST_F(Keys, AMovedKeyIsWrittenAndReadBack) {
    cattest::ProgramFolder folder;
    const std::u16string ini = folder.Program() + u".ini";
    // Ctrl+F from 絞り込み検索 (row 21) to 分野別検索 (row 37), as the dialog leaves the rows.
    CatalogueCommandTable& t = CatalogueCommandKeyTable();
    t[21].fVirt[0] = 0;
    t[21].key[0] = 0;
    t[37].fVirt[1] = 9;
    t[37].key[1] = 'F';
    BuildCatalogueAccelerators();
    uint32_t error = 0;
    ASSERT_EQ(SaveCatalogueKeyBindings(ini, error), 0);
    ResetCatalogueCommandTable();
    BuildCatalogueAccelerators();
    ASSERT_EQ(LoadCatalogueKeysOrBuiltIn(ini, 0), 0);
    EXPECT_EQ(CommandOf(9, 'F'), 47016);
    EXPECT_EQ(CatalogueCommandKeyTable()[21].key[0], 0);
    EXPECT_EQ(CatalogueCommandKeyTable()[37].key[1], 'F');
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(Keys, AMissingOrBrokenFileFallsBackToTheBuiltInTable) {
    cattest::ProgramFolder folder;
    const std::u16string ini = folder.Program() + u".ini";
    CatalogueCommandKeyTable()[21].key[0] = 0; // a changed table in memory
    // No file: the built-in table without a message.
    EXPECT_EQ(LoadCatalogueKeysOrBuiltIn(ini, 0), 1);
    EXPECT_EQ(CommandOf(9, 'F'), 47003);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    // A count beyond the records: the built-in table after the error box with the place.
    {
        std::ofstream out(platform::Utf16ToUtf8(folder.Program() + u".kyb"), std::ios::binary);
        const int32_t count = 50;
        out.write(reinterpret_cast<const char*>(&count), 4);
        out.write("\x09\x46\x00\x6F\xB7\x00", 6);
    }
    EXPECT_EQ(LoadCatalogueKeysOrBuiltIn(ini, 0), 7008);
    EXPECT_EQ(CommandOf(9, 'F'), 47003);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(platform::RecordedMessageBoxes()[0].text.find(u"キーバインドファイルアクセスエラー"), std::u16string::npos);
}

// Dialog 1079 run over the process's table, the test acting in it as the user would.
struct KeyDialog : Keys {
    ui::WindowHandle dialog = 0;
    void TearDown() override {
        ui::SetModalDriver(nullptr);
        platform::SetMessageBoxReply(0);
        Keys::TearDown();
    }
    bool Run(const std::function<void()>& drive) {
        ui::SetModalDriver([&](ui::WindowHandle d) {
            dialog = d;
            drive();
        });
        return RunCatalogueKeyAssignDialog(0);
    }
    static void Pump() {
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
    ui::WindowHandle Item(int32_t id) const { return ui::GetDlgItem(dialog, id); }
    void Post(uint32_t msg, uint32_t vk) {
        ui::PostMessage(Item(resources::kKeysEdit), msg, vk, msg == ui::WM_KEYUP ? intptr_t(0xC0000001u) : 1);
        Pump();
    }
    // Ctrl+key pressed in the key field, then 登録 on the selected row.
    void RegisterCtrl(uint32_t vk) {
        ui::SetFocus(Item(resources::kKeysEdit));
        Post(ui::WM_KEYDOWN, ui::VK_CONTROL);
        Post(ui::WM_KEYDOWN, vk);
        Post(ui::WM_KEYUP, vk);
        Post(ui::WM_KEYUP, ui::VK_CONTROL);
        ui::UserClick(Item(resources::kKeysAdd));
    }
    void SelectRow(int row) { ui::UserSelect(Item(resources::kKeysCommandList), row); }
    std::u16string Field() const { return ui::GetWindowText(Item(resources::kKeysEdit)); }
    std::vector<std::u16string> Assigned() const {
        std::vector<std::u16string> out;
        const ui::WindowHandle list = Item(resources::kKeysAssigned);
        for (intptr_t i = 0; i < ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0); ++i) {
            std::u16string t(size_t(ui::SendMessage(list, ui::LB_GETTEXTLEN, i, 0)), u'\0');
            ui::SendMessage(list, ui::LB_GETTEXT, i, reinterpret_cast<intptr_t>(t.data()));
            out.push_back(t);
        }
        return out;
    }
};

// All 44 rows are listed (the recent files too); the tilt buttons capture 14 and 15 with the modifiers
// held; a moved tilt button goes with the question titled after the program.
TEST_F(KeyDialog, TheTiltButtonsCaptureTheirCodesOnAnyRow) {
    std::u16string caption, left, ctrlRight, backKeys;
    intptr_t listed = 0;
    const bool ok = Run([&] {
        caption = ui::GetWindowText(dialog);
        listed = ui::SendMessage(Item(resources::kKeysCommandList), ui::LB_GETCOUNT, 0, 0);
        SelectRow(38);
        backKeys = Assigned().empty() ? u"" : Assigned()[0];
        SelectRow(40);
        ui::UserClick(Item(resources::kKeysTiltLeft));
        left = Field();
        Post(ui::WM_KEYDOWN, ui::VK_CONTROL);
        ui::UserClick(Item(resources::kKeysTiltRight));
        Post(ui::WM_KEYUP, ui::VK_CONTROL);
        ctrlRight = Field();
        ui::UserClick(Item(resources::kKeysAdd)); // Ctrl+TiltWheelR is free
        ui::UserClick(Item(resources::kKeysTiltRight));
        platform::SetMessageBoxReply(ui::IDOK);
        ui::UserClick(Item(resources::kKeysAdd)); // TiltWheelR belongs to 進む
        ui::UserClick(Item(ui::IDOK));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(caption, u"キー割り当て");
    EXPECT_EQ(listed, kCatalogueCommandRows);
    EXPECT_EQ(backKeys, u"TiltWheelL");
    EXPECT_EQ(left, u"TiltWheelL");
    EXPECT_EQ(ctrlRight, u"Ctrl+TiltWheelR");
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"このキーは「進む」で既に登録されています。付け替えますか？");
    EXPECT_EQ(boxes[0].title, u"青空ヴェンダロア");
    EXPECT_EQ(CommandForExtraButton(1, kTiltRightKey), 47024);
    EXPECT_EQ(CommandForExtraButton(1 + 8, kTiltRightKey), 47024);
    EXPECT_EQ(CommandForExtraButton(1, kTiltLeftKey), 47022);
}

// Ctrl+F moved from 絞り込み検索 to 分野別検索: after OK the accelerators send 47016 for it and 絞り込み検索
// has no key; a sixth key on a row is refused and the row keeps its five.
TEST_F(KeyDialog, AMovedKeySendsItsNewCommandAndASixthIsRefused) {
    std::vector<std::u16string> categoryKeys, fullRow;
    Run([&] {
        SelectRow(37);
        platform::SetMessageBoxReply(ui::IDOK);
        RegisterCtrl('F');
        categoryKeys = Assigned();
        SelectRow(20); // 終了: Ctrl+Q and four more
        for (uint32_t vk : {'A', 'B', 'C', 'D'})
            RegisterCtrl(vk);
        platform::ClearRecordedMessageBoxes();
        RegisterCtrl('E');
        fullRow = Assigned();
        ui::UserClick(Item(ui::IDOK));
    });
    EXPECT_EQ(categoryKeys, (std::vector<std::u16string>{u"Ctrl+F", u"Alt+F"})); // Ctrl sorts before Alt
    EXPECT_EQ(CommandOf(9, 'F'), 47016);
    EXPECT_EQ(CommandOf(17, 'F'), 47016);
    EXPECT_EQ(CatalogueCommandKeyTable()[21].key[0], 0);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"一つの機能に登録できるキーは5個までです。");
    EXPECT_EQ(boxes[0].title, u"青空ヴェンダロア");
    EXPECT_EQ(fullRow, (std::vector<std::u16string>{u"Ctrl+A", u"Ctrl+B", u"Ctrl+C", u"Ctrl+D", u"Ctrl+Q"}));
    EXPECT_EQ(CommandOf(9, 'E'), 0);
}

// Cancel after several changes puts back the keys the accelerators held when the dialog opened.
TEST_F(KeyDialog, CancelRestoresTheBindingsOfTheStart) {
    const CatalogueCommandTable before = CatalogueCommandKeyTable();
    const std::vector<ui::Accel> accels = CatalogueAccelerators();
    const bool ok = Run([&] {
        SelectRow(37);
        platform::SetMessageBoxReply(ui::IDOK);
        RegisterCtrl('F');
        SelectRow(0);
        ui::UserSelect(Item(resources::kKeysAssigned), 0);
        ui::UserClick(Item(resources::kKeysRemove));
        SelectRow(43);
        RegisterCtrl('R');
        ui::UserClick(Item(ui::IDCANCEL));
    });
    EXPECT_FALSE(ok);
    for (int r = 0; r < kCatalogueCommandRows; ++r)
        for (int k = 0; k < frame::kKeySlots; ++k) {
            EXPECT_EQ(CatalogueCommandKeyTable()[size_t(r)].key[k], before[size_t(r)].key[k]) << r;
            EXPECT_EQ(CatalogueCommandKeyTable()[size_t(r)].fVirt[k], before[size_t(r)].fVirt[k]) << r;
        }
    EXPECT_EQ(CatalogueAccelerators().size(), accels.size());
    EXPECT_EQ(CommandOf(9, 'F'), 47003);
}

} // namespace
