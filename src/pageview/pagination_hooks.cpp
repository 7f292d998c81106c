/*
 * Builds the set of callbacks a layout run uses to reach its window. Progress goes to the holder,
 * and each percentage may also pump the message queue, limited by a DispatchInterval; that pumping
 * lets a close request be noticed mid-run. The lambdas hold raw pointers and a reference, so view
 * and progress must outlive the hooks.
 */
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

bool DispatchInterval::Due(bool force) {
    const Clock::time_point now = Clock::now();
    // An empty last_ lets the first call through; a call 20 ms after the last accepted one is
    // refused unless forced.
    if (last_ && now - *last_ < kDispatchInterval && !force) return false;
    last_ = now;
    return true;
}

PaginationHooks WindowPaginationHooks(PageView& view, text::ProgressHolder* progress,
                                      platform::WindowHandle owner) {
    PaginationHooks h;
    h.showProgress = [progress](const char16_t* caption) {
        text::SendProgressCaption(progress, caption);
        text::ShowProgress(progress, true);
    };
    // The lambda owns its interval and changes it, hence mutable. Reaching 100 percent pumps
    // regardless of elapsed time.
    h.setProgress = [progress, interval = DispatchInterval()](int percent) mutable {
        if (interval.Due(percent >= 100)) DispatchPendingMessages();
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
