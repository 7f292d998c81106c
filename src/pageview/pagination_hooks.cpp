#include "pageview/pagination_hooks.h"

#include <chrono>
#include <optional>

#include "pageview/page_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "settings/app_settings.h"
#include "text/progress_holder.h"

namespace pageview {

namespace {
constexpr uint32_t kRemoveMessage = 1;
using Clock = std::chrono::steady_clock;
constexpr auto kDispatchInterval = std::chrono::milliseconds(50);
} // namespace

void DispatchPendingMessages() {
    platform::ui::Message msg{};
    while (platform::ui::PeekMessage(&msg, 0, 0, 0, kRemoveMessage)) {
        platform::ui::TranslateMessage(&msg);
        platform::ui::DispatchMessage(&msg);
    }
}

PaginationHooks WindowPaginationHooks(PageView& view, text::ProgressHolder* progress,
                                      platform::WindowHandle owner) {
    PaginationHooks h;
    h.showProgress = [progress](const char16_t* caption) {
        text::SendProgressCaption(progress, caption);
        text::ShowProgress(progress, true);
    };
    // The queue is handled at most every few tens of milliseconds: each round asks the display server
    // and waits for its answers, which cost more than the layout between two percent steps.
    h.setProgress = [progress, last = std::optional<Clock::time_point>()](int percent) mutable {
        if (!last || Clock::now() - *last >= kDispatchInterval || percent >= 100) {
            DispatchPendingMessages();
            last = Clock::now();
        }
        text::SendProgressPercent(progress, percent);
    };
    h.hideProgress = [progress] { text::ShowProgress(progress, false); };
    h.closeRequested = [&view] { return view.settings && view.settings->closeRequested; };
    h.showWarning = [owner](const char16_t* message) {
        platform::MessageBox(owner, message, u"RektaViewer", platform::kMbIconWarning);
    };
    return h;
}

} // namespace pageview
