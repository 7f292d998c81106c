// The clipboard-viewer chain.
#include "platform/ui/clipboard_viewer.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

WindowHandle& Head() {
    static WindowHandle head = 0;
    return head;
}

} // namespace

WindowHandle SetClipboardViewer(WindowHandle viewer) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        platform::SetClipboardChangedHandler([] {
            if (IsWindow(Head())) SendMessage(Head(), WM_DRAWCLIPBOARD, 0, 0);
        });
    }
    if (!IsWindow(viewer)) return 0;
    WindowHandle previous = IsWindow(Head()) ? Head() : 0;
    Head() = viewer;
    // A new viewer is told at once, so it sees the clipboard as it is.
    SendMessage(viewer, WM_DRAWCLIPBOARD, 0, 0);
    return previous;
}

bool ChangeClipboardChain(WindowHandle remove, WindowHandle next) {
    if (Head() == remove) {
        Head() = next;
        return true;
    }
    if (IsWindow(Head()))
        SendMessage(Head(), WM_CHANGECBCHAIN, static_cast<uintptr_t>(remove), static_cast<intptr_t>(next));
    return true;
}

} // namespace platform::ui
