/*
 * Keeps one program-wide pair of callbacks and turns a tool window's activation and mouse messages
 * into calls on them, skipping a callback that is not set.
 */
#include "settings/tool_window_events.h"

#include <utility>

#include "platform/ui/messages.h"

namespace settings {
namespace ui = platform::ui;

namespace {
// Built on first use, so hooks can be set even during another file's static initialisation.
ToolWindowHooks& Hooks() {
    static ToolWindowHooks hooks;
    return hooks;
}
} // namespace

void SetToolWindowHooks(ToolWindowHooks hooks) {
    Hooks() = std::move(hooks);
}

void NoteToolWindowMessage(int slot, platform::WindowHandle window, uint32_t msg, uintptr_t wParam) {
    const ToolWindowHooks& h = Hooks();
    switch (msg) {
    case ui::WM_ACTIVATE:
        if (h.activated) h.activated(slot, window, (wParam & 0xFFFF) != 0);
        break;
    case ui::WM_SETCURSOR:
    case ui::WM_MOUSEMOVE:
    case ui::WM_NCMOUSEMOVE:
        if (h.mouseMoved) h.mouseMoved();
        break;
    default:
        break;
    }
}

} // namespace settings
