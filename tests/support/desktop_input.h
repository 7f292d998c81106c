// A person's input for tests on a display: a window manager (openbox) for the test's life, xdotool
// (XTest) keys and clicks at the places the widgets have on the screen, a widget found by its name under a
// shown top-level window, a menu item chosen by its texts from the window's menu bar, dialog controls found
// by id and clicked, typed into, spun or chosen from, and one pixel of a screenshot. Nothing here posts a
// message to a window; reading back what a window shows is left to the tests.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"

namespace test_support {

// Runs a program's loop for a while as the program runs it: a message its modeless dialogs take
// (`dialogTakes`) goes no further, then keys go through the window's accelerators.
template <class Table, class DialogTakes>
void RunProgramLoopFor(platform::WindowHandle window, const Table& accelerators, DialogTakes dialogTakes,
                       std::chrono::milliseconds time) {
    namespace ui = platform::ui;
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            if (dialogTakes(m) || ui::TranslateAccelerator(window, accelerators, &m)) continue;
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
}

inline bool HaveRealInput() {
    return std::filesystem::exists("/usr/bin/xdotool") && std::filesystem::exists("/usr/bin/openbox");
}

// Runs xdotool with these arguments; true when it ran and succeeded.
inline bool XdoTool(const std::string& args) {
    return std::system(("xdotool " + args).c_str()) == 0;
}

// The same, where a failure fails the test.
inline void Xdo(const std::string& args) {
    EXPECT_TRUE(XdoTool(args)) << "xdotool " << args;
}

// The item of a GTK menu whose label begins with `start`, or null.
inline GtkWidget* MenuItemLabelled(GtkWidget* menu, const std::string& start) {
    GtkWidget* found = nullptr;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* i = items; i && !found; i = i->next) {
        GtkWidget* box = GTK_IS_MENU_ITEM(i->data) ? gtk_bin_get_child(GTK_BIN(i->data)) : nullptr;
        if (!box || !GTK_IS_CONTAINER(box)) continue;
        GList* kids = gtk_container_get_children(GTK_CONTAINER(box));
        for (GList* k = kids; k; k = k->next)
            if (GTK_IS_LABEL(k->data) &&
                std::string(gtk_label_get_text(GTK_LABEL(k->data))).rfind(start, 0) == 0)
                found = GTK_WIDGET(i->data);
        g_list_free(kids);
    }
    g_list_free(items);
    return found;
}

// Sets the display's keyboard layout (setxkbmap) and waits, running `pump`, until GTK's keymap has it:
// the key whose first keysym is `base` gives `shifted` with Shift (the layout's own pair).
inline bool UseKeyboardLayout(const std::string& layout, guint base, guint shifted,
                              const std::function<void()>& pump) {
    if (std::system(("setxkbmap " + layout).c_str()) != 0) return false;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    auto arrived = [&] {
        GdkKeymapKey* keys = nullptr;
        gint n = 0;
        bool found = false;
        if (gdk_keymap_get_entries_for_keyval(keymap, base, &keys, &n))
            for (gint i = 0; i < n && !found; ++i)
                if (keys[i].level == 0) {
                    GdkKeymapKey withShift = keys[i];
                    withShift.level = 1;
                    found = gdk_keymap_lookup_key(keymap, &withShift) == shifted;
                }
        g_free(keys);
        return found;
    };
    for (int i = 0; i < 100 && !arrived(); ++i)
        pump();
    return arrived();
}

inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p))
            out += line;
        ::pclose(p);
    }
    return out;
}

// The window manager the display's windows are framed, placed and focused by, from Start (false when it
// or xdotool is missing) for as long as this lives.
class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Start() {
        if (!HaveRealInput()) return false;
        if (wm_) return true;
        // --replace: the last test's window manager may still be on its way out, and a second one
        // started beside it would leave at once and the display unmanaged.
        wm_ = platform::StartProcess({u"/usr/bin/openbox", u"--sm-disable", u"--replace"});
        if (!wm_) return false;
        // Managing once it names itself on the root window; the old one's name may linger till then.
        const std::string own = "= " + std::to_string(wm_->Id()) + "\n";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (CommandOutput("xprop -root _OPENBOX_PID").find(own) == std::string::npos) {
            if (wm_->Wait(0) != platform::WaitResult::kTimeout || std::chrono::steady_clock::now() > end) {
                Stop();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Its first decorations and focus settle a moment after it takes the screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return true;
    }
    ~WindowManager() { Stop(); }

private:
    void Stop() {
        if (!wm_) return;
        wm_->Kill(SIGTERM);
        if (wm_->Wait(5000) == platform::WaitResult::kTimeout) {
            wm_->Kill(SIGKILL);
            wm_->Wait(5000);
        }
        wm_.reset();
    }
    std::optional<platform::Process> wm_;
};

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    int MidX() const { return x + width / 2; }
    int MidY() const { return y + height / 2; }
};

// A mapped widget's rectangle on the screen.
inline std::optional<ScreenRect> WidgetOnScreen(GtkWidget* w) {
    if (!w || !gtk_widget_get_mapped(w)) return std::nullopt;
    GtkWidget* top = gtk_widget_get_toplevel(w);
    GdkWindow* window = gtk_widget_get_window(top);
    if (!window) return std::nullopt;
    gint ox = 0, oy = 0, wx = 0, wy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    if (!gtk_widget_translate_coordinates(w, top, 0, 0, &wx, &wy)) return std::nullopt;
    return ScreenRect{ox + wx, oy + wy, gtk_widget_get_allocated_width(w),
                      gtk_widget_get_allocated_height(w)};
}

// A click of the first button at this place of the screen, or at the middle of the rectangle moved by
// (dx, dy).
inline bool ClickOn(int x, int y) {
    return XdoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.15 click 1");
}

inline bool ClickOn(const ScreenRect& r, int dx = 0, int dy = 0) {
    return ClickOn(r.MidX() + dx, r.MidY() + dy);
}

inline bool ClickWidget(GtkWidget* w) {
    const auto r = WidgetOnScreen(w);
    return r && ClickOn(*r);
}

// The shown GTK top-level window with this title, or null.
inline GtkWidget* ShownToplevel(const std::string& title) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
        if (t && title == t && gtk_widget_get_mapped(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
    }
    g_list_free(all);
    return found;
}

// The first widget under w (w itself first) that `is` accepts, or null.
inline GtkWidget* WidgetWhere(GtkWidget* w, const std::function<bool(GtkWidget*)>& is) {
    if (!w) return nullptr;
    if (is(w)) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    GtkWidget* found = nullptr;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* k = kids; k && !found; k = k->next)
        found = WidgetWhere(GTK_WIDGET(k->data), is);
    g_list_free(kids);
    return found;
}

// The widget named `name` (gtk_widget_set_name) under w, or null.
inline GtkWidget* NamedWidget(GtkWidget* w, const std::string& name) {
    return WidgetWhere(w, [&](GtkWidget* c) { return name == gtk_widget_get_name(c); });
}

// One pixel of a PNG as 0xRRGGBB (0xFFFFFFFF when outside it or unreadable).
inline uint32_t PngPixel(const std::filesystem::path& png, int x, int y) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    uint32_t p = 0xFFFFFFFF;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0 &&
        x < cairo_image_surface_get_width(s) && y < cairo_image_surface_get_height(s)) {
        cairo_surface_flush(s);
        p = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                               y * cairo_image_surface_get_stride(s) + x * 4) &
            0xFFFFFF;
    }
    cairo_surface_destroy(s);
    return p;
}

// A COLORREF (red in the low byte) as 0xRRGGBB.
inline uint32_t RgbOf(uint32_t colorRef) {
    return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}

// The widget a dialog's control is shown with (the scroller of a list, the box of an up-down control).
inline GtkWidget* ControlWidget(platform::WindowHandle dialog, int id) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(platform::ui::GetDlgItem(dialog, id));
    return g ? g->widget : nullptr;
}

inline bool ClickControl(platform::WindowHandle dialog, int id) {
    return ClickWidget(ControlWidget(dialog, id));
}

// The xdotool commands that type the text as a person does: ASCII as it stands, any other character
// through GTK's own Unicode entry (Ctrl+Shift+U, its hex digits, space), which needs no keyboard layout of
// its own. (xdotool's "type" takes the rest of its command line, so each part is a command of its own.)
inline std::vector<std::string> TypingCommands(const std::string& utf8) {
    std::vector<std::string> commands;
    std::string run;
    auto flush = [&] {
        if (!run.empty()) commands.push_back("type --delay 40 '" + run + "'");
        run.clear();
    };
    for (char16_t c : platform::Utf8ToUtf16(utf8)) {
        if (c < 0x80 && c != '\'') {
            run.push_back(static_cast<char>(c));
            continue;
        }
        flush();
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(c));
        std::string keys = "key --delay 40 ctrl+shift+u";
        for (const char* h = hex; *h; ++h)
            keys += std::string(" ") + *h;
        commands.push_back(keys + " space");
    }
    flush();
    return commands;
}

inline bool TypeText(const std::string& utf8) {
    bool ok = true;
    for (const std::string& command : TypingCommands(utf8))
        ok = XdoTool(command) && ok;
    return ok;
}

// The same typed while the caller goes on running its messages, as the keys of a person come one by one
// (a field that acts on each key, as a file chooser's location does, needs it).
inline bool TypeTextMeanwhile(const std::string& utf8) {
    std::string line = "(";
    for (const std::string& command : TypingCommands(utf8))
        line += "xdotool " + command + "; ";
    return std::system((line + ") >/dev/null 2>&1 &").c_str()) == 0;
}

// A click into the edit, everything in it selected and the text typed over it.
inline bool TypeInto(platform::WindowHandle dialog, int id, const std::string& utf8) {
    const auto r = WidgetOnScreen(ControlWidget(dialog, id));
    if (!r) return false;
    return XdoTool("mousemove " + std::to_string(r->MidX()) + " " + std::to_string(r->MidY()) +
                   " sleep 0.15 click 1 sleep 0.15 key ctrl+a sleep 0.1") &&
           TypeText(utf8);
}

// A click on the up (or down) arrow of an up-down control.
inline bool ClickSpin(platform::WindowHandle dialog, int id, bool up) {
    GtkWidget* box = ControlWidget(dialog, id);
    if (!box || !GTK_IS_CONTAINER(box)) return false;
    GList* buttons = gtk_container_get_children(GTK_CONTAINER(box));
    GtkWidget* arrow = static_cast<GtkWidget*>(g_list_nth_data(buttons, up ? 0 : 1));
    g_list_free(buttons);
    return ClickWidget(arrow);
}

// A click on the tab of a property sheet's page.
inline bool ClickSheetTab(platform::WindowHandle sheet, int index) {
    namespace ui = platform::ui;
    ui::SendMessage(sheet, ui::PSM_GETTABCONTROL, 0, 0);
    auto tab = static_cast<platform::WindowHandle>(ui::GetWindowLongPtr(sheet, ui::DWLP_MSGRESULT));
    ui::gtk::GtkWin* g = ui::gtk::Of(tab);
    if (!g || !g->widget || !GTK_IS_NOTEBOOK(g->widget)) return false;
    GtkNotebook* nb = GTK_NOTEBOOK(g->widget);
    GtkWidget* page = gtk_notebook_get_nth_page(nb, index);
    return page && ClickWidget(gtk_notebook_get_tab_label(nb, page));
}

// Whether a property sheet shows its page `index`.
inline bool SheetShowsTab(platform::WindowHandle sheet, int index) {
    namespace ui = platform::ui;
    ui::SendMessage(sheet, ui::PSM_GETTABCONTROL, 0, 0);
    auto tab = static_cast<platform::WindowHandle>(ui::GetWindowLongPtr(sheet, ui::DWLP_MSGRESULT));
    ui::gtk::GtkWin* g = ui::gtk::Of(tab);
    return g && g->widget && GTK_IS_NOTEBOOK(g->widget) &&
           gtk_notebook_get_current_page(GTK_NOTEBOOK(g->widget)) == index;
}

// A step for a script's timer that brings page `index` of a property sheet forward by a click on its
// tab (again when the page has not come two seconds after a click); true once the page is shown.
inline std::function<bool()> SheetTabStep(std::function<platform::WindowHandle()> sheet, int index) {
    return [sheet = std::move(sheet), index, clicked = std::chrono::steady_clock::time_point{}]() mutable {
        const platform::WindowHandle d = sheet();
        if (!d) return false;
        if (SheetShowsTab(d, index)) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - clicked >= std::chrono::seconds(2) && ClickSheetTab(d, index)) clicked = now;
        return false;
    };
}

// The page a property sheet shows now.
inline platform::WindowHandle SheetPage(platform::WindowHandle sheet) {
    namespace ui = platform::ui;
    ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND, 0, 0);
    return static_cast<platform::WindowHandle>(ui::GetWindowLongPtr(sheet, ui::DWLP_MSGRESULT));
}

// Where row `row` of a list (box or view) is on the screen in this column of its GTK view, `part`
// quarters down the row (2: its middle). False when the list is not shown.
inline bool ListCellOnScreen(platform::WindowHandle list, int row, GtkTreeViewColumn* column, int& x, int& y,
                             int part = 2) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(list);
    if (!column || !g || !g->inner || !GTK_IS_TREE_VIEW(g->inner) || !gtk_widget_get_mapped(g->inner))
        return false;
    GtkTreeView* view = GTK_TREE_VIEW(g->inner);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell{};
    gtk_tree_view_get_cell_area(view, path, column, &cell);
    gtk_tree_path_free(path);
    if (cell.height <= 0) return false;
    gint wx = 0, wy = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x + std::min(12, cell.width / 2),
                                                      cell.y + cell.height * part / 4, &wx, &wy);
    GtkWidget* top = gtk_widget_get_toplevel(g->inner);
    gint tx = 0, ty = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(g->inner, top, wx, wy, &tx, &ty);
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    x = ox + tx;
    y = oy + ty;
    return true;
}

// The same in the first shown column (the check boxes of a list that has them) or the one given.
inline bool ListRowOnScreen(platform::WindowHandle list, int row, int& x, int& y, int part = 2,
                            int shownColumn = 0) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(list);
    if (!g || !g->inner || !GTK_IS_TREE_VIEW(g->inner)) return false;
    return ListCellOnScreen(list, row, gtk_tree_view_get_column(GTK_TREE_VIEW(g->inner), shownColumn), x, y,
                            part);
}

// A click on the check box of a list view's row (a list with check boxes shows them in its first column).
inline bool ClickListCheck(platform::WindowHandle list, int row) {
    int x = 0, y = 0;
    return ListRowOnScreen(list, row, x, y) && ClickOn(x, y);
}

// The column of the list view's GTK view that shows the list's column (after the check boxes' one).
inline int ShownColumnOf(platform::WindowHandle list, int column) {
    const bool checks = platform::ui::SendMessage(list, platform::ui::LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) &
                        platform::ui::LVS_EX_CHECKBOXES;
    return column + (checks ? 1 : 0);
}

// A double click on a list view's row, in its first column.
inline bool DoubleClickListRow(platform::WindowHandle list, int row) {
    int x = 0, y = 0;
    return ListRowOnScreen(list, row, x, y, 2, ShownColumnOf(list, 0)) &&
           XdoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                   " sleep 0.2 click --repeat 2 --delay 80 1");
}

// A click on the header of a list view's column.
inline bool ClickListHeader(platform::WindowHandle list, int column) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(list);
    if (!g || !g->inner || !GTK_IS_TREE_VIEW(g->inner)) return false;
    GtkTreeViewColumn* c = gtk_tree_view_get_column(GTK_TREE_VIEW(g->inner), ShownColumnOf(list, column));
    return c && ClickWidget(gtk_tree_view_column_get_button(c));
}

// Row `row` of a list box chosen with the pointer: a click on it where it is in view; else a click on the
// first row in view, then Down or Up to it (the keys scroll the list as far as they need).
inline bool ChooseListRow(platform::WindowHandle dialog, int id, int row) {
    namespace ui = platform::ui;
    const platform::WindowHandle list = ui::GetDlgItem(dialog, id);
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(list);
    if (g && g->area) {
        // An owner-drawn list paints its rows itself, one item height each from its top row; only a row
        // in view is clicked (each choice in it may act at once).
        const int height = static_cast<int>(ui::SendMessage(list, ui::LB_GETITEMHEIGHT, 0, 0));
        const int top = static_cast<int>(ui::SendMessage(list, ui::LB_GETTOPINDEX, 0, 0));
        platform::Rect client{};
        ui::GetClientRect(list, &client);
        platform::Point at{20, (row - top) * height + height / 2};
        if (height <= 0 || row < top || at.y >= client.bottom || !gtk_widget_get_mapped(g->area))
            return false;
        ui::ClientToScreen(list, &at);
        return ClickOn(at.x, at.y);
    }
    if (!g || !g->inner || !GTK_IS_TREE_VIEW(g->inner) || !gtk_widget_get_mapped(g->inner)) return false;
    GtkTreeView* view = GTK_TREE_VIEW(g->inner);
    GtkTreePath *first = nullptr, *last = nullptr;
    if (!gtk_tree_view_get_visible_range(view, &first, &last)) return false;
    const int top = gtk_tree_path_get_indices(first)[0], bottom = gtk_tree_path_get_indices(last)[0];
    gtk_tree_path_free(first);
    gtk_tree_path_free(last);
    // A row wholly in view is clicked in its middle; the first row in view (perhaps cut by the top edge)
    // below it.
    const bool inView = row > top && row < bottom;
    const int clicked = inView ? row : top;
    int x = 0, y = 0;
    if (!ListRowOnScreen(list, clicked, x, y, inView ? 2 : 3)) return false;
    std::string keys;
    if (row != clicked)
        keys = " sleep 0.2 key --delay 30 --repeat " + std::to_string(std::abs(row - clicked)) +
               (row > clicked ? " Down" : " Up");
    return XdoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.15 click 1" + keys);
}

// The n-th entry of a combo box's open list, or null while it is not open.
inline GtkWidget* OpenComboEntry(GtkWidget* combo, int n) {
    for (GList* m = gtk_menu_get_for_attach_widget(combo); m; m = m->next) {
        if (!gtk_widget_get_mapped(GTK_WIDGET(m->data))) continue;
        GList* items = gtk_container_get_children(GTK_CONTAINER(m->data));
        GtkWidget* found = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(n)));
        g_list_free(items);
        if (found) return found;
    }
    return nullptr;
}

// A drop-down list is chosen from in two steps, on two ticks of a script: a click on it (ClickControl)
// opens its list, then a click on entry `index` of the open list chooses it (false while it is not open).
inline bool ClickOpenComboEntry(platform::WindowHandle dialog, int id, int index) {
    return ClickWidget(OpenComboEntry(ControlWidget(dialog, id), index));
}

// A step for a script's timer that chooses entry `index` of a GTK drop-down list with the pointer: a click
// opens the list and, on a later tick, a click on the entry chooses it; true once the list is closed with
// the entry chosen (`chosen` tells). A click that did not open the list in two seconds is made again, and
// so is one on the entry that left it unchosen; none is made while the list closes (it would land on what
// lies below). `combo` finds the list (null while it is not shown).
inline std::function<bool()> GtkComboEntryStep(std::function<GtkWidget*()> combo,
                                               std::function<bool()> chosen, int index) {
    using Clock = std::chrono::steady_clock;
    return [combo = std::move(combo), chosen = std::move(chosen), index, opened = Clock::time_point{},
            chose = Clock::time_point{}]() mutable {
        GtkWidget* list = combo();
        if (!list) return false;
        const auto now = Clock::now();
        GtkWidget* entry = OpenComboEntry(list, index);
        if (entry) {
            if (now - chose >= std::chrono::seconds(2) && ClickWidget(entry)) chose = now;
            return false;
        }
        if (chosen()) return true;
        if (now - opened >= std::chrono::seconds(2) && now - chose >= std::chrono::seconds(1) &&
            ClickWidget(list))
            opened = now;
        return false;
    };
}

// The same for a drop-down list of one of our dialogs.
inline std::function<bool()> ComboEntryStep(std::function<platform::WindowHandle()> dialog, int id,
                                            int index) {
    return GtkComboEntryStep(
        [dialog, id]() -> GtkWidget* {
            const platform::WindowHandle d = dialog();
            return d ? ControlWidget(d, id) : nullptr;
        },
        [dialog, id, index] {
            const platform::WindowHandle d = dialog();
            return d && platform::ui::SendDlgItemMessage(d, id, platform::ui::CB_GETCURSEL, 0, 0) == index;
        },
        index);
}

// A menu item's text as its label shows it: the template's text without its "&".
inline std::string MenuText(std::string_view templateText) {
    std::string out;
    for (char c : templateText)
        if (c != '&') out.push_back(c);
    return out;
}

inline std::string MenuItemLabel(GtkWidget* item) {
    std::string out;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
    if (child && GTK_IS_LABEL(child)) return gtk_label_get_text(GTK_LABEL(child));
    if (child && GTK_IS_CONTAINER(child)) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(child));
        if (kids && GTK_IS_LABEL(kids->data)) out = gtk_label_get_text(GTK_LABEL(kids->data));
        g_list_free(kids);
    }
    return out;
}

// The item of this menu shell (a menu bar or a menu) whose label is the text, or null.
inline GtkWidget* MenuShellItem(GtkWidget* shell, const std::string& label) {
    GtkWidget* found = nullptr;
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* i = items; i && !found; i = i->next)
        if (GTK_IS_MENU_ITEM(i->data) && MenuItemLabel(GTK_WIDGET(i->data)) == label)
            found = GTK_WIDGET(i->data);
    g_list_free(items);
    return found;
}

// The item with this label in a menu on the screen, or null.
inline GtkWidget* ShownMenuItem(const std::string& label) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        if (!gtk_widget_get_mapped(GTK_WIDGET(l->data)) || !GTK_IS_BIN(l->data)) continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (child && GTK_IS_MENU(child)) found = MenuShellItem(child, label);
    }
    g_list_free(all);
    return found;
}

// Chooses an item from the window's menu bar with the pointer, as a person does: a click on the menu's
// title, the pointer rested on each submenu's item of the path as it comes on the screen, a click on the
// last one. The texts are the menu template's ("設定(&O)", "DPI設定(&D)…"). `pump` runs the window's
// messages meanwhile. The last click is made and not waited for: the command (a modal dialog) runs in the
// caller's next pump.
inline bool ChooseFromMenu(platform::WindowHandle window, std::initializer_list<std::string_view> path,
                           const std::function<void(std::chrono::milliseconds)>& pump) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(window);
    if (!g || !g->menuBar || path.size() < 2) return false;
    auto it = path.begin();
    GtkWidget* title = MenuShellItem(g->menuBar, MenuText(*it));
    if (!title || !ClickWidget(title)) return false;
    GtkWidget* opener = title; // the item whose menu the next item is in
    for (++it; it != path.end(); ++it) {
        GtkWidget* item = nullptr;
        for (int i = 0; i < 40 && !item; ++i) {
            pump(std::chrono::milliseconds(100));
            item = ShownMenuItem(MenuText(*it));
            // A submenu that has not come after a while (the pointer reached its item before the menu
            // settled) is opened with a click on its item.
            if (!item && i == 15 && opener != title) ClickWidget(opener);
        }
        if (!item) return false;
        const bool last = it + 1 == path.end();
        // A submenu's item opens its menu when the pointer rests on it; the last item is clicked.
        const auto r = WidgetOnScreen(item);
        if (!r ||
            !(last ? ClickOn(*r)
                   : XdoTool("mousemove " + std::to_string(r->MidX()) + " " + std::to_string(r->MidY()))))
            return false;
        opener = item;
    }
    return true;
}

} // namespace test_support
