// Under a display: a window's dialog made hidden gets its widgets when it is first shown, and they show
// what the program set while it was hidden; a window shown with ShowWindowAfter counts as shown at once and
// comes on screen only after the delay, or never when it is hidden sooner; a window's first picture and
// the ones after it (sent to the server two ways) are on the screen where they were drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/headless.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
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

// A client drawn as two halves, left and right, with a square of a third colour at (30, 20); the colours
// turn with each picture.
struct Pattern {
    int pictures = 0;
    uint32_t left = 0xFF0000, right = 0x0000FF, square = 0x00FF00;
};
Pattern g_pattern;

void Fill(cairo_t* cr, uint32_t rgb, double x, double y, double w, double h) {
    cairo_set_source_rgb(cr, (rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

intptr_t PatternProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg != WM_PAINT) return DefWindowProc(w, msg, wParam, lParam);
    PaintStruct ps;
    cairo_t* cr = BeginPaint(w, &ps);
    Rect client{};
    GetClientRect(w, &client);
    Fill(cr, g_pattern.left, 0, 0, client.right / 2, client.bottom);
    Fill(cr, g_pattern.right, client.right / 2, 0, client.right - client.right / 2, client.bottom);
    Fill(cr, g_pattern.square, 30, 20, 10, 10);
    EndPaint(w, &ps);
    ++g_pattern.pictures;
    return 0;
}

// The screen's colour at a point of the window's client area, 0xRRGGBB.
uint32_t ScreenColour(WindowHandle w, int x, int y) {
    Point p{x, y};
    ClientToScreen(w, &p);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), p.x, p.y, 1, 1);
    if (!shot) return 0xFFFFFFFF;
    const guchar* px = gdk_pixbuf_get_pixels(shot);
    const uint32_t rgb = (uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2];
    g_object_unref(shot);
    return rgb;
}

} // namespace

TEST_F(FirstShowGui, AWindowsFirstPictureAndTheNextOnesAreOnTheScreenWhereTheyWereDrawn) {
    ASSERT_TRUE(RegisterClass({u"FirstPicturePattern", PatternProc}));
    g_pattern = {};
    // Under a menu bar, the client area is not at the top of the window.
    const WindowHandle w = CreateWindowEx(0, u"FirstPicturePattern", u"絵", WS_OVERLAPPEDWINDOW, 60, 60, 420,
                                          300, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    MenuHandle bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 100, u"ファイル(&F)");
    SetMenu(w, bar);
    ShowWindow(w, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return OnScreen(w) && g_pattern.pictures > 0; }, 3000));
    Rect client{};
    GetClientRect(w, &client);
    const auto shows = [&](const Pattern& p) {
        return ScreenColour(w, 5, 5) == p.left &&
               ScreenColour(w, client.right - 5, client.bottom - 5) == p.right &&
               ScreenColour(w, 30, 20) == p.square && ScreenColour(w, 39, 29) == p.square &&
               ScreenColour(w, 29, 20) == p.left && ScreenColour(w, 30, 19) == p.left &&
               ScreenColour(w, 40, 29) == p.left && ScreenColour(w, 39, 30) == p.left &&
               ScreenColour(w, client.right / 2 - 1, 50) == p.left &&
               ScreenColour(w, client.right / 2, 50) == p.right;
    };
    EXPECT_TRUE(PumpUntil([&] { return shows(g_pattern); }, 3000))
        << "the first picture: " << std::hex << ScreenColour(w, 5, 5) << " " << ScreenColour(w, 35, 25);
    // The next pictures, whole and in part, replace it in place.
    for (const Pattern next :
         {Pattern{0, 0x0000FF, 0xFF0000, 0xFFFF00}, Pattern{0, 0x00FFFF, 0xFF00FF, 0x000000}}) {
        const int before = g_pattern.pictures;
        g_pattern.left = next.left;
        g_pattern.right = next.right;
        g_pattern.square = next.square;
        InvalidateRect(w, nullptr, false);
        UpdateWindow(w);
        ASSERT_GT(g_pattern.pictures, before);
        EXPECT_TRUE(PumpUntil([&] { return shows(g_pattern); }, 3000))
            << "a later picture: " << std::hex << ScreenColour(w, 5, 5) << " " << ScreenColour(w, 35, 25);
    }
    const Rect part{20, 10, 60, 40};
    g_pattern.square = 0xFFFFFF;
    InvalidateRect(w, &part, false);
    UpdateWindow(w);
    EXPECT_TRUE(PumpUntil([&] { return shows(g_pattern); }, 3000)) << "a part of the client drawn again";
    DestroyWindow(w);
    UnregisterClass(u"FirstPicturePattern");
}
