// What the viewer's tests on a display share: running the window's messages as the message loop does
// (keys through the accelerators), taking a screenshot of the whole display, playing a user's steps while
// a modal dialog's loop runs, a list cell as UTF-8, and a viewer window under a window manager given a
// person's keys.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../../support/desktop_input.h"
#include "../../support/viewer_on_display.h"
#include "databases/tool_window_support.h"
#include "viewer_fixture.h"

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

// A step that waits for a dialog of ours with this caption and for the window manager to have placed it
// (a few ticks after it came).
inline std::function<bool()> Placed(std::u16string caption) {
    return [caption = std::move(caption), n = 4]() mutable {
        return test_support::FindVisibleTopLevel(caption) && --n <= 0;
    };
}

// A step that lets the display catch up for n ticks.
inline std::function<bool()> Ticks(int n) {
    return [n]() mutable { return --n <= 0; };
}

inline std::string Cell(platform::WindowHandle list, int row, int column) {
    return platform::Utf16ToUtf8(databases::ListCell(list, row, column));
}

// The item of the window's menu bar at this path ("ファイル(&F)", "開く(&O)…"), chosen with the pointer while
// the window's messages run; the command itself runs in the next pump.
// A click on a row's check box that ticks it, as a person clicks again when the first click did not take
// (it came while the window was still busy with a dialog that had just closed); false when three did not.
inline bool TickListRow(platform::WindowHandle list, int row, platform::WindowHandle pumped) {
    for (int click = 0; click < 3; ++click) {
        if (databases::IsListRowChecked(list, row)) return true;
        if (!test_support::ClickListCheck(list, row)) {
            PumpFor(pumped, std::chrono::milliseconds(300));
            continue;
        }
        for (int wait = 0; wait < 15 && !databases::IsListRowChecked(list, row); ++wait)
            PumpFor(pumped, std::chrono::milliseconds(100));
    }
    return databases::IsListRowChecked(list, row);
}

// The same as a step of a script: done once the row is ticked, clicked again while it is not.
inline std::function<bool()> TickListRowStep(std::function<platform::WindowHandle()> list, int row) {
    return [list = std::move(list), row, calls = 0]() mutable {
        if (databases::IsListRowChecked(list(), row)) return true;
        if (calls++ % 8 == 0 && calls < 25) test_support::ClickListCheck(list(), row);
        return false;
    };
}

inline bool ChooseFromMenu(platform::WindowHandle w, std::initializer_list<std::string_view> path) {
    return test_support::ChooseFromMenu(w, path, [w](std::chrono::milliseconds t) { PumpFor(w, t); });
}

// A window dragged with Alt and the left button (the window manager's move) until its top left corner
// stands at (x, y); `pumped` is the window whose messages run meanwhile.
inline void DragWindowTo(platform::WindowHandle moved, int x, int y, platform::WindowHandle pumped) {
    platform::Rect r{};
    platform::ui::GetWindowRect(moved, &r);
    const int fromX = r.left + r.Width() / 2, fromY = r.top + 8;
    test_support::Xdo("mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) +
                      " sleep 0.2 keydown alt sleep 0.1 mousedown 1 sleep 0.2 mousemove " +
                      std::to_string(fromX + (x - r.left) / 2) + " " +
                      std::to_string(fromY + (y - r.top) / 2) + " sleep 0.2 mousemove " +
                      std::to_string(fromX + x - r.left) + " " + std::to_string(fromY + y - r.top) +
                      " sleep 0.3 mouseup 1 sleep 0.1 keyup alt");
    PumpFor(pumped, std::chrono::milliseconds(600));
}

// A click on the empty end of the window's menu bar, which gives it the keyboard and does nothing else.
inline bool ClickMenuBarEnd(platform::WindowHandle w) {
    platform::ui::gtk::GtkWin* g = platform::ui::gtk::Of(w);
    const auto bar = test_support::WidgetOnScreen(g ? g->menuBar : nullptr);
    if (!bar) return false;
    const bool clicked = test_support::ClickOn(*bar, bar->width / 2 - 12);
    PumpFor(w, std::chrono::milliseconds(400));
    return clicked;
}

// Entry `index` of a dialog's drop-down list chosen with the pointer: a click opens the list, a click on
// the entry chooses it; `pumped` is the window whose messages run meanwhile.
inline bool ChooseComboEntry(platform::WindowHandle dialog, int id, int index,
                             platform::WindowHandle pumped) {
    auto step = test_support::ComboEntryStep([dialog] { return dialog; }, id, index);
    for (int i = 0; i < 25; ++i) {
        const bool chosen = step();
        PumpFor(pumped, std::chrono::milliseconds(chosen ? 600 : 200));
        if (chosen) return true;
    }
    return false;
}

// A viewer window made as ViewerWindowTest makes it, on a display under a window manager (which focuses
// it), whose keys are pressed on the keyboard.
class ViewerWindowUnderWm : public ViewerWindowTest {
protected:
    void SetUp() override {
        ViewerWindowTest::SetUp();
        if (!wm_.Start()) GTEST_SKIP() << "no xdotool or openbox (scripts/deps.sh installs them)";
    }
    // The keys (xdotool's names, "ctrl+p"), then the window's messages for a while.
    void Key(const std::string& keys, std::chrono::milliseconds then = std::chrono::milliseconds(400)) {
        test_support::Xdo("key " + keys);
        PumpFor(window, then);
    }
    bool Choose(std::initializer_list<std::string_view> path) { return ChooseFromMenu(window, path); }
    // The window's bottom right corner dragged by (dx, dy) with Alt and the right button, as the window
    // manager resizes a window.
    void DragCornerBy(int dx, int dy) {
        platform::Rect client{};
        platform::ui::GetClientRect(window, &client);
        platform::Point corner{client.right - 12, client.bottom - 12};
        platform::ui::ClientToScreen(window, &corner);
        const std::string half =
            " mousemove_relative -- " + std::to_string(dx / 2) + " " + std::to_string(dy / 2);
        test_support::Xdo("mousemove " + std::to_string(corner.x) + " " + std::to_string(corner.y) +
                          " sleep 0.2 keydown alt sleep 0.1 mousedown 3 sleep 0.2" + half + " sleep 0.2" +
                          half + " sleep 0.3 mouseup 3 sleep 0.1 keyup alt");
        PumpFor(window, std::chrono::milliseconds(1500));
    }
    test_support::WindowManager wm_;
};

} // namespace testviewer
