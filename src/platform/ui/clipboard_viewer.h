// The clipboard-viewer chain of this process: the head window gets WM_DRAWCLIPBOARD whenever the
// clipboard's text changes and passes it on to the successor that SetClipboardViewer returned it;
// ChangeClipboardChain sends WM_CHANGECBCHAIN (wParam: the window leaving, lParam: its successor).
#pragma once

#include "platform/ui/ui_types.h"

namespace platform::ui {

WindowHandle SetClipboardViewer(WindowHandle viewer); // returns the previous head (the successor)
bool ChangeClipboardChain(WindowHandle remove, WindowHandle next);

} // namespace platform::ui
