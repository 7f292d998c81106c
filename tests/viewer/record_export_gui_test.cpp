// "選択レコードをテキストファイルに出力(&W)…" chosen from the 検索 menu with the pointer in a viewer window
// on a display, after a record search marked three records: the save dialog proposes incl_<name>, the user
// clicks "日本語（EUC-JP）" in the encoding list (the "BOM" box greys out), types the file's name and
// presses Enter; the file holds exactly the marked records in EUC-JP and the count is reported.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/file_chooser.h"
#include "../support/viewer_on_display.h"

#include "pageview/find_engine.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/export_dialogs.h"
#include "viewer/export_dialogs.h"
#include "viewer/main_window.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using test_support::ScreenshotNamed;

using test_support::FindFileChooser;

// The first shown text entry inside the widget: a save dialog's name field.
GtkWidget* FirstEntry(GtkWidget* w) {
    if (!gtk_widget_get_mapped(w)) return nullptr;
    if (GTK_IS_ENTRY(w) && gtk_editable_get_editable(GTK_EDITABLE(w))) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    GtkWidget* found = nullptr;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* k = kids; k && !found; k = k->next)
        found = FirstEntry(GTK_WIDGET(k->data));
    g_list_free(kids);
    return found;
}

class RecordExportGui : public test_support::ViewerWithInput {
protected:
    std::string IniText() const override {
        return "[Font]\r\nFaceNameMain=Noto Serif CJK "
               "JP\r\n[Setting]\r\nWindowMax=0\r\n[Page]\r\nPageWay=0\r\n";
    }
};

TEST_F(RecordExportGui, TheMarkedRecordsGoToTheFileInTheChosenEncoding) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "AB" + std::to_string(1000 + i) + ((i == 4 || i == 60 || i == 150) ? "雪" : "x") +
                "の駅まで歩いた\r\n";
    const std::string path = (dir_ / "records.txt").string();
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << text;
    viewer::MainWindowState& s = Start({path});
    ASSERT_NE(window_, 0u);
    // The record search of "カラム指定検索" with 雪 in column 7.
    pageview::TextCondition& t = s.findEngine->columns.text[0];
    t.Enabled = 1;
    t.Column = 7;
    t.Length = 1;
    platform::CopyToFixed(std::span<char16_t>(t.Value), u"雪");
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    // The record search that カラム指定検索's OK starts with these conditions.
    ui::SendMessage(window_, 32790, 0, 0);
    Pump(std::chrono::milliseconds(800));
    ASSERT_TRUE(pageview::HasSelectedRanges(*s.pageView));
    platform::ClearRecordedMessageBoxes();

    const fs::path out = dir_ / "marked.txt";
    std::string proposed, folder;
    bool markBefore = false, markEnabledAfter = true, shot = false;
    int phase = 0, waited = 0;
    RunSteps(
        [&] {
            GtkWidget* chooser = FindFileChooser();
            const ui::WindowHandle strip = viewer::ExportDialogStrip();
            if (!chooser || !strip) return false;
            if (waited++ < 3) return false; // the window manager places the dialog first
            bool done = true; // the step's input was given (else it is tried again on the next tick)
            switch (phase++) {
            case 0: {
                gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
                proposed = name ? name : "";
                g_free(name);
                gchar* dirName = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
                folder = dirName ? dirName : "";
                g_free(dirName);
                markBefore = ui::IsDlgButtonChecked(strip, resources::kExportMarkBox) == ui::BST_CHECKED;
                done = test_support::ClickControl(strip, resources::kExportEncodingList);
                break;
            }
            case 1:
                done = test_support::ClickOpenComboEntry(strip, resources::kExportEncodingList, 1);
                break;
            case 2:
                markEnabledAfter = ui::IsWindowEnabled(ui::GetDlgItem(strip, resources::kExportMarkBox));
                done = test_support::ClickWidget(FirstEntry(chooser)) &&
                       test_support::XdoTool("key ctrl+a") && test_support::TypeText("marked.txt");
                break;
            case 3:
                shot = ScreenshotNamed("record_export_dialog.png");
                done = test_support::XdoTool("key Return");
                break;
            default:
                return true;
            }
            if (!done) --phase;
            return false;
        },
        200, std::chrono::milliseconds(700));
    ASSERT_TRUE(Choose({"検索(&S)", "選択レコードをテキストファイルに出力(&W)…"}));
    PumpSteps(std::chrono::milliseconds(30000));

    EXPECT_EQ(proposed, "incl_records.txt");
    EXPECT_EQ(fs::path(folder), dir_);
    EXPECT_TRUE(markBefore) << "read as UTF-8 with its mark";
    EXPECT_FALSE(markEnabledAfter);
    EXPECT_TRUE(shot) << "no screenshot tool";
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"3 件出力しました。");
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 雪 C0E3, の A4CE, 駅 B1D8, ま A4DE, で A4C7, 歩 CAE2, い A4A4, た A4BF.
    const std::string tail = "\xA4\xCE\xB1\xD8\xA4\xDE\xA4\xC7\xCA\xE2\xA4\xA4\xA4\xBF\r\n";
    EXPECT_EQ(bytes, "AB1004\xC0\xE3" + tail + "AB1060\xC0\xE3" + tail + "AB1150\xC0\xE3" + tail);
    EXPECT_TRUE(ScreenshotNamed("record_export_after.png"));
    platform::SetMessageBoxBackend(nullptr);
}

} // namespace
