// Helpers for tests of the window layer.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace ui_test {

// Dispatches messages until `done` holds or the time-out passes; returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
    using namespace platform::ui;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        Message m;
        if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return done();
            TranslateMessage(&m);
            DispatchMessage(&m);
            continue;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return done();
        WaitMessage(static_cast<int32_t>(std::min<long>(left.count(), 50)));
    }
    return true;
}

// Drains what is queued now.
inline void PumpPending() {
    using namespace platform::ui;
    Message m;
    for (int i = 0; i < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// A window class whose procedure records every message it gets.
struct Recorded {
    platform::ui::WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
std::vector<Recorded>& Log();
std::u16string RecorderClass();
std::vector<uint32_t> MessagesOf(platform::ui::WindowHandle w);

} // namespace ui_test
