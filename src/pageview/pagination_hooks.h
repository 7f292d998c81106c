// The hooks through which a pagination run in a viewer window drives its progress dialog, keeps the
// window responsive and learns of a close request.
#pragma once

#include <chrono>
#include <optional>

#include "pageview/pagination.h"
#include "platform/base/handles.h"

namespace text {
struct ProgressHolder;
}

namespace pageview {

// Progress goes to the holder (null: none); pending window messages are dispatched with every new
// percentage; the close request is the view's AppSettings flag; warnings are message boxes owned by
// the window.
PaginationHooks WindowPaginationHooks(PageView& view, text::ProgressHolder* progress,
                                      platform::WindowHandle owner);

// Dispatches every pending window message.
void DispatchPendingMessages();

// Long work on the window thread handles the queue at most every few tens of milliseconds: each round
// asks the display server and waits for its answers, which cost more than the work between two steps of
// progress. Due() is true the first time and then once the interval has passed (or when forced).
class DispatchInterval {
public:
    bool Due(bool force = false);

private:
    std::optional<std::chrono::steady_clock::time_point> last_;
};

} // namespace pageview
