// Chooses the backend once: REKTA_UI=headless|gtk, else GTK when a display is there.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/ui/backend.h"
#include "platform/ui/headless.h"

namespace platform::ui {
namespace detail {

namespace {
void (*g_displayOpenedWork)() = nullptr;
} // namespace

void RunDisplayOpenedWork() {
    // The pointer is cleared before the call, so the work runs once even if it leads back here.
    if (void (*work)() = std::exchange(g_displayOpenedWork, nullptr)) work();
}

Backend& CurrentBackend() {
    static std::unique_ptr<Backend> backend = [] {
        const char* forced = std::getenv("REKTA_UI");
        // REKTA_UI outranks DISPLAY, and a value other than "gtk" gives headless.
        bool wantGtk = forced ? std::strcmp(forced, "gtk") == 0 : std::getenv("DISPLAY") != nullptr;
        std::unique_ptr<Backend> b;
        if (wantGtk) b = MakeGtkBackend();
        // Also reached when GTK was forced but cannot start, so REKTA_UI=gtk can still end
        // headless.
        if (!b) b = MakeHeadlessBackend();
        return b;
    }();
    return *backend;
}

} // namespace detail

const char* BackendName() {
    return detail::CurrentBackend().Name();
}
bool IsHeadless() {
    return detail::CurrentBackend().Headless();
}

// A second call before the work has run replaces it.
void SetDisplayOpenedWork(void (*work)()) {
    detail::g_displayOpenedWork = work;
}

} // namespace platform::ui
