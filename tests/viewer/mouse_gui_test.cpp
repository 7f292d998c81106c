// The mouse through the real window (GTK under a virtual display), on the Direct2D path and with
// DWriteFlag=0, on a vertical text of ours: clicks and a wheel notch turn pages, Ctrl + wheel zooms,
// selection mode from the 編集 menu, a drag over two columns with the pointer puts exactly their text on the
// display's clipboard, an address under the pointer is underlined with the hand over it, and with
// MouseButtonFunction a right click opens the context menu.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "../support/desktop_input.h"
#include "../support/file_bytes.h"
#include "pageview/page_hit_test.h"
#include "pageview/page_view.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/scale_context.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/mouse_input.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

using test_support::ReadAll;

using test_support::Xdo;

// The label text of a menu item (its box holds the label and the key text).
std::string ItemLabel(GtkWidget* item) {
    std::string out;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
    if (child && GTK_IS_CONTAINER(child)) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* k = kids; k; k = k->next)
            if (GTK_IS_LABEL(k->data)) out += gtk_label_get_text(GTK_LABEL(k->data));
        g_list_free(kids);
    } else if (child && GTK_IS_LABEL(child)) {
        out = gtk_label_get_text(GTK_LABEL(child));
    }
    return out;
}

// The first menu item under a shell whose label begins with text, searching the shell only.
GtkWidget* FindItem(GtkWidget* shell, const std::string& text) {
    GtkWidget* found = nullptr;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* k = kids; k && !found; k = k->next)
        if (GTK_IS_MENU_ITEM(k->data) && ItemLabel(GTK_WIDGET(k->data)).rfind(text, 0) == 0)
            found = GTK_WIDGET(k->data);
    g_list_free(kids);
    return found;
}

GtkWidget* FindMenuBar(GtkWidget* w) {
    if (GTK_IS_MENU_BAR(w)) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    GtkWidget* found = nullptr;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* k = kids; k && !found; k = k->next)
        found = FindMenuBar(GTK_WIDGET(k->data));
    g_list_free(kids);
    return found;
}

// The middle of a shown widget on the screen.
bool ScreenMiddle(GtkWidget* w, platform::Point& p) {
    GdkWindow* win = gtk_widget_get_window(w);
    if (!win || !gtk_widget_get_mapped(w)) return false;
    int ox = 0, oy = 0;
    gdk_window_get_origin(win, &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    if (!gtk_widget_get_has_window(w)) {
        ox += a.x;
        oy += a.y;
    }
    p = {ox + a.width / 2, oy + a.height / 2};
    return true;
}

struct Path {
    const char* name;
    int dwrite;
};

class MouseGuiTest : public testviewer::ViewerWindowTest, public ::testing::WithParamInterface<Path> {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
        ViewerWindowTest::SetUp();
    }
    void Pump(std::chrono::milliseconds t) { testviewer::PumpFor(window, t); }
    bool Shot(const std::string& name) {
        return testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / (name + "_" + GetParam().name + ".png"));
    }
    // A client point on the screen.
    platform::Point Screen(platform::Point p) {
        ui::ClientToScreen(window, &p);
        return p;
    }
    void MoveTo(platform::Point client) {
        const platform::Point p = Screen(client);
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
        Pump(300ms);
    }
    void ClickAt(platform::Point client, int button, const std::string& keys = "") {
        const platform::Point p = Screen(client);
        std::string cmd = "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.1 ";
        if (!keys.empty()) cmd += "keydown " + keys + " ";
        cmd += "click " + std::to_string(button);
        if (!keys.empty()) cmd += " keyup " + keys;
        Xdo(cmd);
        Pump(700ms);
    }
};

TEST_P(MouseGuiTest, ClicksWheelZoomDragAndLinks) {
    const std::string text = ReadAll(fs::path(REKTA_FIXTURES) / "mouse" / "vertical_links.txt");
    ASSERT_FALSE(text.empty());
    dir.WriteFile("vertical_links.txt", text);
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nMouseWheel=1\r\n[Font]\r\n"
                                        "FaceNameMain=@Noto Serif CJK JP\r\nDWriteFlag=" +
                                        std::to_string(GetParam().dwrite) +
                                        "\r\n[Page]\r\nPageSizeSel=5\r\n"));
    ASSERT_NE(Start({(dir.path() / "vertical_links.txt").string()}), 0u);
    Pump(2500ms);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    pageview::PageView& pv = *s.pageView;
    ASSERT_GE(pv.pageCount, 4);
    const platform::Rect view = GetPageViewRect(s);
    const platform::Point middle{(view.left + view.right) / 2, (view.top + view.bottom) / 2};

    // A left click goes on, a right click back (the built-in bindings), a wheel notch pages on.
    const int32_t start = s.view.position.y;
    ClickAt(middle, 1);
    const int32_t afterLeft = s.view.position.y;
    EXPECT_GT(afterLeft, start) << "left click: next page";
    ClickAt(middle, 3);
    EXPECT_LT(s.view.position.y, afterLeft) << "right click: previous page";
    const int32_t beforeWheel = s.view.position.y;
    ClickAt(middle, 5);
    EXPECT_GT(s.view.position.y, beforeWheel) << "a wheel notch down pages on";
    ClickAt(middle, 4);
    // Ctrl + wheel zooms in and out.
    ClickAt(middle, 4, "ctrl");
    EXPECT_EQ(s.scale->zoomLevel, 1);
    Pump(800ms);
    EXPECT_TRUE(Shot("mouse_zoomed"));
    ClickAt(middle, 5, "ctrl");
    EXPECT_EQ(s.scale->zoomLevel, 0);
    Pump(1500ms);
    ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_TOP, 0);
    Pump(800ms);

    // 編集 → 選択モード(&S) with the pointer.
    auto chooseSelectionMode = [&] {
        GtkWidget* bar = nullptr;
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l && !bar; l = l->next)
            if (gtk_widget_get_visible(GTK_WIDGET(l->data))) bar = FindMenuBar(GTK_WIDGET(l->data));
        g_list_free(all);
        ASSERT_NE(bar, nullptr);
        GtkWidget* edit = FindItem(bar, "編集");
        ASSERT_NE(edit, nullptr);
        platform::Point p{};
        ASSERT_TRUE(ScreenMiddle(edit, p));
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
        Pump(800ms);
        GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(edit));
        GtkWidget* item = menu ? FindItem(menu, "選択モード") : nullptr;
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(ScreenMiddle(item, p)) << "the menu dropped down";
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.2 click 1");
        Pump(800ms);
    };
    chooseSelectionMode();
    ASSERT_EQ(s.app->selectMode, 1) << "selection mode from the menu";

    // A drag from the top of the second column (the first holds the address) to the middle of the third.
    pageview::PageFrame* page = pv.firstPage;
    while (page && page->bottom - s.view.position.y < view.top)
        page = page->next;
    ASSERT_NE(page, nullptr);
    const pageview::TextArea& area = *page->firstArea;
    const platform::Point scroll = s.view.position;
    ASSERT_GT(area.lineCount, 4);
    const int32_t pitch = (area.right - area.left) / std::max(1, area.lineCount);
    const platform::Point from{area.right - scroll.x - pitch - pitch / 2, area.top - scroll.y + 2};
    const platform::Point to{area.right - scroll.x - 2 * pitch - pitch / 2,
                             area.top - scroll.y + (area.bottom - area.top) / 2};
    const platform::Point a = Screen(from), b = Screen(to);
    Xdo("mousemove " + std::to_string(a.x) + " " + std::to_string(a.y) +
        " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + std::to_string((a.x + b.x) / 2) + " " +
        std::to_string((a.y + b.y) / 2) + " sleep 0.2 mousemove " + std::to_string(b.x) + " " +
        std::to_string(b.y) + " sleep 0.3 &");
    Pump(1500ms);
    EXPECT_TRUE(Shot("mouse_drag_highlight"));
    Xdo("mouseup 1");
    Pump(800ms);
    std::u16string selected;
    int32_t index = 0;
    pageview::GetSelectionText(pv, &selected, index, s.app->windowSettings);
    ASSERT_FALSE(selected.empty());
    EXPECT_NE(selected.find(u"\r\n"), std::u16string::npos) << "two columns: the first one's line break";
    ASSERT_TRUE(platform::OpenClipboard(0));
    const std::optional<std::u16string> clip = platform::GetClipboardText();
    platform::CloseClipboard();
    ASSERT_TRUE(clip.has_value());
    // The display's clipboard holds text with its line ends as LF.
    std::u16string lf = selected;
    for (size_t at; (at = lf.find(u"\r\n")) != std::u16string::npos;)
        lf.erase(at, 1);
    EXPECT_EQ(std::u16string(clip->c_str()), lf) << "the display's clipboard holds the dragged text";

    // Over the address: the hand, and the address underlined.
    const compose::MarkRange* link = area.firstLine ? area.firstLine->markRanges.get() : nullptr;
    ASSERT_NE(link, nullptr) << "the address is a link";
    const platform::Rect r = link->firstRect;
    MoveTo({(r.left + r.right) / 2 - scroll.x, (r.top + r.bottom) / 2 - scroll.y});
    EXPECT_EQ(s.mouse.cursorState, viewer::kCursorLink);
    EXPECT_TRUE(link->kind & 0x10) << "lit: drawn underlined";
    EXPECT_EQ(ui::SetCursor(ui::IDC_HAND), ui::IDC_HAND) << "the hand is shown";
    EXPECT_TRUE(Shot("mouse_link_hover"));

    // With MouseButtonFunction a right click opens the context menu (closed again by Escape).
    chooseSelectionMode();
    EXPECT_EQ(s.app->selectMode, 0);
    s.app->sharedSettings.MouseButtonFunction = 1;
    static bool menuSeen = false;
    menuSeen = false;
    static std::string shotName;
    shotName =
        (fs::path(REKTA_TEST_BIN) / (std::string("mouse_context_menu_") + GetParam().name + ".png")).string();
    g_timeout_add(
        900,
        [](gpointer) -> gboolean {
            GList* all = gtk_window_list_toplevels();
            for (GList* l = all; l; l = l->next)
                if (gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_POPUP &&
                    gtk_widget_get_visible(GTK_WIDGET(l->data)))
                    menuSeen = true;
            g_list_free(all);
            testviewer::Screenshot(shotName);
            std::system("xdotool key Escape");
            return FALSE;
        },
        nullptr);
    const int32_t beforeMenu = s.view.position.y;
    ClickAt(middle, 3);
    Pump(1500ms);
    EXPECT_TRUE(menuSeen) << "the right click opened the context menu";
    EXPECT_EQ(s.view.position.y, beforeMenu) << "the right click turned no page";
}

INSTANTIATE_TEST_SUITE_P(Paths, MouseGuiTest, ::testing::Values(Path{"d2d", 1}, Path{"gdi", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
