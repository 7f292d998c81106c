// Under a display: a template dialog shows real GTK widgets at the template positions and the user's
// clicks and keys on them (XTest, under openbox) reach the dialog procedure; a main window shows its menu bar
// and painted client. Screenshots go to REKTA_TEST_BIN/ui_dialog_gui.png and ui_window_gui.png.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/desktop_input.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_viewer.h"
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

// Set by GuiProc and never cleared, so it reports that OK arrived at some point in the process,
// not in a particular dialog.
bool gOkPressed = false;
// The check box state as GuiProc saw it when OK arrived, which shows the tick was already in the
// layer by then.
bool gChecked = false;

// Fills the controls on WM_INITDIALOG, so a test finds them populated once the dialog exists. OK
// is only recorded and the dialog stays open, which lets the test go on reading controls and
// destroy the window itself.
intptr_t GuiProc(WindowHandle dlg, uint32_t msg, uintptr_t wParam, intptr_t) {
    if (msg == WM_INITDIALOG) {
        for (const char16_t* u : {u"センチメートル", u"インチ", u"文字数"})
            SendDlgItemMessage(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(u));
        // Indexes count from zero: 1 selects the second string added, so the strings must go in
        // first.
        SendDlgItemMessage(dlg, kCombo, CB_SETCURSEL, 1, 0);
        for (const char16_t* u : {u"一行目", u"二行目", u"三行目"})
            SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(u));
        // The range comes before the position so that 12 is set within 0 to 999. The first test
        // then expects "12" in kEdit, which nothing here writes directly.
        SendDlgItemMessage(dlg, kSpin, UDM_SETRANGE32, 0, 999);
        SendDlgItemMessage(dlg, kSpin, UDM_SETPOS32, 0, 12);
        SendDlgItemMessage(dlg, kProgress, PBM_SETPOS, 60, 0);
        // The two limits travel in one parameter, minimum 0 in the low word and maximum 10 in the
        // high word. The position 4 set next lies between them.
        SendDlgItemMessage(dlg, kTrack, TBM_SETRANGE, 0, MakeLParam(0, 10));
        SendDlgItemMessage(dlg, kTrack, TBM_SETPOS, 1, 4);
        CheckRadioButton(dlg, kRadioA, kRadioB, kRadioA);
        return 1;
    }
    if (msg == WM_COMMAND && LoWord(wParam) == IDOK) {
        gOkPressed = true;
        gChecked = IsDlgButtonChecked(dlg, kCheck) == BST_CHECKED;
        return 1;
    }
    return 0;
}

// Draws the widget into an off-screen image of its allocated size, at least 1 by 1 pixel, so it
// must have been laid out first.
void SavePng(GtkWidget* widget, const std::string& name) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, a.width), std::max(1, a.height));
    cairo_t* cr = cairo_create(s);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, (std::string(REKTA_TEST_BIN) + "/" + name).c_str());
    cairo_surface_destroy(s);
}

// Lets input, window manager replies and redraws arrive, since they come asynchronously through
// the display. The condition is always false, so each of the 20 rounds ends only by its limit of
// 25; then whatever GTK still has queued is run without blocking.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        PumpUntil([] { return false; }, 25);
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
    }
}

// The sample dialog shown and settled on the screen; 0 when it could not be made.
WindowHandle ShowSampleDialog() {
    // The template has to be registered before the dialog is created, because creation finds it by
    // its id.
    AddDialogTemplate(SampleTemplate());
    WindowHandle dlg = CreateDialogParam(kDialogId, 0, GuiProc, 0);
    if (!dlg) return 0;
    ShowWindow(dlg, SW_SHOW);
    Settle();
    return dlg;
}

TEST(UiDialogGui, TemplateControlsStandAtTheirPositionsAsRealWidgets) {
    if (IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
    test_support::WindowManager wm;
    if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox";
    WindowHandle dlg = ShowSampleDialog();
    ASSERT_NE(dlg, 0u);
    gtk::GtkWin* g = gtk::Of(dlg);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->toplevel, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(g->toplevel));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(g->toplevel)), "テスト設定");
    EXPECT_TRUE(gtk_window_get_decorated(GTK_WINDOW(g->toplevel)))
        << "a captioned dialog keeps its title bar";

    // Template positions are in dialog units: a quarter of the base width across and an eighth of
    // the base height down. With a base width of 7, x = 10 gives 10 * 7 / 4.0 = 17.5, rounded to
    // 18; an integer division would give 17.
    Size base = DialogBaseUnits(SampleTemplate());
    for (const ControlTemplate& c : SampleTemplate().controls) {
        gtk::GtkWin* cg = gtk::Of(GetDlgItem(dlg, c.id));
        ASSERT_TRUE(cg && cg->widget) << c.id;
        GtkAllocation a;
        gtk_widget_get_allocation(cg->widget, &a);
        int x = static_cast<int>(std::lround(c.x * base.cx / 4.0));
        int y = static_cast<int>(std::lround(c.y * base.cy / 8.0));
        EXPECT_EQ(a.x, x) << "control " << c.id;
        EXPECT_EQ(a.y, y) << "control " << c.id;
        // Only a lower bound, as GTK may give a widget more room than the template asks for.
        EXPECT_GE(a.width, static_cast<int>(std::lround(c.cx * base.cx / 4.0))) << "control " << c.id;
    }
    // Layer state shows in the widgets.
    gtk::GtkWin* combo = gtk::Of(GetDlgItem(dlg, kCombo));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo->widget)), 1);
    gtk::GtkWin* edit = gtk::Of(GetDlgItem(dlg, kEdit));
    // The entry is the inner widget here, while the position check above uses the outer one.
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(edit->inner)), "12");
    SavePng(g->toplevel, "ui_dialog_gui.png");

    // The user's clicks and keys on the widgets come back as the controls' notifications.
    Settle(); // the window manager has placed the dialog
    ASSERT_TRUE(test_support::ClickControl(dlg, kCheck));
    Settle();
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);
    // The field held "12"; the check below expects "34" alone, so the typed text must replace the
    // old.
    ASSERT_TRUE(test_support::TypeInto(dlg, kEdit, "34"));
    Settle();
    EXPECT_EQ(GetDlgItemText(dlg, kEdit), u"34");
    ASSERT_TRUE(test_support::ClickControl(dlg, kCombo));
    Settle();
    // The list has to be open on screen before an entry can be clicked, hence the click and Settle
    // above. Entry 2 is the third string, different from the initial selection 1.
    ASSERT_TRUE(test_support::ClickOpenComboEntry(dlg, kCombo, 2));
    Settle();
    EXPECT_EQ(SendDlgItemMessage(dlg, kCombo, CB_GETCURSEL, 0, 0), 2);
    ASSERT_TRUE(test_support::ClickControl(dlg, IDOK));
    Settle();
    EXPECT_TRUE(gOkPressed);
    EXPECT_TRUE(gChecked);
    DestroyWindow(dlg);
}

// A label's key (Alt and its underlined letter) moves the keyboard to the field after it, its text chosen
// so that what is typed replaces it, as in the system's dialogs; a check box's key ticks it.
TEST(UiDialogGui, ALabelsKeyTakesTheKeyboardToTheFieldAfterIt) {
    if (IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
    test_support::WindowManager wm;
    if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox";
    WindowHandle dlg = ShowSampleDialog();
    ASSERT_NE(dlg, 0u);
    // The keyboard starts on the list, away from the field.
    ASSERT_TRUE(test_support::ClickControl(dlg, kList));
    Settle();
    // Without this check the focus test below could pass with the key doing nothing.
    ASSERT_NE(GetFocus(), GetDlgItem(dlg, kEdit));
    test_support::Xdo("key alt+w");
    Settle();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit));
    // No click or selection comes between the key and the typing, so reading back "56" rather than
    // "1256" proves the old text was selected.
    test_support::Xdo("type 56");
    Settle();
    EXPECT_EQ(GetDlgItemText(dlg, kEdit), u"56");
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_UNCHECKED);
    test_support::Xdo("key alt+v");
    Settle();
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);
    DestroyWindow(dlg);
}

// A pop-up template without a caption (such as a small tool bar) shows no title bar.
TEST(UiDialogGui, APopupWithoutCaptionHasNoTitleBar) {
    if (IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
    DialogTemplate t = SampleTemplate();
    t.id = kDialogId + 1;
    // Replaces the whole style. WS_CAPTION consists of two bits in Win32 and WS_BORDER is one of
    // them, so a border alone must not be taken for a caption.
    t.style = WS_POPUP | WS_BORDER;
    AddDialogTemplate(t);
    WindowHandle dlg = CreateDialogParam(t.id, 0, GuiProc, 0);
    ASSERT_NE(dlg, 0u);
    gtk::GtkWin* g = gtk::Of(dlg);
    ASSERT_TRUE(g && g->toplevel);
    // The decoration setting is read from GTK itself, so the dialog needs neither showing nor a
    // window manager.
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(g->toplevel)));
    DestroyWindow(dlg);
}

// The id from the latest WM_COMMAND; 0 means none has come yet.
uint32_t gCommand = 0;

intptr_t MainProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == WM_COMMAND) gCommand = LoWord(wParam);
    if (msg == WM_PAINT) {
        PaintStruct ps;
        cairo_t* cr = BeginPaint(w, &ps);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
        // Covers x 20 to 219 and y 20 to 119, so the pixel read at (50, 50) by the test lies well
        // inside.
        cairo_rectangle(cr, 20, 20, 200, 100);
        cairo_fill(cr);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProc(w, msg, wParam, lParam);
}

TEST(UiDialogGui, MainWindowShowsItsMenuBarAndPaintedClient) {
    if (IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
    WindowClass c;
    c.name = u"GUIMAIN";
    c.proc = MainProc;
    RegisterClass(c);
    WindowHandle w =
        CreateWindowEx(0, u"GUIMAIN", u"RektaViewer", WS_OVERLAPPEDWINDOW, 0, 0, 640, 400, 0, 0, nullptr);
    MenuHandle bar = CreateMenu();
    MenuHandle file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 40075, u"開く(&O)…\tCtrl+O");
    AppendMenu(file, MF_SEPARATOR, 0, u"");
    AppendMenu(file, MF_STRING | MF_GRAYED, 40087, u"終了(&X)");
    AppendMenu(bar, MF_POPUP, file, u"ファイル(&F)");
    AppendMenu(bar, MF_POPUP, CreatePopupMenu(), u"ヘルプ(&H)");
    SetMenu(w, bar);
    ShowWindow(w, SW_SHOW);
    Settle();
    gtk::GtkWin* g = gtk::Of(w);
    ASSERT_TRUE(g && g->menuBar);
    // The returned list belongs to the caller but the widgets stay with the menu bar, so only the
    // list is freed.
    GList* items = gtk_container_get_children(GTK_CONTAINER(g->menuBar));
    ASSERT_EQ(g_list_length(items), 2u);
    GtkWidget* fileMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(items->data));
    g_list_free(items);
    ASSERT_NE(fileMenu, nullptr);
    GList* entries = gtk_container_get_children(GTK_CONTAINER(fileMenu));
    // The separator counts as an entry, which puts the greyed item at index 2.
    ASSERT_EQ(g_list_length(entries), 3u);
    GtkWidget* open = GTK_WIDGET(entries->data);
    GtkWidget* exit = GTK_WIDGET(g_list_nth_data(entries, 2));
    g_list_free(entries);
    EXPECT_FALSE(gtk_widget_get_sensitive(exit)); // greyed in the layer, greyed on screen
    Rect client;
    GetClientRect(w, &client);
    EXPECT_GT(client.Width(), 0);
    EXPECT_LT(client.Height(), 400); // the menu bar is not part of the client area
    cairo_surface_t* s = GetWindowSurface(w);
    // Pending drawing must be flushed before the pixels are read directly.
    cairo_surface_flush(s);
    // The stride is in bytes, so row 50 is found on the byte pointer before the cast to 32-bit
    // pixels.
    auto* row =
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + 50 * cairo_image_surface_get_stride(s));
    // The mask drops the top byte and leaves red, green and blue: 0.2, 0.4 and 0.8 of 255 are 51,
    // 102 and 204, or 33, 66 and CC in hex.
    EXPECT_EQ(row[50] & 0xFFFFFF, 0x3366CCu);
    // Choosing a menu item arrives as WM_COMMAND.
    gtk_menu_item_activate(GTK_MENU_ITEM(open));
    EXPECT_TRUE(PumpUntil([] { return gCommand == 40075; }));
    SavePng(g->toplevel, "ui_window_gui.png");
    DestroyWindow(w);
}

} // namespace

namespace {

TEST(UiDialogGui, ClipboardTextGoesThroughTheDisplayAndViewersHearOfIt) {
    if (IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
    WindowHandle w =
        CreateWindowEx(0, RecorderClass(), u"c", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, nullptr);
    SetClipboardViewer(w);
    // Drops whatever was logged while the viewer was being registered, so a WM_DRAWCLIPBOARD found
    // later comes from the copy below.
    Log().clear();
    ASSERT_TRUE(platform::OpenClipboard(w));
    platform::EmptyClipboard();
    // The explicit length 4 keeps the terminating null as part of the string: three characters
    // plus the null.
    platform::SetClipboardText(std::u16string(u"縦書き\0", 4));
    platform::CloseClipboard();
    // Reads through GTK rather than the layer, so the text must really have reached the display's
    // clipboard; it comes back as UTF-8 and the caller frees it.
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "縦書き");
    g_free(text);
    EXPECT_TRUE(PumpUntil([&] {
        for (auto& r : Log())
            if (r.window == w && r.message == WM_DRAWCLIPBOARD) return true;
        return false;
    }));
    ASSERT_TRUE(platform::OpenClipboard(w));
    std::optional<std::u16string> back = platform::GetClipboardText();
    platform::CloseClipboard();
    ASSERT_TRUE(back.has_value());
    // The layer hands back the null too, unlike the GTK text above.
    EXPECT_EQ(*back, std::u16string(u"縦書き\0", 4));
    DestroyWindow(w);
}

} // namespace
