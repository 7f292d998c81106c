// What the viewer's tests on a display share: running the window's messages as the message loop does
// (keys through the accelerators), taking a screenshot of the whole display, playing a user's steps while
// a modal dialog's loop runs, and a list cell as UTF-8.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/viewer_on_display.h"
#include "databases/tool_window_support.h"

namespace testviewer {

using test_support::PumpFor;
using test_support::Screenshot;

// Steps played from a GLib timer, so that they act inside the loop of a modal dialog or chooser; each is
// called until it returns true (GLib does not run the timer again while a step's own loop runs). A script
// left unfinished stops its timer when it goes.
struct Script {
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    guint timer = 0;
    Script() = default;
    Script(std::vector<std::function<bool()>> s) : steps(std::move(s)) {}
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script() {
        if (timer) g_source_remove(timer);
    }
    bool Done() const { return next >= steps.size(); }
    void Start(unsigned intervalMs = 150) {
        timer = g_timeout_add(
            intervalMs,
            +[](gpointer data) -> gboolean {
                auto* s = static_cast<Script*>(data);
                if (!s->Done() && s->steps[s->next]()) ++s->next;
                if (!s->Done()) return TRUE;
                s->timer = 0;
                return FALSE;
            },
            this);
    }
};

// A step that lets the display catch up for n ticks.
inline std::function<bool()> Ticks(int n) {
    return [n]() mutable { return --n <= 0; };
}

inline std::string Cell(platform::WindowHandle list, int row, int column) {
    return platform::Utf16ToUtf8(databases::ListCell(list, row, column));
}

} // namespace testviewer
