// The parts of a combo box as subclassable windows, window properties and the beep, driven headless.
#include <gtest/gtest.h>

#include "platform/ui/beep.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"

using namespace platform::ui;

namespace {

// Checks that a combo box offers its edit field and its list as windows a program can subclass,
// and that window properties and the beep counter answer as set. The dialog procedure subclasses
// the combo as the dialog starts; the combo's colour messages then carry the handles of its parts,
// which are subclassed in turn. None of these procedures has a context argument, so they share one
// Spy through g_spy, which must point at a live Spy from before the dialog is created until it is
// destroyed.
constexpr int32_t kCombo = 100, kList = 101;

struct Spy {
    WindowHandle edit = 0, list = 0;
    WindowProc comboBefore = nullptr, editBefore = nullptr, listBefore = nullptr;
    std::vector<std::pair<WindowHandle, uintptr_t>> keys; // (part, key) the subclasses saw
    int closeUps = 0;
};
Spy* g_spy = nullptr;

// Serves both parts, telling them apart by handle to choose the saved procedure. Keys are noted
// before the list's Delete is swallowed, so the test sees that key arrive although the control
// does not act on it.
intptr_t PartProc(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    const bool list = h == g_spy->list;
    if (msg == WM_KEYDOWN) g_spy->keys.emplace_back(h, wParam);
    if (msg == WM_KEYDOWN && list && wParam == VK_DELETE) return 0; // swallowed
    return CallWindowProc(list ? g_spy->listBefore : g_spy->editBefore, h, msg, wParam, lParam);
}

intptr_t ComboSubclass(WindowHandle h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // lParam names the part asking for its colours. Each part is taken once: a second subclassing
    // would save PartProc itself as the earlier procedure, and PartProc would then call itself
    // without end.
    if (msg == WM_CTLCOLOREDIT && !g_spy->edit) {
        g_spy->edit = static_cast<WindowHandle>(lParam);
        g_spy->editBefore = reinterpret_cast<WindowProc>(
            SetWindowLongPtr(g_spy->edit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(PartProc)));
    } else if (msg == WM_CTLCOLORLISTBOX && !g_spy->list) {
        g_spy->list = static_cast<WindowHandle>(lParam);
        g_spy->listBefore = reinterpret_cast<WindowProc>(
            SetWindowLongPtr(g_spy->list, GWLP_WNDPROC, reinterpret_cast<intptr_t>(PartProc)));
    }
    return CallWindowProc(g_spy->comboBefore, h, msg, wParam, lParam);
}

intptr_t DialogProc(WindowHandle dlg, uint32_t msg, uintptr_t wParam, intptr_t) {
    if (msg == WM_INITDIALOG) {
        WindowHandle combo = GetDlgItem(dlg, kCombo);
        g_spy->comboBefore = reinterpret_cast<WindowProc>(
            SetWindowLongPtr(combo, GWLP_WNDPROC, reinterpret_cast<intptr_t>(ComboSubclass)));
        return 1;
    }
    if (msg == WM_COMMAND && LoWord(wParam) == kCombo && HiWord(wParam) == CBN_CLOSEUP) ++g_spy->closeUps;
    return 0;
}

DialogTemplate Template() {
    DialogTemplate t;
    t.caption = u"parts";
    t.cx = 200;
    t.cy = 80;
    t.controls = {ComboBox(kCombo, 10, 10, 120, 60, CBS_DROPDOWN),
                  ComboBox(kList, 10, 30, 120, 60, CBS_DROPDOWNLIST)};
    return t;
}

TEST(UiComboParts, TheSubclassLearnsBothPartsAndKeysReachTheRightOne) {
    Spy spy;
    // Set before the dialog is created, because its WM_INITDIALOG already writes comboBefore
    // through this pointer.
    g_spy = &spy;
    WindowHandle dlg = CreateDialogIndirectParam(Template(), 0, DialogProc, 0);
    ASSERT_NE(dlg, 0u);
    WindowHandle combo = GetDlgItem(dlg, kCombo);
    // The edit field asked for its colours once the dialog was initialised; the list asks when it drops.
    ASSERT_NE(spy.edit, 0u);
    EXPECT_EQ(GetClassName(spy.edit), kComboEditClass);
    EXPECT_EQ(GetParent(spy.edit), combo);
    EXPECT_EQ(spy.list, 0u);
    for (const char16_t* t : {u"alpha", u"beta"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(t));

    // Closed: Delete reaches the edit field, which deletes the character after the caret.
    SetWindowText(combo, u"abc");
    // An empty selection at 1 puts the caret between a and b, so Delete takes b and leaves "ac".
    SendMessage(spy.edit, EM_SETSEL, 1, 1);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    ASSERT_TRUE(UserComboKey(combo, VK_DELETE));
    EXPECT_EQ(GetWindowText(combo), u"ac");
    ASSERT_EQ(spy.keys.size(), 1u);
    EXPECT_EQ(spy.keys[0].first, spy.edit);

    // Dropped down: the list part asks for its colours and Delete reaches it.
    ASSERT_TRUE(UserDropDown(combo, true));
    ASSERT_NE(spy.list, 0u);
    EXPECT_EQ(GetClassName(spy.list), kComboListClass);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
    ASSERT_TRUE(UserComboKey(combo, VK_DELETE));
    ASSERT_EQ(spy.keys.size(), 2u);
    EXPECT_EQ(spy.keys[1].first, spy.list);
    // PartProc swallowed this Delete and the edit field saw none, so the text is unchanged.
    EXPECT_EQ(GetWindowText(combo), u"ac");
    SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(spy.closeUps, 1);

    // A drop-down list box has a list part only.
    EXPECT_EQ(GetChildren(GetDlgItem(dlg, kList)).size(), 1u);
    DestroyWindow(dlg);
    EXPECT_FALSE(IsWindow(spy.edit));
    // Cleared only after DestroyWindow, whose messages may still pass through the subclasses.
    g_spy = nullptr;
}

TEST(UiComboParts, PropertiesAndTheBeep) {
    WindowHandle dlg = CreateDialogIndirectParam(
        Template(), 0, [](WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }, 0);
    ASSERT_NE(dlg, 0u);
    EXPECT_EQ(GetProp(dlg, u"RektaTest"), 0);
    EXPECT_TRUE(SetProp(dlg, u"RektaTest", 42));
    EXPECT_TRUE(SetProp(dlg, u"RektaOther", 7));
    // Setting a name again replaces its value; RemoveProp then hands back 43 and leaves the other
    // name's 7 alone.
    EXPECT_TRUE(SetProp(dlg, u"RektaTest", 43));
    EXPECT_EQ(GetProp(dlg, u"RektaTest"), 43);
    EXPECT_EQ(RemoveProp(dlg, u"RektaTest"), 43);
    EXPECT_EQ(GetProp(dlg, u"RektaTest"), 0);
    EXPECT_EQ(GetProp(dlg, u"RektaOther"), 7);
    DestroyWindow(dlg);
    EXPECT_FALSE(SetProp(dlg, u"RektaTest", 1));

    // Only the difference is tested, so beeps counted earlier do not matter.
    const int before = BeepCount();
    EXPECT_TRUE(MessageBeep(kSimpleBeep));
    EXPECT_EQ(BeepCount(), before + 1);
}

} // namespace
