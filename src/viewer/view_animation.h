// Timer 21 of the main window: the animated pictures' frames move on by their delays, and the text part
// of the view is painted again when any moved.
#pragma once

#include <cstdint>

namespace viewer {

struct MainWindowState;

// Handles WM_TIMER 21; returns 0.
intptr_t OnAnimationTimer(MainWindowState& s);

} // namespace viewer
