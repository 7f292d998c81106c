// The file chooser hands back the filter the person left it on: it opens on the filter the program asks
// for, and the one chosen in it comes back as its number in the program's list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/desktop_input.h"
#include "../viewer/support/gui_helpers.h"
#include "platform/base/strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/headless.h"
#include "platform/ui/window.h"
#include "support/ui_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using test_support::ShownToplevel;

// Runs a real GTK save chooser and operates it from a script while GetSaveFileName waits for its
// answer. Each case asks for one filter, notes which one the chooser opened on, picks another by
// its place in the list and accepts a new file name. The steps find the dialog by this title, so
// the same text has to be given to the call. The script and a watchdog timer must be started
// before the blocking call, as nothing after it runs until the chooser closes.
constexpr char kTitle[] = "名前を付けて保存する先";

GtkWidget* Chooser() {
    return ShownToplevel(kTitle);
}

std::string FilterName(GtkFileFilter* f) {
    // A missing filter and a filter without a name both end as an empty string, so the comparison
    // fails cleanly instead of building a string from null.
    const char* name = f ? gtk_file_filter_get_name(f) : nullptr;
    return name ? name : "";
}

TEST(FileChooserGui, OpensOnTheAskedFilterAndHandsBackTheChosenOnesNumber) {
    if (ui::IsHeadless()) GTEST_SKIP() << "needs a display and REKTA_UI=gtk";
    // The process id keeps the directories of test runs going on at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("rekta_chooser_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ui::WindowHandle owner = ui::CreateWindowEx(0, ui_test::RecorderClass(), u"主", ui::WS_OVERLAPPEDWINDOW,
                                                40, 40, 400, 300, 0, 0, nullptr);
    ui::ShowWindow(owner, ui::SW_SHOW);
    struct Case {
        uint32_t asked;
        // The other member counts from 1, so {2, 2} opens on the second filter, picks the third
        // and expects 3 back.
        int choose; // 0-based place in the chooser's list
    } cases[] = {{2, 2}, {3, 0}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "asked " << c.asked << " chosen " << c.choose + 1);
        std::string shownFirst;
        testviewer::Script script({
            [] { return Chooser() != nullptr; },
            testviewer::Ticks(2),
            [&] {
                GtkFileChooser* chooser = GTK_FILE_CHOOSER(Chooser());
                shownFirst = FilterName(gtk_file_chooser_get_filter(chooser));
                GSList* filters = gtk_file_chooser_list_filters(chooser);
                // A place beyond the end of the list gives null, and the filter then stays as it
                // was.
                if (auto* f = static_cast<GtkFileFilter*>(g_slist_nth_data(filters, c.choose)))
                    gtk_file_chooser_set_filter(chooser, f);
                // Frees the list alone; the filters in it still belong to the chooser.
                g_slist_free(filters);
                gtk_file_chooser_set_current_name(chooser, "新しい本.txt");
                return true;
            },
            testviewer::Ticks(2),
            [] {
                gtk_dialog_response(GTK_DIALOG(Chooser()), GTK_RESPONSE_ACCEPT);
                return true;
            },
        });
        script.Start();
        const guint watchdog = g_timeout_add(
            60000,
            +[](gpointer) -> gboolean {
                // After a minute an unanswered chooser is cancelled, so that GetSaveFileName
                // returns and the checks fail instead of the test hanging.
                if (GtkWidget* d = Chooser()) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
                return FALSE;
            },
            nullptr);
        ui::OpenFileName ofn;
        ofn.owner = owner;
        ofn.title = platform::Utf8ToUtf16(kTitle);
        ofn.filters = {{u"テキスト", u"*.txt"}, {u"書庫", u"*.zip;*.lzh"}, {u"すべて", u"*.*"}};
        ofn.filterIndex = c.asked;
        ofn.initialDir = platform::Utf8ToUtf16(dir.string());
        const bool ok = ui::GetSaveFileName(ofn);
        g_source_remove(watchdog);
        // Checked before the results, because they mean nothing if the script did not reach its
        // last step.
        ASSERT_TRUE(script.Done()) << "the steps stopped at " << script.next;
        const char* names[] = {"テキスト", "書庫", "すべて"};
        EXPECT_EQ(shownFirst, names[c.asked - 1]);
        EXPECT_TRUE(ok);
        EXPECT_EQ(ofn.filterIndex, static_cast<uint32_t>(c.choose + 1));
        EXPECT_EQ(fs::path(platform::Utf16ToUtf8(ofn.file)).filename().string(), "新しい本.txt");
    }
    ui::DestroyWindow(owner);
    fs::remove_all(dir);
}

} // namespace
