// A person's walk through every drop-down list of an open dialog (each page of a property sheet in turn):
// each shown, enabled combo box with two entries or more is opened with a click and the entry next to
// its current one clicked; what the box then holds is recorded. Step() is called from a timer that lets
// the display show each step; it returns true when every list has been tried.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop_input.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "viewer_on_display.h"

namespace test_support {

struct ComboOutcome {
    int id = 0;
    int wanted = -1, got = -1;
    std::u16string wantedText, shown;
};

class ComboWalk {
public:
    // Screenshots of each page go to REKTA_TEST_BIN/combo_boxes_<name>_<page>.png.
    ComboWalk(platform::WindowHandle dialog, std::string name) : dialog_(dialog), name_(std::move(name)) {}

    bool Step() {
        namespace ui = platform::ui;
        switch (phase_) {
        case 0: // the lists of the page shown
            combos_.clear();
            next_ = 0;
            CombosUnder(dialog_, combos_);
            Screenshot(std::filesystem::path(REKTA_TEST_BIN) /
                       ("combo_boxes_" + name_ + "_" + std::to_string(page_) + ".png"));
            phase_ = 1;
            return false;
        case 1: { // the next list opened with a click
            if (next_ >= combos_.size()) return NextPage();
            const ui::WindowHandle box = combos_[next_];
            if (ui::SendMessage(box, ui::CB_GETCOUNT, 0, 0) < 2) {
                ++next_;
                return false;
            }
            const auto r = WidgetOnScreen(ui::gtk::Of(box)->widget);
            if (!r) return false;
            const bool editable = (ui::GetWindowLongPtr(box, ui::GWL_STYLE) & 0x3) != ui::CBS_DROPDOWNLIST;
            ClickOn(*r, editable ? r->width / 2 - 8 : 0); // an editable box opens from its arrow
            phase_ = 2;
            return false;
        }
        case 2: { // the entry next to the current one clicked (a long list opens around the current one)
            const ui::WindowHandle box = combos_[next_];
            const int count = static_cast<int>(ui::SendMessage(box, ui::CB_GETCOUNT, 0, 0));
            const int current = static_cast<int>(ui::SendMessage(box, ui::CB_GETCURSEL, 0, 0));
            ComboOutcome o;
            o.id = ui::GetDlgCtrlID(box);
            o.wanted = current + 1 < count ? current + 1 : current - 1;
            GtkWidget* entry = OpenEntry(ui::gtk::Of(box)->widget, o.wanted);
            const auto r = entry ? WidgetOnScreen(entry) : std::nullopt;
            if (!r) return false;
            char16_t buf[256] = {};
            ui::SendMessage(box, ui::CB_GETLBTEXT, static_cast<uintptr_t>(o.wanted),
                            reinterpret_cast<intptr_t>(buf));
            o.wantedText = buf;
            outcomes.push_back(o);
            ClickOn(*r);
            phase_ = 3;
            return false;
        }
        default: { // what the box holds once the dialog has heard the choice
            const ui::WindowHandle box = combos_[next_];
            outcomes.back().got = static_cast<int>(ui::SendMessage(box, ui::CB_GETCURSEL, 0, 0));
            outcomes.back().shown = ui::GetWindowText(box);
            ++next_;
            phase_ = 1;
            return false;
        }
        }
    }
    int Pages() const { return page_ + 1; }
    std::string Where() const { return "list " + std::to_string(next_) + " step " + std::to_string(phase_); }
    std::vector<ComboOutcome> outcomes;

private:
    // A property sheet's next page: its tab clicked, its lists walked in turn.
    bool NextPage() {
        GtkWidget* book = NotebookUnder(platform::ui::gtk::Of(dialog_)->toplevel);
        if (!book || page_ + 1 >= gtk_notebook_get_n_pages(GTK_NOTEBOOK(book))) return true;
        ++page_;
        GtkWidget* tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(book),
                                                    gtk_notebook_get_nth_page(GTK_NOTEBOOK(book), page_));
        if (const auto r = WidgetOnScreen(tab)) ClickOn(*r);
        phase_ = 0;
        return false;
    }
    static void CombosUnder(platform::WindowHandle w, std::vector<platform::WindowHandle>& out) {
        namespace ui = platform::ui;
        for (platform::WindowHandle c : ui::GetChildren(w)) {
            if (!ui::IsWindowVisible(c)) continue;
            if (ui::GetClassName(c) == ui::kComboBoxClass) {
                if (ui::IsWindowEnabled(c)) out.push_back(c);
            } else {
                CombosUnder(c, out);
            }
        }
    }
    static GtkWidget* NotebookUnder(GtkWidget* w) {
        if (!w || GTK_IS_NOTEBOOK(w)) return w;
        if (!GTK_IS_CONTAINER(w)) return nullptr;
        GtkWidget* found = nullptr;
        GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* k = kids; k && !found; k = k->next)
            found = NotebookUnder(GTK_WIDGET(k->data));
        g_list_free(kids);
        return found;
    }
    static GtkWidget* OpenEntry(GtkWidget* combo, int n) {
        for (GList* m = gtk_menu_get_for_attach_widget(combo); m; m = m->next) {
            if (!gtk_widget_get_mapped(GTK_WIDGET(m->data))) continue;
            GList* items = gtk_container_get_children(GTK_CONTAINER(m->data));
            auto* found = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(n)));
            g_list_free(items);
            if (found) return found;
        }
        return nullptr;
    }

    platform::WindowHandle dialog_;
    std::string name_;
    std::vector<platform::WindowHandle> combos_;
    size_t next_ = 0;
    int phase_ = 0, page_ = 0;
};

} // namespace test_support
