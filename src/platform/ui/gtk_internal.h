// Shared pieces of the GTK backend: the widgets a window is shown with and text conversion.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/window_internal.h"

namespace platform::ui::gtk {

struct GtkWin : detail::BackendWindow {
    GtkWidget* toplevel = nullptr; // GtkWindow / GtkDialog of a top-level window
    GtkWidget* menuBar = nullptr;
    GtkWidget* layout = nullptr; // holds the drawing area and the child windows
    GtkWidget* area = nullptr;   // drawing area showing the backing surface
    GtkWidget* widget = nullptr; // the widget placed in the parent (control widget, or layout of a child)
    GtkWidget* inner = nullptr;  // the control's working widget (tree view inside its scroller …)
    GtkWidget* vscroll = nullptr;
    GtkWidget* hscroll = nullptr;
    WindowHandle handle = 0;
    bool syncing = false; // set while the layer's state is pushed into the widgets
    bool menuDirty = false;
    bool menuFilled = false;   // the menu bar holds the widgets of the window's menu
    bool menuTakenOff = false; // the window's menu bar was shown and has been taken off
    bool controlDirty = false;
    double wheelAccumulated = 0;
    // A move or resize by the user (or the window manager for the user) is a run of configure events;
    // it ends when the mouse button that drags it is let go (the window manager's pointer grab ends),
    // or, without a button held, when no configure event has come for a short while.
    bool sizeMoving = false;
    bool sizeMoveButton = false; // a button was seen held during the run
    gint64 lastConfigure = 0;    // monotonic microseconds
    guint sizeMoveTimer = 0;
    // The last configure event's geometry and the frame corner found for it: the same geometry again
    // (the window manager repeats it) needs no new questions to the display server.
    GdkRectangle configured{0, 0, -1, -1};
    gint framedX = 0, framedY = 0;
    // A dialog the user has dragged by its body: its moves by the window manager count as the user's.
    bool dragged = false;
    // Allocations of the layout so far, and how many there were when the window manager reported the
    // window maximised (-1: not yet); while `settling`, sizes are not sent from the allocation.
    int allocations = 0;
    int allocationsAtMaximize = -1;
    bool settling = false;
    bool menuLoop = false; // a menu of the menu bar is open
    // The program's own move, resize or state change is awaited (`awaiting`), or was asked for and not
    // answered yet (`answerPending`): the configure events it brings are not the user's.
    bool awaiting = false;
    bool answerPending = false;
    Rect asked{0, 0, -1, -1};    // the place and size asked for (right < left: a state only)
    bool fullscreen = false;     // covers its monitor without decorations
    bool mappedOnScreen = false; // the X server reported it mapped (framed by the window manager)
    // A hidden dialog (and each window inside it) gets its widgets when it is first shown: until then the
    // layer's state is all there is, and the widgets are built from it.
    bool deferred = false;
    bool dropsAsked = false; // DragAcceptFiles came while deferred
    // A show waiting for its delay (ShowWindowAfter): the number of the wait that may put it on screen.
    unsigned showWait = 0;
    bool pictureSent = false; // the area's first picture went to the server (see OnDraw)
    ~GtkWin() override;
};

GtkWin* Of(detail::Window& w);
GtkWin* Of(WindowHandle h);
// Makes the widgets of a dialog that waits for its first show (and of the windows inside it) now, for a
// caller that places them itself.
void BuildWidgetsNow(WindowHandle dialog);

std::string Utf8(std::u16string_view s);
std::u16string Utf16(const char* utf8);
// "&Open" becomes "_Open" ("&&" an ampersand, "_" doubled); the text after a tab is dropped.
std::string MnemonicLabel(std::u16string_view s, std::string* keyText = nullptr);

// The pointer's extras and the menu loop (gtk_pointer.cpp); data is the window's handle.
void AttachPointerSignals(GtkWidget* area, gpointer data);
void AttachMenuLoopSignals(GtkWidget* menuBar, gpointer data);
void WatchMenuBarItems(GtkWidget* menuBar, gpointer data);

// The menu bar from the keyboard and pop-up menus (gtk_menu_keys.cpp). MenuBarKey hands GTK the key that
// opens the menu whose title has the mnemonic (0: F10, the menu bar's first title); false when no title
// has it. While it runs, KeyGoesToGtk() holds and the window's key handler lets GTK have the key.
bool MenuBarKey(GtkWidget* toplevel, GtkWidget* menuBar, char16_t mnemonic);
bool KeyGoesToGtk();
// Alt let go alone while the menu bar is walked leaves it: the filter sees every event first; the bar
// being walked is noted as its titles are selected and it is left.
void InstallMenuKeyFilter();
void NoteMenuBarActive(GtkWidget* menuBar, bool active);
void NoteKeyTime(guint32 time);
// Pops the menu up at a screen point, as a click there would.
void PopupAtPoint(GtkWidget* menu, GtkWidget* toplevel, Point screen, guint32 time);

// Top-level windows of a window class across processes (gtk_program_windows.cpp): the mark a new
// top-level window carries, and the shown windows of other processes that carry the same.
void MarkProgramWindow(GtkWidget* toplevel, std::u16string_view className);
std::vector<detail::Backend::ProgramWindow> OtherProcessWindows(std::u16string_view className);

// Makes the widget take text/uri-list drops for the window, or no longer (gtk_dnd.cpp).
void SetDropTarget(GtkWidget* widget, WindowHandle h, bool accept);

// Controls (gtk_widgets.cpp).
GtkWidget* CreateControlWidget(detail::Window& w, GtkWin& g);
void SyncControl(detail::Window& w, GtkWin& g);
bool IsControlClass(std::u16string_view className);
// An up-down control's arrows sized to fit its rectangle (nothing for other widgets).
void FitUpDownArrows(GtkWidget* widget, int width, int height);
// Scroll bars (gtk_scrollbars.cpp): a top-level window's own bar, and the SCROLLBAR control.
GtkWidget* CreateWindowScrollBar(WindowHandle h, bool vertical);
bool IsScrollBarClass(std::u16string_view className);
GtkWidget* CreateScrollBarControl(detail::Window& w);
void SyncScrollBar(GtkWidget* bar, const ScrollInfo& s, bool shown);
// The tree view (gtk_tree_view.cpp).
bool IsTreeViewClass(std::u16string_view className);
GtkWidget* CreateTreeViewWidget(detail::Window& w, GtkWin& g);
void SyncTreeView(detail::Window& w, GtkWin& g);
// Delete pressed while a combo box of the top-level window is dropped down: the highlighted item is
// selected and the key goes to the combo box's list part. False when no list of it is dropped down.
bool DeleteInDroppedCombo(WindowHandle top);
void ApplyDialogStyle(GtkWidget* toplevel, const detail::Window& w);
// Dialog base units of the font ApplyDialogStyle shows dialogs' text in ({0, 0} without a display).
Size DialogTextBaseUnits();
// The narrowest column of a list (its tree view, or null while its widgets wait for the dialog's first
// show, when `inDialog` tells the font) that shows the text whole in a cell.
int32_t ListCellWidth(GtkWidget* view, bool inDialog, std::u16string_view text);

// Common dialogs, message boxes and the shell (gtk_dialogs.cpp).
bool RunFileDialog(OpenFileName& ofn, bool save);
// The colour chooser (gtk_colour_chooser.cpp).
bool RunColorDialog(ChooseColorInfo& info);
bool RunFolderDialog(BrowseFolderInfo& info);
int32_t RunPrintDialog(PrintDialogInfo& info);
// The desktop's opener on the URI; `failed` (may be empty) hears its exit status later when it is not 0.
bool OpenUri(const std::string& uri, std::function<void(int32_t)> failed = {});
void InstallMessageBoxBackend();
void InstallClipboardBackend();
// Lets the printer layer list the print system's printers and hand them jobs.
void InstallSystemPrinters();
GtkWindow* ToplevelOf(WindowHandle owner);
// Runs a GTK dialog inside the layer's loop, so that posted messages and timers go on meanwhile; a
// response that accept refuses leaves it open.
int RunDialog(GtkWidget* dialog, const std::function<bool(int)>& accept = nullptr);

} // namespace platform::ui::gtk
