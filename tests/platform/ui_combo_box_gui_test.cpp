// Combo boxes as a person drives them under openbox with XTest input, for each kind the programs' dialogs
// use (a drop-down list, a sorted one, an editable drop-down): an item clicked in the open list, the
// keys on the closed box and in the open list each leave that item chosen, the dialog is told once
// with CBN_SELCHANGE (with CBN_DROPDOWN and CBN_CLOSEUP around an open list) and reads it back; a list
// opened, moved over and closed with Escape leaves the old choice. Screenshot:
// REKTA_TEST_BIN/ui_combo_open.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/desktop_input.h"
#include "../viewer/support/gui_helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/headless.h"
#include "platform/ui/window.h"
#include "support/ui_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using test_support::WidgetOnScreen;
using test_support::XdoTool;

constexpr int32_t kPlain = 101, kSorted = 102, kEditable = 103;

// The notifications the dialog heard, by control.
std::vector<std::pair<int32_t, uint32_t>>& Heard() {
    static std::vector<std::pair<int32_t, uint32_t>> heard;
    return heard;
}

intptr_t RecordingDialogProc(ui::WindowHandle, uint32_t msg, uintptr_t wParam, intptr_t) {
    if (msg == ui::WM_INITDIALOG) return 1;
    if (msg == ui::WM_COMMAND && ui::LoWord(wParam) >= kPlain && ui::LoWord(wParam) <= kEditable)
        Heard().push_back({static_cast<int32_t>(ui::LoWord(wParam)), ui::HiWord(wParam)});
    return 0;
}

int Count(int32_t id, uint32_t code) {
    int n = 0;
    for (const auto& [who, what] : Heard())
        n += who == id && what == code;
    return n;
}

// The n-th entry of a combo box's open list.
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

struct Kind {
    int32_t id;
    const char* name;
};

class ComboBoxGui : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (ui::IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
        if (!wm_.Start()) GTEST_SKIP() << "no openbox or xdotool";
        ui::DialogTemplate t;
        t.caption = u"選択";
        t.cx = 200;
        t.cy = 120;
        t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
        t.x = 40;
        t.y = 40;
        t.pointSize = 9;
        const uint32_t list = ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL;
        t.controls = {
            ui::ComboBox(kPlain, 10, 10, 100, 80, list),
            ui::ComboBox(kSorted, 10, 40, 100, 80, list | ui::CBS_SORT),
            ui::ComboBox(kEditable, 10, 70, 100, 80,
                         ui::CBS_DROPDOWN | ui::CBS_AUTOHSCROLL | ui::WS_TABSTOP | ui::WS_VSCROLL),
        };
        dialog_ = ui::CreateDialogIndirectParam(t, 0, RecordingDialogProc, 0);
        for (int32_t id : {kPlain, kSorted, kEditable})
            for (const char16_t* item : {u"倍数", u"固定値", u"最小値", u"行送り", u"なし"})
                ui::SendDlgItemMessage(dialog_, id, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(item));
        for (int32_t id : {kPlain, kSorted, kEditable})
            ui::SendDlgItemMessage(dialog_, id, ui::CB_SETCURSEL, 0, 0);
        ui::ShowWindow(dialog_, ui::SW_SHOW);
        ui_test::PumpUntil([] { return false; }, 1000);
        Heard().clear();
    }
    void TearDown() override {
        if (dialog_ && ui::IsWindow(dialog_)) ui::DestroyWindow(dialog_);
    }
    void Pump(int ms = 500) {
        ui_test::PumpUntil([] { return false; }, ms);
    }
    GtkWidget* Widget() { return ui::gtk::Of(ui::GetDlgItem(dialog_, GetParam().id))->widget; }
    // The box's button (the editable box's arrow, at its right end).
    void ClickBox() {
        const auto r = WidgetOnScreen(Widget());
        ASSERT_TRUE(r);
        test_support::ClickOn(*r, GetParam().id == kEditable ? r->width / 2 - 8 : 0);
        Pump(700);
    }
    int32_t Current() {
        return static_cast<int32_t>(ui::SendDlgItemMessage(dialog_, GetParam().id, ui::CB_GETCURSEL, 0, 0));
    }
    std::u16string Text(int32_t index) {
        char16_t buf[64] = {};
        ui::SendDlgItemMessage(dialog_, GetParam().id, ui::CB_GETLBTEXT, static_cast<uintptr_t>(index),
                               reinterpret_cast<intptr_t>(buf));
        return buf;
    }
    test_support::WindowManager wm_;
    ui::WindowHandle dialog_ = 0;
};

TEST_P(ComboBoxGui, APersonsChoiceByMouseAndKeysSticksAndIsToldOnce) {
    const int32_t id = GetParam().id;
    const int32_t start = Current();
    // The mouse: opened, the fourth entry clicked.
    ClickBox();
    GtkWidget* entry = OpenEntry(Widget(), 3);
    ASSERT_TRUE(entry) << "the list opened";
    EXPECT_TRUE(test_support::Screenshot(fs::path(REKTA_TEST_BIN) /
                                         ("ui_combo_open_" + std::string(GetParam().name) + ".png")));
    test_support::ClickOn(*WidgetOnScreen(entry));
    Pump(800);
    EXPECT_EQ(Current(), 3) << "the clicked entry is chosen";
    const std::u16string clicked = Text(3);
    EXPECT_EQ(ui::GetDlgItemText(dialog_, id), clicked) << "and shown";
    EXPECT_EQ(Count(id, ui::CBN_SELCHANGE), 1) << "told once";
    EXPECT_EQ(Count(id, ui::CBN_DROPDOWN), 1);
    EXPECT_EQ(Count(id, ui::CBN_CLOSEUP), 1);
    Pump(500);
    EXPECT_EQ(Current(), 3) << "the choice stays";

    // Opened again, moved over with the pointer and the keys, closed with Escape: nothing changes.
    Heard().clear();
    ClickBox();
    if (GtkWidget* other = OpenEntry(Widget(), 1)) {
        const auto r = WidgetOnScreen(other);
        XdoTool("mousemove " + std::to_string(r->MidX()) + " " + std::to_string(r->MidY()) +
                " sleep 0.3 key Down sleep 0.2 key Escape");
    }
    Pump(800);
    EXPECT_EQ(Current(), 3) << "Escape keeps the old choice";
    EXPECT_EQ(ui::GetDlgItemText(dialog_, id), clicked);
    EXPECT_EQ(Count(id, ui::CBN_SELCHANGE), 0);

    // The keys in the open list: F4 opens it, Down and Enter take the next entry.
    Heard().clear();
    XdoTool("key F4");
    Pump(700);
    ASSERT_TRUE(OpenEntry(Widget(), 0)) << "F4 opened the list";
    XdoTool("key Down sleep 0.2 key Return");
    Pump(800);
    EXPECT_EQ(Current(), 4) << "Down and Enter took the next entry";
    EXPECT_EQ(Count(id, ui::CBN_SELCHANGE), 1);
    (void)start;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ComboBoxGui,
                         ::testing::Values(Kind{kPlain, "list"}, Kind{kSorted, "sorted"},
                                           Kind{kEditable, "editable"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
