// Page setup and printing through the real window (GTK under a virtual display and a window manager) with
// real input only: "ページ設定(&U)…" chosen from the ファイル menu, the sheet's four pages shown by their
// tabs, a typed top margin laid out at the same reading place, Ctrl+P with the PDF file printer and A4,
// the PDF written by a click on Print, and the booklet question whose Cancel writes nothing.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "../support/desktop_input.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/print_loops.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ipc/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/page_setup_dialogs.h"
#include "settings/dialog_window.h"
#include "support/gui_helpers.h"
#include "support/print_document.h"
#include "support/viewer_fixture.h"
#include "text/document_file.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// Captures the whole root window, so dialogs and window frames are in the picture too. The result
// is false when the import tool is absent, and the test's final count of six pictures then fails.
bool Screenshot(const std::string& name) {
    if (!fs::exists("/usr/bin/import")) return false;
    const fs::path out = fs::path(REKTA_TEST_BIN) / name;
    auto p = platform::StartProcess(
        {u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())});
    return p && p->Wait(20000) == platform::WaitResult::kSignaled && fs::exists(out);
}

using testviewer::Script;

// Runs the window's messages (keys through the accelerators) until the script is done.
void PumpUntil(ui::WindowHandle w, const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Reaching the limit ends the loop without an error, so a caller that needs the condition must
    // check it afterwards. A condition that is always false turns this into a plain run of the
    // messages for that long.
    while (!done() && std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            // A message taken as an accelerator must not be dispatched as well, or the key would
            // act twice. The table is fetched for each message, so a change of bindings takes
            // effect at once.
            if (ui::TranslateAccelerator(w, viewer::CurrentAcceleratorTable(), &m)) continue;
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
}

// Gives the last visible toplevel of type T, or null when there is none. Both branches are
// compiled for either T, which is why the type is compared in the condition and the pointer is
// reinterpreted.
template <class T> T* FindToplevel() {
    T* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, gtk_print_unix_dialog_get_type()) &&
            std::is_same_v<T, GtkPrintUnixDialog> && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = reinterpret_cast<T*>(l->data);
        else if (GTK_IS_MESSAGE_DIALOG(l->data) && std::is_same_v<T, GtkMessageDialog> &&
                 gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = reinterpret_cast<T*>(l->data);
    // Only the list belongs to the caller. The widgets stay GTK's, so the result is a borrowed
    // pointer, good only while that dialog lives.
    g_list_free(all);
    return found;
}

// A click on the button of a GTK dialog that gives this response.
bool ClickResponse(gpointer dialog, gint response) {
    // The pointer really clicks the button, where gtk_dialog_response would skip the input path
    // under test.
    return test_support::ClickWidget(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response));
}

// Runs the command through the shell and gives its standard output. A failed start and a command
// that prints nothing both give an empty string, and the exit status is dropped.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        // A line longer than the buffer arrives in pieces of 511 characters, which the appending
        // joins again.
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// Sets up one real viewer window on a temporary program folder, with its own window manager.
// Commands go in as menu clicks or keys, while a script of steps works the dialogs they open.
class PrintGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp at once but TearDown still runs, so the members must be fit for
        // clean-up from their initial values.
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        wm.emplace();
        if (!wm->Start()) GTEST_SKIP() << "no xdotool or openbox";
        // The settings have to be on disk before the window starts. PageWay begins at 0 here, so
        // the 1 expected after the booklet choice can only come from the page setup.
        dir.WriteFile(
            "RektaViewer.ini",
            testviewer::Utf16File("[Font]\r\nDWriteFlag=0\r\nFaceNameMain=@IPAMincho\r\nFontSizeMain=24\r\n"
                                  "[Setting]\r\nWindowMax=0\r\nWindowSizeX=900\r\nWindowSizeY=700\r\n"
                                  "RulerTop=0\r\nRulerLeft=0\r\n[Page]\r\nPageSizeSel=2\r\nPageWay=0\r\n"
                                  "PageNumber=1\r\n"));
        dir.WriteFile("proof.txt", testviewer::TwentyPageDocument());
        // Printing to a file writes into the documents folder.
        ::setenv("XDG_DOCUMENTS_DIR", dir.path().c_str(), 1);
        // The document comes in as a command line argument, so this must precede
        // StartViewerWindow.
        dir.UseCommandLine({(dir.path() / "proof.txt").string()});
        platform::SetCurrentDirectory(platform::Utf8ToUtf16(dir.path().string()));
        platform::ClearRecordedMessageBoxes();
        window = viewer::StartViewerWindow(slots);
        ASSERT_NE(window, 0u);
        PumpUntil(
            window, [] { return false; }, std::chrono::seconds(2));
    }
    void TearDown() override {
        ::unsetenv("XDG_DOCUMENTS_DIR");
        // The window is 0 after a skipped or failed start. It is closed before its state is
        // discarded, and the window manager goes last.
        if (window && ui::IsWindow(window)) ui::SendMessage(window, ui::WM_CLOSE, 0, 0);
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        wm.reset();
    }
    // Runs a script while the command holds the window; the command is posted (a menu choice or a key).
    void During(Script& script, const std::function<void()>& start) {
        // The script starts before the command because a modal dialog holds the window until it is
        // closed, and only steps already running can work it.
        script.Start(300);
        start();
        PumpUntil(
            window, [&] { return script.Done(); }, std::chrono::seconds(90));
        // One more second lets the work that follows the closing dialog finish before the caller
        // looks at the results.
        PumpUntil(
            window, [] { return false; }, std::chrono::seconds(1));
        EXPECT_TRUE(script.Done()) << "stopped at step " << script.next;
    }
    void Pump(std::chrono::milliseconds t) {
        const auto end = std::chrono::steady_clock::now() + t;
        PumpUntil(
            window, [&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::seconds(60));
    }
    // "ページ設定(&U)…" from the ファイル menu with the pointer.
    void PageSetup() {
        // A failed assertion here returns from this helper only. The script then never sees its
        // dialog, and During reports the step where it stopped.
        ASSERT_TRUE(test_support::ChooseFromMenu(window, {"ファイル(&F)", "ページ設定(&U)…"},
                                                 [this](std::chrono::milliseconds t) { Pump(t); }));
    }
    void CtrlP() { test_support::XdoTool("key ctrl+p"); }
    testviewer::ProgramFolder dir;
    viewer::ModelessSlots slots{};
    ui::WindowHandle window = 0;
    std::optional<test_support::WindowManager> wm;
};

// The parts share one window and build on each other: the margin change comes before the first
// print, and the booklet mode chosen in the second page setup is what makes the last print ask its
// question.
TEST_F(PrintGuiTest, PageSetupSheetThenPrintToAPdfFileThenTheBookletQuestion) {
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    ASSERT_GE(s.pageView->pageCount, 12);
    // Kept from before the margin change, to measure how far the text area moves.
    const int32_t areaTop = s.pageView->firstPage->firstArea->top;
    // The reader is some pages in.
    // The reader turns six pages with Page Down.
    test_support::XdoTool("key --delay 150 Next Next Next Next Next Next");
    PumpUntil(
        window, [] { return false; }, std::chrono::seconds(1));
    // Brings topPosition up to date with the pages just turned, before it is read.
    viewer::TakeTopPosition(s);
    const int64_t top = s.view.topPosition;
    // At position 0 the later check of the reading place would prove little, since the first page
    // begins there under any layout.
    ASSERT_GT(top, 0);

    // "ページ設定(&U)…": the four pages, each at its template places; the top margin changed, OK.
    ui::WindowHandle sheet = 0;
    int shots = 0;
    Script setup;
    // A step that returns false is called again later, and true moves on to the next. The first
    // step thus waits for the sheet and keeps its handle for the others.
    setup.steps = {
        [&] { return (sheet = settings::CurrentDialogWindow()) != 0; },
        testviewer::Ticks(3), // the window manager places the sheet
        [&] {
            EXPECT_EQ(ui::GetWindowText(sheet), u"ページ設定");
            ui::WindowHandle p = test_support::SheetPage(sheet);
            EXPECT_EQ(ui::GetDlgItemText(p, resources::kWidthEdit), u"21.000");
            EXPECT_TRUE(ui::IsDlgButtonChecked(p, resources::kPaperA4));
            return true;
        },
        [&] {
            shots += Screenshot("print_sheet_page1.png");
            return true;
        },
        [&] { return test_support::ClickSheetTab(sheet, 1); },
        testviewer::Ticks(3),
        [&] {
            shots += Screenshot("print_sheet_page2.png");
            return true;
        },
        [&] { return test_support::ClickSheetTab(sheet, 2); },
        testviewer::Ticks(3),
        [&] {
            shots += Screenshot("print_sheet_page3.png");
            return true;
        },
        [&] { return test_support::ClickSheetTab(sheet, 3); },
        testviewer::Ticks(3),
        [&] {
            shots += Screenshot("print_sheet_page4.png");
            return true;
        },
        [&] { return test_support::ClickSheetTab(sheet, 0); },
        testviewer::Ticks(3),
        [&] { return test_support::TypeInto(test_support::SheetPage(sheet), resources::kTopEdit, "4.0"); },
        testviewer::Ticks(2),
        [&] { return test_support::ClickControl(sheet, ui::IDOK); },
        [&] { return settings::CurrentDialogWindow() == 0; },
    };
    During(setup, [&] { PageSetup(); });
    pageview::PageFormat& f = *pageview::GetCurrentEntry(*s.pageFormats);
    EXPECT_EQ(f.PageMargineTop, 4.0);
    // The margin grows by 3.0 cm to 4.0 cm, and 3.0 / 2.54 * 96 is about 113.4 pixels at 96 dpi.
    // The tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(s.pageView->firstPage->firstArea->top - areaTop, 3.0 / 2.54 * 96, 2); // laid out again
    int64_t pageEnd = 0;
    int32_t topPage = 0;
    // A larger margin moves the page boundaries, so the page need not start at the old position.
    // It is enough that the old top lies on the page now shown, from its start up to but not
    // including pageEnd.
    const int64_t now = pageview::GetTopPosition(*s.pageView, s.view.position, topPage, pageEnd);
    EXPECT_LE(now, top);
    EXPECT_GT(pageEnd, top);
    Screenshot("print_after_margin.png");

    // Ctrl+P: the print dialog on the PDF file printer with A4; printing writes the PDF, into the
    // documents folder under the document's title.
    const std::u16string title(text::GetDisplayFileName(*s.documentFile));
    // Searching backwards from index 0 can match only at the start, so this tests a prefix.
    ASSERT_EQ(title.rfind(u"試し刷りの記", 0), 0u) << platform::Utf16ToUtf8(title);
    const fs::path pdf = dir.path() / (platform::Utf16ToUtf8(title) + ".pdf");
    std::error_code ec;
    // With the old file removed, a PDF found later was written by this print. The error code form
    // does not throw.
    fs::remove(pdf, ec);
    Script print;
    GtkPrintUnixDialog* dialog = nullptr;
    print.steps = {
        [&] { return (dialog = FindToplevel<GtkPrintUnixDialog>()) != nullptr; },
        [&] {
            GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
            if (!printer) return false; // the printers are still being listed
            EXPECT_TRUE(gtk_printer_is_virtual(printer)) << gtk_printer_get_name(printer);
            GtkPageSetup* page = gtk_print_unix_dialog_get_page_setup(dialog);
            EXPECT_STREQ(gtk_paper_size_get_name(gtk_page_setup_get_paper_size(page)), GTK_PAPER_NAME_A4);
            return true;
        },
        [&] {
            shots += Screenshot("print_dialog.png");
            return true;
        },
        [&] { return ClickResponse(dialog, GTK_RESPONSE_OK); },
        [&] { return s.app->printingFlag == 0 && fs::exists(pdf); },
    };
    During(print, [&] { CtrlP(); });
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(dir.path() / "output.pdf")) << "not in the current folder";
    const std::string info = Capture("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    // Without pdfinfo the output is empty and these two checks are passed over.
    if (!info.empty()) {
        // The newline after the count keeps 12 from matching the beginning of 120.
        EXPECT_NE(info.find("Pages:           " + std::to_string(s.pageView->pageCount) + "\n"),
                  std::string::npos)
            << info;
        // A4 is 210 x 297 mm; at 72 points to 25.4 mm that gives 595.276 x 841.89.
        EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    }

    // 中綴じ（右開き）…横書き用 on this vertical text: the question, and Cancel writes no PDF.
    Script booklet;
    booklet.steps = {
        [&] { return (sheet = settings::CurrentDialogWindow()) != 0; },
        testviewer::Ticks(3),
        [&] { return test_support::ClickSheetTab(sheet, 2); },
        testviewer::Ticks(3),
        [&] { return test_support::ClickControl(test_support::SheetPage(sheet), resources::kPrintModeList); },
        testviewer::Ticks(3),
        [&] {
            return test_support::ClickOpenComboEntry(test_support::SheetPage(sheet),
                                                     resources::kPrintModeList, 2);
        },
        testviewer::Ticks(3),
        [&] { return test_support::ClickControl(sheet, ui::IDOK); },
        [&] { return settings::CurrentDialogWindow() == 0; },
    };
    During(booklet, [&] { PageSetup(); });
    // The third entry of the list, index 2, is stored as mode 2, and it turns PageWay from 0 to 1.
    // The reference f still names the same entry as before.
    EXPECT_EQ(f.PrintMode, 2);
    EXPECT_EQ(f.PageWay, 1);
    fs::remove(pdf, ec);
    // Forgets earlier boxes, so the text searched for below must come from this print.
    platform::ClearRecordedMessageBoxes();
    Script question;
    GtkMessageDialog* box = nullptr;
    int boxTicks = 0;
    question.steps = {
        [&] { return (dialog = FindToplevel<GtkPrintUnixDialog>()) != nullptr; },
        [&] { return gtk_print_unix_dialog_get_selected_printer(dialog) != nullptr; },
        testviewer::Ticks(3),
        [&] { return ClickResponse(dialog, GTK_RESPONSE_OK); },
        [&] {
            if (!(box = FindToplevel<GtkMessageDialog>())) {
                // The count covers sightings in a row, so a box that goes away makes the next one
                // start afresh.
                boxTicks = 0;
                return false;
            }
            if (++boxTicks < 3) return false; // the window manager places the box
            gchar* text = nullptr;
            g_object_get(box, "text", &text, nullptr);
            const std::string t = text ? text : "";
            g_free(text);
            if (t.find("短辺") != std::string::npos) { // a printer without short-edge duplex: go on
                ClickResponse(box, GTK_RESPONSE_OK);
                // From -5 a box still on screen needs eight more sightings to reach 3, so the one
                // just answered is not taken for the booklet question while it closes.
                boxTicks = -5; // until it has gone
                return false;
            }
            shots += Screenshot("print_booklet_question.png");
            return ClickResponse(box, GTK_RESPONSE_CANCEL);
        },
        [&] { return s.app->printingFlag == 0; },
    };
    During(question, [&] { CtrlP(); });
    bool asked = false;
    for (const auto& b : platform::RecordedMessageBoxes())
        asked = asked || b.text == pageview::kBookletRightOpeningForVertical;
    EXPECT_TRUE(asked);
    EXPECT_FALSE(fs::exists(pdf));
    // After the cancelled print the scale must stand at the screen's 96 dpi.
    EXPECT_EQ(s.scale->conversionDpiX, 96.0);
    // Four sheet pages, the print dialog and the booklet question. The picture taken after the
    // margin change is not counted.
    EXPECT_EQ(shots, 6);
}

} // namespace
