// Where a top-level window stands among the display's windows, bottom first (the tests' displays run
// without a window manager, so the top-level windows are the root window's children).
#pragma once

#include "platform/base/handles.h"

namespace testviewer {

// The window's place in the stacking order (higher is above), or -1 when it is not on the display.
int StackingIndex(platform::WindowHandle window);

} // namespace testviewer
