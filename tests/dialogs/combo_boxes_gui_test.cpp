// Every drop-down list of the viewer's settings dialogs under openbox, as a person uses it: each dialog
// opened from the menu by keys, each shown and enabled combo box of it (a property sheet's first page)
// opened with a click, another entry clicked; the entry stays chosen and shown (no dialog sets it back on
// the notifications a person's choice brings). Escape then leaves the dialog. Screenshots:
// REKTA_TEST_BIN/combo_boxes_<dialog>.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/desktop_input.h"
#include "../support/viewer_on_display.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using test_support::WidgetOnScreen;
using test_support::XdoTool;

struct DialogCase {
    const char* name;
    const char* menu; // the menu's key, then the item's
    const char* item;
    std::u16string caption;
    const char* prepare = nullptr; // keys that enable the lists (a check box's mnemonic)
};

void CombosUnder(ui::WindowHandle w, std::vector<ui::WindowHandle>& out) {
    for (ui::WindowHandle c : ui::GetChildren(w)) {
        if (!ui::IsWindowVisible(c)) continue;
        if (ui::GetClassName(c) == ui::kComboBoxClass) {
            if (ui::IsWindowEnabled(c)) out.push_back(c);
        } else {
            CombosUnder(c, out);
        }
    }
}

GtkWidget* NotebookUnder(GtkWidget* w) {
    if (!w || GTK_IS_NOTEBOOK(w)) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    GtkWidget* found = nullptr;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* k = kids; k && !found; k = k->next)
        found = NotebookUnder(GTK_WIDGET(k->data));
    g_list_free(kids);
    return found;
}

GtkWidget* OpenEntry(GtkWidget* combo, int n) {
    for (GList* m = gtk_menu_get_for_attach_widget(combo); m; m = m->next) {
        if (!gtk_widget_get_mapped(GTK_WIDGET(m->data))) continue;
        GList* items = gtk_container_get_children(GTK_CONTAINER(m->data));
        auto* found = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(n)));
        g_list_free(items);
        if (found) return found;
    }
    return nullptr;
}

struct Outcome {
    int id = 0;
    int wanted = -1, got = -1;
    std::u16string wantedText, shown;
};

class ComboBoxesGui : public test_support::ViewerOnDisplay, public ::testing::WithParamInterface<DialogCase> {
protected:
    void SetUp() override {
        if (test_support::Headless()) GTEST_SKIP();
        if (!wm_.Start()) GTEST_SKIP() << "no openbox or xdotool";
        ViewerOnDisplay::SetUp();
    }
    test_support::WindowManager wm_;
};

TEST_P(ComboBoxesGui, EachListKeepsAPersonsChoice) {
    const DialogCase& c = GetParam();
    Start({std::string(REKTA_FIXTURES) + "/../../samples/sample.txt"});
    ASSERT_NE(window_, 0u);
    std::vector<ui::WindowHandle> combos;
    std::vector<Outcome> outcomes;
    size_t next = 0;
    int phase = 0, ticks = 0, page = 0;
    ui::WindowHandle dialog = 0;
    bool opened = false, prepared = false;
    std::u16string caption;
    RunSteps(
        [&] {
            if (++ticks > 40) { // a step that never comes true ends the test
                ADD_FAILURE() << "stuck at combo " << next << " phase " << phase;
                XdoTool("key Escape sleep 0.3 key Escape sleep 0.3 key Escape");
                return true;
            }
            switch (phase) {
            case 0:
                XdoTool(std::string("key ") + c.menu);
                break;
            case 1:
                XdoTool(std::string("key ") + c.item);
                break;
            case 2:
                dialog = settings::CurrentDialogWindow();
                if (!dialog || !ui::IsWindowVisible(dialog))
                    dialog = test_support::FindVisibleTopLevel(c.caption);
                if (!dialog) return false;
                caption = ui::GetWindowText(dialog);
                opened = true;
                if (c.prepare && !prepared) {
                    prepared = true;
                    XdoTool(std::string("key ") + c.prepare);
                    return false;
                }
                combos.clear();
                next = 0;
                CombosUnder(dialog, combos);
                test_support::Screenshot(fs::path(REKTA_TEST_BIN) / ("combo_boxes_" + std::string(c.name) +
                                                                     "_" + std::to_string(page) + ".png"));
                break;
            case 3: { // the next combo box opened with a click
                if (next >= combos.size()) {
                    // A property sheet's next page: its tab clicked, its lists walked in turn.
                    GtkWidget* book = NotebookUnder(ui::gtk::Of(dialog)->toplevel);
                    if (book && page + 1 < gtk_notebook_get_n_pages(GTK_NOTEBOOK(book))) {
                        ++page;
                        GtkWidget* tab = gtk_notebook_get_tab_label(
                            GTK_NOTEBOOK(book), gtk_notebook_get_nth_page(GTK_NOTEBOOK(book), page));
                        if (const auto r = WidgetOnScreen(tab)) test_support::ClickOn(*r);
                        phase = 2;
                        ticks = 0;
                        return false;
                    }
                    XdoTool("key Escape");
                    phase = 6;
                    ticks = 0;
                    return false;
                }
                const ui::WindowHandle box = combos[next];
                const int count = static_cast<int>(ui::SendMessage(box, ui::CB_GETCOUNT, 0, 0));
                if (count < 2) {
                    ++next;
                    ticks = 0;
                    return false;
                }
                GtkWidget* w = ui::gtk::Of(box)->widget;
                const auto r = WidgetOnScreen(w);
                if (!r) return false;
                const bool editable =
                    (ui::GetWindowLongPtr(box, ui::GWL_STYLE) & 0x3) != ui::CBS_DROPDOWNLIST;
                test_support::ClickOn(*r, editable ? r->width / 2 - 8 : 0);
                break;
            }
            case 4: { // another entry clicked
                const ui::WindowHandle box = combos[next];
                const int count = static_cast<int>(ui::SendMessage(box, ui::CB_GETCOUNT, 0, 0));
                const int current = static_cast<int>(ui::SendMessage(box, ui::CB_GETCURSEL, 0, 0));
                Outcome o;
                o.id = ui::GetDlgCtrlID(box);
                // Next to the current entry: a long list opens with the current one under the pointer.
                o.wanted = current + 1 < count ? current + 1 : current - 1;
                GtkWidget* entry = OpenEntry(ui::gtk::Of(box)->widget, o.wanted);
                if (!entry || !WidgetOnScreen(entry)) return false;
                char16_t buf[256] = {};
                ui::SendMessage(box, ui::CB_GETLBTEXT, static_cast<uintptr_t>(o.wanted),
                                reinterpret_cast<intptr_t>(buf));
                o.wantedText = buf;
                outcomes.push_back(o);
                test_support::ClickOn(*WidgetOnScreen(entry));
                break;
            }
            case 5: { // after the dialog has heard it
                const ui::WindowHandle box = combos[next];
                Outcome& o = outcomes.back();
                o.got = static_cast<int>(ui::SendMessage(box, ui::CB_GETCURSEL, 0, 0));
                o.shown = ui::GetWindowText(box);
                ++next;
                phase = 3;
                ticks = 0;
                return false;
            }
            default:
                return !ui::IsWindow(dialog) || !ui::IsWindowVisible(dialog);
            }
            ++phase;
            ticks = 0;
            return false;
        },
        200, std::chrono::milliseconds(700));
    PumpSteps(std::chrono::milliseconds(120000));
    ASSERT_TRUE(opened) << c.menu << " " << c.item << " opened " << platform::Utf16ToUtf8(c.caption);
    EXPECT_EQ(caption, c.caption);
    EXPECT_FALSE(outcomes.empty()) << "the dialog has drop-down lists";
    std::printf("%s: %zu lists chosen on %d pages\n", c.name, outcomes.size(), page + 1);
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.got, o.wanted) << "combo " << o.id << " kept the entry chosen";
        EXPECT_EQ(o.shown, o.wantedText) << "combo " << o.id << " shows it";
    }
}

INSTANTIATE_TEST_SUITE_P(ViewerDialogs, ComboBoxesGui,
                         ::testing::Values(DialogCase{"paragraph", "alt+v", "p", u"段落"},
                                           DialogCase{"font", "alt+v", "f", u"フォント"},
                                           DialogCase{"display", "alt+o", "i", u"表示設定"},
                                           DialogCase{"aozora", "alt+o", "a", u"青空文庫設定"},
                                           DialogCase{"dpi", "alt+o", "d", u"DPI設定"},
                                           DialogCase{"encoding", "alt+o", "e", u"文字コード設定", "alt+f"},
                                           DialogCase{"other", "alt+o", "o", u"その他設定"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
