/*
 * Keeps one process-wide list of the messages that windows of a recorder class receive, in order
 * of arrival, while default handling still runs. Nothing here empties it, so a test clears it
 * through the reference.
 */
#include "ui_test_support.h"

#include <algorithm>

namespace ui_test {
namespace {
intptr_t RecorderProc(platform::ui::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Log().push_back({w, msg, wParam, lParam});
    return platform::ui::DefWindowProc(w, msg, wParam, lParam);
}
} // namespace

std::vector<Recorded>& Log() {
    static std::vector<Recorded> log;
    return log;
}

std::u16string RecorderClass() {
    static bool registered = false;
    // Registers once per process, however many tests ask for the name.
    if (!registered) {
        platform::ui::WindowClass c;
        c.name = u"TESTRECORDER";
        c.proc = RecorderProc;
        platform::ui::RegisterClass(c);
        registered = true;
    }
    return u"TESTRECORDER";
}

std::vector<uint32_t> MessagesOf(platform::ui::WindowHandle w) {
    std::vector<uint32_t> out;
    for (const Recorded& r : Log())
        if (r.window == w) out.push_back(r.message);
    return out;
}

} // namespace ui_test
