// Under a display: a window's dialog made hidden gets its widgets when it is first shown, and they show
// what the program set while it was hidden; a window shown with ShowWindowAfter counts as shown at once and
// comes on screen only after the delay, or never when it is hidden sooner.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/headless.h"
#include "support/ui_sample_dialog.h"
#include "support/ui_test_support.h"

using namespace platform::ui;
using namespace ui_test;

namespace {

intptr_t SampleProc(WindowHandle dlg, uint32_t msg, uintptr_t, intptr_t) {
    if (msg == WM_INITDIALOG) {
        for (const char16_t* u : {u"センチメートル", u"インチ", u"文字数"})
            SendDlgItemMessage(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(u));
        CheckRadioButton(dlg, kRadioA, kRadioB, kRadioA);
        return 1;
    }
    return 0;
}

class FirstShowGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
        AddDialogTemplate(SampleTemplate());
        owner_ = CreateWindowEx(0, RecorderClass(), u"持ち主", WS_OVERLAPPEDWINDOW, 40, 40, 500, 400, 0, 0,
                                nullptr);
        ASSERT_NE(owner_, 0u);
        ShowWindow(owner_, SW_SHOW);
        PumpUntil([] { return false; }, 300);
    }
    void TearDown() override {
        if (owner_) DestroyWindow(owner_);
    }
    static bool OnScreen(WindowHandle w) {
        gtk::GtkWin* g = gtk::Of(w);
        return g && g->toplevel && gtk_widget_get_mapped(g->toplevel);
    }
    static GtkToggleButton* Toggle(WindowHandle dlg, int32_t id) {
        gtk::GtkWin* g = gtk::Of(GetDlgItem(dlg, id));
        return g && g->widget && GTK_IS_TOGGLE_BUTTON(g->widget) ? GTK_TOGGLE_BUTTON(g->widget) : nullptr;
    }
    WindowHandle owner_ = 0;
};

TEST_F(FirstShowGui, ADialogShownLateShowsWhatWasSetWhileItWasHidden) {
    const WindowHandle dlg = CreateDialogParam(kDialogId, owner_, SampleProc, 0);
    ASSERT_NE(dlg, 0u);
    // Changed while hidden: text, check, the radio group, a selection, a disabled control.
    SetDlgItemText(dlg, kEdit, u"34");
    CheckDlgButton(dlg, kCheck, BST_CHECKED);
    CheckRadioButton(dlg, kRadioA, kRadioB, kRadioB);
    SendDlgItemMessage(dlg, kCombo, CB_SETCURSEL, 2, 0);
    EnableWindow(GetDlgItem(dlg, kRadioA), false);
    EXPECT_FALSE(OnScreen(dlg));

    ShowWindow(dlg, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return OnScreen(dlg); }, 3000));
    gtk::GtkWin* edit = gtk::Of(GetDlgItem(dlg, kEdit));
    ASSERT_TRUE(edit && edit->inner);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(edit->inner)), "34");
    ASSERT_NE(Toggle(dlg, kCheck), nullptr);
    EXPECT_TRUE(gtk_toggle_button_get_active(Toggle(dlg, kCheck)));
    GtkToggleButton* a = Toggle(dlg, kRadioA);
    GtkToggleButton* b = Toggle(dlg, kRadioB);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(gtk_toggle_button_get_active(a));
    EXPECT_TRUE(gtk_toggle_button_get_active(b));
    // The two buttons are one group on the screen, as in the template.
    EXPECT_NE(g_slist_find(gtk_radio_button_get_group(GTK_RADIO_BUTTON(a)), b), nullptr);
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(a)));
    gtk::GtkWin* combo = gtk::Of(GetDlgItem(dlg, kCombo));
    ASSERT_TRUE(combo && combo->widget);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo->widget)), 2);

    // Changes after the first show reach the widgets as before.
    SetDlgItemText(dlg, kEdit, u"56");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(edit->inner)), "56");
    DestroyWindow(dlg);
}

TEST_F(FirstShowGui, AWindowShownAfterADelayComesOnScreenThenOrNeverWhenHiddenSooner) {
    const WindowHandle dlg = CreateDialogParam(kDialogId, owner_, SampleProc, 0);
    ASSERT_NE(dlg, 0u);
    const auto start = std::chrono::steady_clock::now();
    ShowWindowAfter(dlg, 400);
    EXPECT_TRUE(IsWindowVisible(dlg));
    PumpUntil([] { return false; }, 150);
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(380)) {
        EXPECT_FALSE(OnScreen(dlg)) << "on screen before its delay";
    }
    ASSERT_TRUE(PumpUntil([&] { return OnScreen(dlg); }, 3000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    // Hidden, then shown with a delay and hidden again before it: it stays off the screen.
    ShowWindow(dlg, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return !OnScreen(dlg); }, 3000));
    ShowWindowAfter(dlg, 400);
    ShowWindow(dlg, SW_HIDE);
    PumpUntil([] { return false; }, 800);
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_FALSE(OnScreen(dlg)) << "hidden before its delay, it never came on screen";
    DestroyWindow(dlg);
}

} // namespace
