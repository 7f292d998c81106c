// What the main window hears from its modeless tool windows (find, headings and bookmarks, navigation
// bar, favourites, serial-file folders): each activation change, which its click guard reads, and a
// mouse move over one, which stops its cursor-hiding timer and shows a hidden cursor again. The tool
// windows live in folders below the main window's, so the main window hands in what it does with both;
// without hooks the notes do nothing.
#pragma once

#include <functional>

#include "platform/base/handles.h"

namespace settings {

// The slots of the main window's modeless-dialog table.
inline constexpr int kFindToolWindow = 0, kHeadingsToolWindow = 1, kNavigationToolWindow = 2,
                     kFavoritesToolWindow = 3, kFoldersToolWindow = 4;

struct ToolWindowHooks {
    std::function<void(int slot, platform::WindowHandle window, bool active)> activated;
    std::function<void()> mouseMoved;
};
void SetToolWindowHooks(ToolWindowHooks hooks);

// For a tool window's procedure: WM_ACTIVATE (active when the low word of wParam is not 0) and the
// mouse moving over the window or its controls (WM_SETCURSOR, WM_MOUSEMOVE, WM_NCMOUSEMOVE). Every other
// message is let through. Never handles the message: the procedure goes on as before.
void NoteToolWindowMessage(int slot, platform::WindowHandle window, uint32_t msg, uintptr_t wParam);

} // namespace settings
