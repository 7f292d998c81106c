// Dialogs from templates driven headless, and the controls' messages and notifications.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/headless.h"
#include "platform/ui/resource.h"
#include "support/ui_sample_dialog.h"
#include "support/ui_test_support.h"

using namespace platform::ui;
using namespace ui_test;

namespace {

// Builds dialogs from a template and single controls under a parent window, acts on them as a user
// or a program would, and checks both the state left behind and the notifications sent. In the
// dialog tests the address of a Settings travels as the creation parameter into SampleProc, which
// keeps it in the window's user data, fills the controls from it and writes the results back on
// OK. A modal test installs a driver that acts while DialogBoxParam is still running. The control
// tests use a parent whose procedure records into the fixture's Notes through a global pointer, so
// that pointer must be set before messages arrive.
struct Settings {
    bool vertical = false;
    int side = 0;
    int width = 0;
    int unit = 0;
    std::u16string listChoice;
    int strength = 0;
    std::vector<std::pair<int32_t, uint32_t>> commands; // (id, code)
};

// Returns 1 for what it has handled and 0 to leave the rest to the dialog's own rules. The pointer
// read from user data is 0 until WM_INITDIALOG stores it, and the default branch does not touch
// it.
intptr_t SampleProc(WindowHandle dlg, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* s = reinterpret_cast<Settings*>(GetWindowLongPtr(dlg, GWLP_USERDATA));
    switch (msg) {
    case WM_INITDIALOG: {
        // Stored before any control is touched: setting the spin below changes its edit, whose
        // EN_CHANGE comes back into this procedure as WM_COMMAND and needs the pointer already in
        // place.
        SetWindowLongPtr(dlg, GWLP_USERDATA, lParam);
        s = reinterpret_cast<Settings*>(lParam);
        CheckDlgButton(dlg, kCheck, s->vertical ? BST_CHECKED : BST_UNCHECKED);
        CheckRadioButton(dlg, kRadioA, kRadioB, s->side == 0 ? kRadioA : kRadioB);
        // The range goes in before the position, so the position is judged against 0 to 999. With
        // the lower bound first, the up arrow raises the value, unlike the default range in the
        // UpDown test below.
        SendDlgItemMessage(dlg, kSpin, UDM_SETRANGE32, 0, 999);
        SendDlgItemMessage(dlg, kSpin, UDM_SETPOS32, 0, s->width);
        for (const char16_t* u : {u"センチメートル", u"インチ", u"文字数"})
            SendDlgItemMessage(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(u));
        // The selection must follow the strings, because the index has to name an item that
        // exists: unit 1 is the second string, u"インチ".
        SendDlgItemMessage(dlg, kCombo, CB_SETCURSEL, static_cast<uintptr_t>(s->unit), 0);
        for (const char16_t* u : {u"一", u"二", u"三"})
            SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(u));
        // MakeLParam packs the minimum into the low word and the maximum into the high word, so
        // the track runs from 0 to 10.
        SendDlgItemMessage(dlg, kTrack, TBM_SETRANGE, 0, MakeLParam(0, 10));
        return 1;
    }
    case WM_COMMAND:
        // Recorded before the command is acted on, so OK and Cancel appear in the list as well as
        // control notifications, including those raised while WM_INITDIALOG fills the controls.
        s->commands.push_back({static_cast<int32_t>(LoWord(wParam)), HiWord(wParam)});
        if (LoWord(wParam) == IDOK) {
            // The results are read while the controls still exist, before EndDialog. Cancel skips
            // this block and so leaves the fields of Settings other than commands as they were.
            s->vertical = IsDlgButtonChecked(dlg, kCheck) == BST_CHECKED;
            s->side = IsDlgButtonChecked(dlg, kRadioB) == BST_CHECKED ? 1 : 0;
            bool ok = false;
            s->width = static_cast<int>(GetDlgItemInt(dlg, kEdit, &ok, false));
            s->unit = static_cast<int>(SendDlgItemMessage(dlg, kCombo, CB_GETCURSEL, 0, 0));
            // This is -1 when no row is selected, as when Enter confirms the dialog in the
            // keyboard tests.
            intptr_t sel = SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
            // Zeroed so that listChoice becomes an empty string if no text is copied in. The
            // list's items are one character long, well within 16.
            char16_t buf[16] = {};
            SendDlgItemMessage(dlg, kList, LB_GETTEXT, static_cast<uintptr_t>(sel),
                               reinterpret_cast<intptr_t>(buf));
            s->listChoice = buf;
            s->strength = static_cast<int>(SendDlgItemMessage(dlg, kTrack, TBM_GETPOS, 0, 0));
            // The second argument becomes the return value of DialogBoxParam. The modeless tests
            // reach this call too, and there the window stays until the test destroys it.
            EndDialog(dlg, IDOK);
            return 1;
        }
        if (LoWord(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

class UiDialog : public ::testing::Test {
protected:
    // Makes the sample template known under kDialogId, which the tests need before they create a
    // dialog by that number.
    void SetUp() override { AddDialogTemplate(SampleTemplate()); }
    // The driver outlives a test unless it is taken away, and the lambdas installed here capture
    // locals of the test by reference.
    void TearDown() override { SetModalDriver(nullptr); }
};

TEST_F(UiDialog, ModalDialogSetByMessagesAndConfirmedWithOk) {
    Settings s;
    s.width = 12;
    s.unit = 1;
    WindowHandle seen = 0;
    // The lambda is stored here and runs later, inside DialogBoxParam, after WM_INITDIALOG has
    // filled the controls; the first checks therefore see the values from Settings.
    SetModalDriver([&](WindowHandle dlg) {
        seen = dlg;
        EXPECT_EQ(GetWindowText(dlg), u"テスト設定");
        EXPECT_EQ(GetDlgItemText(dlg, kEdit), u"12"); // the spin wrote its buddy
        EXPECT_EQ(GetDlgItemText(dlg, kCombo), u"インチ");
        UserClick(GetDlgItem(dlg, kCheck));
        UserClick(GetDlgItem(dlg, kRadioB));
        // One step up with the range 0 to 999 takes the width from 12 to 13, and the edit's text
        // with it, which is where SampleProc reads the width.
        UserSpin(GetDlgItem(dlg, kSpin), true);
        UserSelect(GetDlgItem(dlg, kCombo), 2);
        UserSelect(GetDlgItem(dlg, kList), 1);
        UserTrack(GetDlgItem(dlg, kTrack), 7);
        // Must come last: this click makes SampleProc read the controls back and end the dialog.
        UserClick(GetDlgItem(dlg, IDOK));
    });
    EXPECT_EQ(DialogBoxParam(kDialogId, 0, SampleProc, reinterpret_cast<intptr_t>(&s)), IDOK);
    // The handle was kept by the driver so that the test can tell the window is gone once the
    // modal call has returned.
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(s.vertical);
    EXPECT_EQ(s.side, 1);
    EXPECT_EQ(s.width, 13);
    EXPECT_EQ(s.unit, 2);
    EXPECT_EQ(s.listChoice, u"二");
    EXPECT_EQ(s.strength, 7);
    // The user's actions reached the dialog procedure as the notifications the controls send.
    auto has = [&](int32_t id, uint32_t code) {
        // Searches the whole record, so neither the order nor the number of notifications matters.
        // The pair is (id, code), as SampleProc stores it.
        return std::find(s.commands.begin(), s.commands.end(), std::make_pair(id, code)) != s.commands.end();
    };
    EXPECT_TRUE(has(kCheck, BN_CLICKED));
    EXPECT_TRUE(has(kEdit, EN_CHANGE));
    EXPECT_TRUE(has(kCombo, CBN_SELCHANGE));
    EXPECT_TRUE(has(kList, LBN_SELCHANGE));
}

TEST_F(UiDialog, ControlsStandAtTheirTemplatePositions) {
    Settings s;
    WindowHandle dlg = CreateDialogParam(kDialogId, 0, SampleProc, reinterpret_cast<intptr_t>(&s));
    ASSERT_NE(dlg, 0u);
    // The base units are the pixel size that template coordinates are scaled by: four horizontal
    // units make one base width and eight vertical units one base height.
    Size base = DialogBaseUnits(SampleTemplate());
    EXPECT_EQ(base.cx, 7); // 10 points
    EXPECT_EQ(base.cy, 15);
    // The place of the OK button in template units. Scaled by 7/4 and 15/8, its left edge 100
    // becomes 175 pixels and its top 120 becomes 225.
    Rect r{100, 120, 150, 134};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    Rect ok;
    GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
    Point origin{0, 0};
    // GetWindowRect answers in screen coordinates, while the mapped rectangle is relative to the
    // client area. Subtracting the client origin keeps the dialog's frame, title and screen
    // position out of the comparison.
    ClientToScreen(dlg, &origin);
    EXPECT_EQ(ok.left - origin.x, r.left);
    EXPECT_EQ(ok.top - origin.y, r.top);
    EXPECT_EQ(ok.Width(), r.Width());
    EXPECT_FALSE(IsWindowVisible(dlg)); // the template is not WS_VISIBLE
    DestroyWindow(dlg);
}

// A centred dialog centres on its owner, or on the rectangle given for that owner while CentreDialogsOver
// lives (other owners' dialogs are not moved by it).
TEST_F(UiDialog, CentredDialogCentresOnItsOwnerOrTheRectangleGivenForIt) {
    DialogTemplate t = SampleTemplate();
    // Changes this copy alone; the dialog is then created directly from it, so the template
    // registered by SetUp stays without the style.
    t.style |= DS_CENTER;
    const WindowHandle owner = CreateWindowEx(0, ui_test::RecorderClass(), u"o", WS_OVERLAPPEDWINDOW, 0, 0,
                                              1000, 800, 0, 0, nullptr);
    const WindowHandle other = CreateWindowEx(0, ui_test::RecorderClass(), u"p", WS_OVERLAPPEDWINDOW, 200,
                                              100, 600, 400, 0, 0, nullptr);
    // Creates a dialog for the given owner, takes the middle of its window rectangle and destroys
    // it before the local Settings it points to goes out of scope.
    auto centre = [&](WindowHandle o) {
        Settings s;
        const WindowHandle dlg = CreateDialogIndirectParam(t, o, SampleProc, reinterpret_cast<intptr_t>(&s));
        Rect r{};
        GetWindowRect(dlg, &r);
        DestroyWindow(dlg);
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    // A dialog with an odd width or height has no exact middle pixel and the halving drops a
    // fraction, so one pixel either way is accepted.
    auto near = [](Point a, Point b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
    // The owner covers 1000 by 800 from the origin, so its middle is (500, 400).
    EXPECT_TRUE(near(centre(owner), Point{500, 400}));
    {
        // The middle of this rectangle is (400, 300), away from the owner's own (500, 400), so the
        // two cases cannot be confused. The override ends with the enclosing braces.
        const CentreDialogsOver over(owner, Rect{0, 0, 800, 600});
        EXPECT_TRUE(near(centre(owner), Point{400, 300}));
        // The other owner starts at (200, 100) and measures 600 by 400, giving 200 + 300 and 100 +
        // 200.
        EXPECT_TRUE(near(centre(other), Point{500, 300}));
    }
    EXPECT_TRUE(near(centre(owner), Point{500, 400}));
    DestroyWindow(other);
    DestroyWindow(owner);
}

TEST_F(UiDialog, KeyboardAndCloseGoThroughTheDialogRules) {
    Settings s;
    WindowHandle dlg = CreateDialogParam(kDialogId, 0, SampleProc, reinterpret_cast<intptr_t>(&s));
    // The key is addressed to the edit, not to a button, so the dialog has to look up its default
    // button to answer it.
    Message enter{GetDlgItem(dlg, kEdit), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessage(dlg, &enter));
    ASSERT_FALSE(s.commands.empty());
    EXPECT_EQ(s.commands.back().first, IDOK); // the default button
    Message escape{dlg, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // SampleProc has already called EndDialog for the Enter above, yet this modeless dialog is
    // still a window and still takes keys.
    IsDialogMessage(dlg, &escape);
    EXPECT_EQ(s.commands.back().first, IDCANCEL);
    SendMessage(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(s.commands.back().first, IDCANCEL);
    EXPECT_TRUE(IsWindow(dlg)); // closing a dialog never destroys it by itself
    // Window 0 is neither the dialog nor one of its controls, so the message is not the dialog's
    // to handle and the caller would have to dispatch it.
    Message other{0, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessage(dlg, &other));
    DestroyWindow(dlg);
}

// Enter from a field presses the button drawn as the default, however it became the default: restyled
// by BM_SETSTYLE as a dialog moves its default by hand, or by DM_SETDEFID.
TEST_F(UiDialog, EnterPressesTheButtonDrawnAsTheDefault) {
    Settings s;
    WindowHandle dlg = CreateDialogParam(kDialogId, 0, SampleProc, reinterpret_cast<intptr_t>(&s));
    const WindowHandle ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
    // Clears the record first, so the id returned comes from this key press and not from an
    // earlier one. 0 means that no command arrived.
    auto enter = [&] {
        s.commands.clear();
        Message m{GetDlgItem(dlg, kEdit), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        IsDialogMessage(dlg, &m);
        return s.commands.empty() ? 0 : s.commands.back().first;
    };
    auto drawnDefault = [](WindowHandle b) {
        // The button type occupies just the low bits of the style, so the mask drops the others
        // before the comparison.
        return (GetWindowLongPtr(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    // Two separate messages move the default by hand, one taking it from OK and one giving it to
    // Cancel; the 1 in lParam asks for a redraw.
    SendMessage(ok, BM_SETSTYLE, BS_PUSHBUTTON, 1);
    SendMessage(cancel, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
    EXPECT_EQ(enter(), IDCANCEL);
    // DM_GETDEFID carries the id in its low word and a flag in its high word, hence LoWord. When
    // there is no default the whole result is 0, as checked further down.
    EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(dlg, DM_GETDEFID, 0, 0))), IDCANCEL);
    // A single message has to restyle both buttons, giving the default look to OK and taking it
    // from Cancel.
    SendMessage(dlg, DM_SETDEFID, IDOK, 0);
    EXPECT_TRUE(drawnDefault(ok));
    EXPECT_FALSE(drawnDefault(cancel));
    EXPECT_EQ(enter(), IDOK);
    // The default taken away and none given: Enter is OK's, as with no default button at all.
    SendMessage(cancel, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
    // Cancel has just taken the default over from OK, so taking it away again must not silently
    // hand it back: DM_GETDEFID reports 0.
    SendMessage(cancel, BM_SETSTYLE, BS_PUSHBUTTON, 1);
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), 0);
    EXPECT_EQ(enter(), IDOK);
    // A focused push button is pressed itself.
    s.commands.clear();
    // Addressed to Cancel itself, while OK is the button that Enter in the edit has just pressed,
    // so an answer of IDCANCEL shows that the focused button wins.
    Message onCancel{cancel, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    IsDialogMessage(dlg, &onCancel);
    ASSERT_FALSE(s.commands.empty());
    EXPECT_EQ(s.commands.back().first, IDCANCEL);
    DestroyWindow(dlg);
}

// A label's key goes to the first control after it that can take the keyboard: labels and group boxes
// are passed over, and so are a disabled and a hidden control; a label last of all has none.
TEST_F(UiDialog, ALabelsKeyNamesTheFirstControlAfterItThatCanTakeTheKeyboard) {
    DialogTemplate t;
    // A number of its own, so that the sample template registered by SetUp is not replaced.
    t.id = kDialogId + 50;
    t.cx = 200;
    t.cy = 120;
    t.controls = {
        Label(201, u"名前(&N):", 4, 4, 40, 8),
        EditBox(202, 50, 4, 60, 12),
        Label(203, u"種類(&T):", 4, 20, 40, 8),
        Label(204, u"（任意）", 50, 20, 30, 8),
        ComboBox(205, 90, 20, 60, 60, CBS_DROPDOWN),
        Label(206, u"幅(&W):", 4, 36, 40, 8),
        EditBox(207, 50, 36, 30, 12),
        EditBox(208, 90, 36, 30, 12),
        EditBox(209, 130, 36, 30, 12),
        Label(210, u"組(&G):", 4, 52, 40, 8),
        GroupBox(211, u"向き", 50, 52, 100, 30),
        CheckBox(212, u"縦(&V)", 54, 62, 40, 10),
        Label(213, u"終(&E):", 4, 100, 40, 8),
    };
    AddDialogTemplate(t);
    WindowHandle dlg = CreateDialogParam(
        t.id, 0, [](WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }, 0);
    ASSERT_NE(dlg, 0u);
    // Together with hiding 208 on the next line, this makes label 206 pass over two edits, each
    // for a different reason, and reach 209.
    EnableWindow(GetDlgItem(dlg, 207), false);
    ShowWindow(GetDlgItem(dlg, 208), SW_HIDE);
    // Label 203 passes over label 204 to the combo 205, and 210 passes over the group box 211 to
    // the check box 212. A target of 0 means that the label has none, as for 213 at the end of the
    // list.
    const struct {
        int32_t label, target;
    } cases[] = {{201, 202}, {203, 205}, {204, 205}, {206, 209}, {210, 212}, {213, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MnemonicTarget(GetDlgItem(dlg, c.label)), c.target ? GetDlgItem(dlg, c.target) : 0)
            << c.label;
    DestroyWindow(dlg);
}

TEST_F(UiDialog, UnansweredModalDialogIsCancelledAndUnknownTemplateFails) {
    Settings s;
    // No driver is installed here, so nobody answers the dialog; the call has to return IDCANCEL
    // by itself instead of waiting for input.
    EXPECT_EQ(DialogBoxParam(kDialogId, 0, SampleProc, reinterpret_cast<intptr_t>(&s)), IDCANCEL);
    // -1 sets a dialog that could not be created apart from one that was cancelled. SampleProc
    // would read through the 0 parameter in WM_INITDIALOG, so this call relies on no dialog being
    // made.
    EXPECT_EQ(DialogBoxParam(9999, 0, SampleProc, 0), -1);
}

TEST_F(UiDialog, ModalDialogDisablesItsOwnerMeanwhile) {
    WindowHandle owner =
        CreateWindowEx(0, ui_test::RecorderClass(), u"o", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, nullptr);
    // Starts as true so that the check below fails if the driver does not run at all.
    bool ownerEnabledMeanwhile = true;
    SetModalDriver([&](WindowHandle dlg) {
        ownerEnabledMeanwhile = IsWindowEnabled(owner);
        EXPECT_EQ(GetParent(dlg), owner);
        UserClick(GetDlgItem(dlg, IDCANCEL));
    });
    Settings s;
    EXPECT_EQ(DialogBoxParam(kDialogId, owner, SampleProc, reinterpret_cast<intptr_t>(&s)), IDCANCEL);
    EXPECT_FALSE(ownerEnabledMeanwhile);
    // The owner has to be enabled again by the time the modal call returns, or it would take no
    // more input.
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

// A parent that records notifications for the control tests below.
struct Notes {
    std::vector<std::pair<uint32_t, int32_t>> got; // (WM_COMMAND code or WM_NOTIFY code, id)
    // Whole structures are copied, because the one behind lParam belongs to the sender and need
    // not outlive the message.
    std::vector<NmUpDown> spins;
    std::vector<NmListView> items;
    // The answer NotesProc gives to UDN_DELTAPOS: 0 lets the step happen, any other value stops
    // it.
    intptr_t refuseSpin = 0;
};
// The window procedure is a plain function with no access to the fixture, so it reaches the
// current test's Notes through this pointer.
Notes* gNotes = nullptr;

// Records first and answers afterwards. Just UDN_DELTAPOS and LVN_ENDLABELEDIT are answered here;
// everything else goes on to DefWindowProc after being recorded.
intptr_t NotesProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The pair is (code, id), the reverse of the order in Settings::commands.
    if (msg == WM_COMMAND) gNotes->got.push_back({HiWord(wParam), static_cast<int32_t>(LoWord(wParam))});
    if (msg == WM_NOTIFY) {
        auto* h = reinterpret_cast<NotifyHeader*>(lParam);
        // Command codes and notification codes share one list of unsigned values, so the tests
        // cast the codes they expect in the same way.
        gNotes->got.push_back({static_cast<uint32_t>(h->code), static_cast<int32_t>(h->idFrom)});
        if (h->code == UDN_DELTAPOS) {
            gNotes->spins.push_back(*reinterpret_cast<NmUpDown*>(lParam));
            return gNotes->refuseSpin;
        }
        if (h->code == LVN_ITEMCHANGED || h->code == NM_DBLCLK || h->code == LVN_COLUMNCLICK)
            gNotes->items.push_back(*reinterpret_cast<NmListView*>(lParam));
        if (h->code == LVN_GETDISPINFO) {
            auto* d = reinterpret_cast<NmListViewDispInfo*>(lParam);
            // Static because the list view reads the text through the pointer after this procedure
            // has returned. Each request overwrites the text of the one before.
            static std::u16string text;
            std::string s = std::to_string(d->item.item) + ":" + std::to_string(d->item.subItem);
            // Digits and a colon are ASCII, so widening each char gives correct UTF-16: item 4321
            // and subitem 2 become u"4321:2".
            text.assign(s.begin(), s.end());
            d->item.text = text.c_str();
        }
        // A nonzero answer accepts the edited label, which the label edit in the report list test
        // depends on.
        if (h->code == LVN_ENDLABELEDIT) return 1;
    }
    return DefWindowProc(w, msg, wParam, lParam);
}

class UiControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is created, because NotesProc reads through this pointer as soon
        // as a command or notification arrives.
        gNotes = &notes;
        WindowClass c;
        c.name = u"NOTES";
        c.proc = NotesProc;
        RegisterClass(c);
        parent = CreateWindowEx(0, u"NOTES", u"", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, 0, 0, nullptr);
    }
    // Destroying the parent takes the controls made by Make with it, while the notes member they
    // report to still exists.
    void TearDown() override { DestroyWindow(parent); }
    // The id is what the parent sees in its notifications, so tests that check the sender pass
    // their own and the others share 50.
    WindowHandle Make(const char16_t* cls, uint32_t style, int32_t id = 50) {
        return CreateWindowEx(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, parent, id,
                              nullptr);
    }
    Notes notes;
    WindowHandle parent = 0;
};

TEST_F(UiControls, UpDownDefaultRangeReportsUpAsNegativeAndParentMayRefuse) {
    WindowHandle edit = Make(kEditClass, 0, 40);
    WindowHandle spin = Make(kUpDownClass, UDS_SETBUDDYINT, 41);
    // The buddy is attached before the position is set, so the spin has an edit to write its
    // number into.
    SendMessage(spin, UDM_SETBUDDY, static_cast<uintptr_t>(edit), 0);
    SendMessage(spin, UDM_SETPOS32, 0, 50);
    // No range was set, and the default has its upper bound 0 below its lower bound 100. Up
    // therefore moves towards 0: delta is -1 and 50 becomes 49.
    UserSpin(spin, true);
    ASSERT_EQ(notes.spins.size(), 1u);
    EXPECT_EQ(notes.spins[0].delta, -1);
    // The notification comes before the change and carries the old position, which is what gives
    // the parent the chance to refuse.
    EXPECT_EQ(notes.spins[0].pos, 50);
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 49);
    EXPECT_EQ(GetWindowText(edit), u"49");
    notes.refuseSpin = 1;
    UserSpin(spin, false);
    EXPECT_EQ(notes.spins.back().delta, 1);
    // The step was offered with a delta of 1, but the nonzero answer kept the position at 49.
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 49);
}

TEST_F(UiControls, ProgressClampsToItsRangeAndReturnsThePreviousPosition) {
    WindowHandle bar = Make(kProgressClass, 0);
    SendMessage(bar, PBM_SETRANGE, 0, MakeLParam(0, 100));
    EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 40, 0), 0);
    // Returns 40, the position before this message, while 250 is cut to the upper bound 100.
    EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 250, 0), 40);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 100);
    // The position has to be read as a signed number: -5 then clamps to 0, whereas taken as a huge
    // unsigned value it would stop at 100.
    SendMessage(bar, PBM_SETPOS, static_cast<uintptr_t>(-5), 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 0);
}

TEST_F(UiControls, ComboAndListBoxItemOperations) {
    // Holds the matching messages of the two controls side by side, so one body checks that both
    // behave alike. The initialisers below must keep the order of these fields.
    struct Case {
        const char16_t* cls;
        uint32_t style, add, find, findExact, getCur, setCur, del, count, getData, setData, insert;
    };
    const Case cases[] = {
        {kComboBoxClass, CBS_DROPDOWNLIST, CB_ADDSTRING, CB_FINDSTRING, CB_FINDSTRINGEXACT, CB_GETCURSEL,
         CB_SETCURSEL, CB_DELETESTRING, CB_GETCOUNT, CB_GETITEMDATA, CB_SETITEMDATA, CB_INSERTSTRING},
        {kListBoxClass, LBS_NOTIFY, LB_ADDSTRING, LB_FINDSTRING, LB_FINDSTRINGEXACT, LB_GETCURSEL,
         LB_SETCURSEL, LB_DELETESTRING, LB_GETCOUNT, LB_GETITEMDATA, LB_SETITEMDATA, LB_INSERTSTRING},
    };
    for (const Case& c : cases) {
        WindowHandle h = Make(c.cls, c.style);
        // Neither style sorts, so the items keep this order: Alpha is 0, beta is 1 and Alphabet is
        // 2.
        for (const char16_t* t : {u"Alpha", u"beta", u"Alphabet"})
            SendMessage(h, c.add, 0, reinterpret_cast<intptr_t>(t));
        EXPECT_EQ(SendMessage(h, c.count, 0, 0), 3);
        EXPECT_EQ(SendMessage(h, c.getCur, 0, 0), -1);
        // A start of -1 searches from the first item. The match ignores case but needs the whole
        // text, so Alpha at index 0 does not count.
        EXPECT_EQ(
            SendMessage(h, c.findExact, static_cast<uintptr_t>(-1), reinterpret_cast<intptr_t>(u"alphabet")),
            2);
        EXPECT_EQ(SendMessage(h, c.find, 0, reinterpret_cast<intptr_t>(u"alp")), 2); // searches after index 0
        EXPECT_EQ(
            SendMessage(h, c.findExact, static_cast<uintptr_t>(-1), reinterpret_cast<intptr_t>(u"gamma")),
            -1);
        // Item data is a number kept beside the text, here for beta, and setting it must not touch
        // the selection or the strings.
        SendMessage(h, c.setData, 1, 99);
        EXPECT_EQ(SendMessage(h, c.getData, 1, 0), 99);
        EXPECT_EQ(SendMessage(h, c.setCur, 2, 0), 2);
        // Alphabet was selected at 2; with Alpha gone it stands at 1.
        SendMessage(h, c.del, 0, 0);
        EXPECT_EQ(SendMessage(h, c.getCur, 0, 0), 1); // the selection follows its item
        // An item inserted at the selection's place or before it pushes the selection down with its item;
        // one after it leaves the selection where it is.
        EXPECT_EQ(SendMessage(h, c.insert, 1, reinterpret_cast<intptr_t>(u"gamma")), 1);
        EXPECT_EQ(SendMessage(h, c.getCur, 0, 0), 2);
        EXPECT_EQ(SendMessage(h, c.insert, 0, reinterpret_cast<intptr_t>(u"delta")), 0);
        EXPECT_EQ(SendMessage(h, c.getCur, 0, 0), 3);
        // Four items precede this one, so index 4 appends it behind the selected Alphabet at 3.
        EXPECT_EQ(SendMessage(h, c.insert, 4, reinterpret_cast<intptr_t>(u"omega")), 4);
        EXPECT_EQ(SendMessage(h, c.getCur, 0, 0), 3);
        // The list holds five items by now, so index 7 is out of range and the call reports -1.
        EXPECT_EQ(SendMessage(h, c.setCur, 7, 0), -1);
        EXPECT_TRUE(notes.got.empty()); // set by message: no notification
    }
}

TEST_F(UiControls, EditTextNotifiesAndHonoursItsLimit) {
    WindowHandle edit = Make(kEditClass, 0, 60);
    SetWindowText(edit, u"12.5");
    // Setting the text by program notifies as well, and exactly once, unlike the selection
    // messages of the combo and list box.
    ASSERT_EQ(notes.got.size(), 1u);
    EXPECT_EQ(notes.got[0], std::make_pair(EN_CHANGE, 60));
    SendMessage(edit, EM_LIMITTEXT, 3, 0);
    // The text already there, u"12.5", is longer than the new limit. The result u"123" shows that
    // typing replaces it and that the limit cuts the new text after three characters.
    UserType(edit, u"123456");
    EXPECT_EQ(GetWindowText(edit), u"123");
    // From 0 to -1 selects the whole text, which EM_GETSEL then reports as 0 to 3.
    SendMessage(edit, EM_SETSEL, 0, -1);
    // Both start at 9, a value the edit cannot report here, so the checks prove that they were
    // written.
    uint32_t a = 9, b = 9;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<uintptr_t>(&a), reinterpret_cast<intptr_t>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 3u);
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<intptr_t>(u"x"));
    EXPECT_EQ(GetWindowText(edit), u"x");
}

TEST_F(UiControls, RadioGroupsEndAtTheNextGroupStart) {
    WindowHandle a = Make(kButtonClass, BS_AUTORADIOBUTTON | WS_GROUP, 1);
    // Has no WS_GROUP, so it belongs to the group that the first button starts; the third button
    // starts another.
    WindowHandle b = Make(kButtonClass, BS_AUTORADIOBUTTON, 2);
    WindowHandle c = Make(kButtonClass, BS_AUTORADIOBUTTON | WS_GROUP, 3);
    UserClick(a);
    UserClick(c);
    // Clicked last, so that it has a checked button in each group to act on: it must clear the
    // first and leave the third alone.
    UserClick(b);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EnableWindow(b, false);
    // Drops the notifications of the earlier clicks, so an empty list means that the disabled
    // button sent nothing.
    notes.got.clear();
    UserClick(b);
    EXPECT_TRUE(notes.got.empty());
}

TEST_F(UiControls, ReportListViewWithChecksSortAndNotifications) {
    WindowHandle lv = Make(kListViewClass, LVS_REPORT | LVS_EDITLABELS, 70);
    ListViewColumn col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.text = u"タイトル";
    col.width = 120;
    SendMessage(lv, LVM_INSERTCOLUMN, 0, reinterpret_cast<intptr_t>(&col));
    col.text = u"回数";
    SendMessage(lv, LVM_INSERTCOLUMN, 1, reinterpret_cast<intptr_t>(&col));
    const char16_t* titles[] = {u"b", u"c", u"a"};
    const char16_t* counts[] = {u"1,000", u"999", u"5"};
    for (int i = 0; i < 3; ++i) {
        ListViewItem it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.item = i;
        it.text = titles[i];
        it.param = 100 + i;
        ASSERT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&it)), i);
        // A further column holds just a text; the param set at insertion belongs to the row as a
        // whole, so its flag is dropped here.
        it.mask = LVIF_TEXT;
        it.subItem = 1;
        it.text = counts[i];
        SendMessage(lv, LVM_SETITEM, 0, reinterpret_cast<intptr_t>(&it));
    }
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // State image 1 is the empty box and 2 the ticked one. The rows existed before the check box
    // style was set, so they must have been given the empty box by it.
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), IndexToStateImageMask(1));
    UserListViewCheck(lv, 1, true);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), IndexToStateImageMask(2));
    ASSERT_FALSE(notes.items.empty());
    EXPECT_EQ(notes.items.back().item, 1);
    // Params were given as 100 + i, so 101 identifies the row titled u"c" wherever sorting puts
    // it.
    EXPECT_EQ(notes.items.back().param, 101);

    // Sorting by index reads cells through the list while it sorts, as the callbacks do.
    static WindowHandle sortList;
    // The comparison is passed as a plain function pointer and so cannot capture the list; it
    // finds it through this static variable.
    sortList = lv;
    // With LVM_SORTITEMSEX, a and b are row indexes and not params, so the cells can be fetched
    // with them directly. The third argument is the wParam of the sort message, here column 0.
    auto byTitle = [](intptr_t a, intptr_t b, intptr_t column) -> int32_t {
        char16_t x[16], y[16];
        ListViewItem it;
        it.subItem = static_cast<int32_t>(column);
        it.buffer = x;
        it.bufferSize = 16;
        SendMessage(sortList, LVM_GETITEMTEXT, static_cast<uintptr_t>(a), reinterpret_cast<intptr_t>(&it));
        it.buffer = y;
        SendMessage(sortList, LVM_GETITEMTEXT, static_cast<uintptr_t>(b), reinterpret_cast<intptr_t>(&it));
        return std::u16string(x).compare(y);
    };
    SendMessage(lv, LVM_SORTITEMSEX, 0, reinterpret_cast<intptr_t>(+byTitle));
    EXPECT_EQ(ListViewCellText(lv, 0, 0), u"a");
    // The rows now read a, b, c. The last one brought its own count along, so the second column
    // was moved with the first.
    EXPECT_EQ(ListViewCellText(lv, 2, 1), u"999");
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 2, LVIS_STATEIMAGEMASK),
              IndexToStateImageMask(2)); // "c" kept its tick

    UserListViewClick(lv, 1, true);
    // A start of -1 includes row 0 in the search for the first selected row.
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<uintptr_t>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(notes.got.back(), std::make_pair(static_cast<uint32_t>(NM_DBLCLK), 70));
    UserListViewColumnClick(lv, 1);
    EXPECT_EQ(notes.items.back().subItem, 1);
    EXPECT_TRUE(UserListViewEditLabel(lv, 0, u"新しい名前"));
    EXPECT_EQ(ListViewCellText(lv, 0, 0), u"新しい名前");
    // Removes the renamed row, leaving b and c as the short cells that the width checks below rely
    // on.
    SendMessage(lv, LVM_DELETEITEM, 0, 0);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 2);

    // Sized to fit (-1) a column takes its cells' width; sized to fit with the header (-2) it is as wide
    // as the longer header too, and no wider than the cells once a cell is longer. Either way the column
    // is exactly the narrowest one that shows its longest text whole: narrower would cut that text off.
    auto fitted = [&](intptr_t how) {
        // The special value is turned into a real width at once, so it can be read back as pixels.
        SendMessage(lv, LVM_SETCOLUMNWIDTH, 0, how);
        return SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0);
    };
    // The two measurements run from left to right, and each replaces the width set by the one
    // before.
    const intptr_t cells = fitted(-1), withHeader = fitted(-2);
    EXPECT_GT(cells, 0);
    EXPECT_GT(withHeader, cells) << "the header is longer than b and c";
    EXPECT_EQ(cells, ListViewColumnWidthFor(lv, u"b"));
    EXPECT_EQ(withHeader, ListViewColumnWidthFor(lv, u"タイトル"));
    ListViewItem longer;
    longer.subItem = 0;
    longer.text = u"ずっと長い題名の作品";
    // Replaces the text of row 0 with one longer than the header, so the cells now decide the
    // width in both modes.
    SendMessage(lv, LVM_SETITEMTEXT, 0, reinterpret_cast<intptr_t>(&longer));
    EXPECT_GT(fitted(-1), withHeader);
    EXPECT_EQ(fitted(-1), ListViewColumnWidthFor(lv, longer.text));
    EXPECT_EQ(fitted(-2), fitted(-1));
}

TEST_F(UiControls, VirtualListViewAsksItsParentForTexts) {
    WindowHandle lv = Make(kListViewClass, LVS_REPORT | LVS_OWNERDATA, 71);
    // Sets just a count; no rows are stored, and the texts are asked of NotesProc when they are
    // needed.
    SendMessage(lv, LVM_SETITEMCOUNT, 100000, 0);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 100000);
    EXPECT_EQ(ListViewCellText(lv, 4321, 2), u"4321:2");
    ListViewItem it;
    it.stateMask = LVIS_SELECTED;
    it.state = LVIS_SELECTED;
    // The last valid index of 100000 rows. The list keeps the selection itself, even though the
    // texts belong to the parent.
    SendMessage(lv, LVM_SETITEMSTATE, 99999, reinterpret_cast<intptr_t>(&it));
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<uintptr_t>(-1), LVNI_SELECTED), 99999);
    // The list has no items of its own to insert into, so the message is refused.
    EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&it)), -1);
}

TEST_F(UiControls, TabSelectionNotifiesChangingThenChange) {
    WindowHandle tab = Make(kTabClass, 0, 80);
    TabItem ti;
    ti.mask = TCIF_TEXT;
    for (const char16_t* t : {u"オプション", u"外部プログラム設定"}) {
        ti.text = t;
        // Inserting at the current count appends: the first tab goes to 0 and the second to 1.
        SendMessage(tab, TCM_INSERTITEM, static_cast<uintptr_t>(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0)),
                    reinterpret_cast<intptr_t>(&ti));
    }
    // The first tab is selected by being inserted, without a message to select it.
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(UserSelectTab(tab, 1));
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
    ASSERT_GE(notes.got.size(), 2u);
    // Compared from the end of the record, so notifications from before the tab change would not
    // disturb the check.
    EXPECT_EQ(notes.got[notes.got.size() - 2].first, static_cast<uint32_t>(TCN_SELCHANGING));
    EXPECT_EQ(notes.got.back().first, static_cast<uint32_t>(TCN_SELCHANGE));
}

} // namespace
