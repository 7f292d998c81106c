// The page setup command (40070) and the print command (40383) of the main window.
#pragma once

#include <cstdint>

namespace viewer {

struct MainWindowState;

// The characters per line and lines per area the page setup sheet shows for the current layout; a broken
// font (an advance or a pitch of 0 or less) gives the defaults 33 and 16.
struct SheetCounts {
    int32_t digits = 33;
    int32_t lines = 16;
};
SheetCounts CountsForPageSetup(MainWindowState& s);

void OnPageSetupCommand(MainWindowState& s);
void OnPrintCommand(MainWindowState& s);

} // namespace viewer
