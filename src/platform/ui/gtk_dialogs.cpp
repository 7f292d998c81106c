// GTK common dialogs (file chooser with the program's extra controls, colour, folder, print), message
// boxes and the shell's "open".
#include <fnmatch.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <gdk/gdkx.h>
#include <gtk/gtkunixprint.h>

#include "platform/fs/files.h"
#include "platform/print/printer.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

namespace platform::ui::gtk {
namespace {

// Shows GTK's own dialogs behind the program's dialog, printing and clipboard interfaces, and
// opens targets with the desktop's opener. Each dialog function builds a widget, fills it from a
// request record, hands it to RunDialog, and destroys it after the answer; the file, folder and
// print dialogs write the user's choices back into that record. RunDialog blocks in the program's
// own modal loop until the "response" signal has filled a Response on its stack. The Install
// functions register callbacks for printers, clipboard and message boxes. Clipboard text is
// announced asynchronously through one static flag, while reading it, listing printers and sending
// a print job wait for their result.
struct Response {
    bool done = false;
    int id = GTK_RESPONSE_NONE;
};

// Runs from the "response" signal and only records the answer. RunDialog's loop condition sees
// done and ends the wait. The data pointer is RunDialog's local Response, so the handler must be
// disconnected before that function returns.
void OnResponse(GtkDialog*, gint id, gpointer data) {
    auto* r = static_cast<Response*>(data);
    r->done = true;
    r->id = id;
}

} // namespace

// Blocks until the dialog is answered and returns the GTK response id. With accept set, each
// answer is put to it first, and false sends the dialog back to waiting. The caller keeps
// ownership: it reads its results from the dialog and then destroys it.
int RunDialog(GtkWidget* dialog, const std::function<bool(int)>& accept) {
    Response r;
    gulong id = g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &r);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_widget_show(dialog);
    for (;;) {
        RunModalLoop([&] { return r.done; }, nullptr);
        // The order of the tests matters: a loop that ended without an answer leaves at once,
        // without asking accept about an id nobody chose.
        if (!r.done || !accept || accept(r.id)) break;
        // Without this reset the loop condition would still be met by the refused answer, and
        // accept would be asked about it again instead of waiting for the user.
        r.done = false; // refused: the dialog stays open
    }
    g_signal_handler_disconnect(dialog, id);
    // A modal loop that ended for another reason than an answer counts as a cancel.
    return r.done ? r.id : GTK_RESPONSE_CANCEL;
}

namespace {

// The data is one filter's pattern list, owned by RunFileDialog. A name passes when at least one
// pattern matches, ignoring case, so "*.txt" accepts "A.TXT"; an empty list accepts nothing.
gboolean MatchesFilter(const GtkFileFilterInfo* info, gpointer data) {
    const auto* patterns = static_cast<std::vector<std::string>*>(data);
    const char* name = info->display_name;
    if (!name) return FALSE;
    for (const std::string& p : *patterns)
        if (fnmatch(p.c_str(), name, FNM_CASEFOLD) == 0) return TRUE;
    return FALSE;
}

// Cuts a semicolon list into UTF-8 patterns and drops empty pieces: "*.txt;*.md" gives two
// patterns, and "*.txt;;*.md" gives the same two.
std::vector<std::string> SplitPatterns(const std::u16string& patterns) {
    std::vector<std::string> out;
    std::string all = Utf8(patterns);
    size_t start = 0;
    // The test is <= because start may equal the length after a trailing semicolon. For "*.txt;"
    // the first piece ends at 5, start becomes 6, the remainder is empty and is dropped, and the
    // missing next semicolon ends the loop.
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        std::string p = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!p.empty()) out.push_back(p);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Turns the answer of RunDialog into the id a message box caller expects. The button set is needed
// only for responses that belong to no button.
int Reply(GtkResponseType r, uint32_t buttons) {
    switch (r) {
    case GTK_RESPONSE_OK:
        return kIdOk;
    case GTK_RESPONSE_YES:
        return kIdYes;
    case GTK_RESPONSE_NO:
        return kIdNo;
    case GTK_RESPONSE_CANCEL:
        return kIdCancel;
    default:
        // Closing the box counts as its cancel button, or its only button.
        return (buttons == kMbOk) ? kIdOk : (buttons == kMbYesNo ? kIdNo : kIdCancel);
    }
}

} // namespace

// The owner may be a child window, so its root is looked up first. A null result is passed on as
// the transient parent, and the dialog then simply has none.
GtkWindow* ToplevelOf(WindowHandle owner) {
    GtkWin* g = Of(GetAncestorRoot(owner));
    return g && g->toplevel ? GTK_WINDOW(g->toplevel) : nullptr;
}

namespace {

// The hook's parent stands for the file dialog: a Cancel command sent or posted to it cancels the
// chooser, as it would cancel the system's dialog.
intptr_t FileDialogHostProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The low 16 bits of wParam carry the command id; the high bits can hold a notification code
    // and are masked off.
    if (msg == WM_COMMAND && (wParam & 0xFFFF) == static_cast<uintptr_t>(IDCANCEL)) {
        // The user data holds the chooser, put there by RunFileDialog. The response raised here
        // takes the same route as a click on the cancel button: OnResponse records it and
        // RunDialog's loop ends.
        if (auto* chooser = reinterpret_cast<GtkWidget*>(GetWindowLongPtr(w, GWLP_USERDATA)))
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return 0;
    }
    return DefWindowProc(w, msg, wParam, lParam);
}

} // namespace

// Returns true only for an accepted choice. The file name and filter index are written to ofn on
// each attempt to accept, before the hook may refuse it, so they count as a result only when this
// returns true.
bool RunFileDialog(OpenFileName& ofn, bool save) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        ofn.title.empty() ? nullptr : Utf8(ofn.title).c_str(), ToplevelOf(ofn.owner),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "キャンセル", GTK_RESPONSE_CANCEL,
        save ? "保存" : "開く", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK keeps only a raw pointer to each pattern list, with no destroy callback. The unique_ptr
    // keeps each list at a fixed address while the outer vector grows, and the vector must outlive
    // the dialog.
    std::vector<std::unique_ptr<std::vector<std::string>>> patternLists;
    std::vector<GtkFileFilter*> filters;
    for (const auto& [label, patterns] : ofn.filters) {
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, Utf8(label).c_str());
        patternLists.push_back(std::make_unique<std::vector<std::string>>(SplitPatterns(patterns)));
        gtk_file_filter_add_custom(f, GTK_FILE_FILTER_DISPLAY_NAME, MatchesFilter, patternLists.back().get(),
                                   nullptr);
        // Adding the filter hands it to the chooser, so the pointers kept in filters are borrowed:
        // they serve to find the filter by position and are not released here.
        gtk_file_chooser_add_filter(chooser, f);
        filters.push_back(f);
    }
    // filterIndex counts from 1: a value of 2 selects filters[1]. With 0 or a number past the end
    // no filter is preselected.
    if (ofn.filterIndex >= 1 && ofn.filterIndex <= filters.size())
        gtk_file_chooser_set_filter(chooser, filters[ofn.filterIndex - 1]);
    if (!ofn.initialDir.empty())
        gtk_file_chooser_set_current_folder(chooser, NativePath(ofn.initialDir).c_str());
    if (!ofn.file.empty()) {
        std::string f = NativePath(ofn.file);
        // When saving, a bare name is only a proposal for the name field and need not exist. A
        // name with a directory goes through set_filename, which also moves the chooser to that
        // directory.
        if (save && f.find('/') == std::string::npos)
            gtk_file_chooser_set_current_name(chooser, f.c_str());
        else
            gtk_file_chooser_set_filename(chooser, f.c_str());
    }
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, (ofn.flags & OFN_OVERWRITEPROMPT) != 0);

    // The extra controls: a child dialog of a hidden host window, moved into the chooser.
    WindowHandle host = 0, hook = 0;
    if (ofn.flags & (OFN_ENABLETEMPLATE | OFN_ENABLEHOOK)) {
        host = CreateWindowEx(0, u"#32770", u"", WS_POPUP, 0, 0, 10, 10, ofn.owner, 0, nullptr);
        BuildWidgetsNow(host); // the hook's widget moves into the chooser, shown or not
        // The chooser pointer is stored before the window procedure that reads it is installed,
        // and both are in place before the hook is created, so a Cancel command sent while the
        // hook starts up already finds its target.
        SetWindowLongPtr(host, GWLP_USERDATA, reinterpret_cast<intptr_t>(dialog));
        SetWindowLongPtr(host, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&FileDialogHostProc));
        hook = detail::CreateFileDialogHook(ofn, host);
        if (GtkWin* hg = Of(hook); hg && hg->widget) {
            // Removing the widget from its parent drops the parent's reference, which may be the
            // last one. This extra reference keeps the widget alive until the chooser has taken
            // its own, and is then given back.
            g_object_ref(hg->widget);
            if (GtkWidget* parent = gtk_widget_get_parent(hg->widget))
                gtk_container_remove(GTK_CONTAINER(parent), hg->widget);
            detail::Window* hw = detail::Find(hook);
            // The chooser lays out its extra widget by the size it requests, so the size of the
            // hook window is passed on as that request.
            gtk_widget_set_size_request(hg->widget, hw->rect.Width(), hw->rect.Height());
            gtk_widget_show(hg->widget);
            gtk_file_chooser_set_extra_widget(chooser, hg->widget);
            g_object_unref(hg->widget);
            ApplyDialogStyle(dialog, *hw);
        }
    }
    // Answers other than accept end the dialog at once. For an accept, ofn is filled first, so
    // that ConfirmFileOk judges the name and filter just chosen; its refusal keeps the chooser
    // open for another try.
    int r = RunDialog(dialog, [&](int id) {
        if (id != GTK_RESPONSE_ACCEPT) return true;
        // The returned name is a copy that must be freed; it is null when the choice has no local
        // path, and ofn.file then becomes empty.
        gchar* name = gtk_file_chooser_get_filename(chooser);
        ofn.file = name ? NameFromNative(name) : std::u16string();
        g_free(name);
        GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
        // Finds the chosen filter by pointer and stores its position counted from 1, so filters[0]
        // gives 1. Without a match filterIndex keeps its value.
        for (size_t i = 0; i < filters.size(); ++i)
            if (filters[i] == chosen) ofn.filterIndex = static_cast<uint32_t>(i + 1);
        return detail::ConfirmFileOk(hook, ofn);
    });
    // The hook's widget now sits inside the chooser, and destroying a container destroys what it
    // holds. So the hook goes first, then its host, and the chooser last.
    if (hook) DestroyWindow(hook);
    if (host) DestroyWindow(host);
    gtk_widget_destroy(dialog);
    return r == GTK_RESPONSE_ACCEPT;
}

// Writes info.folder only after an accept. An accepted choice without a local path leaves it empty
// and is reported as false, like a cancel.
bool RunFolderDialog(BrowseFolderInfo& info) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(info.title.empty() ? nullptr : Utf8(info.title).c_str(),
                                    ToplevelOf(info.owner), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                    "キャンセル", GTK_RESPONSE_CANCEL, "選択", GTK_RESPONSE_ACCEPT, nullptr);
    if (!info.initialDir.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), NativePath(info.initialDir).c_str());
    bool ok = RunDialog(dialog) == GTK_RESPONSE_ACCEPT;
    if (ok) {
        // The name must be read before the dialog is destroyed below.
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        info.folder = name ? NameFromNative(name) : std::u16string();
        g_free(name);
    }
    gtk_widget_destroy(dialog);
    return ok && !info.folder.empty();
}

namespace {

// Pairs a paper code of the print settings with the name GTK knows that paper by.
struct GtkPaper {
    int16_t code;
    const char* name;
};
// Read in both directions, by PageSetupFor and PaperCodeOf, so one new row serves both. The B
// sizes use the JIS names because GTK's own B5 constant means the ISO sheet, which is smaller than
// the JIS one.
constexpr GtkPaper kGtkPapers[] = {
    {print::DMPAPER_A3, GTK_PAPER_NAME_A3}, {print::DMPAPER_A4, GTK_PAPER_NAME_A4},
    {print::DMPAPER_A5, GTK_PAPER_NAME_A5}, {print::DMPAPER_B4, "jis_b4"},
    {print::DMPAPER_B5, "jis_b5"},          {print::DMPAPER_LETTER, GTK_PAPER_NAME_LETTER}};

// GTK's own file printer stands for our PDF file printer; its name is translated.
const char* FilePrinterName() {
    // The text is looked up in GTK's own translation domain, so it equals the printer name GTK
    // shows in the current language. Without a translation the English text comes back.
    return g_dgettext("gtk30", "Print to File");
}

// Translates the name of our PDF printer on the way into the dialog; RunPrintDialog does the
// reverse when it reads the chosen printer.
std::string PrinterNameForGtk(const std::u16string& ours) {
    return ours == print::kPdfPrinterName ? std::string(FilePrinterName()) : Utf8(ours);
}

// The caller owns the returned setup and must unref it. A paper code outside the table leaves
// GTK's default paper, and an orientation other than landscape becomes portrait.
GtkPageSetup* PageSetupFor(const PrintDialogInfo& info) {
    GtkPageSetup* setup = gtk_page_setup_new();
    for (const GtkPaper& p : kGtkPapers)
        if (p.code == info.paperSize) {
            GtkPaperSize* size = gtk_paper_size_new(p.name);
            // The setup takes a copy of the size, so the local one can be freed right after.
            gtk_page_setup_set_paper_size(setup, size);
            gtk_paper_size_free(size);
        }
    gtk_page_setup_set_orientation(setup, info.orientation == print::DMORIENT_LANDSCAPE
                                              ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                              : GTK_PAGE_ORIENTATION_PORTRAIT);
    return setup;
}

// Gives 0 for a missing setup or a paper outside the table, which the caller takes as "keep the
// paper already set".
int16_t PaperCodeOf(GtkPageSetup* setup) {
    if (!setup) return 0;
    // This size belongs to the setup and must not be freed, unlike the ones created for comparison
    // in the loop.
    GtkPaperSize* size = gtk_page_setup_get_paper_size(setup);
    for (const GtkPaper& p : kGtkPapers) {
        GtkPaperSize* known = gtk_paper_size_new(p.name);
        const bool same = gtk_paper_size_is_equal(size, known);
        gtk_paper_size_free(known);
        if (same) return p.code;
    }
    return 0;
}

} // namespace

// Fills the dialog from info and, after the print button, copies the choices back. With another
// answer, or without a printer, info stays untouched and the cancel result is returned.
int32_t RunPrintDialog(PrintDialogInfo& info) {
    // The unix print dialog gathers the choices; the job itself is ours.
    GtkWidget* dialog = gtk_print_unix_dialog_new("印刷", ToplevelOf(info.owner));
    GtkPrintUnixDialog* pd = GTK_PRINT_UNIX_DIALOG(dialog);
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, PrinterNameForGtk(info.printerName).c_str());
    // At least one copy is asked for: a count of 0 becomes 1.
    gtk_print_settings_set_n_copies(settings, static_cast<gint>(std::max<uint32_t>(1, info.copies)));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    std::string target = NativePath(info.outputFile);
    if (target.empty()) target = (std::string(g_get_current_dir()) + "/output.pdf");
    // The conversion needs an absolute path and yields null otherwise; the dialog then gets no
    // output target from here.
    if (gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr)) {
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
    }
    if (info.duplex == print::DMDUP_SIMPLEX)
        gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_SIMPLEX);
    // The two sides name double-sided printing by opposite axes: DMDUP_VERTICAL, bound on the long
    // edge, is GTK's HORIZONTAL, and the short-edge kind is its VERTICAL. The switch after the
    // dialog crosses them back, so both places must change together.
    if (info.duplex == print::DMDUP_VERTICAL)
        gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_HORIZONTAL);
    if (info.duplex == print::DMDUP_HORIZONTAL)
        gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_VERTICAL);
    gtk_print_unix_dialog_set_settings(pd, settings);
    GtkPageSetup* setup = PageSetupFor(info);
    gtk_print_unix_dialog_set_page_setup(pd, setup);
    gtk_print_unix_dialog_set_embed_page_setup(pd, TRUE);
    // GTK counts pages from 0, info from 1: page 5 is passed as 4. A current page of 0 is passed
    // as the first page.
    gtk_print_unix_dialog_set_current_page(
        pd, static_cast<gint>(info.currentPage > 0 ? info.currentPage - 1 : 0));
    gtk_print_unix_dialog_set_manual_capabilities(
        pd, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_PAGE_SET));
    int32_t result = PD_RESULT_CANCEL;
    if (RunDialog(dialog) == GTK_RESPONSE_OK) {
        // The printer belongs to the dialog and is only borrowed, while the settings come with a
        // reference that is released below. Both must be read before the dialog is destroyed.
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(pd);
        GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(pd);
        const char* name = printer ? gtk_printer_get_name(printer) : nullptr;
        if (name && chosen) {
            result = PD_RESULT_PRINT;
            // GTK's file printer is recognised by its translated name, and any other virtual
            // printer is treated alike: both become our PDF printer.
            const bool file = std::string(name) == FilePrinterName() || gtk_printer_is_virtual(printer);
            info.printerName = file ? std::u16string(print::kPdfPrinterName) : Utf16(name);
            info.copies = static_cast<uint32_t>(std::max(1, gtk_print_settings_get_n_copies(chosen)));
            if (const char* uri = gtk_print_settings_get(chosen, GTK_PRINT_SETTINGS_OUTPUT_URI)) {
                gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
                // The settings may still carry the output URI set before the dialog ran, even when
                // a real printer was chosen, so the path is taken only for the file printer.
                if (path && file) info.outputFile = NameFromNative(path);
                g_free(path);
            }
            GtkPageSetup* used = gtk_print_unix_dialog_get_page_setup(pd);
            // A paper outside the table gives 0, and the earlier paper size is kept.
            if (int16_t code = PaperCodeOf(used)) info.paperSize = code;
            if (used)
                info.orientation = gtk_page_setup_get_orientation(used) == GTK_PAGE_ORIENTATION_LANDSCAPE
                                       ? print::DMORIENT_LANDSCAPE
                                       : print::DMORIENT_PORTRAIT;
            switch (gtk_print_settings_get_duplex(chosen)) {
            case GTK_PRINT_DUPLEX_HORIZONTAL:
                info.duplex = print::DMDUP_VERTICAL;
                break;
            case GTK_PRINT_DUPLEX_VERTICAL:
                info.duplex = print::DMDUP_HORIZONTAL;
                break;
            default:
                info.duplex = print::DMDUP_SIMPLEX;
                break;
            }
            // The choice of pages is rebuilt from nothing. When all pages are chosen, the three
            // flags stay clear and the list of ranges stays empty.
            info.flags &= ~(PD_PAGENUMS | PD_CURRENTPAGE | PD_SELECTION);
            info.ranges.clear();
            GtkPrintPages pages = gtk_print_settings_get_print_pages(chosen);
            if (pages == GTK_PRINT_PAGES_CURRENT) {
                info.flags |= PD_CURRENTPAGE;
            } else if (pages == GTK_PRINT_PAGES_RANGES) {
                gint n = 0;
                GtkPageRange* ranges = gtk_print_settings_get_page_ranges(chosen, &n);
                // GTK's ranges count from 0 with both ends included, ours from 1: pages 2 to 4
                // arrive as start 1, end 3 and are stored as (2, 4).
                for (gint i = 0; i < n; ++i)
                    info.ranges.emplace_back(static_cast<uint32_t>(ranges[i].start + 1),
                                             static_cast<uint32_t>(ranges[i].end + 1));
                // fromPage and toPage can hold a single range, so they repeat the first one; the
                // full choice is in info.ranges.
                if (n > 0) {
                    info.flags |= PD_PAGENUMS;
                    info.fromPage = info.ranges[0].first;
                    info.toPage = info.ranges[0].second;
                }
                g_free(ranges);
            }
        }
        if (chosen) g_object_unref(chosen);
    }
    gtk_widget_destroy(dialog);
    g_object_unref(setup);
    g_object_unref(settings);
    return result;
}

// Registers two callbacks with the print layer: list names the real printers, and send hands a
// finished PDF file to one of them and reports whether that worked.
void InstallSystemPrinters() {
    print::SystemPrinters printers;
    // Real printers of the print system; the file printer is ours already.
    printers.list = [] {
        std::vector<std::u16string> names;
        // The last argument makes GTK wait until all printers have been reported, which is why a
        // pointer to the local vector can be passed. Returning FALSE from the callback asks for
        // the next printer.
        gtk_enumerate_printers(
            +[](GtkPrinter* p, gpointer data) -> gboolean {
                if (!gtk_printer_is_virtual(p))
                    static_cast<std::vector<std::u16string>*>(data)->push_back(
                        Utf16(gtk_printer_get_name(p)));
                return FALSE;
            },
            &names, nullptr, TRUE);
        return names;
    };
    printers.send = [](const std::u16string& name, const std::string& pdf, const std::u16string& jobName) {
        struct Find {
            std::string name;
            GtkPrinter* printer = nullptr;
        } find{Utf8(name)};
        // Stops at the first printer with exactly this name, since TRUE ends the enumeration. The
        // reference taken there keeps the printer valid after the enumeration is over and is
        // released at the end of send.
        gtk_enumerate_printers(
            +[](GtkPrinter* p, gpointer data) -> gboolean {
                auto* f = static_cast<Find*>(data);
                if (f->name != gtk_printer_get_name(p)) return FALSE;
                f->printer = GTK_PRINTER(g_object_ref(p));
                return TRUE;
            },
            &find, nullptr, TRUE);
        if (!find.printer) return false;
        // Settings and page setup are fresh defaults; of the caller's values only the printer, the
        // PDF path and the job name reach the job.
        GtkPrintSettings* settings = gtk_print_settings_new();
        GtkPageSetup* setup = gtk_page_setup_new();
        GtkPrintJob* job = gtk_print_job_new(Utf8(jobName).c_str(), find.printer, settings, setup);
        bool sent = false;
        if (gtk_print_job_set_source_file(job, pdf.c_str(), nullptr)) {
            // Lives on the stack and is written by the completion callback, so the function must
            // not leave this block before the callback has run.
            struct Wait {
                bool done = false, ok = false;
            } wait;
            gtk_print_job_send(
                job,
                +[](GtkPrintJob*, gpointer data, const GError* error) {
                    auto* w = static_cast<Wait*>(data);
                    w->done = true;
                    w->ok = error == nullptr;
                },
                &wait, nullptr);
            // Each pass sleeps until the main context has something to do, so the wait does not
            // spin. Other GTK handlers can run meanwhile, and callers must expect that.
            while (!wait.done)
                g_main_context_iteration(nullptr, TRUE);
            sent = wait.ok;
        }
        g_object_unref(job);
        g_object_unref(setup);
        g_object_unref(settings);
        g_object_unref(find.printer);
        return sent;
    };
    print::InstallSystemPrinters(std::move(printers));
}

namespace {

using OpenerFailed = std::function<void(int32_t)>;

// The opener has ended: collected, and a failure told (it exits 0 once the target is shown).
void OpenerEnded(GPid pid, gint status, gpointer data) {
    // Releases GLib's hold on the process id; it must happen on success as well, hence before the
    // early return.
    g_spawn_close_pid(pid);
    // The callback object belongs to the child watch, which deletes it through its destroy
    // function when the watch is removed.
    const auto& failed = *static_cast<const OpenerFailed*>(data);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    // An exit with status 3 reports 3; an opener ended by a signal has no exit status and reports
    // -1.
    failed(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

} // namespace

// True means that an opener was started or that GIO accepted the URI, not that the target is
// shown. A later failure of the started opener reaches failed; when both ways fail here, the false
// result is the only report.
bool OpenUri(const std::string& uri, std::function<void(int32_t)> failed) {
    // The desktop's opener gets the target as its one argument (a local file as its path, which starts
    // with "/" and so is never read as an option); no shell sees it. Nobody waits for it: only when a
    // failure is to be told is it watched, and collected when it ends.
    std::string target = uri;
    if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
        target = path;
        g_free(path);
    }
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), target.data(), nullptr};
    GError* error = nullptr;
    GPid pid = 0;
    // A child watch needs the process left uncollected, so the flag is set exactly when there is a
    // callback. Without one GLib collects the process itself, and no pid is asked for.
    const auto flags =
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | (failed ? G_SPAWN_DO_NOT_REAP_CHILD : 0));
    if (g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, failed ? &pid : nullptr, &error)) {
        // The callback moves to the heap because the opener normally ends after this function has
        // returned.
        if (failed)
            g_child_watch_add_full(G_PRIORITY_DEFAULT, pid, OpenerEnded, new OpenerFailed(std::move(failed)),
                                   [](gpointer p) { delete static_cast<OpenerFailed*>(p); });
        return true;
    }
    if (error) g_error_free(error);
    // No opener on the PATH: GIO hands the URI to the registered application.
    error = nullptr;
    // Gets the original URI, not the path made for the opener. The error pointer was cleared
    // before because GLib requires it to be null on entry.
    bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error) g_error_free(error);
    return ok;
}

namespace {

// Asking a clipboard without owner for its text still waits for the server's answer through a loop of
// its own; whether there is an owner at all is one plain request.
bool ClipboardHasOwner() {
    GdkDisplay* display = gdk_display_get_default();
    // Without an X11 display the plain request is impossible, so an owner is assumed and the
    // caller goes on to ask for the text.
    if (!display || !GDK_IS_X11_DISPLAY(display)) return true;
    return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display),
                              gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD")) != None;
}

} // namespace

// Registers set, get and has, then follows changes of the clipboard's owner. The clipboard object
// belongs to GTK for the life of the display, so the callbacks keep its plain pointer.
void InstallClipboardBackend() {
    GtkClipboard* board = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    ClipboardBackend b;
    b.set = [board](std::u16string_view text) {
        // The block's terminating 0 unit is not part of the text.
        size_t n = text.find(u'\0');
        // For the units a, b, 0 the search gives 2 and "ab" is stored; without a 0 the whole view
        // is taken.
        std::string utf8 = Utf8(text.substr(0, n));
        gtk_clipboard_set_text(board, utf8.c_str(), static_cast<gint>(utf8.size()));
        ui::detail::RemoteDeliveryHold hold;
        // Asks a clipboard manager to keep the text after the program ends. GTK waits for this in
        // a loop of its own, so the hold is taken before the call.
        gtk_clipboard_store(board);
    };
    b.get = [board]() -> std::optional<std::u16string> {
        // Skips the waiting request when nobody owns the clipboard.
        if (!ClipboardHasOwner()) return std::nullopt;
        gchar* text = nullptr;
        {
            // The inner block limits the hold to the wait, during which GTK runs a main loop; it
            // is released before the text is converted.
            ui::detail::RemoteDeliveryHold hold;
            text = gtk_clipboard_wait_for_text(board);
        }
        if (!text) return std::nullopt;
        std::u16string out = Utf16(text);
        g_free(text);
        // Puts back the terminating unit that set removes, so "ab" is returned as three units.
        out.push_back(u'\0');
        return out;
    };
    // Whether text is offered is asked without waiting: an owner that does not answer (busy, or
    // stopped) must not hold up a window that only greys a menu item by it. The answer comes later,
    // and the change is told then.
    static bool offersText = false;
    // Answers from the last known state without contacting the owner; it says false until the
    // first reply has arrived.
    b.has = [] { return offersText; };
    SetClipboardBackend(std::move(b));
    // Static so that the signal handler below can use it without a capture: a lambda that captures
    // cannot become the plain function pointer GTK needs.
    static auto ask = [](GtkClipboard* c) {
        gtk_clipboard_request_targets(
            c,
            [](GtkClipboard*, GdkAtom* atoms, gint count, gpointer) {
                // A failed request arrives with null atoms and counts as no text. The flag is set
                // before the notification, so listeners that call has see the new state.
                offersText = atoms && count > 0 && gtk_targets_include_text(atoms, count);
                NotifyClipboardChanged();
            },
            nullptr);
    };
    g_signal_connect(board, "owner-change", G_CALLBACK(+[](GtkClipboard* c, GdkEvent*, gpointer) { ask(c); }),
                     nullptr);
    // The signal tells only of later changes, so the present content is asked for once here.
    ask(board);
}

void InstallMessageBoxBackend() {
    SetDefaultMessageBoxBackend([](const MessageBoxRecord& box) {
        // The flags hold two fields: the low four bits choose the buttons, the next four the icon.
        // A value of 0x34 splits into buttons 0x4 and icon 0x30.
        uint32_t buttons = box.flags & 0xF;
        GtkMessageType type = GTK_MESSAGE_OTHER;
        const char* icon = nullptr;
        switch (box.flags & 0xF0) {
        case kMbIconError:
            type = GTK_MESSAGE_ERROR;
            icon = "dialog-error";
            break;
        case kMbIconQuestion:
            type = GTK_MESSAGE_QUESTION;
            icon = "dialog-question";
            break;
        case kMbIconWarning:
            type = GTK_MESSAGE_WARNING;
            icon = "dialog-warning";
            break;
        case kMbIconInformation:
            type = GTK_MESSAGE_INFO;
            icon = "dialog-information";
            break;
        default:
            break;
        }
        // The text goes through "%s" so that a percent sign in it is shown rather than read as a
        // format.
        GtkWidget* dialog = gtk_message_dialog_new(ToplevelOf(box.owner), GTK_DIALOG_MODAL, type,
                                                   GTK_BUTTONS_NONE, "%s", Utf8(box.text).c_str());
        // The box's icon beside the text, as the message box shows it (GTK 3 shows none of itself).
        if (icon) {
            GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
            GtkWidget* row = area ? gtk_widget_get_parent(area) : nullptr;
            // The icon depends on the message area sitting in a box. Should the parent be
            // something else, the message appears without its icon.
            if (row && GTK_IS_BOX(row)) {
                GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
                gtk_widget_set_valign(image, GTK_ALIGN_START);
                gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
                // Packing appends the image behind the text; position 0 moves it in front.
                gtk_box_reorder_child(GTK_BOX(row), image, 0);
                gtk_widget_show(image);
            }
        }
        gtk_window_set_title(GTK_WINDOW(dialog), Utf8(box.title).c_str());
        // The response id given to each button is what RunDialog returns and Reply translates, so
        // a new button needs a case there too.
        auto add = [&](const char* label, GtkResponseType r) {
            gtk_dialog_add_button(GTK_DIALOG(dialog), label, r);
        };
        switch (buttons) {
        case kMbOkCancel:
            add("OK", GTK_RESPONSE_OK);
            add("キャンセル", GTK_RESPONSE_CANCEL);
            break;
        case kMbYesNoCancel:
            // The underscore marks the next letter as the keyboard mnemonic, here Y, and is not
            // shown as part of the label.
            add("はい(_Y)", GTK_RESPONSE_YES);
            add("いいえ(_N)", GTK_RESPONSE_NO);
            add("キャンセル", GTK_RESPONSE_CANCEL);
            break;
        case kMbYesNo:
            add("はい(_Y)", GTK_RESPONSE_YES);
            add("いいえ(_N)", GTK_RESPONSE_NO);
            break;
        default:
            add("OK", GTK_RESPONSE_OK);
            break;
        }
        int r = RunDialog(dialog);
        gtk_widget_destroy(dialog);
        return Reply(static_cast<GtkResponseType>(r), buttons);
    });
}

} // namespace platform::ui::gtk
