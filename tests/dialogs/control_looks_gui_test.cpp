// How template dialogs look on the display under openbox: no label of a check box, radio button or
// push button is cut (the encoding dialog's detection boxes, the favourites window's 戻す), and an
// up-down control stands no taller than the edit box beside it, its arrows still clicked with the
// pointer. Screenshots: REKTA_TEST_BIN/control_looks_{encoding,favorites}.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../platform/support/ui_test_support.h"
#include "../support/desktop_input.h"
#include "../support/viewer_on_display.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/headless.h"
#include "platform/ui/window.h"
#include "resources/encoding_dialog.h"
#include "resources/favorite_dialogs.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using test_support::WidgetOnScreen;

intptr_t PlainDialogProc(ui::WindowHandle, uint32_t msg, uintptr_t, intptr_t) {
    return msg == ui::WM_INITDIALOG ? 1 : 0;
}

// The labels of a dialog's buttons (push, check, radio) that need more room than the template gives
// them: the widget outgrows its rectangle, and its text runs over its neighbour or is clipped.
std::vector<std::string> CutLabels(GtkWidget* w) {
    std::vector<std::string> cut;
    if (GTK_IS_BUTTON(w) && gtk_widget_get_mapped(w)) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
        int width = 0, height = 0, minimum = 0, natural = 0;
        gtk_widget_get_size_request(w, &width, &height);
        gtk_widget_get_preferred_width(w, &minimum, &natural);
        if (child && GTK_IS_LABEL(child) && width > 0 && minimum > width)
            cut.push_back(gtk_label_get_text(GTK_LABEL(child)));
    }
    if (GTK_IS_CONTAINER(w)) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* k = kids; k; k = k->next)
            for (std::string& s : CutLabels(GTK_WIDGET(k->data)))
                cut.push_back(std::move(s));
        g_list_free(kids);
    }
    return cut;
}

class ControlLooksGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (ui::IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
        if (!wm_.Start()) GTEST_SKIP() << "no openbox or xdotool";
    }
    void TearDown() override {
        if (dialog_ && ui::IsWindow(dialog_)) ui::DestroyWindow(dialog_);
    }
    GtkWidget* Show(const ui::DialogTemplate& t) {
        dialog_ = ui::CreateDialogIndirectParam(t, 0, PlainDialogProc, 0);
        ui::ShowWindow(dialog_, ui::SW_SHOW);
        ui_test::PumpUntil([] { return false; }, 1200);
        return ui::gtk::Of(dialog_)->toplevel;
    }
    GtkWidget* Widget(int id) { return ui::gtk::Of(ui::GetDlgItem(dialog_, id))->widget; }
    test_support::WindowManager wm_;
    ui::WindowHandle dialog_ = 0;
};

TEST_F(ControlLooksGui, EncodingDialogShowsWholeLabelsAndSpinsAsHighAsTheirEdits) {
    GtkWidget* top = Show(resources::EncodingDialogTemplate());
    ASSERT_TRUE(top);
    EXPECT_TRUE(test_support::Screenshot(fs::path(REKTA_TEST_BIN) / "control_looks_encoding.png"));
    EXPECT_EQ(CutLabels(top), std::vector<std::string>{}) << "labels cut";
    const auto edit = WidgetOnScreen(Widget(resources::kUtf7RateEdit));
    const auto spin = WidgetOnScreen(Widget(resources::kUtf7RateSpin));
    ASSERT_TRUE(edit && spin);
    EXPECT_LE(spin->height, edit->height) << "the up-down is no taller than its edit";
    EXPECT_EQ(spin->y, edit->y) << "and stands level with it";
    // Its upper arrow clicked: the dialog hears the up-down's scroll.
    ui::SendDlgItemMessage(dialog_, resources::kUtf7RateSpin, ui::UDM_SETRANGE32, 0, 100);
    ui::SendDlgItemMessage(dialog_, resources::kUtf7RateSpin, ui::UDM_SETPOS32, 0, 50);
    test_support::XdoTool("mousemove " + std::to_string(spin->MidX()) + " " + std::to_string(spin->y + 3) +
                          " sleep 0.2 click 1");
    ui_test::PumpUntil([] { return false; }, 600);
    EXPECT_EQ(ui::SendDlgItemMessage(dialog_, resources::kUtf7RateSpin, ui::UDM_GETPOS32, 0, 0), 51)
        << "the upper arrow stepped up";
}

TEST_F(ControlLooksGui, FavoritesWindowShowsWholeButtonLabels) {
    GtkWidget* top = Show(resources::FavoritesWindowTemplate());
    ASSERT_TRUE(top);
    EXPECT_TRUE(test_support::Screenshot(fs::path(REKTA_TEST_BIN) / "control_looks_favorites.png"));
    EXPECT_EQ(CutLabels(top), std::vector<std::string>{}) << "labels cut";
}

} // namespace
