/*
 * Runs a search to its end inside the caller's message loop, with a hidden window standing where
 * the main window would. The window finds its RunDriver through its user data, so run messages are
 * recorded only between the setting and the clearing of that pointer. Pause and resume write the
 * state's flag first and then move the named gate on which a paused run waits.
 */
#include "grep/run_driver.h"

#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

namespace grep {

namespace {

constexpr std::u16string_view kDriverClass = u"KIBGREP_RUN_DRIVER";

intptr_t DriverProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == GrepProgressMessage || msg == GrepFinishedMessage) {
        auto* d =
            reinterpret_cast<RunDriver*>(platform::ui::GetWindowLongPtr(w, platform::ui::GWLP_USERDATA));
        // Null before RunToEnd stores the pointer and after it clears it; a run message arriving
        // then is dropped.
        if (d) {
            d->messages.push_back(msg);
            if (d->onMessage) d->onMessage(msg);
        }
        return 0;
    }
    if (msg == kSearchStatusPendingMessage) {
        std::u16string text, path;
        TakeStatus(*reinterpret_cast<StatusDialogHolder*>(lParam), text, path);
        return 0;
    }
    return platform::ui::DefWindowProc(w, msg, wParam, lParam);
}

} // namespace

void PauseRun(SearchDialogState& s) {
    s.paused = 1;
    if (auto gate = platform::NamedEvent::Open(kGateEventName)) gate->Reset();
}

void ResumeRun(SearchDialogState& s) {
    s.paused = 0;
    if (auto gate = platform::NamedEvent::Open(kGateEventName)) gate->Set();
}

void AbortRun(SearchDialogState& s) {
    // Raised before the gate opens, so a run waiting in a pause finds it set on waking.
    s.aborted = 1;
    if (s.paused) {
        s.paused = 0;
        if (auto gate = platform::NamedEvent::Open(kGateEventName)) gate->Set();
    }
}

void RunToEnd(RunDriver& d, RunFigures* figures) {
    // Every time: a reset of the window system (between tests) forgets the classes.
    platform::ui::RegisterClass({std::u16string(kDriverClass), DriverProc});
    platform::WindowHandle w =
        platform::ui::CreateWindowEx(0, kDriverClass, u"", 0, 0, 0, 10, 10, platform::kNoWindow, 0, nullptr);
    platform::ui::SetWindowLongPtr(w, platform::ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(&d));
    ClearResultList(*d.list);
    d.messages.clear();
    d.state->stop = 0;
    // A pause set before the start stays: the run waits at its first entry.
    if (!d.state->paused) d.state->aborted = 0;
    SearchModeState& mode = CurrentMode(*d.state);
    // Only the folder and the search text are copied to their run fields; file patterns and option
    // copies stay as the caller left them.
    mode.runFolder = mode.folder;
    d.state->runSearchText = d.state->searchText;
    auto gate = platform::NamedEvent::Create(kGateEventName, true, false);
    gate->Reset();
    GrepRunParameters p;
    p.settings = d.settings;
    p.scale = d.scale;
    p.state = d.state;
    p.list = d.list;
    p.mainWindow = w;
    p.pool = d.pool;
    p.pacing = d.pacing;
    StatusDialogHolder status;
    if (d.onStatusPath) {
        status.window = w;
        status.reported = d.onStatusPath;
        p.status = &status;
    }
    StartGrepRun(p, figures);
    platform::ui::Message m{};
    while (d.messages.empty() || d.messages.back() != GrepFinishedMessage) {
        if (platform::ui::GetMessage(&m, platform::kNoWindow, 0, 0) <= 0) break;
        platform::ui::DispatchMessage(&m);
    }
    // Unhooked first, so that no message sent during the destruction reaches the driver.
    platform::ui::SetWindowLongPtr(w, platform::ui::GWLP_USERDATA, 0);
    platform::ui::DestroyWindow(w);
}

} // namespace grep
