// Where a top-level window stands among the display's windows, bottom first: among the root window's
// children, which are the top-level windows themselves or, under a window manager, the frames holding them.
#pragma once

#include "platform/base/handles.h"

namespace testviewer {

// The window's place in the stacking order (higher is above), or -1 when it is not on the display.
int StackingIndex(platform::WindowHandle window);

} // namespace testviewer
