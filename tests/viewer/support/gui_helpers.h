// What the viewer's tests on a display share: running the window's messages as the message loop does
// (keys through the accelerators) and taking a screenshot of the whole display.
#pragma once

#include <chrono>
#include <filesystem>

#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "viewer/key_binding_file.h"

namespace testviewer {

inline void PumpFor(platform::WindowHandle w, std::chrono::milliseconds time) {
    namespace ui = platform::ui;
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            if (ui::TranslateAccelerator(w, viewer::CurrentAcceleratorTable(), &m)) continue;
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
}

// False when there is no screenshot tool or it failed.
inline bool Screenshot(const std::filesystem::path& out) {
    if (!std::filesystem::exists("/usr/bin/import")) return false;
    auto p = platform::StartProcess(
        {u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())});
    return p && p->Wait(20000) == platform::WaitResult::kSignaled && std::filesystem::exists(out);
}

} // namespace testviewer
