// What the viewer's tests on a display share: running the window's messages as the message loop does
// (keys through the accelerators) and taking a screenshot of the whole display.
#pragma once

#include "../../support/viewer_on_display.h"

namespace testviewer {

using test_support::PumpFor;
using test_support::Screenshot;

} // namespace testviewer
