// The go-to-page dialog 1084 over a page view: the shown page numbers from 1 - coverPages to
// pageCount - coverPages, a typed number or the arrows, and the chosen page made current.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace pageview {

struct PageView;

// True when the user chose a page: it is then current and scrollY puts its top at the top of the page
// area. The dialog is the current dialog window while it is up.
bool ShowGoToPageDialog(platform::WindowHandle owner, PageView& view, int32_t& scrollY);

intptr_t GoToPageDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

} // namespace pageview
