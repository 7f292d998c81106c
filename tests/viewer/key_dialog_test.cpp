// The key-assignment dialog driven headless over a three-row table of the test's own and over the
// viewer's and the search program's tables: keys caught in the key field, mouse buttons, registering,
// moving, refusing and removing keys, OK and Cancel, and a hook that cannot be installed.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frame/key_dialog.h"
#include "grep/grep_key_bindings.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "resources/key_dialog.h"
#include "settings/dialog_window.h"
#include "viewer/key_binding_file.h"

namespace viewer {
namespace {

namespace ui = platform::ui;
using platform::WindowHandle;
using namespace resources;

constexpr uint32_t kF3 = ui::VK_F1 + 2, kF4 = ui::VK_F1 + 3, kF5 = ui::VK_F1 + 4, kF6 = ui::VK_F1 + 5,
                   kF7 = ui::VK_F1 + 6, kF9 = ui::VK_F1 + 8, kF11 = ui::VK_F1 + 10;

frame::CommandKeyRow MakeRow(uint16_t id, const char16_t* name, uint8_t fVirt = 0, uint16_t key = 0) {
    frame::CommandKeyRow r{};
    r.enabled = 1;
    r.commandId = id;
    r.displayName = name;
    r.fVirt[0] = fVirt;
    r.key[0] = key;
    return r;
}

class KeyDialog : public ::testing::Test {
protected:
    void SetUp() override {
        rows = {MakeRow(40124, u"コピー", 9, 'C'), MakeRow(40001, u"検索", 9, 'F'), MakeRow(40003, u"次を検索")};
        table.rows = rows;
        table.form = frame::KeyFileForm::kCountOnly;
        table.programTitle = u"テスト";
        BuildAcceleratorTable(table);
        platform::ClearRecordedMessageBoxes();
        platform::SetMessageBoxReply(0);
    }
    void TearDown() override {
        ui::SetModalDriver(nullptr);
        platform::SetMessageBoxReply(0);
        frame::ClearAccelerators(table);
    }

    // Runs the dialog with the driver acting on it; the driver's own steps end it.
    bool Run(const std::function<void(WindowHandle)>& drive) {
        ui::SetModalDriver([&](WindowHandle d) {
            dialog = d;
            drive(d);
        });
        return frame::ShowKeyBindingDialog(table, frame::ViewerKeyDialogSpec(), 0);
    }
    // A key as the user presses it in the focused field: down and up, through the message loop.
    static void Pump() {
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
    void Press(uint32_t vk, bool up = true) {
        const WindowHandle edit = ui::GetDlgItem(dialog, kKeyCaptureEdit);
        ui::PostMessage(edit, ui::WM_KEYDOWN, vk, 1);
        if (up) ui::PostMessage(edit, ui::WM_KEYUP, vk, static_cast<intptr_t>(0xC0000001u));
        Pump();
    }
    void Release(uint32_t vk) {
        ui::PostMessage(ui::GetDlgItem(dialog, kKeyCaptureEdit), ui::WM_KEYUP, vk,
                        static_cast<intptr_t>(0xC0000001u));
        Pump();
    }
    void FocusKeyField() { ui::SetFocus(ui::GetDlgItem(dialog, kKeyCaptureEdit)); }
    std::u16string Field() const { return ui::GetDlgItemText(dialog, kKeyCaptureEdit); }
    std::vector<std::u16string> AssignedKeys() const {
        std::vector<std::u16string> out;
        const WindowHandle list = ui::GetDlgItem(dialog, kKeyAssignedList);
        const intptr_t n = ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0);
        for (intptr_t i = 0; i < n; ++i) {
            std::u16string text(static_cast<size_t>(ui::SendMessage(list, ui::LB_GETTEXTLEN, i, 0)), u'\0');
            ui::SendMessage(list, ui::LB_GETTEXT, i, reinterpret_cast<intptr_t>(text.data()));
            out.push_back(text);
        }
        return out;
    }
    void SelectRow(int row) { ui::UserSelect(ui::GetDlgItem(dialog, kKeyCommandList), row); }
    void Click(int32_t id) { ui::UserClick(ui::GetDlgItem(dialog, id)); }

    std::array<frame::CommandKeyRow, 3> rows{};
    frame::KeyTable table;
    WindowHandle dialog = 0;
};

// Tab, Enter and Esc in the key field are caught instead of moving the focus or ending the dialog;
// Shift alone shows nothing, and Shift+Tab afterwards is Tab with Shift.
TEST_F(KeyDialog, KeysInTheKeyFieldAreCaught) {
    struct Step {
        std::vector<uint32_t> held; // pressed before and let go after
        uint32_t vk;
        const char16_t* shown;
    };
    const Step steps[] = {
        {{}, ui::VK_TAB, u"Tab"},
        {{}, ui::VK_RETURN, u"Enter"},
        {{}, ui::VK_ESCAPE, u"Esc"},
        {{}, ui::VK_F1, u"F1"},
        {{ui::VK_CONTROL}, 'O', u"Ctrl+O"},
        {{ui::VK_CONTROL, ui::VK_SHIFT}, 'O', u"Ctrl+Shift+O"},
        {{}, 0xFF, u""}, // a key without a name shows nothing
    };
    std::vector<std::u16string> shown;
    bool openAfterKeys = false, focusKept = false;
    std::u16string afterShift, afterShiftTab;
    const bool ok = Run([&](WindowHandle d) {
        FocusKeyField();
        for (const Step& s : steps) {
            for (uint32_t h : s.held)
                Press(h, false);
            Press(s.vk);
            for (uint32_t h : s.held)
                Release(h);
            shown.push_back(Field());
        }
        openAfterKeys = ui::IsWindow(d);
        focusKept = ui::GetFocus() == ui::GetDlgItem(d, kKeyCaptureEdit);
        Press(ui::VK_SHIFT);
        afterShift = Field();
        Press(ui::VK_SHIFT, false);
        Press(ui::VK_TAB);
        Release(ui::VK_SHIFT);
        afterShiftTab = Field();
        SelectRow(2);
        FocusKeyField();
        Press(ui::VK_SHIFT, false);
        Press(ui::VK_TAB);
        Release(ui::VK_SHIFT);
        Click(kKeyRegister);
        Click(ui::IDOK);
    });
    EXPECT_TRUE(ok);
    ASSERT_EQ(shown.size(), std::size(steps));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], steps[i].shown) << i;
    EXPECT_TRUE(openAfterKeys);
    EXPECT_TRUE(focusKept);
    EXPECT_EQ(afterShift, shown.back()); // Shift alone shows nothing new
    EXPECT_EQ(afterShiftTab, u"Shift+Tab");
    EXPECT_EQ(rows[2].fVirt[0], 5);
    EXPECT_EQ(rows[2].key[0], ui::VK_TAB);
    // OK made the accelerators from the rows.
    ASSERT_EQ(table.accels.size(), 3u);
    EXPECT_EQ(table.accels[2].cmd, 40003);
    EXPECT_EQ(table.accels[2].fVirt, 5);
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
}

// The mouse and tilt buttons capture their codes with the modifiers held at the click.
TEST_F(KeyDialog, ButtonsCaptureMouseButtonsWithTheModifiersHeld) {
    struct Case {
        int32_t button;
        bool ctrl;
        const char16_t* shown;
        uint8_t fVirt;
        uint16_t key;
    };
    const Case cases[] = {
        {kKeyMouseLeft, true, u"Ctrl+leftButton", 9, 1},   {kKeyMouseMiddle, false, u"middleButton", 1, 4},
        {kKeyMouseRight, false, u"rightButton", 1, 2},     {kKeyTiltLeft, false, u"TiltWheelL", 1, 14},
        {kKeyTiltRight, true, u"Ctrl+TiltWheelR", 9, 15},
    };
    std::vector<std::u16string> shown;
    Run([&](WindowHandle) {
        SelectRow(2);
        for (const Case& c : cases) {
            FocusKeyField();
            if (c.ctrl) Press(ui::VK_CONTROL, false);
            Click(c.button);
            if (c.ctrl) Release(ui::VK_CONTROL);
            shown.push_back(Field());
            Click(kKeyRegister);
        }
        Click(ui::IDOK);
    });
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], cases[i].shown) << i;
    // The slots are ordered by modifier byte, then key code.
    const std::pair<uint8_t, uint16_t> expected[] = {{1, 2}, {1, 4}, {1, 14}, {9, 1}, {9, 15}};
    for (int k = 0; k < frame::kKeySlots; ++k) {
        EXPECT_EQ(rows[2].fVirt[k], expected[k].first) << k;
        EXPECT_EQ(rows[2].key[k], expected[k].second) << k;
    }
}

// A key another command holds is moved on OK and stays on Cancel; the question names that command.
TEST_F(KeyDialog, AKeyHeldElsewhereIsMovedOnlyWhenTheUserAgrees) {
    struct Case {
        int reply;
        bool moved;
    };
    for (const Case c : {Case{ui::IDOK, true}, Case{ui::IDCANCEL, false}}) {
        SetUp();
        Run([&](WindowHandle) {
            SelectRow(1);
            FocusKeyField();
            Press(ui::VK_CONTROL, false);
            Press('C');
            Release(ui::VK_CONTROL);
            platform::SetMessageBoxReply(c.reply);
            Click(kKeyRegister);
            platform::SetMessageBoxReply(0);
            Click(ui::IDOK);
        });
        const auto boxes = platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"このキーは「コピー」で既に登録されています。付け替えますか？");
        EXPECT_EQ(boxes[0].title, u"テスト");
        EXPECT_EQ(rows[0].key[0] == 'C', !c.moved) << c.reply;
        // The searched row keeps Ctrl+F first; Ctrl+C comes after it by key code.
        EXPECT_EQ(rows[1].key[0], c.moved ? 'C' : 'F');
        EXPECT_EQ(rows[1].key[1], c.moved ? 'F' : 0);
    }
}

// Five keys fill a command: a sixth is refused with the warning. F3, Shift+F3 and Ctrl+F3 in any
// order list as F3, Shift+F3, Ctrl+F3. "解除" removes the selected key.
TEST_F(KeyDialog, SlotsStayOrderedAndAreLimitedToFive) {
    std::vector<std::u16string> listed, afterRemove;
    std::u16string selectedText;
    Run([&](WindowHandle) {
        SelectRow(2);
        FocusKeyField();
        const std::vector<uint32_t> mods[] = {{ui::VK_CONTROL}, {}, {ui::VK_SHIFT}};
        for (const auto& held : mods) {
            for (uint32_t h : held)
                Press(h, false);
            Press(kF3);
            for (uint32_t h : held)
                Release(h);
            Click(kKeyRegister);
        }
        listed = AssignedKeys();
        ui::UserSelect(ui::GetDlgItem(dialog, kKeyAssignedList), 1);
        selectedText = Field();
        Click(kKeyRemove);
        afterRemove = AssignedKeys();
        for (uint32_t vk : {kF4, kF5, kF6, kF7}) {
            FocusKeyField();
            Press(vk);
            Click(kKeyRegister);
        }
        Click(ui::IDOK);
    });
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"F3", u"Shift+F3", u"Ctrl+F3"}));
    EXPECT_EQ(selectedText, u"Shift+F3");
    EXPECT_EQ(afterRemove, (std::vector<std::u16string>{u"F3", u"Ctrl+F3"}));
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"一つの機能に登録できるキーは5個までです。");
    const uint8_t virt[] = {1, 1, 1, 1, 9};
    const uint16_t keys[] = {kF3, kF4, kF5, kF6, kF3};
    for (int k = 0; k < frame::kKeySlots; ++k) {
        EXPECT_EQ(rows[2].fVirt[k], virt[k]) << k;
        EXPECT_EQ(rows[2].key[k], keys[k]) << k;
    }
}

// Cancel and closing put the rows back as the accelerators hold them; the accelerators stay.
TEST_F(KeyDialog, CancelAndCloseLeaveTheTableAsItWas) {
    for (const uint32_t how : {static_cast<uint32_t>(ui::IDCANCEL), ui::WM_CLOSE}) {
        SetUp();
        const std::vector<ui::Accel> before = table.accels;
        const ui::AccelHandle handle = table.handle;
        const bool ok = Run([&](WindowHandle d) {
            Click(kKeyRemove); // nothing selected: nothing happens
            ui::UserSelect(ui::GetDlgItem(d, kKeyAssignedList), 0);
            Click(kKeyRemove);
            SelectRow(2);
            FocusKeyField();
            Press('Z');
            Click(kKeyRegister);
            if (how == ui::WM_CLOSE)
                ui::SendMessage(d, ui::WM_CLOSE, 0, 0);
            else
                Click(ui::IDCANCEL);
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(rows[0].key[0], 'C');
        EXPECT_EQ(rows[2].key[0], 0);
        EXPECT_EQ(table.handle, handle);
        ASSERT_EQ(table.accels.size(), before.size());
        EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    }
}

// A hook that cannot be installed is reported with place 7001; the dialog works on without capture.
TEST_F(KeyDialog, AFailingHookIsReportedAndTheDialogWorksOn) {
    ui::FailNextHookForTest();
    std::u16string afterKey;
    const bool ok = Run([&](WindowHandle) {
        FocusKeyField();
        Press(kF9);
        afterKey = Field();
        SelectRow(2);
        Click(kKeyMouseLeft);
        Click(kKeyRegister);
        Click(ui::IDOK);
    });
    EXPECT_TRUE(ok);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, u"フックに失敗しました Place=7001 LastCode=8");
    EXPECT_EQ(boxes[0].title, u"テスト");
    EXPECT_EQ(afterKey.find(u"F9"), std::u16string::npos);
    EXPECT_EQ(rows[2].key[0], 1);
}

// The viewer's 107 rows and the search program's 23 run through the same dialog, each with its own
// buttons; OK turns each table's rows into that table's accelerators only.
TEST_F(KeyDialog, TheProgramsTablesRunThroughTheSameDialog) {
    ResetCommandKeyTable();
    BuildAcceleratorTable();
    grep::ResetGrepCommandTable();
    grep::BuildGrepAcceleratorTable();
    struct Case {
        frame::KeyTable* table;
        frame::KeyDialogSpec spec;
        intptr_t rows;
        bool tilt;
    };
    const Case cases[] = {{&ViewerKeyTable(), frame::ViewerKeyDialogSpec(), 107, true},
                          {&grep::GrepKeyTable(), frame::SearchProgramKeyDialogSpec(), 23, false}};
    for (const Case& c : cases) {
        intptr_t count = 0;
        bool tilt = false;
        std::u16string caption, first;
        ui::SetModalDriver([&](WindowHandle d) {
            dialog = d;
            caption = ui::GetWindowText(d);
            count = ui::SendDlgItemMessage(d, kKeyCommandList, ui::LB_GETCOUNT, 0, 0);
            tilt = ui::GetDlgItem(d, kKeyTiltLeft) != 0;
            first = AssignedKeys().empty() ? u"" : AssignedKeys()[0];
            SelectRow(0);
            FocusKeyField();
            Press(kF11);
            Click(kKeyRegister);
            Click(ui::IDOK);
        });
        EXPECT_TRUE(frame::ShowKeyBindingDialog(*c.table, c.spec, 0));
        EXPECT_EQ(caption, u"キー割り当て");
        EXPECT_EQ(count, c.rows);
        EXPECT_EQ(tilt, c.tilt);
        EXPECT_EQ(first, u"leftButton");
        const auto& a = c.table->accels;
        EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](const ui::Accel& x) { return x.key == kF11; }));
    }
    EXPECT_EQ(&CurrentAccelerators(), &ViewerKeyTable().accels);
    ResetCommandKeyTable();
    ClearCurrentAccelerators();
    grep::ResetGrepCommandTable();
    grep::BuildGrepAcceleratorTable();
}

} // namespace
} // namespace viewer
