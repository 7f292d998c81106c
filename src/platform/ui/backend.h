// The two backends behind the window layer. The layer keeps all state; a backend mirrors it on a
// display (GTK) or not at all (headless) and turns user input into messages. REKTA_UI=headless|gtk
// forces one; otherwise GTK when DISPLAY is set and GTK starts, else headless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"
#include "platform/ui/window_internal.h"

namespace platform::ui {
struct OpenFileName;
struct ChooseColorInfo;
struct BrowseFolderInfo;
struct PrintDialogInfo;
} // namespace platform::ui

namespace platform::ui::detail {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    virtual bool Headless() const = 0;

    virtual void WindowCreated(Window&) {}
    virtual void WindowDestroyed(Window&) {}
    virtual void WindowShown(Window&) {}
    virtual void WindowMoved(Window&) {}
    virtual void WindowTextChanged(Window&) {}
    virtual void WindowEnabled(Window&) {}
    virtual void WindowPainted(Window&, const Rect&) {}
    virtual void ShowPaintNow(Window&) {}
    virtual void WindowFocused(Window&) {}
    virtual void WindowMaximize(Window&, bool /*maximize*/) {}
    virtual void MenuChanged(Window&) {}
    virtual void ControlChanged(Window&) {}
    virtual void ScrollChanged(Window&, int32_t /*bar*/) {}
    virtual void CursorChanged(uint32_t /*cursorId*/, bool /*shown*/) {}
    virtual void Activate(Window&) {}
    // The window began or stopped accepting dropped files (its acceptFiles).
    virtual void AcceptFiles(Window&) {}
    // The window's style changed (GWL_STYLE): its frame and decorations follow.
    virtual void StyleChanged(Window&) {}
    virtual void Beep() {}
    // A caption drag of the window from the screen point; the backend reports WM_ENTERSIZEMOVE and
    // WM_EXITSIZEMOVE around it. False where the backend has no drag (the layer reports both at once).
    virtual bool BeginMoveDrag(Window&, Point /*screen*/) { return false; }

    // The menu bar of a top-level window from the keyboard: the menu whose title has the mnemonic letter
    // opens (0: the first title is selected, as F10 does); false when nothing opened.
    virtual bool MenuBarKey(Window&, char16_t /*mnemonic*/) { return false; }
    // Popup menu at a screen point; returns the chosen command or 0.
    virtual uint32_t TrackPopupMenu(MenuHandle menu, Point at, Window& owner) = 0;
    // Common dialogs; false means cancelled.
    virtual bool FileDialog(OpenFileName& ofn, bool save) = 0;
    virtual bool ColorDialog(ChooseColorInfo& info) = 0;
    virtual bool FolderDialog(BrowseFolderInfo& info) = 0;
    virtual int32_t PrintDialog(PrintDialogInfo& info) = 0;
    // The narrowest column of a list view that shows the text whole in a cell.
    virtual int32_t ListCellWidth(Window&, std::u16string_view text) {
        return static_cast<int32_t>(text.size()) * 7 + 12;
    }
    // `failed` (may be empty) is called later from the loop with the opener's status when it fails.
    virtual bool ShellOpen(const std::string& target, std::function<void(int32_t)> failed) = 0;

    // The screen position of a shown top-level window's client area (below its menu bar and inside the
    // frame the window manager adds); false: the window rectangle's corner is the client origin.
    virtual bool ClientOrigin(Window&, Point*) { return false; }

    // Dialog base units measured on the font the backend shows a dialog's text in (average width of
    // the 52 Latin letters, line height), for a template of that point size; {0, 0} where it draws none.
    virtual Size DialogFontBaseUnits(int32_t /*points*/) { return {0, 0}; }

    // The frames of the shown top-level windows of this window class that other programs (processes) keep
    // on the display, with the height of each one's title bar (0: not known).
    struct ProgramWindow {
        Rect frame;
        int32_t caption = 0;
    };
    virtual std::vector<ProgramWindow> OtherProcessWindows(const Window&) { return {}; }

    virtual Rect Screen() const { return {0, 0, 1920, 1080}; }
    virtual Rect WorkArea() const { return {0, 0, 1920, 1040}; }
};

Backend& CurrentBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();
std::unique_ptr<Backend> MakeGtkBackend(); // null when GTK cannot start
// Runs the work set with SetDisplayOpenedWork (once).
void RunDisplayOpenedWork();

} // namespace platform::ui::detail
