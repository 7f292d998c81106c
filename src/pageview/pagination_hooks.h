// The hooks through which a pagination run in a viewer window drives its progress dialog, keeps the
// window responsive and learns of a close request.
#pragma once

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

} // namespace pageview
